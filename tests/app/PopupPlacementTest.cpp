/*
 * Runs a table of anchors, frames and expected corners through the placement function. The popup
 * is centred on the icon, or on the cursor without one, and then kept inside the frame.
 */
#include "app/windows/PopupPlacement.h"

#include <gtest/gtest.h>

#include <optional>

using namespace pomelet;

namespace {

// A 1920×1080 screen with a 40 px panel at the bottom, or at the top.
const QRect bottomPanelFrame(0, 0, 1920, 1040);
const QRect topPanelFrame(0, 40, 1920, 1040);
const QSize popup(340, 500);

struct PlacementCase
{
    const char *proves;
    std::optional<QRect> icon;
    QPoint cursor;
    QRect frame;
    QPoint expected;
};

} // namespace

TEST(PopupPlacement, placesThePopupBesideItsAnchorInsideTheVisibleFrame)
{
    // For the first case the icon spans x 1000 to 1023, whose integer centre is 1011, and 1011 -
    // 170 = 841; the frame ends at 1040, so y is 1040 - 500 = 540. In the upper-half case the icon
    // ends at 300 + 20, and a gap of 4 gives 324. At the right edge x stops at 1920 - 340 = 1580.
    const PlacementCase cases[] = {
        {"bottom panel: above the icon, centred on it",
         QRect(1000, 1048, 24, 24),
         {},
         bottomPanelFrame,
         {841, 540}},
        {"top panel: below the icon, kept out of the panel",
         QRect(1000, 8, 24, 24),
         {},
         topPanelFrame,
         {841, 40}},
        {"icon at the right edge: kept inside",
         QRect(1890, 1048, 24, 24),
         {},
         bottomPanelFrame,
         {1580, 540}},
        {"icon at the left edge: kept inside", QRect(2, 8, 24, 24), {}, topPanelFrame, {0, 40}},
        {"no icon geometry: the cursor is the anchor",
         std::nullopt,
         QPoint(600, 1060),
         bottomPanelFrame,
         {430, 540}},
        {"an empty icon geometry counts as none",
         QRect(),
         QPoint(600, 10),
         topPanelFrame,
         {430, 40}},
        {"an icon inside the frame's upper half: below it, with the gap",
         QRect(700, 300, 20, 20),
         {},
         bottomPanelFrame,
         {539, 324}},
        {"a second screen to the right",
         QRect(2500, 1048, 24, 24),
         {},
         QRect(1920, 0, 1280, 1000),
         {2341, 500}},
        {"a popup taller than the screen keeps its top visible",
         QRect(100, 8, 24, 24),
         {},
         QRect(0, 40, 1024, 300),
         {0, 40}},
    };
    for (const PlacementCase &c : cases) {
        EXPECT_EQ(PopupPlacement::topLeft(c.icon, c.cursor, popup, c.frame), c.expected)
            << c.proves;
    }
}
