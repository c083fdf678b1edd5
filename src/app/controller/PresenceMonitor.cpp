/*
 * Reduces lock, sleep, focus and idle readings to one presence state and signals it when it
 * changes. Source signals, a repeating poll and outside calls all meet in evaluate(), which
 * compares a fresh decision with the last one. start() sets up the connections, the poll and the
 * source, and stop() takes them down again.
 */
#include "app/controller/PresenceMonitor.h"

namespace pomelet {

PresenceMonitor::PresenceMonitor(PresenceSource &source, Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_source(source), m_scheduler(scheduler)
{}

PresenceMonitor::~PresenceMonitor()
{
    stop();
}

void PresenceMonitor::setIsFocusing(std::function<bool()> isFocusing)
{
    // An empty function would throw when decide() calls it, so it is replaced by one that answers
    // false.
    m_isFocusing = isFocusing ? std::move(isFocusing) : [] { return false; };
}

void PresenceMonitor::start()
{
    if (m_running)
        return;
    // A fresh watch: the source reports again what is locked or asleep now.
    setLocked(false);
    m_asleep = false;
    m_running = true;
    m_connections.push_back(connect(&m_source, &PresenceSource::screenLockChanged, this,
                                    [this](bool locked) { setLocked(locked); }));
    m_connections.push_back(connect(&m_source, &PresenceSource::sleepChanged, this,
                                    [this](bool asleep) { setAsleep(asleep); }));
    // The connections are made first, so whatever the source reports once started is heard.
    m_source.start();
    m_poll = m_scheduler.scheduleRepeating(pollInterval, [this] { evaluate(); });
    evaluate();
}

void PresenceMonitor::stop()
{
    if (!m_running)
        return;
    m_running = false;
    m_scheduler.cancel(m_poll);
    m_poll = Scheduler::noHandle;
    for (const QMetaObject::Connection &connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    m_source.stop();
}

void PresenceMonitor::evaluate()
{
    if (!m_running)
        return;
    const PresenceState next = decide();
    if (next == m_state)
        return;
    // Stored before the signal, so a slot that calls evaluate() again with nothing changed does
    // not signal twice.
    m_state = next;
    Q_EMIT stateChanged(next);
}

PresenceState PresenceMonitor::decide()
{
    if (m_locked || m_asleep)
        return PresenceState::Away;
    if (m_isFocusing())
        return PresenceState::Focusing;
    // The boundary counts as idle: 299 s is still active, 300 s is not.
    if (m_source.idleTime() >= idleAfter)
        return PresenceState::Idle;
    return PresenceState::Active;
}

void PresenceMonitor::setLocked(bool locked)
{
    const bool changed = locked != m_locked;
    m_locked = locked;
    if (changed)
        Q_EMIT screenLockedChanged(locked);
    evaluate();
}

void PresenceMonitor::setAsleep(bool asleep)
{
    m_asleep = asleep;
    evaluate();
}

} // namespace pomelet
