#include "core/pets/PairSide.h"

namespace pomelet {

std::string_view rawValue(PairSide side)
{
    return side == PairSide::Left ? "left" : "right";
}

std::optional<PairSide> pairSideFromRawValue(std::string_view text)
{
    if (text == "left")
        return PairSide::Left;
    if (text == "right")
        return PairSide::Right;
    return std::nullopt;
}

} // namespace pomelet
