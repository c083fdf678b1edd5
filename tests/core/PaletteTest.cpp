/*
 * Checks that a four-colour palette can be read from damaged input, with the default palette
 * filling each slot that fails. The JSON reader and fromHexTexts both repair slot by slot, so one
 * bad colour leaves the others alone. Writing is checked against exact text and by reading it
 * back.
 */
#include "core/records/Palette.h"
#include "core/records/PomeletJSON.h"

#include <gtest/gtest.h>

using namespace pomelet;

namespace {

Palette readPalette(const char *document)
{
    return PomeletJSON::decode<Palette>(document);
}

} // namespace

TEST(Palette, readerRepairsEachSlotFromTheDefault)
{
    const Palette &d = Palette::defaultPalette();
    struct Case
    {
        const char *document;
        Palette expected;
    };
    // Three-digit colours double each digit, so "abc" is AA BB CC, or 170, 187, 204. Unknown keys
    // are ignored, and a document that is not an object, even null, gives the whole default
    // instead of throwing.
    const Case cases[] = {
        {R"({"body": "#000000"})", {{0, 0, 0}, d.belly, d.accent, d.blush}},
        {R"({"belly": 5, "blush": "#010203"})", {d.body, d.belly, d.accent, {1, 2, 3}}},
        {R"({"belly": null, "accent": "abc"})", {d.body, d.belly, {170, 187, 204}, d.blush}},
        {R"({"belly": "not a colour", "body": "#FFFFFF"})",
         {{255, 255, 255}, d.belly, d.accent, d.blush}},
        {R"({"blush": {"r": 1}, "other": "#000000"})", d},
        {R"({})", d},
        {R"("#000000")", d},
        {R"(12)", d},
        {R"(["#000000"])", d},
        {R"(null)", d},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readPalette(c.document), c.expected) << c.document;
}

TEST(Palette, writesAllFourSlotsInKeyOrder)
{
    EXPECT_EQ(PomeletJSON::encodeCompact(Palette::defaultPalette().toJson()),
              R"({"accent":"#8B5E3C","belly":"#FFF1E0","blush":"#FF9AA2","body":"#F4B183"})");
    // Twelve different channel values make any mix-up of slots or channels show in the round trip.
    const Palette p{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    EXPECT_EQ(PomeletJSON::decode<Palette>(PomeletJSON::encodeCompact(p.toJson())), p);
}

TEST(Palette, fromHexTextsFallsBackSlotBySlot)
{
    const Palette &d = Palette::defaultPalette();
    EXPECT_EQ(Palette::fromHexTexts("#000000", "nope", "", "fff"),
              (Palette{{0, 0, 0}, d.belly, d.accent, {255, 255, 255}}));
}

TEST(Palette, equalPalettesHashAlikeAndEverySlotCounts)
{
    const Palette &d = Palette::defaultPalette();
    Palette copy = d;
    EXPECT_EQ(std::hash<Palette>{}(copy), std::hash<Palette>{}(d));
    // Swapping two slots is a different palette with a different hash.
    std::swap(copy.body, copy.blush);
    EXPECT_NE(copy, d);
    EXPECT_NE(std::hash<Palette>{}(copy), std::hash<Palette>{}(d));
}
