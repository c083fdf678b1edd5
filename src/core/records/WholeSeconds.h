// Turning a point in time (seconds as a double) into whole seconds or milliseconds since
// 1970 without undefined behaviour: the range is checked before the cast.
#pragma once

#include "core/records/Clock.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace pomelet {

// Truncated toward zero; beyond the 64-bit range it saturates; a NaN gives 0.
inline std::int64_t saturatingTruncate(double value)
{
    constexpr double twoTo63 = 9223372036854775808.0;
    if (std::isnan(value))
        return 0;
    if (value >= twoTo63)
        return std::numeric_limits<std::int64_t>::max();
    if (value < -twoTo63)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::trunc(value));
}

inline std::int64_t truncatedSeconds(TimePoint time)
{
    return saturatingTruncate(time);
}

} // namespace pomelet
