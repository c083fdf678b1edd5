/*
 * Pins the reconnect delay: it doubles from base up to cap, is drawn at random from the upper half
 * of the current value and never drops below base. Each nextDelay call advances both the attempt
 * counter and the random source, and reset takes the counter back to zero. Seeded sources make the
 * draws repeatable.
 */
#include "core/net/Backoff.h"
#include "core/records/SeededRandom.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pomelet;

namespace {

// The seed is fixed by default so that a failing draw can be reproduced.
Backoff seeded(double base, double cap, std::uint64_t seed = 7)
{
    return Backoff(base, cap, AnyRandom(SeededRandom(seed)));
}

// Takes the object by reference because the draws are meant to advance the caller's counter and
// random state.
std::vector<double> draw(Backoff &backoff, int count)
{
    std::vector<double> delays;
    for (int i = 0; i < count; ++i)
        delays.push_back(backoff.nextDelay());
    return delays;
}

} // namespace

TEST(Backoff, doublesWithinItsRangesAndCountsAttempts)
{
    // The bounds are half the nominal delay and the nominal delay itself. The fifth call has
    // nominal 16 and draws from 8 to 16; the sixth would reach 32, is capped at 30 and draws from
    // 15 to 30. The first would start at 0.5, but base lifts it to 1.
    struct Range
    {
        double low, high;
    };
    // The application's values, base 1 and cap 30: the first wait is exactly base.
    const Range ranges[] = {{1, 1}, {1, 2}, {2, 4}, {4, 8}, {8, 16}, {15, 30}, {15, 30}, {15, 30}};
    for (std::uint64_t seed : {0u, 1u, 42u, 977u}) {
        Backoff backoff = seeded(1, 30, seed);
        EXPECT_EQ(backoff.attempt(), 0);
        for (int i = 0; i < int(std::size(ranges)); ++i) {
            const double delay = backoff.nextDelay();
            EXPECT_GE(delay, ranges[i].low) << "seed " << seed << " call " << i + 1;
            EXPECT_LE(delay, ranges[i].high) << "seed " << seed << " call " << i + 1;
            EXPECT_EQ(backoff.attempt(), i + 1);
        }
        // Runs the counter past 200 to show that the range stays put once the cap is reached.
        for (int i = 0; i < 200; ++i) {
            const double delay = backoff.nextDelay();
            ASSERT_GE(delay, 15);
            ASSERT_LE(delay, 30);
        }
    }
}

TEST(Backoff, drawsSpreadOverTheWholeRange)
{
    // A draw stuck at one end (no randomness) would keep every value at 15 or at 30.
    Backoff backoff = seeded(1, 30, 5);
    // Five draws use up the growing ranges, so all the measured ones come from 15 to 30.
    draw(backoff, 5);
    // Each starts at the opposite end of the range, so the first draw already pulls both inwards.
    double low = 30, high = 15;
    for (double delay : draw(backoff, 500)) {
        low = std::min(low, delay);
        high = std::max(high, delay);
    }
    EXPECT_LT(low, 16);
    EXPECT_GT(high, 29);
}

TEST(Backoff, resetStartsOverAtExactlyBase)
{
    Backoff backoff = seeded(1, 30);
    draw(backoff, 7);
    backoff.reset();
    EXPECT_EQ(backoff.attempt(), 0);
    EXPECT_EQ(backoff.nextDelay(), 1.0);
    EXPECT_EQ(backoff.attempt(), 1);
}

TEST(Backoff, clampsToBaseAndCap)
{
    struct Case
    {
        double base, cap;
        double expected; // every call
    };
    // In each row the lower and upper bounds meet, so no randomness is left. With base 3 and cap
    // 3, half the nominal delay is 1.5, which base lifts back to 3.
    const Case cases[] = {
        {5, 2, 2},  // base above cap: always cap
        {0, 30, 0}, // base 0: always 0
        {0.25, 0.25, 0.25},
        {3, 3, 3},
    };
    for (const Case &c : cases) {
        Backoff backoff = seeded(c.base, c.cap);
        for (double delay : draw(backoff, 40))
            EXPECT_EQ(delay, c.expected) << "base " << c.base << " cap " << c.cap;
    }
}

TEST(Backoff, nominalDelayStopsGrowingAtThirtyDoublings)
{
    const Backoff small = seeded(1, 30);
    EXPECT_EQ(small.nominalDelay(0), 1);
    EXPECT_EQ(small.nominalDelay(3), 8);
    // Five doublings give 32, which the cap cuts to 30.
    EXPECT_EQ(small.nominalDelay(5), 30);
    EXPECT_EQ(small.nominalDelay(40), small.nominalDelay(30));
    EXPECT_EQ(small.nominalDelay(40), 30);

    // The cap is far out of reach here, so only the limit on doublings can hold the value at 2^30
    // = 1073741824.
    const Backoff huge = seeded(1, 1e300);
    EXPECT_EQ(huge.nominalDelay(30), 1073741824.0);
    EXPECT_EQ(huge.nominalDelay(1000000), 1073741824.0);
}

TEST(Backoff, sameSeedGivesTheSameDelaysAndCopiesCarryTheCounter)
{
    Backoff a = seeded(1, 30, 99);
    Backoff b = seeded(1, 30, 99);
    EXPECT_EQ(draw(a, 12), draw(b, 12));

    // The copy takes the random state along with the counter, otherwise the next five delays would
    // differ.
    Backoff copy = a;
    EXPECT_EQ(copy.attempt(), 12);
    EXPECT_EQ(draw(copy, 5), draw(a, 5));

    Backoff other = seeded(1, 30, 100);
    // The first delay equals base for any seed and would say nothing about the difference, so it
    // is drawn and dropped.
    draw(other, 1);
    Backoff again = seeded(1, 30, 99);
    draw(again, 1);
    EXPECT_NE(draw(other, 6), draw(again, 6));
}
