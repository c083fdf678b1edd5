/*
 * Checks how a self state is read from JSON and written back. The reader is driven by tables: one
 * pairs documents with the value they must decode to, the other pairs them with the DecodingError
 * kind they must raise. Together they draw the line between a bad field, which falls back to a
 * value, and a bad top level, which throws. The writer test compares exact text and then feeds it
 * back through the reader.
 */
#include "core/records/SelfState.h"
#include "core/records/PomeletJSON.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pomelet;

TEST(SelfState, readerFollowsEachFieldsRule)
{
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    const Recipe &d = Recipe::defaultRecipe();
    Recipe dog = d;
    dog.base = "dog";
    struct Case
    {
        const char *document;
        SelfState expected;
    };
    // For recipe and prefs, null or a missing key gives none, while a value of the wrong type,
    // like "cat" or 5, gives the default. Timestamps may be numbers or strings: 12.9 is cut to 12,
    // the string "12.9" gives 0, and 9223372036854775808, one above the maximum, gives 0 too.
    const Case cases[] = {
        {R"({})", {std::nullopt, std::nullopt, 0}},
        {R"({"recipe": null, "prefs": null, "prefs_updated_at": null})", {}},
        {R"({"recipe": "cat", "prefs": 5})", {d, SyncedPreferences{}, 0}},
        {R"({"recipe": {"base": "dog"}, "prefs": {"showPet": false}, "prefs_updated_at": 5})",
         {dog, SyncedPreferences{{}, {}, false, {}}, 5}},
        {R"({"prefs_updated_at": "1700000000123"})", {{}, {}, 1700000000123}},
        {R"({"prefs_updated_at": 12.9})", {{}, {}, 12}},
        {R"({"prefs_updated_at": "12.9"})", {{}, {}, 0}},
        {R"({"prefs_updated_at": 9223372036854775807})", {{}, {}, max}},
        {R"({"prefs_updated_at": "-9223372036854775808"})", {{}, {}, min}},
        {R"({"prefs_updated_at": 9223372036854775808})", {{}, {}, 0}},
        {R"({"prefs_updated_at": -1e19})", {{}, {}, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PomeletJSON::decode<SelfState>(c.document), c.expected) << c.document;
}

TEST(SelfState, readerFailsOnlyOnANonObject)
{
    struct Case
    {
        const char *document;
        DecodingError::Kind kind;
    };
    const Case cases[] = {
        {"null", DecodingError::Kind::ValueNotFound},
        {"\"me\"", DecodingError::Kind::TypeMismatch},
        {"[]", DecodingError::Kind::TypeMismatch},
    };
    for (const auto &c : cases) {
        try {
            PomeletJSON::decode<SelfState>(c.document);
            // Reached when nothing was thrown; without this a reader that accepts the document
            // would pass.
            ADD_FAILURE() << c.document;
        } catch (const DecodingError &e) {
            EXPECT_EQ(e.kind(), c.kind) << c.document;
        }
    }
}

TEST(SelfState, writerWritesNullForNone)
{
    EXPECT_EQ(PomeletJSON::encodeCompact(SelfState{}.toJson()),
              R"({"prefs":null,"prefs_updated_at":0,"recipe":null})");
    const SelfState full{Recipe::defaultRecipe(), SyncedPreferences{},
                         std::numeric_limits<std::int64_t>::min()};
    EXPECT_EQ(PomeletJSON::encodeCompact(full.toJson()),
              R"({"prefs":{},"prefs_updated_at":-9223372036854775808,"recipe":)" +
                  PomeletJSON::encodeCompact(Recipe::defaultRecipe().toJson()) + "}");
    for (const SelfState &s : {SelfState{}, full})
        EXPECT_EQ(PomeletJSON::decode<SelfState>(PomeletJSON::encodeCompact(s.toJson())), s);
}
