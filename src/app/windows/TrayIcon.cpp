/*
 * Wires a system tray icon and its context menu to signals. Menu actions forward straight to their
 * signals, while clicks on the icon are filtered by activation reason first.
 */
#include "app/windows/TrayIcon.h"

#include "app/windows/Icons.h"

namespace pomelet {

TrayIcon::TrayIcon(QObject *parent) : QObject(parent)
{
    m_menu.addAction(QStringLiteral("Open"), this, &TrayIcon::openRequested);
    m_menu.addAction(Icons::symbol(QStringLiteral("paintpalette")), QStringLiteral("Pet Studio"),
                     this, &TrayIcon::studioRequested);
    m_menu.addAction(Icons::symbol(QStringLiteral("gearshape")), QStringLiteral("Settings"), this,
                     &TrayIcon::settingsRequested);
    m_menu.addSeparator();
    m_menu.addAction(QStringLiteral("Quit"), this, &TrayIcon::quitRequested);

    m_icon.setIcon(Icons::symbol(QStringLiteral("pawprint.fill")));
    m_icon.setToolTip(QStringLiteral("Pomelet"));
    // QSystemTrayIcon does not take ownership of the menu. m_menu is declared before m_icon, so it
    // is destroyed after the icon that points to it.
    m_icon.setContextMenu(&m_menu);
    connect(&m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Other reasons, such as a double click or a context-menu request, do not toggle
                // the popup.
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::MiddleClick)
                    Q_EMIT popupToggleRequested();
            });
}

bool TrayIcon::isAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::show()
{
    m_icon.show();
}

std::optional<QRect> TrayIcon::geometry() const
{
    const QRect rect = m_icon.geometry();
    // An empty rectangle means the position is unknown, so callers get nullopt rather than a false
    // position at the origin.
    if (rect.isEmpty())
        return std::nullopt;
    return rect;
}

} // namespace pomelet
