// Turns key-coloured sprite sheets into a user's pet: every pixel painted in one of six fixed
// key colours takes the matching colour of the palette, two keys standing for a darker shade.
// Works on plain RGBA bytes (red, green, blue, alpha per pixel), straight or premultiplied.
//
// Recolour straight pixels, then premultiply: once premultiplied, a translucent key pixel may
// be indistinguishable from another key (at alpha 1, FF00FF and C000C0 both store 1, 0, 1), so
// the premultiplied pass can only give such a pixel the first key's colour.
#pragma once

#include "core/records/Palette.h"
#include "core/records/RGBColor.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pomelet::Recolor {

inline constexpr RGBColor bodyKey{255, 0, 255};
inline constexpr RGBColor bodyShadeKey{192, 0, 192};
inline constexpr RGBColor bellyKey{0, 255, 255};
inline constexpr RGBColor accentKey{255, 255, 0};
inline constexpr RGBColor accentShadeKey{192, 192, 0};
inline constexpr RGBColor blushKey{255, 0, 128};

inline constexpr double shadeFactor = 0.78;

struct MappingEntry
{
    RGBColor key;
    RGBColor replacement;
    bool operator==(const MappingEntry &) const = default;
};
// Key colour → replacement; the first entry of a repeated key wins.
using Mapping = std::vector<MappingEntry>;

// The six keys above with the palette's colours (shades at shadeFactor).
Mapping mapping(const Palette &palette);

// Straight-alpha bytes; trailing bytes after the last whole pixel stay as they are.
std::vector<std::uint8_t> recolor(std::span<const std::uint8_t> rgba, const Palette &palette);
void recolorInPlace(std::span<std::uint8_t> rgba, const Palette &palette);

// The pixel pass: colours matched exactly on all 24 bits, alpha never changed, fully
// transparent pixels left alone. Premultiplied pixels are matched against each key
// premultiplied by the pixel's own alpha, so no translucent key pixel is missed.
void recolor(std::uint8_t *buffer, std::size_t pixelCount, const Mapping &map, bool premultiplied);

} // namespace pomelet::Recolor
