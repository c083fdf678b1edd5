// The shell around a real controller on the offscreen platform: the launch steps, the taskbar
// setting, the windows asked for by id and the development windows.
#include "app/windows/AppShell.h"
#include "app/windows/MenuFooter.h"
#include "app/windows/MenuView.h"
#include "app/windows/PetStudioView.h"
#include "app/windows/SettingsView.h"
#include "support/AppModelHarness.h"

#include "QtPrinters.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace pomelet;

namespace {

// Each test builds its shell as a local, so the shell goes at the end of the test body, before the
// fixture's members. Of those, the model is destroyed before the harness that made it, because
// members go in reverse order of declaration; keep that order.
class AppShellTest : public ::testing::Test
{
protected:
    std::unique_ptr<AppShell> shell()
    {
        // The shell is built on a reference to this model, so the fixture has to own it. Call this
        // once per test: a second call would destroy the model under an earlier shell. Settings
        // and environment values belong in the harness before the call.
        model = harness.make();
        return std::make_unique<AppShell>(*model, TrayShell::Tray::Absent);
    }

    test::AppModelHarness harness;
    std::unique_ptr<AppModel> model;
};

} // namespace

TEST_F(AppShellTest, launchStartsTheControllerAndOpensTheMenuWithoutATray)
{
    auto app = shell();
    int listed = 0;
    // Connected before launch, because the signal being counted is sent while the launch runs.
    QObject::connect(model.get(), &AppModel::packsChanged, [&] { ++listed; });
    EXPECT_EQ(app->tray().menuWindow(), nullptr);
    app->launch();
    EXPECT_GT(listed, 0) << "the controller started and listed its sticker packs";
    // The assertion ends the test on null, since the next lines dereference the window.
    ASSERT_NE(app->tray().menuWindow(), nullptr);
    EXPECT_TRUE(app->tray().menuWindow()->isVisible());
    EXPECT_NE(app->tray().menuWindow()->findChild<MenuView *>(), nullptr);
    EXPECT_TRUE(app->devWindows().empty());
}

TEST_F(AppShellTest, theTaskbarEntryFollowsTheSetting)
{
    // The setting is stored as text and has to be there before the shell is built: the entry is
    // checked without any launch.
    harness.settings->values["pomelet.default.showInDock"] = "true";
    auto app = shell();
    EXPECT_EQ(app->taskbar().entry(), TaskbarEntry::Shown);
    model->setShowInDock(false);
    EXPECT_EQ(app->taskbar().entry(), TaskbarEntry::Hidden);
    model->setShowInDock(true);
    EXPECT_EQ(app->taskbar().entry(), TaskbarEntry::Shown);
}

TEST_F(AppShellTest, theMenusButtonsOpenTheRoutersWindows)
{
    auto app = shell();
    app->launch();
    MenuView *menu = app->tray().menuWindow()->findChild<MenuView *>();
    ASSERT_NE(menu, nullptr);
    menu->footer()->studioButton()->click();
    QWidget *studio = app->router().window(QStringLiteral("studio"));
    ASSERT_NE(qobject_cast<PetStudioView *>(studio), nullptr);
    EXPECT_TRUE(studio->isVisible());
    EXPECT_EQ(studio->windowTitle(), QStringLiteral("Pet Studio"));
    // Closing must only hide the window. The same pointer is compared and used again after the
    // second click.
    studio->close();
    menu->footer()->studioButton()->click();
    EXPECT_EQ(app->router().window(QStringLiteral("studio")), studio) << "one window per id";
    EXPECT_TRUE(studio->isVisible());
    menu->footer()->settingsButton()->click();
    auto *settings = qobject_cast<SettingsView *>(app->router().window(QStringLiteral("settings")));
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isVisible());
}

TEST_F(AppShellTest, theDevelopmentWindowsHoldTheMenuWherePlanned)
{
    // Split at the commas, the pieces are numbered 0 to 3. Piece 1 is blank and piece 3 fails on
    // its capital letter, so two windows remain, with numbers 0 and 2. The menu therefore stands
    // at x = 80 + 40 * 2 = 160, not at 120.
    harness.variables["POMELET_DEV_OPEN"] = "studio, ,menu,Menu";
    auto app = shell();
    app->launch();
    ASSERT_EQ(app->devWindows().size(), 2u);
    const QRect frame = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget *studio = app->devWindows()[0].get();
    EXPECT_EQ(studio->windowTitle(), QStringLiteral("Pomelet dev: studio"));
    EXPECT_NE(studio->findChild<PetStudioView *>(), nullptr);
    EXPECT_EQ(studio->pos(), QPoint(80, frame.top() + 40));
    QWidget *menu = app->devWindows()[1].get();
    EXPECT_EQ(menu->windowTitle(), QStringLiteral("Pomelet dev: menu"));
    EXPECT_NE(menu->findChild<MenuView *>(), nullptr);
    EXPECT_EQ(menu->pos(), QPoint(80 + 40 * 2, frame.top() + 40))
        << "the blank piece keeps its number";
    EXPECT_NE(studio->findChild<PetStudioView *>(), app->router().window(QStringLiteral("studio")))
        << "independent of the router's window";
}
