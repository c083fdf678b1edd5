/*
 * Checks the JSON text layer that the record types read and write through. Encoding has to be
 * deterministic, with sorted keys and one spelling per number, and it throws EncodingError for
 * values that JSON cannot carry. Parsing turns bad text, out-of-range numbers and excessive
 * nesting into DecodingError. The last test runs two parsers side by side to show that neither
 * disturbs the other's result.
 */
#include "core/records/PomeletJSON.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

using namespace pomelet;

TEST(PomeletJSON, compactOutputSortsKeysInByteOrderAndKeepsSlashes)
{
    Json value = Json::object();
    value["text"] = "a/b";
    value["t"] = "note";
    value["_x"] = 1;
    value["b"] = Json::object({{"z", 1}, {"a", 2}});
    // Byte order puts '_' (0x5F) before 'b' (0x62), and "t" before "text" because a prefix sorts
    // first. The nested object is sorted as well, and the slash is not escaped.
    EXPECT_EQ(PomeletJSON::encodeCompact(value),
              R"({"_x":1,"b":{"a":2,"z":1},"t":"note","text":"a/b"})");
}

TEST(PomeletJSON, integralDoublesAreWrittenAsIntegers)
{
    // Whole doubles below 2^53 in magnitude lose their fraction part, and negative zero loses its
    // sign, so equal values are written alike.
    const std::pair<double, const char *> cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.0, "1"},
        {-3.0, "-3"},
        {0.5, "0.5"},
        {1700000000.0, "1700000000"},
        {9007199254740992.0, "9.007199254740992e+15"}, // 2^53 itself stays a real
        {0.1, "0.1"},
    };
    for (const auto &[v, text] : cases)
        EXPECT_EQ(PomeletJSON::encodeCompact(Json(v)), text) << v;
    EXPECT_EQ(PomeletJSON::encodeCompact(Json::array({1.0, Json::object({{"x", 2.0}})})),
              R"([1,{"x":2}])");
}

TEST(PomeletJSON, nonFiniteNumbersAndBadUtf8FailToEncode)
{
    const double values[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (double v : values) {
        EXPECT_THROW(PomeletJSON::encodeCompact(Json::object({{"x", v}})), EncodingError);
        EXPECT_THROW(PomeletJSON::encodePretty(Json::array({v})), EncodingError);
    }
    // The bytes 0xFF and 0xFE cannot occur in valid UTF-8, so this string has no JSON form.
    EXPECT_THROW(PomeletJSON::encodeCompact(Json(std::string("\xff\xfe"))), EncodingError);
}

TEST(PomeletJSON, prettyOutputReadsBackLikeCompact)
{
    const Json value = PomeletJSON::parse(R"({"b": [1, 2.5, "x/y"], "a": {"d": null, "c": true}})");
    const std::string pretty = PomeletJSON::encodePretty(value);
    const std::string compact = PomeletJSON::encodeCompact(value);
    EXPECT_NE(pretty, compact);
    EXPECT_NE(pretty.find('\n'), std::string::npos);
    // The source text lists b first, so this order shows that pretty output sorts its keys too.
    EXPECT_LT(pretty.find("\"a\""), pretty.find("\"b\""));
    EXPECT_EQ(PomeletJSON::parse(pretty), PomeletJSON::parse(compact));
    EXPECT_EQ(PomeletJSON::encodeCompact(PomeletJSON::parse(pretty)), compact);
}

TEST(PomeletJSON, parseRejectsWhatIsNotJsonWithoutQuotingIt)
{
    // A number beyond a double's range is valid JSON text but no value the program can hold.
    const char *bad[] = {"",           "{",          "NaN",
                         "[Infinity]", "{\"a\":1,}", "secret-token-xyz",
                         "// c\n1",    "1e400",      "{\"secret\":[-1e400]}"};
    for (const char *text : bad) {
        try {
            PomeletJSON::parse(text);
            ADD_FAILURE() << text;
        } catch (const DecodingError &e) {
            EXPECT_EQ(e.kind(), DecodingError::Kind::DataCorrupted) << text;
            // Two of the inputs contain "secret", which would show up here if the error text
            // repeated what it failed to parse.
            EXPECT_EQ(e.description().find("secret"), std::string::npos);
        }
    }
    EXPECT_EQ(PomeletJSON::parse("42"), Json(42)); // a top-level scalar is accepted
    EXPECT_EQ(PomeletJSON::parse("\"x\""), Json("x"));
}

TEST(PomeletJSON, deeplyNestedInputFailsInsteadOfExhaustingTheStack)
{
    // The nesting limit lies somewhere between these two inputs: 100 levels must parse, 100000
    // must fail with an ordinary exception.
    const std::string deep(100000, '[');
    EXPECT_THROW(PomeletJSON::parse(deep), DecodingError);
    std::string ok(100, '[');
    ok += std::string(100, ']');
    EXPECT_NO_THROW(PomeletJSON::parse(ok));
    // Brackets inside strings do not count.
    EXPECT_NO_THROW(PomeletJSON::parse("\"" + std::string(1000, '[') + "\""));
}

TEST(PomeletJSON, concurrentDecodesEachGetTheirOwnResult)
{
    auto worker = [](int n, bool *ok) {
        for (int i = 0; i < 2000; ++i) {
            // The threads use separate ranges, 100000 to 101999 and 200000 to 201999, so a value
            // leaking from one parse into the other cannot match by chance.
            const std::string text = "{\"n\":" + std::to_string(n * 100000 + i) + "}";
            const Json json = PomeletJSON::parse(text);
            if (JsonValue(json).asObject().decodeLenientInt("n") != n * 100000 + i)
                *ok = false;
        }
    };
    bool ok1 = true, ok2 = true;
    std::thread a(worker, 1, &ok1), b(worker, 2, &ok2);
    // Each thread writes its own flag, and joining both first makes the reads below free of a data
    // race.
    a.join();
    b.join();
    EXPECT_TRUE(ok1);
    EXPECT_TRUE(ok2);
}
