/*
 * Checks how the menu is put on screen, as a plain window and as a popup, without needing a system
 * tray. The shell is given a function that builds the menu content and calls it when a window or
 * popup is first needed, so counting the calls tells reuse from rebuilding. The last test leaves
 * the shell out and checks the plain window's buttons, size and position directly.
 */
#include "app/windows/TrayShell.h"
#include "app/windows/MenuWindow.h"

#include "QtPrinters.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>

#include <gtest/gtest.h>

using namespace pomelet;

namespace {

// The caller's counter goes up once per build, and the fixed size gives the window something
// definite to fit.
QWidget *menuContent(int &built)
{
    ++built;
    auto *label = new QLabel(QStringLiteral("menu content"));
    label->setFixedSize(340, 200);
    return label;
}

} // namespace

TEST(TrayShell, withoutATrayTheMenuWindowOpensAtLaunchAndIsReusedOnReopen)
{
    int built = 0;
    TrayShell shell([&] { return menuContent(built); }, TrayShell::Tray::Absent);
    int created = 0;
    QObject::connect(&shell, &TrayShell::windowCreated, [&] { ++created; });
    EXPECT_FALSE(shell.hasTray());
    EXPECT_EQ(shell.menuWindow(), nullptr);

    shell.start();
    MenuWindow *window = shell.menuWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Pomelet"));
    EXPECT_EQ(created, 1);

    // Closing only hides the window: the same pointer must come back below, with the counters
    // still at 1.
    window->close();
    EXPECT_FALSE(window->isVisible());
    shell.showMenuWindow();
    EXPECT_EQ(shell.menuWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(built, 1);
    EXPECT_EQ(created, 1);
}

TEST(TrayShell, thePopupGetsItsOwnMenuContentAndTogglesOpenAndShut)
{
    int built = 0;
    TrayShell shell([&] { return menuContent(built); }, TrayShell::Tray::Absent);
    shell.togglePopup();
    ASSERT_NE(shell.popup(), nullptr);
    EXPECT_TRUE(shell.popup()->isVisible());
    EXPECT_NE(qobject_cast<QLabel *>(shell.popup()->content()), nullptr);
    shell.togglePopup();
    EXPECT_FALSE(shell.popup()->isVisible());

    shell.togglePopup();
    shell.showMenuWindow();
    EXPECT_FALSE(shell.popup()->isVisible()) << "the plain window replaces the popup";
    // Three toggles and one plain window make two builds: one for the popup, reused when it
    // reopens, and one for the window.
    EXPECT_EQ(built, 2);
}

TEST(MenuWindow, hasOnlyACloseButtonTakesItsContentsSizeAndStartsCentred)
{
    auto *content = new QLabel(QStringLiteral("menu"));
    content->setFixedSize(340, 260);
    MenuWindow window(content);
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

    window.present();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.size(), QSize(340, 260));
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "the user cannot resize it";
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // One pixel of slack is for integer halves: on a screen 801 wide, a 340 wide window at x 230
    // has its centre at 399, the screen at 400.
    EXPECT_LE(std::abs(window.geometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(window.geometry().center().y() - screen.center().y()), 1);

    // Moved by the user, it stays where it was put when it comes back.
    window.move(10, 20);
    window.hide();
    window.present();
    EXPECT_EQ(window.pos(), QPoint(10, 20));
}
