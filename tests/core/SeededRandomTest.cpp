/*
 * Holds the seeded generator to fixed outputs, so that a seed keeps giving the same run. The free
 * functions nextBelow and uniformReal accept any generator with a next method, which lets
 * ScriptedGenerator feed them chosen outputs and count the draws.
 */
#include "core/records/SeededRandom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace pomelet;

namespace {

// Replays fixed outputs, counting how many were taken.
struct ScriptedGenerator
{
    std::vector<std::uint64_t> outputs;
    size_t taken = 0;
    // at throws once the script runs out, so a function that draws too often fails instead of
    // reading past the end.
    std::uint64_t next() { return outputs.at(taken++); }
};

constexpr std::uint64_t twoTo53 = std::uint64_t(1) << 53;
// The rejection threshold the cases below are built around: 2^64 mod (2^53 + 1).
static_assert((0 - (twoTo53 + 1)) % (twoTo53 + 1) == 0x1FFFFFFFFFF801ULL);

} // namespace

TEST(SeededRandom, givesThePublishedSplitMix64Sequence)
{
    struct Case
    {
        std::uint64_t seed;
        std::vector<std::uint64_t> expected;
    };
    const Case cases[] = {
        {0,
         {0xE220A8397B1DCDAFULL, 0x6E789E6AA1B965F4ULL, 0x06C45D188009454FULL,
          0xF88BB8A8724C81ECULL, 0x1B39896A51A8749BULL}},
        {1234567,
         {6457827717110365317ULL, 3203168211198807973ULL, 9817491932198370423ULL,
          4593380528125082431ULL, 16408922859458223821ULL}},
    };
    for (const auto &c : cases) {
        SeededRandom random(c.seed);
        for (std::uint64_t want : c.expected)
            EXPECT_EQ(random.next(), want) << "seed " << c.seed;
    }
    SeededRandom a(99), b(99);
    // ASSERT ends the loop at the first difference, as later outputs would add nothing.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(a.next(), b.next());
}

TEST(SeededRandom, boundedDrawRejectsLowProductsAndTakesTheFirstAcceptedOutput)
{
    struct Case
    {
        const char *what;
        std::vector<std::uint64_t> outputs;
        std::uint64_t bound;
        std::uint64_t expected;
        size_t taken;
    };
    // The result is the high half of output × bound, and a low half below the threshold forces
    // another draw. For bound 10, (2^63 - 1) × 10 = 5 × 2^64 - 10, whose high half is 4.
    const Case cases[] = {
        {"zero is rejected", {0, std::uint64_t(1) << 63}, twoTo53 + 1, std::uint64_t(1) << 52, 2},
        // 2048 × (2^53 + 1) leaves 2048 in the low half, below 0x1FFFFFFFFFF801.
        {"low half 2048 is rejected", {2048, 0, 1}, twoTo53 + 1, 0, 3},
        {"low half just above the threshold is kept", {1}, twoTo53 + 1, 0, 1},
        {"the largest output gives the top value", {UINT64_MAX}, twoTo53 + 1, twoTo53, 1},
        {"bound 10", {UINT64_MAX / 2}, 10, 4, 1},
        {"bound 1", {12345}, 1, 0, 1},
    };
    for (const auto &c : cases) {
        ScriptedGenerator g{c.outputs};
        EXPECT_EQ(nextBelow(g, c.bound), c.expected) << c.what;
        EXPECT_EQ(g.taken, c.taken) << c.what;
    }

    SeededRandom random(7);
    std::vector<std::uint64_t> draws;
    for (int i = 0; i < 8; ++i)
        draws.push_back(random.next(10));
    // These values depend on the seed and on the number of outputs each draw consumes.
    EXPECT_EQ(draws, (std::vector<std::uint64_t>{3, 0, 9, 5, 4, 2, 4, 3}));
}

TEST(SeededRandom, uniformRealIsBitExactAndStaysInTheClosedRange)
{
    SeededRandom random(42);
    // Hexadecimal literals state the doubles exactly, so a changed order of arithmetic that shifts
    // the last bit is noticed.
    const double expected[] = {0x1.22df171ab1cf3p+2, -0x1.f6322329c25c4p-1, 0x1.2c76add9a8a40p-3,
                               0x1.8a24c5ee0f8e8p-1};
    for (double want : expected)
        EXPECT_EQ(random.uniformReal(-2.5, 7.0), want);

    ScriptedGenerator top{{UINT64_MAX}};
    // The largest output must land on the upper end itself, not just below it: the range is
    // closed.
    EXPECT_EQ(uniformReal(top, 0.1, 0.3), 0.3);
    ScriptedGenerator bottom{{1}};
    EXPECT_EQ(uniformReal(bottom, 0.1, 0.3), 0.1);
    ScriptedGenerator flat{{UINT64_MAX / 3}};
    EXPECT_EQ(uniformReal(flat, 3.0, 3.0), 3.0);

    // The width of 2e300 still fits in a double; the loop checks that rounding never carries a
    // value past either end.
    SeededRandom wide(5);
    for (int i = 0; i < 10000; ++i) {
        const double v = wide.uniformReal(-1e300, 1e300);
        ASSERT_GE(v, -1e300);
        ASSERT_LE(v, 1e300);
    }
}
