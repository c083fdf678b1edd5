// A rectangle of whole pixels in a sprite sheet, measured from the sheet's top-left corner.
#pragma once

#include "core/records/Hashing.h"

#include <cstdint>

namespace pomelet {

struct PixelRect
{
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;

    bool operator==(const PixelRect &) const = default;

    // Fractions of an image with the origin at the bottom-left, as textures want them.
    struct UnitRect
    {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        bool operator==(const UnitRect &) const = default;
    };

    // The same rectangle measured from the bottom edge of an image of that height.
    PixelRect flippedY(std::int64_t imageHeight) const;
    // Image sizes below 1 count as 1.
    UnitRect unitRect(std::int64_t imageWidth, std::int64_t imageHeight) const;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::PixelRect>
{
    std::size_t operator()(const pomelet::PixelRect &r) const
    {
        return pomelet::hashFields(r.x, r.y, r.width, r.height);
    }
};
