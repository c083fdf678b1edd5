/*
 * Checks a presence record, which pairs a state with the time it began. Raw text must match a
 * state exactly, but the JSON readers replace what they cannot use with Active or 0, so one bad
 * field does not spoil the other. Writing produces both keys, and the result must read back equal
 * even at the integer limits. Presence::at builds a record from a floating-point time and treats
 * out-of-range values differently from the JSON reader.
 */
#include "core/records/Presence.h"
#include "core/records/PomeletJSON.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pomelet;

namespace {
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
} // namespace

TEST(PresenceState, rawValuesMatchExactly)
{
    const char *texts[] = {"active", "focusing", "idle", "away"};
    for (std::size_t i = 0; i < allPresenceStates.size(); ++i) {
        EXPECT_EQ(rawValue(allPresenceStates[i]), texts[i]);
        EXPECT_EQ(presenceStateFromRawValue(texts[i]), allPresenceStates[i]);
    }
    for (const char *text : {"Away", " away", "", "asleep"})
        EXPECT_EQ(presenceStateFromRawValue(text), std::nullopt) << text;

    const Json unknown = "Away";
    // An unknown string reads as Active, but another JSON type throws; the whole-record reader
    // below absorbs that case as well.
    EXPECT_EQ(presenceStateFromJson(JsonValue(unknown)), PresenceState::Active);
    const Json number = 3;
    EXPECT_THROW(presenceStateFromJson(JsonValue(number)), DecodingError);
}

TEST(Presence, readerFallsBackFieldByField)
{
    struct Case
    {
        const char *document;
        Presence expected;
    };
    // A fractional number is cut to 12, and numeric text is accepted. One past the int64 maximum,
    // 9223372036854775808, falls back to 0 instead of being clamped.
    const Case cases[] = {
        {R"({})", {PresenceState::Active, 0}},
        {R"({"state": "away", "since": 120})", {PresenceState::Away, 120}},
        {R"({"state": "Away"})", {PresenceState::Active, 0}},
        {R"({"state": "sleeping"})", {PresenceState::Active, 0}},
        {R"({"state": 3})", {PresenceState::Active, 0}},
        {R"({"state": null, "since": 12.7})", {PresenceState::Active, 12}},
        {R"({"state": "idle", "since": "12"})", {PresenceState::Idle, 12}},
        {R"({"since": true})", {PresenceState::Active, 0}},
        {R"({"since": "9223372036854775807"})", {PresenceState::Active, int64Max}},
        {R"({"since": -9223372036854775808})", {PresenceState::Active, int64Min}},
        {R"({"since": 9223372036854775808})", {PresenceState::Active, 0}},
        {R"({"since": 1e300})", {PresenceState::Active, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PomeletJSON::decode<Presence>(c.document), c.expected) << c.document;
    // Field fallbacks need an object to work on, so any of these top-level values makes the decode
    // throw.
    for (const char *notAnObject : {"null", "\"away\"", "[]", "1"})
        EXPECT_THROW(PomeletJSON::decode<Presence>(notAnObject), DecodingError) << notAnObject;
}

TEST(Presence, writerWritesBothKeys)
{
    EXPECT_EQ(PomeletJSON::encodeCompact(Presence{PresenceState::Focusing, 120}.toJson()),
              R"({"since":120,"state":"focusing"})");
    EXPECT_EQ(PomeletJSON::encodeCompact(Presence{PresenceState::Away, int64Min}.toJson()),
              R"({"since":-9223372036854775808,"state":"away"})");
    // A double would round this maximum up to 2^63, so the round trip holds only if the integer
    // stays an integer throughout.
    const Presence p{PresenceState::Idle, int64Max};
    EXPECT_EQ(PomeletJSON::decode<Presence>(PomeletJSON::encodeCompact(p.toJson())), p);
}

TEST(Presence, fromATimePointTruncatesTowardZeroAndSaturates)
{
    struct Case
    {
        double time;
        std::int64_t since;
    };
    // Truncation takes -1.5 to -1, where rounding down would give -2. Here 2^63 is clamped to the
    // maximum, while -2^63 is exactly the minimum and fits. Converting an out-of-range double to
    // an integer is undefined in C++, so limits and NaN have to be handled before the cast.
    const Case cases[] = {
        {1000.9, 1000},
        {-0.5, 0},
        {-1.5, -1},
        {1e19, int64Max},
        {-1e19, int64Min},
        {9223372036854775808.0, int64Max},
        {-9223372036854775808.0, int64Min},
        {std::numeric_limits<double>::infinity(), int64Max},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Presence::at(PresenceState::Away, c.time),
                  (Presence{PresenceState::Away, c.since}))
            << c.time;
}

TEST(Presence, hashFollowsEquality)
{
    const Presence a{PresenceState::Idle, 5};
    EXPECT_EQ(std::hash<Presence>{}(a), std::hash<Presence>{}(Presence{PresenceState::Idle, 5}));
    EXPECT_NE(a, (Presence{PresenceState::Away, 5}));
    // With equal times, the hashes can differ only if the state takes part in them.
    EXPECT_NE(std::hash<Presence>{}(a), std::hash<Presence>{}(Presence{PresenceState::Away, 5}));
}
