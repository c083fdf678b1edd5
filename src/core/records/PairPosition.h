// Where the pair of pets stands: the horizontal centre as a fraction of the screen width and
// the height above the bottom of the roam band as a fraction of its height. Shared between
// the two computers so that dragging the pets on one moves them on the other.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/JsonValue.h"

#include <bit>
#include <cstdint>
#include <functional>

namespace pomelet {

struct PairPosition
{
    double x = 0.5;
    double y = 0.0;

    static const PairPosition centre;

    // x and y each limited to 0…1.
    PairPosition clamped() const;

    // Values are taken as received; nothing clamps them here.
    static PairPosition fromJson(const JsonValue &value);
    Json toJson() const;

    bool operator==(const PairPosition &) const = default;
};

inline constexpr PairPosition PairPosition::centre{0.5, 0.0};

} // namespace pomelet

template <>
struct std::hash<pomelet::PairPosition>
{
    std::size_t operator()(const pomelet::PairPosition &p) const
    {
        // −0 equals 0, so it must hash like 0.
        const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v == 0 ? 0.0 : v); };
        return pomelet::hashFields(bits(p.x), bits(p.y));
    }
};
