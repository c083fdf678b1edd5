// The sticker picker against a real controller: the tab chosen on showing, the empty texts,
// tooltips and the fallback cell, a pack that the catalog removes, sending from a cell without
// reordering the grid under the pointer, and "Add sticker…" while an upload runs.
#include "app/windows/StickerPickerView.h"

#include "QtPrinters.h"
#include "TogetherFixture.h"
#include "app/windows/BusyIndicator.h"
#include "app/windows/StickerCell.h"
#include "app/windows/StickerTabChip.h"
#include "support/StickerFixtures.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>

using namespace pomelet;

namespace {

// The titles keep the order of the chips, so comparing them with a list checks the order of the
// tabs as well as their names.
QStringList chipTitles(const StickerPickerView &picker)
{
    QStringList titles;
    for (const StickerTabChip *chip : picker.tabChips())
        titles << chip->text();
    return titles;
}

// Gathers every selected chip rather than stopping at the first. Comparing the result with a list
// of one title therefore also fails when two chips are selected at once, and an empty result means
// that no tab is marked.
QStringList selectedChips(const StickerPickerView &picker)
{
    QStringList titles;
    for (const StickerTabChip *chip : picker.tabChips())
        if (chip->isSelected())
            titles << chip->text();
    return titles;
}

// A cell's id joins pack and sticker with a slash, as in cozy-days/coffee. The ids come in cell
// order, so comparisons below check how the grid is sorted too.
std::vector<std::string> cellIDs(const StickerPickerView &picker)
{
    std::vector<std::string> ids;
    for (const StickerCell *cell : picker.cells())
        ids.push_back(cell->item().id());
    return ids;
}

// Gives null when no cell has the id. Tests check for that before using the cell, unless they have
// already compared the whole list of ids.
StickerCell *cellNamed(const StickerPickerView &picker, const std::string &id)
{
    for (StickerCell *cell : picker.cells())
        if (cell->item().id() == id)
            return cell;
    return nullptr;
}

// isVisibleTo() asks whether the label would show if the picker did, so the answer doesn't depend
// on the state of the picker's window.
bool showsEmptyText(const StickerPickerView &picker, const QString &text)
{
    return picker.emptyLabel()->isVisibleTo(&picker) && picker.emptyLabel()->text() == text;
}

// The scroll area is found by its object name, so renaming it in the view means renaming it here:
// findChild() gives null when nothing matches.
QWidget *gridViewport(const StickerPickerView &picker)
{
    return picker.findChild<QScrollArea *>(QStringLiteral("stickerGrid"))->viewport();
}

// sendEvent() delivers the event before it returns and doesn't move the real cursor, so a test can
// check the effect on the next line.
void pointerEnters(QWidget *widget)
{
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(widget, &enter);
}

void pointerLeaves(QWidget *widget)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
}

class StickerPickerViewTest : public test::TogetherFixture
{
protected:
    // A picker chooses its tab when it is shown, so each call makes a new one and sees the choice
    // made for the controller's present state. Tests create the controller first, so that the
    // picker is destroyed before it.
    std::unique_ptr<StickerPickerView> shown(AppModel &of)
    {
        auto picker = std::make_unique<StickerPickerView>(of);
        picker->show();
        return picker;
    }
    // A downloaded pack on disk for the next controller made.
    void writeDownloadedPack(const std::string &id, const std::string &name,
                             const std::vector<std::string> &stickers)
    {
        // The parts are joined as plain text, so the profile folder must come with its trailing
        // slash. For the id "empty" the path ends in stickers/empty/1.
        test::writePackFolder(harness.profileFolder(QStringLiteral("default")) +
                                  QStringLiteral("stickers/") + QString::fromStdString(id) +
                                  QStringLiteral("/1"),
                              test::manifestJson(id, name, stickers));
    }
};

} // namespace

// ----------------------------------------------------------------------------------------------
// Tabs

