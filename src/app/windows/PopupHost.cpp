/*
 * Shows and hides the popup and decides when a change of focus should close it. toggle hides a
 * visible popup, else hands over to showNear, which sizes, places and activates it. Every focus
 * change in the application reaches followFocus, which hides the popup unless the focus is in it
 * or in a window descended from it. The timer started there tells toggle that the popup has only
 * just closed.
 */
#include "app/windows/PopupHost.h"

#include "app/windows/PopupPlacement.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace pomelet {

namespace {

// Long enough to cover the click that took the focus away, short enough for a new click.
constexpr qint64 reopenGuardMs = 300;

// A point outside all screens uses the primary screen; the fixed rectangle serves only when there
// is no screen at all.
QRect visibleFrameAt(QPoint point)
{
    QScreen *screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QWidget *widgetOf(QWindow *window)
{
    if (!window)
        return nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window)
            return widget;
    }
    return nullptr;
}

} // namespace

PopupHost::PopupHost(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Ties the window to the content's size hint, so it follows the content as that grows or
    // shrinks.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setWindowTitle(QStringLiteral("Pomelet"));
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &PopupHost::followFocus);
}

void PopupHost::setContent(QWidget *content)
{
    // Deleting the old content also takes it out of the layout. The new content must therefore be
    // a different widget from the current one.
    delete m_content;
    m_content = content;
    if (content)
        layout()->addWidget(content);
}

void PopupHost::toggle(const std::optional<QRect> &iconGeometry)
{
    if (isVisible()) {
        hide();
        return;
    }
    // A toggle 120 ms after a focus loss leaves the popup closed and clears the timer, so the next
    // toggle opens it; one after 400 ms opens it at once.
    if (m_hiddenByFocusLoss.isValid() && m_hiddenByFocusLoss.elapsed() < reopenGuardMs) {
        m_hiddenByFocusLoss.invalidate();
        return;
    }
    showNear(iconGeometry);
}

void PopupHost::showNear(const std::optional<QRect> &iconGeometry)
{
    const QPoint cursor = QCursor::pos();
    const QPoint anchor =
        iconGeometry && !iconGeometry->isEmpty() ? iconGeometry->center() : cursor;
    // Must come before the move, since the placement depends on the final size.
    adjustSize();
    move(PopupPlacement::topLeft(iconGeometry, cursor, size(), visibleFrameAt(anchor)));
    show();
    raise();
    activateWindow();
}

void PopupHost::followFocus(QWindow *focused)
{
    // Also ends the nested call when hiding the popup itself changes the focus.
    if (!isVisible())
        return;
    // A dialog opened from the popup (a file chooser, a confirmation) keeps it open.
    for (QWidget *w = widgetOf(focused); w; w = w->parentWidget()) {
        if (w == this)
            return;
    }
    // A null focus window, as when another application is active, ends up here too. Only this path
    // starts the timer; a popup closed with Escape can be reopened at once.
    hide();
    m_hiddenByFocusLoss.start();
}

void PopupHost::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace pomelet
