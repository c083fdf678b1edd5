/*
 * Pins the JSON form of TimerState from both sides. The first test gives the reader incomplete or
 * wrongly typed documents and expects an unusable field to fall back without harming its
 * neighbours; the second fixes the writer's exact text and passes it through the reader again.
 */
#include "core/records/TimerState.h"
#include "core/records/PomeletJSON.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pomelet;

TEST(TimerState, readerFallsBackFieldByField)
{
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    struct Case
    {
        const char *document;
        TimerState expected;
    };
    // A numeric string counts as a number and 25.9 is cut to 25, while "soon", null and values
    // outside the signed 64-bit range become 0. started_by also takes an integer, so 42 reads as
    // "42".
    const Case cases[] = {
        {R"({})", {0, 0, ""}},
        {R"({"ends_at": 1700000000, "duration": 1500, "started_by": "m1"})",
         {1700000000, 1500, "m1"}},
        {R"({"ends_at": "1700000000", "duration": 25.9})", {1700000000, 25, ""}},
        {R"({"ends_at": "soon", "duration": null, "started_by": 42})", {0, 0, "42"}},
        {R"({"started_by": null})", {0, 0, ""}},
        {R"({"started_by": 4.5})", {0, 0, ""}},
        {R"({"started_by": 18446744073709551615})", {0, 0, ""}},
        {R"({"started_by": ["m1"]})", {0, 0, ""}},
        {R"({"ends_at": 9223372036854775807, "duration": -9223372036854775808})", {max, min, ""}},
        {R"({"ends_at": 18446744073709551615, "duration": -1e30})", {0, 0, ""}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PomeletJSON::decode<TimerState>(c.document), c.expected) << c.document;
    // The fallback covers fields alone: a top level that is not an object throws.
    EXPECT_THROW(PomeletJSON::decode<TimerState>("null"), DecodingError);
    EXPECT_THROW(PomeletJSON::decode<TimerState>("[1]"), DecodingError);
}

TEST(TimerState, writerWritesEveryKeyAndReadsBack)
{
    EXPECT_EQ(PomeletJSON::encodeCompact(TimerState{}.toJson()),
              R"({"duration":0,"ends_at":0,"started_by":""})");
    const TimerState t{std::numeric_limits<std::int64_t>::max(), 1500, "m/2"};
    EXPECT_EQ(PomeletJSON::encodeCompact(t.toJson()),
              R"({"duration":1500,"ends_at":9223372036854775807,"started_by":"m/2"})");
    EXPECT_EQ(PomeletJSON::decode<TimerState>(PomeletJSON::encodeCompact(t.toJson())), t);
}
