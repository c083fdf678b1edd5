// Keeps the overlay window over the visible frame of the chosen display, or over its lowest
// part when what the window shows needs less height: it lays the window out when the display
// setting, the screens or that height change, moves it back when someone else moves it, and
// while shown checks every two seconds (on the scheduler) where the window server really has
// it. Both repairs give up after a few corrections in a row that the server undoes, so that the
// overlay never fights a window manager. Raises the window unless the screen is locked.
// Main thread only.
#pragma once

#include "app/controller/Scheduler.h"
#include "app/overlay/OverlayPlatform.h"
#include "app/overlay/ScreenSource.h"

#include <QElapsedTimer>
#include <QObject>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>

class QWidget;

namespace pomelet {

class WindowPlacement : public QObject
{
    Q_OBJECT

public:
    static constexpr int watchdogInterval = 2000; // ms
    // Corrections of the window's place in a row that the window server undoes before the
    // overlay stops fighting it.
    static constexpr int repairLimit = 3;

    // Fresh: a new target (display setting, screens, showing): place the window and count
    // repairs anew. Repair: the window left the target: move it back while repairs remain.
    enum class Relayout { Fresh, Repair };

    // The window, screens, server and scheduler must outlive the placement.
    WindowPlacement(QWidget &window, const ScreenSource &screens, WindowServer &server,
                    Scheduler &scheduler, QObject *parent = nullptr);
    ~WindowPlacement() override;

    const std::optional<QString> &displayUUID() const { return m_displayUUID; }
    void setDisplay(const std::optional<QString> &uuid);
    bool isScreenLocked() const { return m_screenLocked; }
    void setScreenLocked(bool locked) { m_screenLocked = locked; }

    // Shown: lays out fresh, raises and starts the watchdog. Hidden: no timer runs.
    void start();
    void stop();
    bool isWatching() const { return m_watchdog != Scheduler::noHandle; }

    // Raises the window unless the screen is locked.
    void raise();

    // The height the window's content needs, in points; none: the whole visible frame. A
    // change lays the window out anew.
    void setContentHeight(std::optional<int> height);
    // The visible frame of the target screen, or 1440 × 900 at the origin without a screen.
    QRect visibleFrame() const;
    // Where the window belongs: the lowest content height of the visible frame.
    QRect targetFrame() const;
    // The full height of the target screen (900 without one).
    double screenHeight() const;

    std::uint64_t watchdogTicks() const { return m_watchdogTicks; }

Q_SIGNALS:
    // After every layout, with the target frame and the target screen's full height.
    void laidOut(const QRect &frame, double screenHeight);
    // Each watchdog tick, before the window's frame is checked.
    void watchdogTicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layout(Relayout kind);
    // The chosen display, if connected, else the main one.
    std::optional<ScreenEntry> targetScreen() const;
    QRect windowFrameIn(const QRect &visible) const;
    void checkServerFrame();
    void applyGeometry(const QRect &frame);
    bool mayRepair(const QRect &actual, const QRect &target);
    void resetRepairs();

    QWidget &m_window;
    const ScreenSource &m_screens;
    WindowServer &m_server;
    Scheduler &m_scheduler;
    Scheduler::Handle m_watchdog = Scheduler::noHandle;
    std::optional<QString> m_displayUUID;
    std::optional<int> m_contentHeight;
    bool m_shown = false;
    bool m_screenLocked = false;
    bool m_applyingGeometry = false;
    std::optional<QRect> m_nudge;
    QElapsedTimer m_nudgeAge;
    int m_repairs = 0;
    bool m_gaveUpLogged = false;
    std::uint64_t m_watchdogTicks = 0;
};

} // namespace pomelet
