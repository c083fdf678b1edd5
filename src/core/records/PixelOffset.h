// A layer's displacement in sprite pixels: dx to the right, dy downwards.
#pragma once

#include "core/records/Hashing.h"

#include <cstdint>

namespace pomelet {

struct PixelOffset
{
    std::int64_t dx = 0;
    std::int64_t dy = 0;

    static constexpr PixelOffset zero() { return {}; }

    bool operator==(const PixelOffset &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::PixelOffset>
{
    std::size_t operator()(const pomelet::PixelOffset &o) const
    {
        return pomelet::hashFields(o.dx, o.dy);
    }
};
