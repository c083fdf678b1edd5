/*
 * Drives a presence monitor with a fake source and a hand-moved clock, so polls happen only when a
 * test advances time. Lock and sleep events, a focusing callback and the idle time go in; state
 * changes and lock changes come out through signals that the rig records. The tests cover the
 * precedence of the rules, the 10 s poll, and silence before start and after stop.
 */
#include "app/controller/PresenceMonitor.h"
#include "support/FakePresenceSource.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace pomelet;
using namespace std::chrono_literals;

namespace {

// Members are built in declaration order: the scheduler needs the clock, and the monitor needs the
// source and the scheduler. The recording lists come after the monitor but exist before the
// constructor body connects the signals.
struct MonitorRig
{
    MonitorRig()
    {
        // The monitor asks through this callback, so changing the flag has no effect until the
        // next evaluation.
        monitor.setIsFocusing([this] { return focusing; });
        QObject::connect(&monitor, &PresenceMonitor::stateChanged, &monitor,
                         [this](PresenceState state) { changes.emplace_back(rawValue(state)); });
        QObject::connect(&monitor, &PresenceMonitor::screenLockedChanged, &monitor,
                         [this](bool locked) { locks.push_back(locked); });
    }

    ManualClock clock;
    test::ManualScheduler scheduler{clock};
    test::FakePresenceSource source;
    bool focusing = false;
    PresenceMonitor monitor{source, scheduler};
    std::vector<std::string> changes;
    std::vector<bool> locks;
};

} // namespace

TEST(PresenceMonitor, followsTheRuleAndReportsEachChangeOnce)
{
    MonitorRig rig;
    struct Step
    {
        const char *proves;
        std::function<void()> act;
        PresenceState expected;
        std::vector<std::string> reported; // stateChanged during this step
    };
    // The steps share one rig and build on each other, so their order matters. No time passes
    // before the "input again" step; its 1 s and the following 9 s together reach the first poll
    // at 10 s. The idle limit is inclusive: 299 s is active, 300 s is idle. Lock and sleep are
    // tracked separately, so waking while still locked stays away.
    const std::vector<Step> steps = {
        {"start evaluates once: active is no change",
         [&] { rig.monitor.start(); },
         PresenceState::Active,
         {}},
        {"a timer start evaluated by the controller is focusing at once",
         [&] { rig.focusing = true, rig.monitor.evaluate(); },
         PresenceState::Focusing,
         {"focusing"}},
        {"locking while focusing is away",
         [&] { rig.source.lock(); },
         PresenceState::Away,
         {"away"}},
        {"a second lock changes nothing", [&] { rig.source.lock(); }, PresenceState::Away, {}},
        {"unlocking returns to focusing at once",
         [&] { rig.source.unlock(); },
         PresenceState::Focusing,
         {"focusing"}},
        {"focusing wins over idleness",
         [&] { rig.source.idle = 400s, rig.monitor.evaluate(); },
         PresenceState::Focusing,
         {}},
        {"the timer ends while idle",
         [&] { rig.focusing = false, rig.monitor.evaluate(); },
         PresenceState::Idle,
         {"idle"}},
        {"input again: active at the next poll, not before",
         [&] { rig.source.idle = 0s, rig.scheduler.advance(1s); },
         PresenceState::Idle,
         {}},
        {"the poll comes within 10 s",
         [&] { rig.scheduler.advance(9s); },
         PresenceState::Active,
         {"active"}},
        {"299 s without input is still active",
         [&] { rig.source.idle = 299s, rig.scheduler.advance(10s); },
         PresenceState::Active,
         {}},
        {"300 s is idle at the next poll",
         [&] { rig.source.idle = 300s, rig.scheduler.advance(10s); },
         PresenceState::Idle,
         {"idle"}},
        {"two evaluations with the same result report once",
         [&] { rig.monitor.evaluate(), rig.monitor.evaluate(), rig.scheduler.advance(30s); },
         PresenceState::Idle,
         {}},
        {"sleep is away", [&] { rig.source.sleep(); }, PresenceState::Away, {"away"}},
        {"locked while asleep stays away", [&] { rig.source.lock(); }, PresenceState::Away, {}},
        {"waking while locked stays away", [&] { rig.source.wake(); }, PresenceState::Away, {}},
        {"unlocking after the wake returns to the rule's result",
         [&] { rig.source.idle = 2s, rig.source.unlock(); },
         PresenceState::Active,
         {"active"}},
        {"sleep and wake return to the rule's result",
         [&] { rig.focusing = true, rig.source.sleep(), rig.source.wake(); },
         PresenceState::Focusing,
         {"away", "focusing"}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.proves);
        // Clearing first leaves only the signals of this step, so an empty expectation proves that
        // nothing was emitted.
        rig.changes.clear();
        step.act();
        EXPECT_EQ(rig.monitor.state(), step.expected);
        EXPECT_EQ(rig.changes, step.reported);
    }
    EXPECT_EQ(rig.source.starts, 1);
}

