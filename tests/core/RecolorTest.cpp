/*
 * Checks that pixels holding a key colour take the palette's replacement while their alpha and the
 * other pixels stay as they are. The helpers build a pixel in straight or premultiplied form and
 * run it through a whole buffer, so the single-pixel assertions also cover the block paths. Later
 * tests call the byte-sequence functions and pass hand-made mappings directly.
 */
#include "core/pets/Recolor.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace pomelet;

namespace {

using Pixel = std::array<std::uint8_t, 4>;

// The pixel recoloured at every place of a 13-pixel buffer: a pair of four-pixel blocks, a
// single block and a last pixel on its own, which all must agree.
Pixel recolored(Pixel pixel, bool premultiplied, const Recolor::Mapping &map)
{
    // 13 = 8 + 4 + 1 reaches the three paths in one call; with other block widths this count has
    // to change too.
    constexpr size_t count = 13;
    std::vector<std::uint8_t> buffer;
    for (size_t i = 0; i < count; ++i)
        buffer.insert(buffer.end(), pixel.begin(), pixel.end());
    Recolor::recolor(buffer.data(), count, map, premultiplied);
    const Pixel first{buffer[0], buffer[1], buffer[2], buffer[3]};
    // Comparing with the first pixel shows that the paths agree; whether the shared result is
    // right is left to the caller.
    for (size_t i = 1; i < count; ++i) {
        const Pixel other{buffer[i * 4], buffer[i * 4 + 1], buffer[i * 4 + 2], buffer[i * 4 + 3]};
        EXPECT_EQ(other, first) << "pixel " << i;
    }
    return first;
}

// Uses the mapping of the default palette, for tests that need no mapping of their own.
Pixel recolored(Pixel pixel, bool premultiplied)
{
    return recolored(pixel, premultiplied, Recolor::mapping(Palette::defaultPalette()));
}

std::uint8_t premultiply(std::uint8_t channel, std::uint8_t alpha)
{
    // The product is computed as int, so 255 × 255 does not wrap, and adding 127 rounds to the
    // nearest value. For example 244 × 128 = 31232, and 31359 / 255 gives 122. The recolouring
    // must round alike, or the premultiplied expectations would be off by one.
    return static_cast<std::uint8_t>((channel * alpha + 127) / 255);
}

Pixel premultiplied(RGBColor c, std::uint8_t alpha)
{
    return {premultiply(c.r, alpha), premultiply(c.g, alpha), premultiply(c.b, alpha), alpha};
}

Pixel straight(RGBColor c, std::uint8_t alpha)
{
    return {c.r, c.g, c.b, alpha};
}

const RGBColor keys[] = {Recolor::bodyKey,   Recolor::bodyShadeKey,   Recolor::bellyKey,
                         Recolor::accentKey, Recolor::accentShadeKey, Recolor::blushKey};

} // namespace

TEST(Recolor, mappingOfTheDefaultPalette)
{
    // The second and fifth entries are shades, the body and accent colours scaled by 0.78: 0xF4 is
    // 244, 244 × 0.78 = 190.32, which gives 0xBE. The order matters, because the assertions below
    // index entries 1 and 4.
    const Recolor::Mapping expected = {
        {{255, 0, 255}, {0xF4, 0xB1, 0x83}}, {{192, 0, 192}, {0xBE, 0x8A, 0x66}},
        {{0, 255, 255}, {0xFF, 0xF1, 0xE0}}, {{255, 255, 0}, {0x8B, 0x5E, 0x3C}},
        {{192, 192, 0}, {0x6C, 0x49, 0x2F}}, {{255, 0, 128}, {0xFF, 0x9A, 0xA2}},
    };
    EXPECT_EQ(Recolor::mapping(Palette::defaultPalette()), expected);

    Palette palette = Palette::defaultPalette();
    palette.body = {75, 25, 255};
    palette.accent = {0, 1, 2};
    const Recolor::Mapping map = Recolor::mapping(palette);
    EXPECT_EQ(map[1].replacement, (RGBColor{59, 20, 199})); // 58.5 rounds away from zero
    // Very dark colours may survive the shading unchanged: 1 × 0.78 rounds back to 1 and 1.56 back
    // to 2.
    EXPECT_EQ(map[4].replacement, (RGBColor{0, 1, 2}));
}

TEST(Recolor, opaqueKeysTakeThePaletteAndNothingElseChanges)
{
    const Recolor::Mapping map = Recolor::mapping(Palette::defaultPalette());
    // At alpha 255 the premultiplied bytes equal the straight ones, so both modes must give the
    // same result.
    for (bool premultiplied : {false, true})
        for (const Recolor::MappingEntry &entry : map)
            EXPECT_EQ(recolored(straight(entry.key, 255), premultiplied),
                      straight(entry.replacement, 255))
                << entry.key.hex() << (premultiplied ? " premultiplied" : " straight");

    // Every colour built from channel values around the keys' that is not a key stays.
    const std::uint8_t levels[] = {0, 1, 127, 128, 129, 191, 192, 193, 254, 255};
    for (std::uint8_t r : levels)
        for (std::uint8_t g : levels)
            for (std::uint8_t b : levels) {
                const RGBColor c{r, g, b};
                // The levels include the keys' own channel values, so the grid of 1000 colours
                // contains the keys, which have to be skipped here.
                if (std::find(std::begin(keys), std::end(keys), c) != std::end(keys))
                    continue;
                for (bool premultiplied : {false, true})
                    EXPECT_EQ(recolored(straight(c, 255), premultiplied), straight(c, 255))
                        << c.hex();
            }

    // A fully transparent pixel keeps its bytes in both modes, even when they spell a key.
    for (bool premultiplied : {false, true})
        for (const RGBColor &key : keys)
            EXPECT_EQ(recolored(straight(key, 0), premultiplied), straight(key, 0)) << key.hex();
}