TEST_F(StickerPickerViewTest, withoutRecentsShowingSelectsTheFirstPackAndARecentKeepsRecents)
{
    auto free = unpaired();
    // Exactly two packs are expected, which makes three chips below: Recents and one for each
    // pack.
    ASSERT_EQ(free->packs().size(), 2u);
    auto picker = shown(*free);
    EXPECT_EQ(chipTitles(*picker),
              (QStringList{QStringLiteral("Recents"), QStringLiteral("Cozy Days"),
                           QStringLiteral("Sweethearts")}));
    // Recents is the first chip but has nothing to show yet, so the choice falls on the first pack
    // instead.
    EXPECT_EQ(picker->tab(), PickerTab::pack(free->packs().front().id()));
    EXPECT_EQ(selectedChips(*picker), QStringList{QStringLiteral("Cozy Days")});
    EXPECT_EQ(picker->cells().size(), free->packs().front().manifest.stickers.size());
    EXPECT_FALSE(picker->emptyLabel()->isVisibleTo(picker.get()));

    // Without a partner a sticker plays on one's own pet and still becomes a recent.
    const LoadedPack &cozy = free->packs().front();
    free->sendSticker(cozy, cozy.manifest.stickers.front());
    ASSERT_EQ(free->recents().size(), 1u);
    // The choice has to be seen afresh, hence a second picker. With one recent to show, it opens
    // on Recents rather than on the pack.
    auto again = shown(*free);
    EXPECT_EQ(again->tab(), PickerTab::recents());
    EXPECT_EQ(selectedChips(*again), QStringList{QStringLiteral("Recents")});
    EXPECT_EQ(cellIDs(*again), std::vector<std::string>{"cozy-days/coffee"});
}

TEST_F(StickerPickerViewTest, withNothingAtAllRecentsSaysStickersShowUpHere)
{
    // Not started: no packs are listed yet.
    auto picker = shown(*model);
    EXPECT_EQ(chipTitles(*picker), QStringList{QStringLiteral("Recents")});
    // With neither recents nor packs there is no other tab to fall back to, so Recents is selected
    // although it is empty, and its own text fills the grid.
    EXPECT_EQ(picker->tab(), PickerTab::recents());
    EXPECT_TRUE(picker->cells().empty());
    EXPECT_TRUE(showsEmptyText(*picker, QStringLiteral("Stickers you send show up here.")));
}

// A pack without stickers still gets a tab. Its empty text differs from that of Recents, so going
// to the pack and back shows that the text follows the tab.
TEST_F(StickerPickerViewTest, aPackWithoutStickersSaysSoAndAChipSwitchesTabs)
{
    writeDownloadedPack("empty", "Empty", {});
    auto free = unpaired();
    auto picker = shown(*free);
    ASSERT_TRUE(chipTitles(*picker).contains(QStringLiteral("Empty")));
    // The click goes through the chip instead of selectTab(), which also covers the way from a
    // chip to the tab it stands for.
    for (StickerTabChip *chip : picker->tabChips())
        if (chip->text() == QStringLiteral("Empty"))
            chip->click();
    EXPECT_EQ(picker->tab(), PickerTab::pack("empty"));
    EXPECT_EQ(selectedChips(*picker), QStringList{QStringLiteral("Empty")});
    EXPECT_TRUE(picker->cells().empty());
    EXPECT_TRUE(showsEmptyText(*picker, QStringLiteral("No stickers in this pack yet.")));

    picker->tabChips().front()->click();
    EXPECT_EQ(picker->tab(), PickerTab::recents());
    EXPECT_TRUE(showsEmptyText(*picker, QStringLiteral("Stickers you send show up here.")));
}

// A tab for a pack and the Recents tab must stay different even when the pack's id is "__recents".
// If the id alone told them apart, both chips would be selected or one tab would show the other's
// cells.
TEST_F(StickerPickerViewTest, aPackWhoseIdIsTheRecentsTabsOwnGetsATabOfItsOwn)
{
    writeDownloadedPack("__recents", "Look-alike", {"wave"});
    auto free = unpaired();
    auto picker = shown(*free);
    // Nothing has been sent, so Recents has to be empty here. A "wave" cell would mean that the
    // pack's stickers had ended up under the wrong tab.
    picker->selectTab(PickerTab::recents());
    EXPECT_EQ(selectedChips(*picker), QStringList{QStringLiteral("Recents")});
    EXPECT_TRUE(picker->cells().empty());

    picker->selectTab(PickerTab::pack("__recents"));
    EXPECT_EQ(selectedChips(*picker), QStringList{QStringLiteral("Look-alike")});
    EXPECT_EQ(cellIDs(*picker), std::vector<std::string>{"__recents/wave"});
    EXPECT_FALSE(picker->emptyLabel()->isVisibleTo(picker.get()));
}

