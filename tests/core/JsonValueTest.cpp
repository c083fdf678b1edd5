/*
 * Checks the reading helpers that the records are built on. A document is parsed to Json, wrapped
 * in a JsonValue and opened as a JsonObject, whose methods then read single keys. Strict readers
 * throw a DecodingError carrying a kind, a text and the path of the value, while lenient ones
 * answer with a default, an empty optional or a shorter list. The tests pin down which input falls
 * on which side, above all at the limits of int64.
 */
#include "core/records/PomeletJSON.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pomelet;

namespace {

struct LenientIntCase
{
    const char *document; // {"v": ...} or {} for a missing key
    std::optional<std::int64_t> expected;
};

// Gives an empty optional both for a missing "v" and for a value that cannot be read as an
// integer.
std::optional<std::int64_t> readLenient(const char *document)
{
    const Json json = PomeletJSON::parse(document);
    return JsonValue(json).asObject().decodeLenientInt("v");
}

// A record with an id, a defaulted field and a lenient list, as the records use them.
struct Item
{
    std::string id;
    std::string name;
    // Throws if the value is no object or its id is unusable, which is what makes lenientList drop
    // an element. The name cannot cause a failure, because stringOr falls back to "".
    static Item fromJson(const JsonValue &v)
    {
        const JsonObject o = v.asObject();
        return {o.decodeID("id"), o.stringOr("name", "")};
    }
};

} // namespace

TEST(JsonValue, decodeLenientIntAcceptsIntegersFloatsAndDecimalStrings)
{
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    const std::int64_t min = std::numeric_limits<std::int64_t>::min();
    // Fractions are cut towards zero, so -42.9 gives -42 and -0.5 gives 0. Strings may carry a
    // sign and leading zeros, and both int64 limits are still readable as number and as string.
    const LenientIntCase cases[] = {
        {R"({"v": 42})", 42},
        {R"({"v": 42.9})", 42},
        {R"({"v": -42.9})", -42},
        {R"({"v": -0.5})", 0},
        {R"({"v": 1e3})", 1000},
        {R"({"v": "42"})", 42},
        {R"({"v": "+42"})", 42},
        {R"({"v": "-42"})", -42},
        {R"({"v": "007"})", 7},
        {R"({"v": "-0"})", 0},
        {R"({"v": "9223372036854775807"})", max},
        {R"({"v": "-9223372036854775808"})", min},
        {R"({"v": 9223372036854775807})", max},
        {R"({"v": -9223372036854775808})", min},
        {R"({"v": 9007199254740993})", 9007199254740993LL}, // above 2^53 keeps every digit
        {R"({"v": -9.2233720368547758e18})", min},          // -2^63 is in range
    };
    for (const auto &c : cases)
        EXPECT_EQ(readLenient(c.document), c.expected) << c.document;
}

TEST(JsonValue, decodeLenientIntGivesNoneForEverythingElse)
{
    // A string must consist of an optional sign and decimal digits, nothing else: spaces, a
    // fraction, an exponent or a hex prefix reject it. Numbers outside int64 are refused rather
    // than clamped, and booleans do not count as 0 or 1.
    const char *cases[] = {
        R"({"v": " 42"})",
        R"({"v": "42 "})",
        R"({"v": "42.0"})",
        R"({"v": "4e2"})",
        R"({"v": "0x2A"})",
        R"({"v": "+"})",
        R"({"v": "-"})",
        R"({"v": ""})",
        R"({"v": "9223372036854775808"})",
        R"({"v": "-9223372036854775809"})",
        R"({"v": 9223372036854775808})", // one past int64 as an integer literal
        R"({"v": 1e19})",
        R"({"v": -1e19})",
        R"({"v": 1e308})",
        R"({"v": true})",
        R"({"v": false})",
        R"({"v": null})",
        R"({"v": []})",
        R"({"v": {}})",
        R"({})",
    };
    for (const char *c : cases)
        EXPECT_EQ(readLenient(c), std::nullopt) << c;
}

TEST(JsonValue, decodeIDReadsStringsAndIntegersAndFailsOtherwise)
{
    // Integers are turned into their decimal text, and an empty string is accepted as an id.
    const std::pair<const char *, const char *> good[] = {
        {R"({"id": "abc"})", "abc"}, {R"({"id": ""})", ""},
        {R"({"id": 17})", "17"},     {R"({"id": -3})", "-3"},
        {R"({"id": 0})", "0"},       {R"({"id": 9223372036854775807})", "9223372036854775807"},
    };
    for (const auto &[document, expected] : good) {
        const Json json = PomeletJSON::parse(document);
        EXPECT_EQ(JsonValue(json).asObject().decodeID("id"), expected) << document;
    }
    // The last number is 2^64 - 1, an integer but too large for int64.
    const char *bad[] = {R"({"id": 1.5})",
                         R"({"id": null})",
                         R"({"id": true})",
                         R"({"id": []})",
                         R"({"id": {}})",
                         R"({})",
                         R"({"id": 18446744073709551615})"};
    for (const char *document : bad) {
        const Json json = PomeletJSON::parse(document);
        try {
            // The second argument names the root, so the path of the failing value becomes
            // "room.id".
            JsonValue(json, "room").asObject().decodeID("id");
            ADD_FAILURE() << "no failure for " << document;
        } catch (const DecodingError &e) {
            // A missing id is reported as a type mismatch too, unlike requiredString, which
            // reports KeyNotFound for a missing key.
            EXPECT_EQ(e.kind(), DecodingError::Kind::TypeMismatch) << document;
            EXPECT_EQ(e.text(), "expected string or integer id") << document;
            EXPECT_EQ(e.path(), "room.id") << document;
        }
    }
}

