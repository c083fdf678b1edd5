// The text parsers: versions, server addresses, decimal integers, colours and profile names.
// Each result reads back as itself from its own text, and the cleaning functions are
// idempotent.
#include "FuzzCheck.h"

#include "core/net/ServerConfig.h"
#include "core/records/DecimalInt.h"
#include "core/records/PlainFileName.h"
#include "core/records/Profile.h"
#include "core/records/RGBColor.h"
#include "core/records/SemVer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace pomelet;

namespace {

// A refused text passes. For an accepted one, a prerelease part is either absent or not empty, and
// no version may sort before itself, which ordered containers and sorting rely on.
void versions(std::string_view text)
{
    const std::optional<SemVer> version = SemVer::parse(text);
    if (!version)
        return;
    FUZZ_CHECK(version->major >= 0 && version->minor >= 0 && version->patch >= 0);
    FUZZ_CHECK(!version->prerelease || !version->prerelease->empty());
    FUZZ_CHECK(SemVer::parse(version->description()) == version);
    FUZZ_CHECK(!(*version < *version));
}

// The steps build on each other: only a text that normalizes goes on to the migration and socket
// checks, and both start from the normalized address.
void addresses(std::string_view text)
{
    const std::string trimmed = ServerConfig::trimmingTrailingSlashes(text);
    // The empty case comes first because back() on an empty string is undefined.
    FUZZ_CHECK(trimmed.empty() || trimmed.back() != '/');
    FUZZ_CHECK(ServerConfig::trimmingTrailingSlashes(trimmed) == trimmed);

    const std::optional<std::string> url = ServerConfig::normalizedBaseURL(text);
    if (!url)
        return;
    FUZZ_CHECK(!url->empty() && url->back() != '/');
    FUZZ_CHECK(ServerConfig::normalizedBaseURL(*url) == url);
    const std::string migrated = ServerConfig::migratedBaseURL(*url);
    FUZZ_CHECK(ServerConfig::migratedBaseURL(migrated) == migrated);
    const std::string socket = ServerConfig::webSocketURL(*url);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    FUZZ_CHECK(socket.rfind("ws://", 0) == 0 || socket.rfind("wss://", 0) == 0);
}

// Values are compared, not texts: a spelling such as "007", if accepted as 7, only has to agree
// with what "7" gives.
void numbers(std::string_view text)
{
    if (const std::optional<std::int64_t> value = parseDecimalInt(text))
        FUZZ_CHECK(parseDecimalInt(std::to_string(*value)) == value);
    if (const std::optional<RGBColor> colour = RGBColor::fromHex(text))
        FUZZ_CHECK(RGBColor::fromHex(colour->hex()) == colour);
}

// Cleaning may leave nothing, and then the file name rule does not apply. The raw text, not the
// cleaned one, goes to resolve, which must still give a name that is not empty.
void names(std::string_view text)
{
    const std::string profile = Profile::sanitize(text);
    FUZZ_CHECK(profile.empty() || isPlainFileName(profile));
    FUZZ_CHECK(Profile::sanitize(profile) == profile);
    FUZZ_CHECK(!Profile::resolve({"pomelet", "--profile", std::string(text)}, {}).empty());
}

} // namespace

// The view borrows the fuzzer's bytes without a closing zero, so the parsers must keep to its
// length. Every input goes through all four checks.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    versions(text);
    addresses(text);
    numbers(text);
    names(text);
    return 0;
}
