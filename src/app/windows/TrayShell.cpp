/*
 * Chooses at construction between a tray icon and no tray, and start() acts on that choice. The
 * popup and the menu window are both built lazily, each with its own widget from the content
 * factory.
 */
#include "app/windows/TrayShell.h"

namespace pomelet {

TrayShell::TrayShell(ContentFactory menuContent, Tray tray, QObject *parent)
    : QObject(parent), m_menuContent(std::move(menuContent))
{
    if (tray == Tray::Detect && TrayIcon::isAvailable()) {
        m_tray = std::make_unique<TrayIcon>();
        connect(m_tray.get(), &TrayIcon::popupToggleRequested, this, &TrayShell::togglePopup);
        connect(m_tray.get(), &TrayIcon::openRequested, this, &TrayShell::showMenuWindow);
        connect(m_tray.get(), &TrayIcon::studioRequested, this, &TrayShell::studioRequested);
        connect(m_tray.get(), &TrayIcon::settingsRequested, this, &TrayShell::settingsRequested);
        connect(m_tray.get(), &TrayIcon::quitRequested, this, &TrayShell::quitRequested);
    }
}

TrayShell::~TrayShell()
{
    // The QPointer is null if the window was never built or is already deleted, and deleting null
    // does nothing.
    delete m_menuWindow.data();
}

void TrayShell::start()
{
    if (m_tray)
        m_tray->show();
    else
        showMenuWindow();
}

void TrayShell::showMenuWindow()
{
    // The popup gives way, so the same menu is not on screen twice.
    if (m_popup)
        m_popup->hide();
    if (!m_menuWindow) {
        m_menuWindow = new MenuWindow(m_menuContent ? m_menuContent() : nullptr);
        // Emitted before present(), so a directly connected listener can prepare the window before
        // its first showing.
        Q_EMIT windowCreated(m_menuWindow);
    }
    m_menuWindow->present();
}

void TrayShell::togglePopup()
{
    if (!m_popup) {
        m_popup = std::make_unique<PopupHost>();
        m_popup->setContent(m_menuContent ? m_menuContent() : nullptr);
    }
    m_popup->toggle(m_tray ? m_tray->geometry() : std::nullopt);
}

} // namespace pomelet
