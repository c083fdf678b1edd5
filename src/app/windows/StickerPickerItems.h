// What the sticker picker shows, as plain values: its tabs (Recents, or one pack by id: the
// two kinds never share a key, so a pack whose id reads like the Recents tab's stays a pack),
// the stickers of a tab, the tab chosen when the picker is shown, and the text of an empty tab.
#pragma once

#include "core/records/Sticker.h"
#include "core/stickers/LoadedPack.h"

#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace pomelet {

struct PickerTab
{
    enum class Kind { Recents, Pack };
    Kind kind = Kind::Recents;
    std::string packID; // only for a pack's tab

    static PickerTab recents() { return {}; }
    static PickerTab pack(std::string id) { return {Kind::Pack, std::move(id)}; }

    bool operator==(const PickerTab &) const = default;
};

// One sticker of a pack, as one cell of the grid.
struct StickerItem
{
    LoadedPack pack;
    Sticker sticker;

    // The pack's id, "/" and the sticker's id: distinct for same-named stickers of two packs.
    std::string id() const { return pack.id() + "/" + sticker.id; }

    bool operator==(const StickerItem &) const = default;
};

namespace StickerPickerItems {

using Resolved = std::vector<std::pair<LoadedPack, Sticker>>;

// Recents: the resolved recents in their order. A pack's tab: the stickers of the first pack
// with that id, in the manifest's order; none when no pack has it.
std::vector<StickerItem> items(const PickerTab &tab, const Resolved &recentStickers,
                               const std::vector<LoadedPack> &packs);

// On showing the picker: Recents without any recent sticker moves to the first pack, if any;
// any other tab stays.
PickerTab tabOnShow(const PickerTab &tab, bool hasRecents, const std::vector<LoadedPack> &packs);

QString emptyText(const PickerTab &tab);

} // namespace StickerPickerItems

} // namespace pomelet
