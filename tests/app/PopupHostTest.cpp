/*
 * Checks how a popup sizes itself, closes on focus loss and reacts to toggles, using real windows.
 * Focus changes arrive asynchronously, so the tests wait up to 3 s for a window to become active
 * before they move the focus on.
 */
#include "app/windows/PopupHost.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

using namespace pomelet;

namespace {

std::unique_ptr<PopupHost> popupWithContent()
{
    auto popup = std::make_unique<PopupHost>();
    auto *label = new QLabel(QStringLiteral("menu"));
    label->setFixedSize(340, 240);
    popup->setContent(label);
    return popup;
}

bool activate(QWidget &window)
{
    window.show();
    window.activateWindow();
    return test::waitUntil([&] { return window.isActiveWindow(); }, 3000);
}

} // namespace

TEST(PopupHost, isAFramelessToolWindowSizedByItsContent)
{
    auto popup = popupWithContent();
    const Qt::WindowFlags flags = popup->windowFlags();
    // The type values share bits, so the type is masked out and compared whole; a plain bit test
    // for Qt::Tool would also accept a dialog.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    popup->showNear(QRect(100, 4, 24, 24));
    EXPECT_EQ(popup->size(), QSize(340, 240));
}

TEST(PopupHost, hidesWhenAnotherWindowTakesTheFocusAndTheClickThatDidItDoesNotReopen)
{
    auto popup = popupWithContent();
    QWidget other;
    other.resize(200, 100);
    popup->toggle(std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return popup->isActiveWindow(); }, 3000));

    ASSERT_TRUE(activate(other));
    ASSERT_TRUE(test::waitUntil([&] { return !popup->isVisible(); }, 3000));
    // The focus loss has already hidden the popup, so this toggle stands for the same click and is
    // swallowed once.
    popup->toggle(std::nullopt);
    EXPECT_FALSE(popup->isVisible()) << "a toggle right after the focus loss keeps it closed";

    popup->toggle(std::nullopt);
    EXPECT_TRUE(popup->isVisible()) << "the next toggle opens it again";
    popup->toggle(std::nullopt);
    EXPECT_FALSE(popup->isVisible());
}

TEST(PopupHost, aDialogOpenedFromThePopupKeepsItOpen)
{
    auto popup = popupWithContent();
    popup->toggle(std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return popup->isActiveWindow(); }, 3000));
    // Declared after the popup and so destroyed before it; otherwise its parent would delete a
    // dialog that lives on the stack.
    QDialog dialog(popup->content());
    ASSERT_TRUE(activate(dialog));
    EXPECT_TRUE(popup->isVisible());

    QWidget other;
    ASSERT_TRUE(activate(other));
    EXPECT_TRUE(test::waitUntil([&] { return !popup->isVisible(); }, 3000));
}
