// The live-message envelope: any frame either fails as a DecodingError or reads as an envelope
// whose own frame reads back as the same envelope, and whose message alone does too.
#include "FuzzCheck.h"

#include "core/records/DecodingError.h"
#include "core/records/PomeletJSON.h"
#include "core/records/WireEnvelope.h"

#include <cstddef>
#include <cstdint>

using namespace pomelet;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray frame(reinterpret_cast<const char *>(data), qsizetype(size));
    WireEnvelope envelope;
    try {
        envelope = WireEnvelope::decode(frame);
    } catch (const DecodingError &) {
        return 0;
    }
    std::string written;
    try {
        written = PomeletJSON::encodeCompact(envelope.toJson());
    } catch (const EncodingError &) {
        return 0; // a coordinate that is not finite is never sent
    }
    const WireEnvelope again = WireEnvelope::decode(written);
    FUZZ_CHECK(again == envelope);
    FUZZ_CHECK(PomeletJSON::encodeCompact(again.toJson()) == written);
    FUZZ_CHECK(WireMessage::decode(envelope.message.encoded()) == envelope.message);
    return 0;
}
