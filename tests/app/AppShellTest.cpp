// The shell around a real controller on the offscreen platform: the launch steps, the taskbar
// setting, the windows asked for by id and the development windows.
#include "app/windows/AppShell.h"
#include "app/windows/MenuFooter.h"
#include "app/windows/MenuView.h"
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

class AppShellTest : public ::testing::Test
{
protected:
    std::unique_ptr<AppShell> shell()
    {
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
    QObject::connect(model.get(), &AppModel::packsChanged, [&] { ++listed; });
    EXPECT_EQ(app->tray().menuWindow(), nullptr);
    app->launch();
    EXPECT_GT(listed, 0) << "the controller started and listed its sticker packs";
    ASSERT_NE(app->tray().menuWindow(), nullptr);
    EXPECT_TRUE(app->tray().menuWindow()->isVisible());
    EXPECT_NE(app->tray().menuWindow()->findChild<MenuView *>(), nullptr);
    EXPECT_TRUE(app->devWindows().empty());
}

TEST_F(AppShellTest, theTaskbarEntryFollowsTheSetting)
{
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
    int built = 0;
    app->router().add(QStringLiteral("studio"), [&] {
        ++built;
        return std::make_unique<QLabel>(QStringLiteral("studio"));
    });
    app->launch();
    MenuView *menu = app->tray().menuWindow()->findChild<MenuView *>();
    ASSERT_NE(menu, nullptr);
    menu->footer()->studioButton()->click();
    ASSERT_NE(app->router().window(QStringLiteral("studio")), nullptr);
    EXPECT_TRUE(app->router().window(QStringLiteral("studio"))->isVisible());
    menu->footer()->settingsButton()->click();
    auto *settings = qobject_cast<SettingsView *>(app->router().window(QStringLiteral("settings")));
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isVisible());
    menu->footer()->studioButton()->click();
    EXPECT_EQ(built, 1) << "one window per id";
}

TEST_F(AppShellTest, theDevelopmentWindowsHoldTheMenuWherePlanned)
{
    harness.variables["POMELET_DEV_OPEN"] = "studio, ,menu,Menu";
    auto app = shell();
    app->launch();
    ASSERT_EQ(app->devWindows().size(), 1u) << "only the menu's content exists so far";
    QWidget *window = app->devWindows().front().get();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Pomelet dev: menu"));
    EXPECT_NE(window->findChild<MenuView *>(), nullptr);
    const QRect frame = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(window->pos(), QPoint(80 + 40 * 2, frame.top() + 40))
        << "the blank piece keeps its number";
}