TEST(JsonValue, nullAndMissingKeysAreAbsentButNullIsPresentForRequiredFields)
{
    // The three failures below differ in kind: a missing key, a key holding null, and a value of
    // the wrong type. Code that tells them apart relies on this split, although isAbsent treats
    // the first two alike.
    const Json json = PomeletJSON::parse(R"({"a": null, "s": "x", "n": 2})");
    const JsonObject o = JsonValue(json).asObject();
    EXPECT_TRUE(o.isAbsent("a"));
    EXPECT_TRUE(o.isAbsent("missing"));
    EXPECT_FALSE(o.isAbsent("s"));
    EXPECT_EQ(o.stringOr("a", "d"), "d");
    EXPECT_EQ(o.stringOr("n", "d"), "d"); // wrong kind gives the default
    EXPECT_EQ(o.stringOr("s", "d"), "x");

    try {
        o.requiredString("missing");
        ADD_FAILURE();
    } catch (const DecodingError &e) {
        EXPECT_EQ(e.kind(), DecodingError::Kind::KeyNotFound);
        EXPECT_EQ(e.path(), "missing");
    }
    try {
        o.requiredString("a");
        ADD_FAILURE();
    } catch (const DecodingError &e) {
        EXPECT_EQ(e.kind(), DecodingError::Kind::ValueNotFound);
    }
    try {
        o.requiredBool("n");
        ADD_FAILURE();
    } catch (const DecodingError &e) {
        EXPECT_EQ(e.kind(), DecodingError::Kind::TypeMismatch);
    }
}

TEST(JsonValue, plainIntegersAndNumbersAreStrictAboutKind)
{
    // An integer may be written as 3.0 because it has no fraction. 3.5, the string "3" and 1e30,
    // which exceeds int64, all throw, and intOr turns such a failure into its default.
    const Json json = PomeletJSON::parse(R"({"i": 3, "f": 3.0, "h": 3.5, "s": "3", "big": 1e30})");
    const JsonObject o = JsonValue(json).asObject();
    EXPECT_EQ(o.requiredInt("i"), 3);
    EXPECT_EQ(o.requiredInt("f"), 3);
    EXPECT_THROW(o.requiredInt("h"), DecodingError);
    EXPECT_THROW(o.requiredInt("s"), DecodingError);
    EXPECT_THROW(o.requiredInt("big"), DecodingError);
    EXPECT_EQ(o.requiredDouble("i"), 3.0);
    EXPECT_EQ(o.intOr("h", -1), -1);
}

TEST(JsonValue, lenientListsDropFailedElementsOneByOne)
{
    struct Case
    {
        const char *document;
        std::optional<std::vector<std::string>> ids;
    };
    // A value that is not an array gives no list at all, while an array whose elements all fail
    // gives an empty one. In the first case 1.5 is no valid id and its element is dropped, leaving
    // "a" and "7".
    const Case cases[] = {
        {R"({"items": [{"id": "a"}, {"id": 1.5}, {"id": 7}]})", std::vector<std::string>{"a", "7"}},
        {R"({"items": []})", std::vector<std::string>{}},
        {R"({"items": [null]})", std::vector<std::string>{}},
        {R"({"items": [1, "x", {"id": "z"}]})", std::vector<std::string>{"z"}},
        {R"({"items": null})", std::nullopt},
        {R"({"items": {"id": "a"}})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const auto &c : cases) {
        const Json json = PomeletJSON::parse(c.document);
        const auto items = JsonValue(json).asObject().lenientList<Item>("items");
        std::optional<std::vector<std::string>> ids;
        if (items) {
            // Setting an empty vector first keeps a present but empty list distinct from an absent
            // one.
            ids.emplace();
            for (const Item &item : *items)
                ids->push_back(item.id);
        }
        EXPECT_EQ(ids, c.ids) << c.document;
    }
}

TEST(JsonValue, nestedPathsNameTheOffendingValue)
{
    const Json json = PomeletJSON::parse(R"({"packs": [{"id": "a"}, {"id": {"x": 1}}]})");
    const auto elements = JsonValue(json).asObject().at("packs").asArray();
    // This must stop the test on failure, because elements[1] is read next.
    ASSERT_EQ(elements.size(), 2u);
    try {
        Item::fromJson(elements[1]);
        ADD_FAILURE();
    } catch (const DecodingError &e) {
        // The index counts from zero, and each element keeps the path of the array it came from.
        EXPECT_EQ(e.path(), "packs[1].id");
        EXPECT_EQ(e.description(), "expected string or integer id (at packs[1].id)");
    }
}
