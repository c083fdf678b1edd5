/*
 * Checks the countdown timer: its clock text, its answers for a given time, and the ways its state
 * changes. The timer holds an optional TimerState with an absolute end in seconds, and the tests
 * pass the current time in, so results do not depend on the real clock. State changes come either
 * from the local start and stop calls or from apply, which takes a received message and reports
 * whether the state changed.
 */
#include "core/records/FocusTimer.h"

#include <gtest/gtest.h>

using namespace pomelet;

namespace {

using M = WireMessage;

FocusTimer running(std::int64_t endsAt, std::int64_t duration)
{
    return FocusTimer{TimerState{endsAt, duration, "me"}};
}

} // namespace

TEST(FocusTimer, formatsClockTexts)
{
    // Negative input is clamped to zero. Hours appear from 3600 on and are not padded, so 3599
    // gives "59:59" and 3661 gives "1:01:01". The int64 limits check that neither extreme
    // overflows.
    const std::pair<std::int64_t, const char *> cases[] = {
        {0, "00:00"},
        {-5, "00:00"},
        {59, "00:59"},
        {1500, "25:00"},
        {3599, "59:59"},
        {3600, "1:00:00"},
        {3661, "1:01:01"},
        {360000, "100:00:00"},
        {std::numeric_limits<std::int64_t>::min(), "00:00"},
        {std::numeric_limits<std::int64_t>::max(), "2562047788015215:30:07"},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(FocusTimer::format(seconds), text) << seconds;
}

TEST(FocusTimer, answersTimeQuestionsFromTheGivenNow)
{
    struct Case
    {
        FocusTimer timer;
        double now;
        bool isRunning;
        double remaining;
        double progress;
        const char *text;
    };
    // Progress is 1 - remaining / duration, so 750 of 1500 seconds left gives 0.5. The text rounds
    // a started second up: 1499.5 left still reads "25:00", and 0.2 left reads "00:01" rather than
    // "00:00" while the timer runs. Progress is 0 when the duration is not positive, and also when
    // more time is left than the duration, where 1 - 500 / 100 would be -4.
    const Case cases[] = {
        {FocusTimer{}, 1000, false, 0, 0, "00:00"},
        {running(2500, 1500), 1000, true, 1500, 0, "25:00"},  // all of it left
        {running(2500, 1500), 1750, true, 750, 0.5, "12:30"}, // half left
        {running(2500, 1500), 1000.5, true, 1499.5, 1.0 - 1499.5 / 1500, "25:00"},
        {running(2500, 1500), 2499.8, true, 2500 - 2499.8, 1.0 - (2500 - 2499.8) / 1500, "00:01"},
        {running(2500, 1500), 2499.999, true, 2500 - 2499.999, 1.0 - (2500 - 2499.999) / 1500,
         "00:01"},
        {running(2500, 1500), 2500, false, 0, 0, "00:00"}, // at the end: not 1
        {running(2500, 1500), 9000, false, 0, 0, "00:00"}, // expired keeps its state
        {running(2500, 0), 2000, true, 500, 0, "08:20"},   // no duration
        {running(2500, 100), 2000, true, 500, 0, "08:20"}, // end beyond the duration
        {running(2500, -5), 2000, true, 500, 0, "08:20"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.timer.isRunning(c.now), c.isRunning) << c.now;
        EXPECT_DOUBLE_EQ(c.timer.remaining(c.now), c.remaining) << c.now;
        EXPECT_DOUBLE_EQ(c.timer.progress(c.now), c.progress) << c.now;
        EXPECT_EQ(c.timer.remainingString(c.now), c.text) << c.now;
    }
    // Expiry is worked out from the time passed in; asking about a late time does not clear the
    // state.
    EXPECT_TRUE(running(2500, 1500).state.has_value());
}

TEST(FocusTimer, startsAndStopsLocally)
{
    FocusTimer timer;
    timer.startLocally(1500, "m1", 1000.9);
    // The fraction of the current time is dropped: 1000.9 counts as 1000, and 1000 + 1500 = 2500.
    EXPECT_EQ(timer.state, (TimerState{2500, 1500, "m1"}));
    timer.startLocally(FocusTimer::presetDurations[1], "m1", 2000.0);
    EXPECT_EQ(timer.state, (TimerState{5000, 3000, "m1"}));
    timer.startLocally(60, "m1", 1e300);
    // A time far beyond the int64 range saturates at the maximum instead of overflowing.
    EXPECT_EQ(timer.state->endsAt, std::numeric_limits<std::int64_t>::max());
    timer.stopLocally();
    EXPECT_EQ(timer, FocusTimer{});
    EXPECT_EQ(FocusTimer::presetDurations, (std::array<std::int64_t, 2>{1500, 3000}));
}

TEST(FocusTimer, appliesReceivedMessages)
{
    const TimerState set{900, 600, "m2"};
    const M start = M::Timer{TimerAction::Start, 900, 600};
    struct Case
    {
        const char *what;
        std::optional<TimerState> before;
        WireMessage message;
        // On a start, the sender becomes the third field of the new state, or an empty text if
        // there is none.
        std::optional<std::string> from;
        std::optional<TimerState> after;
        bool changed;
    };
    // A change is judged on the whole state, so the same start from "m3" counts as one while a
    // repeat from "m2" does not. A start without an end is ignored, and one without a duration
    // stores 0. A welcome replaces the state with whatever timer it carries, even none, and keeps
    // the starter "x" named in it rather than the sender "srv".
    const Case cases[] = {
        {"start sets", std::nullopt, start, "m2", set, true},
        {"same start again", set, start, "m2", set, false},
        {"start replaces", TimerState{100, 50, "m1"}, start, "m2", set, true},
        {"start from another sender", set, start, "m3", TimerState{900, 600, "m3"}, true},
        {"start without sender", std::nullopt, start, std::nullopt, TimerState{900, 600, ""}, true},
        {"start without duration", std::nullopt, M::Timer{TimerAction::Start, 900, std::nullopt},
         "m2", TimerState{900, 0, "m2"}, true},
        {"start without end keeps none", std::nullopt,
         M::Timer{TimerAction::Start, std::nullopt, 600}, "m2", std::nullopt, false},
        {"start without end keeps a timer", set, M::Timer{TimerAction::Start, std::nullopt, 600},
         "m1", set, false},
        {"stop clears", set, M::timerStop(), "m2", std::nullopt, true},
        {"stop without timer", std::nullopt, M::timerStop(), "m2", std::nullopt, false},
        {"stop ignores its fields", set, M::Timer{TimerAction::Stop, 5, 5}, "m2", std::nullopt,
         true},
        {"welcome without timer clears", set,
         M::Welcome{"m1", std::nullopt, std::nullopt, std::nullopt, std::nullopt}, "m1",
         std::nullopt, true},
        {"welcome timer taken unchanged", std::nullopt,
         M::Welcome{"m1", std::nullopt, TimerState{5, 6, "x"}, std::nullopt, std::nullopt}, "srv",
         TimerState{5, 6, "x"}, true},
        {"partner left clears", set, M::PartnerLeft{}, std::nullopt, std::nullopt, true},
        {"partner left without timer", std::nullopt, M::PartnerLeft{}, std::nullopt, std::nullopt,
         false},
        {"poke", set, M::Poke{PokeKind::Pat}, "m2", set, false},
        {"note", set, M::Note{"hi"}, "m2", set, false},
        {"unknown", set, M::Unknown{"timer2"}, "m2", set, false},
    };
    for (const auto &c : cases) {
        FocusTimer timer{c.before};
        // apply must run before the state is compared, since it changes the timer in place.
        EXPECT_EQ(timer.apply(c.message, c.from), c.changed) << c.what;
        EXPECT_EQ(timer.state, c.after) << c.what;
    }
}
