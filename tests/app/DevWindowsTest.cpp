/*
 * Checks how a comma-separated list becomes development windows, in two steps. Planning is a pure
 * calculation from the list and an optional screen rectangle to contents, names and positions, so
 * it is tested as a table without opening anything. Opening then takes such a plan, asks a
 * callback for the content of each entry and returns the windows, already titled, placed and
 * shown. The caller owns the result, and dropping it destroys the windows.
 */
#include "app/windows/DevWindows.h"

#include "QtPrinters.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace pomelet;
using DevWindows::Content;
using DevWindows::Planned;

namespace {

// The top edge is 28 rather than 0, so a plan that ignored the screen would be noticed: the
// expected y is 28 + 40 = 68.
const QRect frame(0, 28, 1920, 1052);

struct PlanCase
{
    const char *proves;
    // Unset and empty are separate inputs, though both plan nothing.
    std::optional<QString> value;
    std::optional<QRect> visibleFrame;
    std::vector<Planned> expected;
};

} // namespace

TEST(DevWindows, planFollowsTheListPiecesAndTheirNumbers)
{
    // Each piece gets x = 80 + 40 * its number, counted from 0. Truly empty pieces are dropped
    // before the numbering, but blank and unknown ones keep their number: "nonsense,menu" puts the
    // menu at 120, while in ",,studio,,menu" the studio is number 0 and the menu number 1. Without
    // a screen the top counts as 0, which gives y = 40.
    const PlanCase cases[] = {
        {"unset: nothing", std::nullopt, frame, {}},
        {"empty: nothing", QString(), frame, {}},
        {"only commas: nothing", QStringLiteral(",,,"), frame, {}},
        {"a blank after the comma is trimmed",
         QStringLiteral("studio, settings"),
         frame,
         {{Content::Studio, "studio", {80, 68}}, {Content::Settings, "settings", {120, 68}}}},
        {"an unknown piece uses up its number",
         QStringLiteral("nonsense,menu"),
         frame,
         {{Content::Menu, "menu", {120, 68}}}},
        {"case matters", QStringLiteral("Menu"), frame, {}},
        {"empty pieces between commas are dropped before numbering",
         QStringLiteral(",,studio,,menu"),
         frame,
         {{Content::Studio, "studio", {80, 68}}, {Content::Menu, "menu", {120, 68}}}},
        {"a piece of blanks only still counts",
         QStringLiteral("\t ,settings"),
         frame,
         {{Content::Settings, "settings", {120, 68}}}},
        {"tabs are trimmed, line breaks are not",
         QStringLiteral("\tmenu\t,studio\n"),
         frame,
         {{Content::Menu, "menu", {80, 68}}}},
        {"the same piece twice opens twice",
         QStringLiteral("menu,menu"),
         frame,
         {{Content::Menu, "menu", {80, 68}}, {Content::Menu, "menu", {120, 68}}}},
        {"without a screen the top is at 40",
         QStringLiteral("settings"),
         std::nullopt,
         {{Content::Settings, "settings", {80, 40}}}},
        {"a screen further down moves the top with it",
         QStringLiteral("menu"),
         QRect(0, 1080, 1280, 1024),
         {{Content::Menu, "menu", {80, 1120}}}},
    };
    for (const PlanCase &c : cases)
        EXPECT_EQ(DevWindows::plan(c.value, c.visibleFrame), c.expected) << c.proves;
}

TEST(DevWindows, titleAndLogLineKeepTheirTexts)
{
    EXPECT_EQ(DevWindows::title("studio"), QStringLiteral("Pomelet dev: studio"));
    // The window id is written in decimal.
    EXPECT_EQ(DevWindows::logLine("menu", WId(4194311)),
              QStringLiteral("dev window menu: id 4194311"));
}

TEST(DevWindows, openTitlesPlacesAndShowsEachPlannedWindowWithItsContent)
{
    // The unknown middle piece leaves a gap: settings is number 0 at x = 80, and the menu is
    // number 2 at x = 80 + 40 * 2 = 160.
    const auto planned = DevWindows::plan(QStringLiteral("settings,x,menu"), QRect(0, 0, 800, 600));
    std::vector<Content> asked;
    // The callback returns a fresh widget without a parent. Opening has to put it inside the
    // window, which then owns it as its Qt parent.
    const auto windows = DevWindows::open(planned, [&](Content content) {
        asked.push_back(content);
        return new QLabel(content == Content::Menu ? "the menu" : "the settings");
    });
    ASSERT_EQ(windows.size(), 2u);
    // The content is asked for once per planned window, in plan order, and not at all for the
    // unknown piece.
    EXPECT_EQ(asked, (std::vector<Content>{Content::Settings, Content::Menu}));
    EXPECT_EQ(windows[0]->windowTitle(), QStringLiteral("Pomelet dev: settings"));
    EXPECT_EQ(windows[1]->windowTitle(), QStringLiteral("Pomelet dev: menu"));
    EXPECT_EQ(windows[0]->pos(), QPoint(80, 40));
    EXPECT_EQ(windows[1]->pos(), QPoint(160, 40));
    for (const auto &window : windows) {
        EXPECT_TRUE(window->isVisible());
        // Showing these windows must not take the focus from the window in use.
        EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
        // The search covers descendants only, so a count of one proves that the label sits inside
        // the window and is not the window itself.
        EXPECT_EQ(window->findChildren<QLabel *>().size(), 1);
    }
}
