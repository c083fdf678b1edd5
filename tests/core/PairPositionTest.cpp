/*
 * Checks how a two-coordinate position is read, written, clamped, compared and hashed. Decoding
 * and clamping are separate steps: decode keeps finite numbers outside 0 to 1, and clamped()
 * brings them in. A coordinate that is absent or not a number becomes the centre's value, x 0.5 or
 * y 0.
 */
#include "core/records/PairPosition.h"
#include "core/records/PomeletJSON.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pomelet;

TEST(PairPosition, readerTakesNumbersAsTheyAre)
{
    struct Case
    {
        const char *document;
        PairPosition expected;
    };
    const Case cases[] = {
        {R"({})", {0.5, 0.0}},
        {R"({"x": 0.25, "y": 0.75})", {0.25, 0.75}},
        {R"({"x": 2, "y": -1})", {2.0, -1.0}}, // not clamped
        {R"({"x": "0.3", "y": null})", {0.5, 0.0}},
        {R"({"x": true, "y": [1]})", {0.5, 0.0}},
        {R"({"x": 1e308, "y": -0.0})", {1e308, 0.0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PomeletJSON::decode<PairPosition>(c.document), c.expected) << c.document;
    // Bad fields are replaced one by one, but a document that is null as a whole throws.
    EXPECT_THROW(PomeletJSON::decode<PairPosition>("null"), DecodingError);
}

TEST(PairPosition, writerAndCentre)
{
    EXPECT_EQ(PomeletJSON::encodeCompact(PairPosition::centre.toJson()), R"({"x":0.5,"y":0})");
    EXPECT_EQ(PomeletJSON::encodeCompact(PairPosition{0.125, 1.0}.toJson()),
              R"({"x":0.125,"y":1})");
}

TEST(PairPosition, clampedLimitsBothToTheUnitRange)
{
    struct Case
    {
        PairPosition in;
        PairPosition out;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Infinities go to the end on their side; NaN, which has no side, goes to 0.
    const Case cases[] = {
        {{2, -1}, {1, 0}},
        {{0.3, 0.7}, {0.3, 0.7}},
        {{-inf, inf}, {0, 1}},
        {{std::nan(""), 0.5}, {0, 0.5}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.in.clamped(), c.out) << c.in.x << "," << c.in.y;
}

TEST(PairPosition, negativeZeroEqualsZeroAndHashesAlike)
{
    // Equal values must hash alike or hashed containers would miss them, so the sign of a zero
    // must not reach the hash, in either coordinate.
    const PairPosition a{0.0, 0.4}, b{-0.0, 0.4}, c{0.4, -0.0};
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<PairPosition>{}(a), std::hash<PairPosition>{}(b));
    EXPECT_EQ(std::hash<PairPosition>{}(c), std::hash<PairPosition>{}(PairPosition{0.4, 0.0}));
    EXPECT_NE(std::hash<PairPosition>{}(a), std::hash<PairPosition>{}(PairPosition{0.4, 0.0}));
}
