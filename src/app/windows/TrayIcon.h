// The paw in the tray: a click asks for the menu popup, and its context menu offers Open,
// Pet Studio, Settings and Quit. It only emits signals; the shell decides what they open.
#pragma once

#include <QMenu>
#include <QObject>
#include <QRect>
#include <QSystemTrayIcon>

#include <optional>

namespace pomelet {

class TrayIcon : public QObject
{
    Q_OBJECT

public:
    explicit TrayIcon(QObject *parent = nullptr);

    // Whether the desktop has a tray to show the icon in; without one the menu opens as a
    // normal window at launch.
    static bool isAvailable();

    void show();
    // Where the icon is on screen, when the tray says so.
    std::optional<QRect> geometry() const;

    QMenu &contextMenu() { return m_menu; }

Q_SIGNALS:
    // A left click (or a middle click) on the icon.
    void popupToggleRequested();
    void openRequested();
    void studioRequested();
    void settingsRequested();
    void quitRequested();

private:
    QMenu m_menu;
    QSystemTrayIcon m_icon;
};

} // namespace pomelet
