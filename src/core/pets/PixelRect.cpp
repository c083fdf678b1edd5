/*
 * Converts a rectangle measured from the top-left corner to one measured from the bottom-left, in
 * whole pixels or as fractions of the image.
 */
#include "core/pets/PixelRect.h"

#include <algorithm>
#include <limits>

namespace pomelet {

// In an image 100 high, y 10 and height 20 give 100 - 10 - 20 = 70, the distance from the bottom
// edge to the rectangle's lower side.
PixelRect PixelRect::flippedY(std::int64_t imageHeight) const
{
    // In 128 bits, so that only the final result saturates.
    const __int128 flipped = static_cast<__int128>(imageHeight) - y - height;
    const __int128 lo = std::numeric_limits<std::int64_t>::min();
    const __int128 hi = std::numeric_limits<std::int64_t>::max();
    return {x, static_cast<std::int64_t>(std::clamp(flipped, lo, hi)), width, height};
}

PixelRect::UnitRect PixelRect::unitRect(std::int64_t imageWidth, std::int64_t imageHeight) const
{
    const double w = static_cast<double>(std::max<std::int64_t>(imageWidth, 1));
    const double h = static_cast<double>(std::max<std::int64_t>(imageHeight, 1));
    // Each term becomes a double before the subtraction, so extreme values cannot overflow an
    // integer.
    const double bottom =
        static_cast<double>(imageHeight) - static_cast<double>(y) - static_cast<double>(height);
    return {static_cast<double>(x) / w, bottom / h, static_cast<double>(width) / w,
            static_cast<double>(height) / h};
}

} // namespace pomelet
