// A scheduler that runs its actions only when the test advances time, moving a ManualClock
// along: due actions run in time order (ties in the order they were scheduled), each with the
// clock set to its own due time.
#pragma once

#include "app/controller/Scheduler.h"
#include "core/records/Clock.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace pomelet::test {

class ManualScheduler final : public Scheduler
{
public:
    explicit ManualScheduler(ManualClock &clock) : m_clock(clock) {}

    Handle scheduleOnce(std::chrono::milliseconds delay, std::function<void()> action) override
    {
        return add(delay, std::chrono::milliseconds(0), std::move(action));
    }

    Handle scheduleRepeating(std::chrono::milliseconds interval,
                             std::function<void()> action) override
    {
        // A repeating action of no interval would never let time move on.
        const auto step = std::max(interval, std::chrono::milliseconds(1));
        return add(step, step, std::move(action));
    }

    void cancel(Handle handle) override { m_entries.erase(handle); }

    // Moves the clock forward, running every action that falls due on the way.
    void advance(std::chrono::milliseconds span)
    {
        const TimePoint end = m_clock.now() + seconds(span);
        while (true) {
            auto next = m_entries.end();
            for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
                if (it->second.due <= end &&
                    (next == m_entries.end() ||
                     std::tie(it->second.due, it->first) < std::tie(next->second.due, next->first)))
                    next = it;
            }
            if (next == m_entries.end())
                break;
            Entry entry = next->second;
            m_clock.set(entry.due);
            if (entry.interval.count() > 0)
                next->second.due = entry.due + seconds(entry.interval);
            else
                m_entries.erase(next);
            entry.action();
        }
        m_clock.set(end);
    }

    // Actions waiting to run.
    std::size_t pendingCount() const { return m_entries.size(); }

private:
    struct Entry
    {
        TimePoint due;
        std::chrono::milliseconds interval;
        std::function<void()> action;
    };

    static double seconds(std::chrono::milliseconds span) { return span.count() / 1000.0; }

    Handle add(std::chrono::milliseconds delay, std::chrono::milliseconds interval,
               std::function<void()> action)
    {
        const Handle handle = ++m_last;
        m_entries.emplace(handle,
                          Entry{m_clock.now() + seconds(delay), interval, std::move(action)});
        return handle;
    }

    ManualClock &m_clock;
    Handle m_last = noHandle;
    std::map<Handle, Entry> m_entries;
};

} // namespace pomelet::test