TEST(Recolor, translucentKeysRecolourAtEveryAlpha)
{
    const Recolor::Mapping map = Recolor::mapping(Palette::defaultPalette());
    EXPECT_EQ(recolored({255, 0, 255, 128}, false), (Pixel{244, 177, 131, 128}));
    // The key 255, 0, 255 is stored as 128, 0, 128 at alpha 128, and the replacement is
    // premultiplied as well: 244 becomes 122, 177 becomes 89 and 131 becomes 66.
    EXPECT_EQ(recolored({128, 0, 128, 128}, true), (Pixel{122, 89, 66, 128}));

    for (int a = 1; a <= 254; ++a) {
        const auto alpha = static_cast<std::uint8_t>(a);
        for (const Recolor::MappingEntry &entry : map) {
            EXPECT_EQ(recolored(straight(entry.key, alpha), false),
                      straight(entry.replacement, alpha))
                << entry.key.hex() << " straight at alpha " << a;

            // Premultiplied, keys are told apart from alpha 3 up; below that the stored bytes
            // of two keys can coincide and the first key's colour is all that can be given.
            const Pixel got = recolored(premultiplied(entry.key, alpha), true);
            // Finds the first key stored with the same bytes. At alpha 2 both 255 and 192 are
            // stored as 2 (637 / 255 and 511 / 255), so the body key and its shade coincide; at
            // alpha 3 they become 3 and 2. The search cannot come up empty, since the entry itself
            // matches.
            const auto first = std::find_if(map.begin(), map.end(), [&](const auto &e) {
                return premultiplied(e.key, alpha) == premultiplied(entry.key, alpha);
            });
            if (a >= 3) {
                EXPECT_EQ(first->key, entry.key) << entry.key.hex() << " at alpha " << a;
            }
            EXPECT_EQ(got, premultiplied(first->replacement, alpha))
                << entry.key.hex() << " premultiplied at alpha " << a;
        }
        // A colour one step off a key stays, whatever the alpha.
        EXPECT_EQ(recolored({254, 0, 255, alpha}, false), (Pixel{254, 0, 255, alpha}));
    }
}

TEST(Recolor, byteSequencesRecolourWholePixelsOnly)
{
    // Ten bytes make two pixels and two bytes over. The leftover 255, 0 begins like the body key
    // but must be copied untouched, and the result keeps the full length.
    const std::vector<std::uint8_t> bytes = {255,
                                             0,
                                             255,
                                             255,
                                             1,
                                             2,
                                             3,
                                             4,
                                             /* trailing */ 255,
                                             0};
    const std::vector<std::uint8_t> expected = {0xF4, 0xB1, 0x83, 255, 1, 2, 3, 4, 255, 0};
    EXPECT_EQ(Recolor::recolor(bytes, Palette::defaultPalette()), expected);

    // The belly replacement arrives unscaled at alpha 200, so byte sequences are treated as
    // straight alpha. The second pixel has the accent shade's bytes, but alpha 0 protects it.
    std::vector<std::uint8_t> inPlace = {0, 255, 255, 200, 192, 192, 0, 0};
    Recolor::recolorInPlace(inPlace, Palette::defaultPalette());
    EXPECT_EQ(inPlace, (std::vector<std::uint8_t>{0xFF, 0xF1, 0xE0, 200, 192, 192, 0, 0}));

    // An empty sequence must simply be accepted; there is no result to compare.
    Recolor::recolorInPlace({}, Palette::defaultPalette());
    EXPECT_TRUE(
        Recolor::recolor(std::vector<std::uint8_t>{255, 0, 255}, Palette::defaultPalette()) ==
        (std::vector<std::uint8_t>{255, 0, 255}));
}

TEST(Recolor, aRepeatedKeyKeepsItsFirstReplacement)
{
    const Recolor::Mapping map = {{{1, 2, 3}, {9, 9, 9}}, {{1, 2, 3}, {7, 7, 7}}};
    for (bool premultiplied : {false, true}) {
        EXPECT_EQ(recolored({1, 2, 3, 255}, premultiplied, map), (Pixel{9, 9, 9, 255}));
        // 1, 2, 3 premultiplied at alpha 128 is stored as 1, 1, 2.
        const Pixel expected = premultiplied ? Pixel{5, 5, 5, 128} : Pixel{1, 1, 2, 128};
        // (2 × 128 + 127) / 255 gives 1 and (3 × 128 + 127) / 255 gives 2, hence 1, 1, 2; the
        // replacement 9 becomes 1279 / 255 = 5. In straight mode the same bytes match no key and
        // stay.
        EXPECT_EQ(recolored({1, 1, 2, 128}, premultiplied, map), expected);
    }
    // Mappings of other sizes than the palette's six.
    Recolor::Mapping many;
    // Forty grey keys, each with its own red value from 100 to 139, so a pixel matched to the
    // wrong key shows up. No replacement is itself a key.
    for (std::uint8_t i = 0; i < 40; ++i)
        many.push_back({{i, i, i}, {static_cast<std::uint8_t>(i + 100), 0, 0}});
    std::vector<std::uint8_t> pixels;
    for (std::uint8_t i = 0; i < 40; ++i)
        pixels.insert(pixels.end(), {i, i, i, 255});
    Recolor::recolor(pixels.data(), 40, many, false);
    for (std::uint8_t i = 0; i < 40; ++i)
        EXPECT_EQ(pixels[i * 4], i + 100) << int(i);
}
