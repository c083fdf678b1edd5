// The JSON coders and the record readers of replies and files. The first byte picks a reader,
// the rest is the document. Every failure is a DecodingError; the compact text of a parsed
// document reads back as the same text; a record read reads back from its own file form.
#include "FuzzCheck.h"

#include "core/net/Session.h"
#include "core/pets/AnimsFile.h"
#include "core/records/BaseMeta.h"
#include "core/records/CatalogResponse.h"
#include "core/records/CreateRoomResponse.h"
#include "core/records/DecodingError.h"
#include "core/records/JoinRoomResponse.h"
#include "core/records/LayerCatalog.h"
#include "core/records/MeResponse.h"
#include "core/records/Palette.h"
#include "core/records/PomeletJSON.h"
#include "core/records/PresetsFile.h"
#include "core/records/Recipe.h"
#include "core/records/SelfState.h"
#include "core/records/StickerPack.h"
#include "core/records/SyncedPreferences.h"
#include "core/records/TimerState.h"
#include "core/records/UploadStickerResponse.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace pomelet;

namespace {

template <class T>
void readBack(const Json &document)
{
    T record;
    try {
        record = T::fromJson(JsonValue(document));
    } catch (const DecodingError &) {
        return;
    }
    std::string written;
    try {
        written = PomeletJSON::encodePretty(record.toJson());
    } catch (const EncodingError &) {
        return; // a value JSON cannot hold is refused when written, never written
    }
    const T again = PomeletJSON::decode<T>(written);
    FUZZ_CHECK(again == record);
    FUZZ_CHECK(PomeletJSON::encodePretty(again.toJson()) == written);
}

using Reader = void (*)(const Json &);
constexpr Reader readers[] = {
    readBack<Session>,
    readBack<Recipe>,
    readBack<Palette>,
    readBack<SelfState>,
    readBack<SyncedPreferences>,
    readBack<TimerState>,
    readBack<CreateRoomResponse>,
    readBack<JoinRoomResponse>,
    readBack<MeResponse>,
    readBack<CatalogResponse>,
    readBack<UploadStickerResponse>,
    readBack<StickerPack>,
    readBack<AnimsFile>,
    readBack<PresetsFile>,
    readBack<LayerCatalog>,
    readBack<BaseMeta>,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char *>(data) + 1, size - 1);
    Json document;
    try {
        document = PomeletJSON::parse(text);
    } catch (const DecodingError &) {
        return 0;
    }
    const std::string compact = PomeletJSON::encodeCompact(document);
    FUZZ_CHECK(PomeletJSON::encodeCompact(PomeletJSON::parse(compact)) == compact);
    FUZZ_CHECK(PomeletJSON::encodeCompact(
                   PomeletJSON::parse(PomeletJSON::encodePretty(document))) == compact);
    readers[data[0] % std::size(readers)](document);
    return 0;
}
