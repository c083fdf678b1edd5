// Left or right of the pair centre. The member whose id sorts first stands on the left on
// both computers; a pet on the right is drawn mirrored.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

namespace pomelet {

enum class PairSide { Left, Right };

// "left", "right".
std::string_view rawValue(PairSide side);
// Exactly "left" or "right"; none for any other text.
std::optional<PairSide> pairSideFromRawValue(std::string_view text);

inline PairSide opposite(PairSide side)
{
    return side == PairSide::Left ? PairSide::Right : PairSide::Left;
}

// −1 on the left, +1 on the right.
inline double sign(PairSide side)
{
    return side == PairSide::Left ? -1.0 : 1.0;
}

} // namespace pomelet

template <>
struct std::hash<pomelet::PairSide>
{
    std::size_t operator()(pomelet::PairSide side) const
    {
        return std::hash<std::string_view>{}(pomelet::rawValue(side));
    }
};
