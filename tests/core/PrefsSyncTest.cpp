/*
 * Checks how local and server preferences are reconciled by comparing their stamps.
 * PrefsSync::decide takes the local stamp and the server's state, if there is one, and answers
 * with InSync, Push, or Adopt carrying the server's preferences and stamp.
 * PrefsSync::nextLocalStamp supplies the stamp for a local change, which has to exceed the
 * previous one or the change would look like a tie. The remaining tests cover decoded server
 * documents and the hashing of decisions.
 */
#include "core/records/PrefsSync.h"
#include "core/records/PomeletJSON.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pomelet;

namespace {

constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();

SelfState remote(std::optional<SyncedPreferences> prefs, std::int64_t stamp)
{
    return {std::nullopt, std::move(prefs), stamp};
}

} // namespace

TEST(PrefsSync, decideFollowsTheTable)
{
    // One field set to false still counts as content, as does an empty name; preferences are empty
    // only when no field has a value.
    const SyncedPreferences hidePet{{}, {}, false, {}};
    const SyncedPreferences emptyName{"", {}, {}, {}};
    const SyncedPreferences empty{};
    struct Case
    {
        const char *why;
        std::int64_t local;
        std::optional<SelfState> remote;
        PrefsSync::Decision expected;
    };
    // Missing server state means nothing to do, and missing server preferences mean Push whatever
    // the stamps say. Otherwise the newer side wins and a tie is InSync, except that empty server
    // preferences are not adopted even when newer. The rows at the limits need a direct
    // comparison: min minus max would overflow.
    const Case cases[] = {
        {"no server state", 5, std::nullopt, PrefsSync::InSync{}},
        {"no server state, extreme stamp", min, std::nullopt, PrefsSync::InSync{}},
        {"no server prefs, newer stamp", 0, remote(std::nullopt, 99), PrefsSync::Push{}},
        {"no server prefs, older stamp", 99, remote(std::nullopt, 0), PrefsSync::Push{}},
        {"server newer", 0, remote(hidePet, 5), PrefsSync::Adopt{hidePet, 5}},
        {"tie", 5, remote(hidePet, 5), PrefsSync::InSync{}},
        {"local newer", 9, remote(hidePet, 5), PrefsSync::Push{}},
        {"empty server prefs, server newer", 5, remote(empty, 9), PrefsSync::InSync{}},
        {"empty server prefs, tie", 9, remote(empty, 9), PrefsSync::InSync{}},
        {"empty server prefs, local newer", 10, remote(empty, 9), PrefsSync::Push{}},
        {"an empty name is a field", 1, remote(emptyName, 2), PrefsSync::Adopt{emptyName, 2}},
        {"server at the top", max - 1, remote(hidePet, max), PrefsSync::Adopt{hidePet, max}},
        {"local at the top", max, remote(hidePet, max - 1), PrefsSync::Push{}},
        {"server at the bottom", 0, remote(hidePet, min), PrefsSync::Push{}},
        {"both extremes", min, remote(hidePet, max), PrefsSync::Adopt{hidePet, max}},
        {"both at the top", max, remote(hidePet, max), PrefsSync::InSync{}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PrefsSync::decide(c.local, c.remote), c.expected) << c.why;
}

TEST(PrefsSync, decideOnWhatTheServerSent)
{
    // "prefs" that is no object reads as empty preferences, which are never adopted.
    const auto me = PomeletJSON::decode<SelfState>(R"({"prefs": "x", "prefs_updated_at": 9})");
    EXPECT_EQ(PrefsSync::decide(5, me), PrefsSync::Decision(PrefsSync::InSync{}));
    // A missing stamp reads as 0, so local stamp 0 ties, while -1 is older and adopts the name
    // with stamp 0.
    const auto noStamp = PomeletJSON::decode<SelfState>(R"({"prefs": {"name": "Sam"}})");
    EXPECT_EQ(PrefsSync::decide(0, noStamp), PrefsSync::Decision(PrefsSync::InSync{}));
    EXPECT_EQ(PrefsSync::decide(-1, noStamp),
              PrefsSync::Decision(PrefsSync::Adopt{SyncedPreferences{"Sam", {}, {}, {}}, 0}));
}

TEST(PrefsSync, decisionsHashByVariantAndPayload)
{
    const std::hash<PrefsSync::Decision> hash;
    const PrefsSync::Decision a = PrefsSync::Adopt{{"Sam", {}, {}, {}}, 5};
    EXPECT_EQ(hash(a), hash(PrefsSync::Decision(PrefsSync::Adopt{{"Sam", {}, {}, {}}, 5})));
    EXPECT_NE(a, PrefsSync::Decision(PrefsSync::Adopt{{"Sam", {}, {}, {}}, 6}));
    EXPECT_NE(hash(a), hash(PrefsSync::Decision(PrefsSync::Adopt{{"Sam", {}, {}, {}}, 6})));
    // Neither alternative carries data, so the hash must include which one is held.
    EXPECT_NE(hash(PrefsSync::Push{}), hash(PrefsSync::InSync{}));
}

TEST(PrefsSync, nextLocalStampIncreasesAndSaturates)
{
    struct Case
    {
        std::int64_t previous;
        double now;
        std::int64_t expected;
    };
    // The clock is in seconds and the stamp in whole milliseconds: 1700000000.1234 becomes
    // 1700000000123. The result is the larger of that and the previous stamp plus one, so a NaN
    // clock after 5 gives 6. At max there is no room for one more and the stamp stays put.
    const Case cases[] = {
        {0, 1700000000.1234, 1700000000123},
        {1700000000123, 1700000000.1234, 1700000000124}, // same millisecond: one more
        {1800000000000, 1700000000.0, 1800000000001},    // clock went back
        {max - 1, 1.0, max},
        {max, 1.0, max},
        {min, -1e30, min + 1},
        {0, 1e30, max},
        {5, std::numeric_limits<double>::quiet_NaN(), 6},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PrefsSync::nextLocalStamp(c.previous, c.now), c.expected) << c.previous;
}
