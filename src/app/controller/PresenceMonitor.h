// Decides this user's own presence from the desktop: away while the screen is locked or the
// system sleeps, focusing while the shared focus timer runs, idle after 300 s without input,
// else active (the first rule that holds wins). It evaluates on start, every 10 s, at once on
// lock, unlock, sleep and wake, and whenever the controller calls evaluate() because the
// timer changed; stateChanged follows only a change of the decided state, synchronously
// inside the evaluation. Inert before start() and after stop(). Main thread only; the source
// and the scheduler must outlive the monitor.
#pragma once

#include "app/controller/PresenceSource.h"
#include "app/controller/Scheduler.h"
#include "core/records/Presence.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <vector>

namespace pomelet {

class PresenceMonitor : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds pollInterval{10};
    static constexpr std::chrono::seconds idleAfter{300};

    PresenceMonitor(PresenceSource &source, Scheduler &scheduler, QObject *parent = nullptr);
    ~PresenceMonitor() override;

    // Asked on every evaluation: whether the shared focus timer runs now. Never by default.
    void setIsFocusing(std::function<bool()> isFocusing);

    void start();
    void stop();
    void evaluate();

    bool isRunning() const { return m_running; }
    // The last decided state; active until the first evaluation.
    PresenceState state() const { return m_state; }
    // Whether the screen is locked (or its saver covers it), for the overlay, which must
    // never raise itself over a lock screen.
    bool isScreenLocked() const { return m_locked; }

Q_SIGNALS:
    void stateChanged(PresenceState state);
    void screenLockedChanged(bool locked);

private:
    void setLocked(bool locked);
    void setAsleep(bool asleep);
    PresenceState decide();

    PresenceSource &m_source;
    Scheduler &m_scheduler;
    std::function<bool()> m_isFocusing = [] { return false; };
    PresenceState m_state = PresenceState::Active;
    bool m_locked = false;
    bool m_asleep = false;
    bool m_running = false;
    Scheduler::Handle m_poll = Scheduler::noHandle;
    std::vector<QMetaObject::Connection> m_connections;
};

} // namespace pomelet