// The pack goes away while its own tab is the selected one, so the picker is left with a selection
// that has no chip.
TEST_F(StickerPickerViewTest, aPackTheCatalogRemovesLosesItsTab)
{
    server.addPack("extra", test::packZip("extra", "Extra", {"hi"}), 1);
    ASSERT_NO_FATAL_FAILURE(startTogether());
    auto picker = shown(*model);
    ASSERT_TRUE(
        test::waitUntil([&] { return chipTitles(*picker).contains(QStringLiteral("Extra")); }));
    picker->selectTab(PickerTab::pack("extra"));
    EXPECT_EQ(cellIDs(*picker), std::vector<std::string>{"extra/hi"});

    // The server drops the pack before it gives notice. In the other order, a catalog read
    // prompted by the notice could still find the pack there.
    server.removePack("extra");
    server.notifyCatalogUpdated();
    ASSERT_TRUE(
        test::waitUntil([&] { return !chipTitles(*picker).contains(QStringLiteral("Extra")); }));
    // The picker doesn't jump to another tab by itself: no chip is marked, and the grid shows the
    // text for a pack without stickers.
    EXPECT_TRUE(selectedChips(*picker).isEmpty());
    EXPECT_TRUE(showsEmptyText(*picker, QStringLiteral("No stickers in this pack yet.")));
}

// ----------------------------------------------------------------------------------------------
// Cells

TEST_F(StickerPickerViewTest, cellsShowTheCaptionOrIdAsTooltipAndALetterWithoutASheet)
{
    // This pack is written from a manifest alone, which gives the cell for "gone" no picture to
    // show.
    writeDownloadedPack("broken", "Broken", {"gone"});
    auto free = unpaired();
    auto picker = shown(*free);
    picker->selectTab(PickerTab::pack("cozy-days"));
    const StickerCell *coffee = cellNamed(*picker, "cozy-days/coffee");
    const StickerCell *sparkles = cellNamed(*picker, "cozy-days/sparkles");
    ASSERT_TRUE(coffee && sparkles);
    // A sticker with a caption shows the caption. One without shows its bare id, so the tooltip is
    // "sparkles" and not "cozy-days/sparkles".
    EXPECT_EQ(coffee->toolTip(), QStringLiteral("Coffee break?"));
    EXPECT_EQ(sparkles->toolTip(), QStringLiteral("sparkles"));
    EXPECT_TRUE(coffee->hasThumbnail());
    EXPECT_EQ(coffee->size(), QSize(StickerCell::side, StickerCell::side));

    picker->selectTab(PickerTab::pack("broken"));
    StickerCell *gone = cellNamed(*picker, "broken/gone");
    ASSERT_NE(gone, nullptr);
    EXPECT_FALSE(gone->hasThumbnail());
    // The fallback is drawn: the cell is not left blank.
    const QImage drawn = gone->grab().toImage();
    // The top left pixel stands for the background. One pixel of another color proves that
    // something was drawn, and both loops stop there.
    bool anyInk = false;
    for (int y = 0; y < drawn.height() && !anyInk; ++y)
        for (int x = 0; x < drawn.width() && !anyInk; ++x)
            anyInk = drawn.pixelColor(x, y) != drawn.pixelColor(0, 0);
    EXPECT_TRUE(anyInk);
}

// The picture area is 48 by 48 and starts at (3, 3). The longer side is scaled to 48 and the
// shorter one is centered. A picture of 96 by 48 is halved to 48 by 24, so its top is 3 + (48 -
// 24) / 2 = 15. One of 8 by 16 is enlarged three times to 24 by 48, so its left edge is 15.
TEST_F(StickerPickerViewTest, aWideThumbnailIsFittedIntoTheFrameKeepingItsShape)
{
    EXPECT_EQ(StickerCell::imageRect(QSize(64, 64)), QRectF(3, 3, 48, 48));
    EXPECT_EQ(StickerCell::imageRect(QSize(96, 48)), QRectF(3, 15, 48, 24));
    EXPECT_EQ(StickerCell::imageRect(QSize(8, 16)), QRectF(15, 3, 24, 48));
}