TEST(PresenceMonitor, nothingEvaluatesAfterStop)
{
    MonitorRig rig;
    rig.monitor.start();
    // The one pending entry is the next poll, which stop has to cancel.
    EXPECT_EQ(rig.scheduler.pendingCount(), 1u);
    rig.monitor.stop();
    EXPECT_EQ(rig.source.stops, 1);
    EXPECT_EQ(rig.scheduler.pendingCount(), 0u);

    const int queries = rig.source.idleQueries;
    rig.source.idle = 900s;
    // Long enough for six polls if the timer were still alive.
    rig.scheduler.advance(60s);
    rig.source.lock();
    rig.source.sleep();
    rig.focusing = true;
    // Even a direct call is ignored after stop: the state stays Active although the source is
    // locked and focusing is set.
    rig.monitor.evaluate();
    EXPECT_TRUE(rig.changes.empty());
    EXPECT_EQ(rig.monitor.state(), PresenceState::Active);
    EXPECT_FALSE(rig.monitor.isScreenLocked());
    EXPECT_EQ(rig.source.idleQueries, queries);
}

TEST(PresenceMonitor, inertBeforeStart)
{
    MonitorRig rig;
    // The lock arrives before anyone has started watching, so it must neither change the state nor
    // start the source or a poll.
    rig.source.lock();
    rig.monitor.evaluate();
    EXPECT_TRUE(rig.changes.empty());
    EXPECT_EQ(rig.scheduler.pendingCount(), 0u);
    EXPECT_EQ(rig.source.starts, 0);
}

TEST(PresenceMonitor, tellsTheOverlayAboutTheLockOnlyWhenItChanges)
{
    MonitorRig rig;
    rig.monitor.start();
    rig.source.lock();
    rig.source.lock();
    rig.source.sleep();
    rig.source.unlock();
    rig.source.wake();
    rig.source.unlock();
    // The repeated lock and unlock add no entries, and neither do sleep and wake, which affect the
    // state but not the lock.
    EXPECT_EQ(rig.locks, (std::vector<bool>{true, false}));
    EXPECT_FALSE(rig.monitor.isScreenLocked());

    // A new watch starts unlocked; the source reports a lock that still holds.
    rig.source.lock();
    rig.monitor.stop();
    rig.monitor.start();
    // The third entry is the new lock; the fourth comes from the restart, not from an unlock
    // event. The fake source does not repeat its lock on start, so the new watch stays unlocked
    // and Active.
    EXPECT_EQ(rig.locks, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(rig.monitor.state(), PresenceState::Active);
}

TEST(PresenceMonitor, asksForTheIdleTimeOnlyWhenNoEarlierRuleDecides)
{
    MonitorRig rig;
    rig.monitor.start();
    // Taken after start, whose own evaluation may already have asked.
    const int queries = rig.source.idleQueries;
    rig.source.lock();
    // Three polls pass while locked, and none may query the idle time because the lock already
    // decides.
    rig.scheduler.advance(30s);
    EXPECT_EQ(rig.source.idleQueries, queries);
    rig.source.unlock();
    // Unlocking evaluates at once, without waiting for a poll, and asks exactly once.
    EXPECT_EQ(rig.source.idleQueries, queries + 1);
}
