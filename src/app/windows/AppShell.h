// The program's windows put together around the one controller: the tray with its popup and
// the plain menu window, the window router, the taskbar setting on every window of ours and
// the development windows. `launch()` runs the launch steps once the application object
// exists; `prepareForQuit()` runs the quit steps from aboutToQuit. Closing windows never quits;
// the menu's and the tray's Quit end the event loop.
#pragma once

#include "app/windows/TaskbarEntry.h"
#include "app/windows/TrayShell.h"
#include "app/windows/WindowRouter.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

namespace pomelet {

class AppModel;
class MenuView;

class AppShell : public QObject
{
    Q_OBJECT

public:
    // The controller must outlive the shell.
    explicit AppShell(AppModel &model, TrayShell::Tray tray = TrayShell::Tray::Detect,
                      QObject *parent = nullptr);
    ~AppShell() override;

    // The taskbar setting, the tray (or the menu window without one), the controller's start,
    // then the windows POMELET_DEV_OPEN asks for. Once.
    void launch();
    // The controller's quit steps: no pending preference push, the live connection shut down
    // without waiting.
    void prepareForQuit();

    // The plain "Pomelet" window, raised: a second launch, the tray's Open.
    void showMenuWindow();
    // The router's window for "studio" or "settings"; nothing for an id without a window.
    void openWindow(const QString &id);

    TrayShell &tray() { return m_tray; }
    WindowRouter &router() { return m_router; }
    TaskbarPolicy &taskbar() { return m_taskbar; }
    const std::vector<std::unique_ptr<QWidget>> &devWindows() const { return m_devWindows; }

    // A fresh menu content wired to the shell.
    MenuView *makeMenu();

private:
    void openDevWindows();
    void applyTaskbarSetting();

    AppModel &m_model;
    TaskbarPolicy m_taskbar;
    WindowRouter m_router;
    TrayShell m_tray;
    std::vector<std::unique_ptr<QWidget>> m_devWindows;
};

} // namespace pomelet
