/*
 * Converts a side to its text and back through one shared table, so both directions read the same
 * pairs and cannot drift apart.
 */
#include "core/pets/PairSide.h"

#include "core/records/EnumTable.h"

namespace pomelet {

namespace {

constexpr std::array<EnumText<PairSide>, 2> texts = {{
    {PairSide::Left, "left"},
    {PairSide::Right, "right"},
}};

} // namespace

std::string_view rawValue(PairSide side)
{
    return enumText(texts, side, PairSide::Right);
}

std::optional<PairSide> pairSideFromRawValue(std::string_view text)
{
    return enumFromText(texts, text);
}

} // namespace pomelet
