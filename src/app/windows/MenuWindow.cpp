/*
 * Wraps the given content in a fixed-size titled window and brings it to the front on request,
 * choosing its position only once.
 */
#include "app/windows/MenuWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace pomelet {

MenuWindow::MenuWindow(QWidget *content, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Pomelet"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window follows the content's size and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (content)
        layout->addWidget(content);
}

void MenuWindow::present()
{
    if (!m_placed) {
        // A window not yet shown has no settled size, so it is fitted to its content before that
        // size is used for centring.
        adjustSize();
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                            screen->availableGeometry()));
        }
        // Later calls skip the placing, so a window the user has moved stays there.
        m_placed = true;
    }
    show();
    raise();
    activateWindow();
}

} // namespace pomelet
