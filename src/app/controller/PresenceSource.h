// What the presence monitor reads of the desktop: screen lock and system sleep as they change,
// and the time since the user's last input. start() begins watching and reads the lock and
// sleep state once: a screen that is already locked or a system already on its way to sleep
// is reported through the signals, while anything unknown or missing counts as unlocked and
// awake. Signals arrive on the main thread, from the event loop, never inside start().
#pragma once

#include <QObject>

#include <chrono>
#include <memory>

namespace pomelet {

class PresenceSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void start() = 0;
    // No signal follows once stopped.
    virtual void stop() = 0;
    // Since the last keyboard or pointer input of the session; 0 when unknown.
    virtual std::chrono::milliseconds idleTime() = 0;

    // The session and system buses of this desktop, with the idle reader of its display
    // (D-Bus under XWayland, the XScreenSaver extension on X11).
    static std::unique_ptr<PresenceSource> system();

Q_SIGNALS:
    void screenLockChanged(bool locked);
    // The system goes to sleep (true) or has woken (false).
    void sleepChanged(bool asleep);
};

} // namespace pomelet
