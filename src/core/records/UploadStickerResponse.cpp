/*
 * Reads and writes the upload reply, leaving the pack's own format to CatalogEntry; neither the
 * pack nor the sticker id is given a fallback here.
 */
#include "core/records/UploadStickerResponse.h"

namespace pomelet {

UploadStickerResponse UploadStickerResponse::fromJson(const JsonValue &value)
{
    const JsonObject o = value.asObject();
    UploadStickerResponse r;
    r.pack = o.required<CatalogEntry>("pack");
    r.stickerID = o.decodeID("sticker_id");
    return r;
}

Json UploadStickerResponse::toJson() const
{
    return Json::object({{"pack", pack.toJson()}, {"sticker_id", stickerID}});
}

} // namespace pomelet
