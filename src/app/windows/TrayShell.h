// The program's way in from the desktop: the tray icon with its popup of the menu content,
// the plain menu window for reopening (built on first use and kept), and, on a desktop
// without a tray, that window opened at launch instead. The menu content is built by the
// caller's factory, once for the popup and once for the plain window.
#pragma once

#include "app/windows/MenuWindow.h"
#include "app/windows/PopupHost.h"
#include "app/windows/TrayIcon.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace pomelet {

class TrayShell : public QObject
{
    Q_OBJECT

public:
    using ContentFactory = std::function<QWidget *()>;
    enum class Tray { Detect, Absent };

    explicit TrayShell(ContentFactory menuContent, Tray tray = Tray::Detect,
                       QObject *parent = nullptr);
    ~TrayShell() override;

    // Shows the tray icon, or opens the menu window when there is no tray.
    void start();
    bool hasTray() const { return m_tray != nullptr; }

    // Shows the plain "Pomelet" window (building it on the first call), raised and focused.
    void showMenuWindow();
    void togglePopup();

    PopupHost *popup() const { return m_popup.get(); }
    MenuWindow *menuWindow() const { return m_menuWindow; }
    TrayIcon *trayIcon() const { return m_tray.get(); }

Q_SIGNALS:
    // Asked for by the tray's context menu; the menu content asks for the same itself.
    void studioRequested();
    void settingsRequested();
    void quitRequested();
    // A window of the shell was built; the taskbar entry is applied to it.
    void windowCreated(QWidget *window);

private:
    ContentFactory m_menuContent;
    std::unique_ptr<TrayIcon> m_tray;
    std::unique_ptr<PopupHost> m_popup;
    QPointer<MenuWindow> m_menuWindow;
};

} // namespace pomelet
