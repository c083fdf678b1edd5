/*
 * Maps a sticker reference to and from JSON with no fallback for either half, so one bad entry can
 * void a list of recents.
 */
#include "core/records/StickerRef.h"

namespace pomelet {

StickerRef StickerRef::fromJson(const JsonValue &value)
{
    const JsonObject object = value.asObject();
    return {object.requiredString("pack"), object.requiredString("id")};
}

Json StickerRef::toJson() const
{
    return Json::object({{"pack", pack}, {"id", id}});
}

} // namespace pomelet
