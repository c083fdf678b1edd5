/*
 * Builds the paths of a pack's cover and sheets from its folder, giving none for a sticker without
 * a usable sheet name.
 */
#include "core/stickers/LoadedPack.h"

#include "core/stickers/StickerFiles.h"

namespace pomelet {

std::string LoadedPack::coverPath() const
{
    return StickerFiles::join(directory, "cover.png");
}

std::optional<std::string> LoadedPack::sheetPath(const Sticker &sticker) const
{
    const std::optional<std::string> name = sticker.sheetFileName();
    if (!name)
        return std::nullopt;
    return StickerFiles::join(directory, *name);
}

} // namespace pomelet
