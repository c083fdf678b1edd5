/*
 * Tests two schedulers through the same calls: the system one with real timers on the event loop,
 * and the manual one, whose clock moves only when the test advances it.
 */
#include "app/controller/Scheduler.h"
#include "support/ManualScheduler.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pomelet;
using namespace std::chrono_literals;

TEST(Scheduler, systemTimersFireOnTheEventLoopAndStopWhenCancelled)
{
    auto scheduler = Scheduler::system();
    int once = 0;
    int repeats = 0;
    int cancelled = 0;
    scheduler->scheduleOnce(10ms, [&] { ++once; });
    // Declared before the call so that the callback can capture it; by the third run it holds the
    // real handle.
    Scheduler::Handle repeating = Scheduler::noHandle;
    repeating = scheduler->scheduleRepeating(10ms, [&] {
        if (++repeats == 3)
            scheduler->cancel(repeating);
    });
    const auto doomed = scheduler->scheduleOnce(10ms, [&] { ++cancelled; });
    scheduler->cancel(doomed);
    scheduler->cancel(Scheduler::noHandle);

    ASSERT_TRUE(test::waitUntil([&] { return repeats >= 3 && once == 1; }, 5000));
    // The condition never holds, so the whole time is waited out, which gives a fourth repeat or
    // the cancelled timer the chance to show itself.
    test::waitUntil([] { return false; }, 60);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeats, 3);
    EXPECT_EQ(cancelled, 0);
}

TEST(Scheduler, manualSchedulerRunsDueActionsInTimeOrderWithTheClockAtTheirDueTime)
{
    ManualClock clock(1000.0);
    test::ManualScheduler scheduler(clock);
    std::vector<std::string> log;
    auto note = [&](const char *what) {
        log.push_back(what + std::string("@") + std::to_string(clock.now()));
    };
    scheduler.scheduleOnce(1500ms, [&] { note("once"); });
    const auto tick = scheduler.scheduleRepeating(1000ms, [&] { note("tick"); });
    // Due at the same moment as the first tick but scheduled later, so it runs after it.
    scheduler.scheduleOnce(1000ms, [&] { note("tie"); });

    scheduler.advance(2500ms);
    // The third tick, due at 1003, lies past the end of the advance at 1002.5.
    EXPECT_EQ(log, (std::vector<std::string>{"tick@1001.000000", "tie@1001.000000",
                                             "once@1001.500000", "tick@1002.000000"}));
    EXPECT_DOUBLE_EQ(clock.now(), 1002.5);

    scheduler.cancel(tick);
    scheduler.advance(10s);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}
