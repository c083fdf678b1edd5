/*
 * Runs actions on Qt timers, one per handle, held in a map that owns them until they are cancelled
 * or the scheduler is destroyed. Both kinds share start(); a one-shot differs in that it cancels
 * itself on firing, so its handle leaves the map.
 */
#include "app/controller/Scheduler.h"

#include <QTimer>

#include <map>

namespace pomelet {

namespace {

class QtScheduler final : public Scheduler
{
public:
    ~QtScheduler() override
    {
        for (auto &[handle, timer] : m_timers)
            delete timer;
    }

    Handle scheduleOnce(std::chrono::milliseconds delay, std::function<void()> action) override
    {
        return start(delay, std::move(action), Repeat::Once);
    }

    Handle scheduleRepeating(std::chrono::milliseconds interval,
                             std::function<void()> action) override
    {
        return start(interval, std::move(action), Repeat::Always);
    }

    void cancel(Handle handle) override
    {
        const auto it = m_timers.find(handle);
        if (it == m_timers.end())
            return;
        it->second->stop();
        // The action may be the caller: delete once control is back in the event loop.
        it->second->deleteLater();
        m_timers.erase(it);
    }

private:
    enum class Repeat { Once, Always };

    Handle start(std::chrono::milliseconds interval, std::function<void()> action, Repeat repeat)
    {
        // Counting up before use makes the first handle 1, which keeps 0 free for noHandle.
        const Handle handle = ++m_last;
        auto *timer = new QTimer;
        timer->setTimerType(Qt::CoarseTimer);
        timer->setSingleShot(repeat == Repeat::Once);
        timer->setInterval(interval);
        QObject::connect(timer, &QTimer::timeout, timer, [this, handle, repeat, action] {
            // Taken off the map before the action runs, so cancelling this handle inside the
            // action finds nothing; the timer and its captured action live on until the deferred
            // deletion.
            if (repeat == Repeat::Once)
                cancel(handle);
            action();
        });
        m_timers.emplace(handle, timer);
        timer->start();
        return handle;
    }

    Handle m_last = noHandle;
    std::map<Handle, QTimer *> m_timers;
};

} // namespace

std::unique_ptr<Scheduler> Scheduler::system()
{
    return std::make_unique<QtScheduler>();
}

} // namespace pomelet
