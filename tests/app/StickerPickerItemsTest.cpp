/*
 * Checks the rules that decide what the sticker picker shows: the items of a tab, the tab selected
 * when the picker opens, and the text for an empty tab. Packs and stickers are built in memory
 * from ids alone, and results are compared as tabs, texts or item ids of the form pack/sticker. A
 * recurring concern is that Recents and packs stay separate even when a pack's id looks like an
 * internal name.
 */
#include "app/windows/StickerPickerItems.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace pomelet;

namespace {

Sticker sticker(const std::string &id)
{
    Sticker s;
    s.id = id;
    s.sheet = id + ".png";
    return s;
}

// Directory and name both follow from the id, so two packs with the same id differ only in their
// stickers.
LoadedPack pack(const std::string &id, std::vector<std::string> stickers)
{
    LoadedPack p;
    p.manifest.id = id;
    p.manifest.name = id;
    for (const std::string &s : stickers)
        p.manifest.stickers.push_back(sticker(s));
    p.directory = "/packs/" + id;
    return p;
}

std::vector<std::string> idsOf(const std::vector<StickerItem> &items)
{
    std::vector<std::string> ids;
    for (const StickerItem &item : items)
        ids.push_back(item.id());
    return ids;
}

} // namespace

TEST(StickerPickerItems, eachTabListsItsStickersAndAPackNamedLikeRecentsStaysAPack)
{
    const LoadedPack cozy = pack("cozy", {"hi", "bye"});
    const LoadedPack lookalike = pack("__recents", {"hi"});
    const LoadedPack empty = pack("empty", {});
    // The second "cozy" has a sticker the first lacks, so taking the last match or merging the two
    // would put "cozy/shadowed" into the result.
    const std::vector<LoadedPack> packs = {cozy, lookalike, empty, pack("cozy", {"shadowed"})};
    // Listed in the opposite order to the packs, so the Recents row fails if items are collected
    // by walking the packs. Both entries are called "hi", and only the pack part of the item id
    // tells them apart.
    const StickerPickerItems::Resolved recents = {{lookalike, sticker("hi")},
                                                  {cozy, sticker("hi")}};
    struct Case
    {
        const char *proves;
        PickerTab tab;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {"Recents keeps the resolved order; same sticker ids of two packs stay apart",
         PickerTab::recents(),
         {"__recents/hi", "cozy/hi"}},
        {"a pack's tab lists its manifest in order, from the first pack of that id",
         PickerTab::pack("cozy"),
         {"cozy/hi", "cozy/bye"}},
        {"a pack whose id reads like the Recents tab shows its own stickers",
         PickerTab::pack("__recents"),
         {"__recents/hi"}},
        {"a pack without stickers has no items", PickerTab::pack("empty"), {}},
        {"a pack that is gone has no items", PickerTab::pack("removed"), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(idsOf(StickerPickerItems::items(c.tab, recents, packs)), c.ids) << c.proves;
    // Recents must differ from a pack tab by more than its id text, or a pack could take its
    // place.
    EXPECT_NE(PickerTab::pack("__recents"), PickerTab::recents());
    EXPECT_NE(PickerTab::pack(""), PickerTab::recents());
}

TEST(StickerPickerItems, showingWithoutRecentsMovesToTheFirstPackOnly)
{
    // "b" comes before "a" on purpose: the first pack is the first in the list, not in the
    // alphabet.
    const std::vector<LoadedPack> packs = {pack("b", {"x"}), pack("a", {"y"})};
    struct Case
    {
        const char *proves;
        PickerTab tab;
        bool hasRecents;
        std::vector<LoadedPack> packs;
        PickerTab shown;
    };
    // The tab moves only if all three conditions hold: it is Recents, there are no recents, and at
    // least one pack exists. Each further row breaks one of them and expects the tab unchanged.
    const Case cases[] = {
        {"no recents, two packs: the first pack in order", PickerTab::recents(), false, packs,
         PickerTab::pack("b")},
        {"a recent sticker keeps Recents", PickerTab::recents(), true, packs, PickerTab::recents()},
        {"no packs keep Recents", PickerTab::recents(), false, {}, PickerTab::recents()},
        {"a chosen pack stays, even when it is gone", PickerTab::pack("gone"), false, packs,
         PickerTab::pack("gone")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StickerPickerItems::tabOnShow(c.tab, c.hasRecents, c.packs), c.shown) << c.proves;
}

// The pack id that resembles Recents is used again, so the text has to follow the kind of tab and
// not its id.
TEST(StickerPickerItems, theEmptyTextSaysWhetherRecentsOrAPackIsEmpty)
{
    EXPECT_EQ(StickerPickerItems::emptyText(PickerTab::recents()),
              QStringLiteral("Stickers you send show up here."));
    EXPECT_EQ(StickerPickerItems::emptyText(PickerTab::pack("__recents")),
              QStringLiteral("No stickers in this pack yet."));
}
