// What one pet shows in a frame: its animation and since when, its opacity, whether it
// reacts, and where it stands when it wanders on its own.
#pragma once

#include "core/pets/PetAnimation.h"
#include "core/records/Clock.h"
#include "core/records/Hashing.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace pomelet {

struct PetOutput
{
    PetAnimation animation = PetAnimation::Idle;
    bool loops = true;
    TimePoint animationStartedAt = 0;
    double alpha = 1.0;
    // In the free state (idle or walk) rather than in a presence pose.
    bool isWandering = true;
    bool isWalking = false;
    double x = 0;
    std::optional<double> targetX;
    std::int64_t direction = 1;
    bool isReacting = false;

    bool operator==(const PetOutput &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::PetOutput>
{
    std::size_t operator()(const pomelet::PetOutput &o) const
    {
        return pomelet::hashFields(pomelet::rawValue(o.animation), o.loops, o.animationStartedAt,
                                   o.alpha, o.isWandering, o.isWalking, o.x, o.targetX, o.direction,
                                   o.isReacting);
    }
};
