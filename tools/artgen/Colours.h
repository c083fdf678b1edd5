// The colours of our art: the six key colours that recolouring replaces with the pet's
// palette, and the fixed colours that stay as drawn. No fixed colour may equal a key.
#pragma once

#include "artgen/Raster.h"

namespace pomelet::artgen {

namespace Key {
// Drawing code paints with these exact values, and ContactSheet's recolour() hands them to the
// palette step. The two shades are their base colours with each 0xFF channel lowered to 0xC0: body
// FF00FF gives C000C0, and accent FFFF00 gives C0C000.
inline constexpr Rgba body = rgb(0xFF00FF);
inline constexpr Rgba bodyShade = rgb(0xC000C0);
inline constexpr Rgba belly = rgb(0x00FFFF);
inline constexpr Rgba accent = rgb(0xFFFF00);
inline constexpr Rgba accentShade = rgb(0xC0C000);
inline constexpr Rgba blush = rgb(0xFF0080);
// Kept by hand: a key added above is missing from any loop over this array until it is listed here
// too.
inline constexpr Rgba all[] = {body, bodyShade, belly, accent, accentShade, blush};
} // namespace Key

// The outline colour of bodies, faces and items. It is not a key, so outlines look the same under
// every palette.
inline constexpr Rgba ink = rgb(0x3A2838);
inline constexpr Rgba white = rgb(0xFFFFFF);
inline constexpr Rgba heartRed = rgb(0xF25C7A);
inline constexpr Rgba heartShade = rgb(0xC9405E);
inline constexpr Rgba sparkle = rgb(0xFFE27A);
inline constexpr Rgba sparkleShade = rgb(0xF2B544);
inline constexpr Rgba bookCover = rgb(0x6C8EDB);
inline constexpr Rgba bookCoverShade = rgb(0x4F6DB8);
inline constexpr Rgba page = rgb(0xFFF8EC);
inline constexpr Rgba pageShade = rgb(0xE3D9C6);
inline constexpr Rgba tear = rgb(0x7CC4F5);
inline constexpr Rgba tearShade = rgb(0x4E9FD9);
inline constexpr Rgba mouthInside = rgb(0xA8324A);
inline constexpr Rgba tongue = rgb(0xF58BA0);
inline constexpr Rgba gold = rgb(0xF7C948);
inline constexpr Rgba goldShade = rgb(0xD69A2D);
inline constexpr Rgba ruby = rgb(0xE0475B);
inline constexpr Rgba sapphire = rgb(0x4A8FE0);
inline constexpr Rgba petal = rgb(0xFFFDF7);
inline constexpr Rgba petalShade = rgb(0xE8DCEB);
inline constexpr Rgba lens = rgb(0xDDEEFF);
// Has the same value as gold but is a separate constant, so changing one leaves the other as it
// was.
inline constexpr Rgba button = rgb(0xF7C948);
inline constexpr Rgba mug = rgb(0xFDF3E4);
inline constexpr Rgba mugShade = rgb(0xE2CFB4);
inline constexpr Rgba coffee = rgb(0x7A4B2A);
inline constexpr Rgba steam = rgb(0xC9D3E3);
inline constexpr Rgba leaf = rgb(0x6CC070);
inline constexpr Rgba leafShade = rgb(0x4A9650);
inline constexpr Rgba tulipRed = rgb(0xFF7A6B);
inline constexpr Rgba tulipShade = rgb(0xE0524A);

} // namespace pomelet::artgen