TEST_F(StickerPickerViewTest, aClickedCellGoesToThePartner)
{
    ASSERT_NO_FATAL_FAILURE(startTogether());
    auto picker = shown(*model);
    picker->selectTab(PickerTab::pack("sweethearts"));
    StickerCell *hug = cellNamed(*picker, "sweethearts/hug");
    ASSERT_NE(hug, nullptr);
    hug->click();
    // The message reaches the other side some time after the click, so the test waits for it to be
    // there.
    ASSERT_TRUE(test::waitUntil([&] { return sent("sticker").size() == 1; }));
    // The message carries pack and sticker as two fields instead of the cell's joined id. The
    // empty default makes a missing field fail the comparison rather than throw.
    EXPECT_EQ(sent("sticker")[0].value("pack", ""), "sweethearts");
    EXPECT_EQ(sent("sticker")[0].value("id", ""), "hug");
    EXPECT_EQ(model->toast(), QStringLiteral("Sent Hug!"));
}

TEST_F(StickerPickerViewTest, sendingFromRecentsReordersTheGridOnlyOnceThePointerHasLeft)
{
    auto free = unpaired();
    const LoadedPack &cozy = free->packs().front();
    // Coffee is sent first and sparkles second. Recents lists the newest first, so the grid starts
    // as sparkles, coffee.
    free->sendSticker(cozy, cozy.manifest.stickers[0]);
    free->sendSticker(cozy, cozy.manifest.stickers[1]);
    auto picker = shown(*free);
    const std::vector<std::string> before = {"cozy-days/sparkles", "cozy-days/coffee"};
    ASSERT_EQ(cellIDs(*picker), before);

    // The pointer must be over the grid before the click, because that is what holds the new order
    // back. Otherwise the cells would move under it.
    pointerEnters(gridViewport(*picker));
    cellNamed(*picker, "cozy-days/coffee")->click();
    // The controller's own list changes at once. Only the grid waits, and the two differ until the
    // pointer leaves.
    EXPECT_EQ(free->recents().front().id, "coffee");
    EXPECT_EQ(cellIDs(*picker), before);

    pointerLeaves(gridViewport(*picker));
    EXPECT_EQ(cellIDs(*picker),
              (std::vector<std::string>{"cozy-days/coffee", "cozy-days/sparkles"}));

    // Without the pointer over the grid the order follows at once.
    free->sendSticker(cozy, cozy.manifest.stickers[1]);
    // Sending sparkles again puts it back in front, which is the order the test began with.
    EXPECT_EQ(cellIDs(*picker), before);
}

// ----------------------------------------------------------------------------------------------
// Add sticker

TEST_F(StickerPickerViewTest, addStickerIsDisabledWithASpinnerWhileTheUploadRuns)
{
    ASSERT_NO_FATAL_FAILURE(startTogether());
    QTemporaryDir files;
    const QString picture = files.filePath(QStringLiteral("picture.png"));
    QImage image(32, 32, QImage::Format_RGBA8888);
    image.fill(QColor(0xE0, 0x40, 0x60));
    ASSERT_TRUE(image.save(picture));
    // The chooser's answer and the delay on the server are both set before the click, since the
    // click uses them right away.
    harness.fileChooser->answer = picture;
    // The delay keeps the upload running long enough for the checks after the click to see the
    // busy state.
    server.injectFault("/api/stickers/ours", test::Fault{.delayMs = 600});

    auto picker = shown(*model);
    QToolButton *add = picker->addButton();
    EXPECT_EQ(add->text(), QStringLiteral("Add sticker…"));
    EXPECT_TRUE(add->isEnabled());
    EXPECT_FALSE(picker->uploadIndicator()->isVisibleTo(picker.get()));

    add->click();
    // Checked without waiting, so the upload has to be under way by the time click() returns.
    ASSERT_TRUE(model->isUploading());
    EXPECT_FALSE(add->isEnabled());
    EXPECT_TRUE(picker->uploadIndicator()->isVisible());
    EXPECT_TRUE(picker->uploadIndicator()->isSpinning());

    ASSERT_TRUE(test::waitUntil([&] { return !model->isUploading(); }));
    EXPECT_EQ(model->toast(), QStringLiteral("Sticker added"));
    EXPECT_TRUE(add->isEnabled());
    // Hiding and stopping are checked separately, because a hidden indicator could still be
    // spinning.
    EXPECT_FALSE(picker->uploadIndicator()->isVisibleTo(picker.get()));
    EXPECT_FALSE(picker->uploadIndicator()->isSpinning());
}
