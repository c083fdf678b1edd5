// A presence source driven by the test: lock, unlock, sleep and wake emit the source's
// signals at once (started or not, so a test can show that a stopped monitor ignores them);
// the idle time is whatever the test set.
#pragma once

#include "app/controller/PresenceSource.h"

namespace pomelet::test {

class FakePresenceSource final : public PresenceSource
{
public:
    void start() override
    {
        ++starts;
        running = true;
    }
    void stop() override
    {
        ++stops;
        running = false;
    }
    std::chrono::milliseconds idleTime() override
    {
        ++idleQueries;
        return idle;
    }

    void lock() { Q_EMIT screenLockChanged(true); }
    void unlock() { Q_EMIT screenLockChanged(false); }
    void sleep() { Q_EMIT sleepChanged(true); }
    void wake() { Q_EMIT sleepChanged(false); }

    std::chrono::milliseconds idle{0};
    bool running = false;
    int starts = 0;
    int stops = 0;
    int idleQueries = 0;
};

} // namespace pomelet::test
