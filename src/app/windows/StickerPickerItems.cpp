/*
 * Turns a chosen tab, the resolved recents and the loaded packs into the values the picker draws:
 * its cells, the tab it opens on and the line for an empty tab. Nothing is kept between calls, so
 * the caller must ask again after its data changes.
 */
#include "app/windows/StickerPickerItems.h"

#include <algorithm>

namespace pomelet::StickerPickerItems {

std::vector<StickerItem> items(const PickerTab &tab, const Resolved &recentStickers,
                               const std::vector<LoadedPack> &packs)
{
    std::vector<StickerItem> result;
    if (tab.kind == PickerTab::Kind::Recents) {
        for (const auto &[pack, sticker] : recentStickers)
            result.push_back({pack, sticker});
        return result;
    }
    const auto pack = std::find_if(packs.begin(), packs.end(),
                                   [&](const LoadedPack &p) { return p.id() == tab.packID; });
    if (pack == packs.end())
        return result;
    for (const Sticker &sticker : pack->manifest.stickers)
        result.push_back({*pack, sticker});
    return result;
}

PickerTab tabOnShow(const PickerTab &tab, bool hasRecents, const std::vector<LoadedPack> &packs)
{
    // With no packs either, Recents stays, and the picker opens on its empty text.
    if (tab.kind == PickerTab::Kind::Recents && !hasRecents && !packs.empty())
        return PickerTab::pack(packs.front().id());
    return tab;
}

QString emptyText(const PickerTab &tab)
{
    return tab.kind == PickerTab::Kind::Recents ? QStringLiteral("Stickers you send show up here.")
                                                : QStringLiteral("No stickers in this pack yet.");
}

} // namespace pomelet::StickerPickerItems
