/*
 * Pins how an RGBColor is read from hex text, written back, carried through JSON, scaled and
 * turned into unit components. Most tests walk a table and stream the input into the assertion, so
 * a failing row names itself. Bad text makes fromHex return nullopt, while the JSON reader throws
 * a DecodingError whose kind and message are compared.
 */
#include "core/records/RGBColor.h"
#include "core/records/PomeletJSON.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pomelet;

TEST(RGBColor, parsesTheHexFormsItAccepts)
{
    struct Case
    {
        const char *text;
        RGBColor expected;
    };
    const Case cases[] = {
        {"  #abc\n", {170, 187, 204}},  // trimmed, short form doubled
        {"ff9aa2", {255, 154, 162}},    // no hash sign, lower case
        {"#FfAa00", {255, 170, 0}},     // mixed case
        {"#ABCDEF80", {171, 205, 239}}, // last two of eight dropped
        {"#ABCDEFzz", {171, 205, 239}}, // ... unexamined
        {"#000000", {0, 0, 0}},
        {"\u3000\u00a0#123456\t\r\n", {0x12, 0x34, 0x56}}, // Unicode white space trimmed
        {"#ABCDEF👍🏽x", {171, 205, 239}}, // the emoji with its skin tone is one character
        {"#ABCDEFe\u0301x", {171, 205, 239}},  // so is e with a combining accent
    };
    // fromHex returns an optional, and comparing that with a plain colour also fails when it is
    // empty, so no separate check for a value is needed.
    for (const auto &c : cases)
        EXPECT_EQ(RGBColor::fromHex(c.text), c.expected) << c.text;
}

TEST(RGBColor, rejectsEverythingElse)
{
    // The accepted table has three, six or eight characters after the hash sign; five and seven
    // must fail even when each is a hex digit.
    const char *cases[] = {
        "",
        "#",
        "#12345",
        "#1234567",
        "##123456", // only one hash sign is removed
        "# 123456",
        "+12345",
        "#12G456",
        "#abz",           // doubled to aabbzz, then rejected
        "#ABCDEFe\u0301", // seven characters, though eight code points
        "#１２３４５６",  // full-width digits are not hex digits
        "#12 456",
    };
    for (const char *text : cases)
        EXPECT_EQ(RGBColor::fromHex(text), std::nullopt) << text;
}

TEST(RGBColor, writesUpperCaseHexAndReadsItBack)
{
    const RGBColor colors[] = {{0, 0, 0}, {170, 187, 204}, {255, 154, 162}, {1, 2, 255}};
    // Matched to the colours by index, so both arrays must keep the same order and length. The row
    // {1, 2, 255} needs zero padding: 1 becomes 01, not 1.
    const char *texts[] = {"#000000", "#AABBCC", "#FF9AA2", "#0102FF"};
    for (std::size_t i = 0; i < std::size(colors); ++i) {
        EXPECT_EQ(colors[i].hex(), texts[i]);
        EXPECT_EQ(colors[i].description(), texts[i]);
        EXPECT_EQ(PomeletJSON::encodeCompact(colors[i].toJson()),
                  std::string("\"") + texts[i] + "\"");
        EXPECT_EQ(PomeletJSON::decode<RGBColor>(PomeletJSON::encodeCompact(colors[i].toJson())),
                  colors[i]);
    }
}

TEST(RGBColor, readerFailsWithTheKindOfTheFault)
{
    struct Case
    {
        const char *document;
        DecodingError::Kind kind;
        const char *text; // nullptr: any text
    };
    // The message quotes the text untrimmed: the leading space of the last row follows the one
    // after "colour", hence two spaces.
    const Case cases[] = {
        {"null", DecodingError::Kind::ValueNotFound, nullptr},
        {"5", DecodingError::Kind::TypeMismatch, nullptr},
        {"[\"#000000\"]", DecodingError::Kind::TypeMismatch, nullptr},
        {"\" #12G456\"", DecodingError::Kind::DataCorrupted, "bad hex colour  #12G456"},
    };
    for (const auto &c : cases) {
        try {
            PomeletJSON::decode<RGBColor>(c.document);
            // Reached when decode returns instead of throwing; without it, a reader that accepts
            // the bad document would pass.
            ADD_FAILURE() << c.document;
        } catch (const DecodingError &e) {
            EXPECT_EQ(e.kind(), c.kind) << c.document;
            if (c.text) {
                EXPECT_EQ(e.text(), c.text);
            }
        }
    }
    // A long text from outside is quoted only in part.
    const std::string longText = "\"" + std::string(500, 'q') + "\"";
    try {
        PomeletJSON::decode<RGBColor>(longText);
        ADD_FAILURE();
    } catch (const DecodingError &e) {
        // Of the 500 letters the message keeps the first 64 and marks the cut with an ellipsis.
        EXPECT_EQ(e.text(), "bad hex colour " + std::string(64, 'q') + "…");
    }
}

TEST(RGBColor, scaledRoundsHalvesAwayFromZeroAndClamps)
{
    struct Case
    {
        RGBColor color;
        double factor;
        RGBColor expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 101 × 0.5 = 50.5 gives 51 and 3 × 0.5 = 1.5 gives 2, while 200 × 1.5 = 300 is cut to 255. A
    // product that is not a number becomes 255, so with -inf the zero channel ends at 255 but the
    // others at 0. 255 × 1e308 overflows to infinity and is clamped as well.
    const Case cases[] = {
        {{101, 3, 200}, 0.5, {51, 2, 100}},        {{200, 100, 0}, 1.5, {255, 150, 0}},
        {{200, 100, 1}, -1.0, {0, 0, 0}},          {{200, 100, 0}, nan, {255, 255, 255}},
        {{200, 100, 0}, inf, {255, 255, 255}}, // 0 × ∞ is not a number
        {{200, 100, 0}, -inf, {0, 0, 255}},        {{254, 1, 9}, 1.0, {254, 1, 9}},
        {{255, 255, 255}, 1e308, {255, 255, 255}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.color.scaled(c.factor), c.expected) << c.factor;
}

TEST(RGBColor, unitComponentsDivideBy255)
{
    const auto unit = RGBColor{255, 128, 0}.unitComponents();
    EXPECT_EQ(unit.red, 1.0);
    // Exact equality is fair here because the expected value is the same single division in
    // double.
    EXPECT_EQ(unit.green, 128.0 / 255.0);
    EXPECT_EQ(unit.blue, 0.0);
}
