#include "core/stickers/StickerLookup.h"

namespace pomelet {

std::optional<std::string> StickerLookup::sheetPath() const
{
    if (const Found *found = as<Found>())
        return found->sheetPath;
    return std::nullopt;
}

bool StickerLookup::shouldRefreshCatalog() const
{
    return as<UnknownPack>() || as<UnknownSticker>();
}

} // namespace pomelet
