// A closed range of reals, lower ≤ upper, for the brains' random pauses and intervals.
#pragma once

#include "core/records/Hashing.h"

#include <cmath>

namespace pomelet {

struct ClosedRange
{
    double lower = 0;
    double upper = 0;

    // Both ends finite, in order, with a finite width: what a uniform draw needs.
    bool isValid() const
    {
        return std::isfinite(lower) && std::isfinite(upper) && lower <= upper &&
               std::isfinite(upper - lower);
    }

    bool operator==(const ClosedRange &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::ClosedRange>
{
    std::size_t operator()(const pomelet::ClosedRange &r) const
    {
        return pomelet::hashFields(r.lower, r.upper);
    }
};
