#include "core/stickers/StickerSyncReport.h"

namespace pomelet {

Json StickerSyncReport::toJson() const
{
    Json failed = Json::object();
    for (const auto &[id, message] : failures)
        failed[id] = message;
    return Json::object(
        {{"installed", Json(installed)}, {"removed", Json(removed)}, {"failures", failed}});
}

} // namespace pomelet
