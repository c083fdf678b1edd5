/*
 * Checks that a side's text survives both directions, that the opposites mirror each other and
 * that left is the negative direction.
 */
#include "core/pets/PairSide.h"

#include <gtest/gtest.h>

using namespace pomelet;

TEST(PairSide, textOppositeAndSign)
{
    EXPECT_EQ(rawValue(PairSide::Left), "left");
    EXPECT_EQ(rawValue(PairSide::Right), "right");
    EXPECT_EQ(pairSideFromRawValue("left"), PairSide::Left);
    EXPECT_EQ(pairSideFromRawValue("right"), PairSide::Right);
    // Matching is exact: a capital, a trailing space or empty text gives nullopt.
    for (const char *text : {"Left", "right ", "", "middle"})
        EXPECT_EQ(pairSideFromRawValue(text), std::nullopt) << text;
    EXPECT_EQ(opposite(PairSide::Left), PairSide::Right);
    EXPECT_EQ(opposite(PairSide::Right), PairSide::Left);
    EXPECT_EQ(sign(PairSide::Left), -1.0);
    EXPECT_EQ(sign(PairSide::Right), 1.0);
}
