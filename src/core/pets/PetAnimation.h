// The ten animations every pet sheet holds, one sheet row each, and their built-in timing.
#pragma once

#include "core/pets/AnimSpec.h"
#include "core/records/JsonValue.h"

#include <array>
#include <functional>
#include <optional>
#include <string_view>

namespace pomelet {

enum class PetAnimation { Idle, Walk, Sit, Sleep, Focus, Happy, Poked, Sad, Wave, Cuddle };

inline constexpr std::array<PetAnimation, 10> allPetAnimations = {
    PetAnimation::Idle,  PetAnimation::Walk,  PetAnimation::Sit,   PetAnimation::Sleep,
    PetAnimation::Focus, PetAnimation::Happy, PetAnimation::Poked, PetAnimation::Sad,
    PetAnimation::Wave,  PetAnimation::Cuddle};

// "idle", "walk", …: the name in files, messages and sheet tables.
std::string_view rawValue(PetAnimation animation);
// Exact, case-sensitive match of one of the ten names.
std::optional<PetAnimation> petAnimationFromRawValue(std::string_view text);
// Reactions that play once and then give way: happy, poked, sad, wave.
bool isOneShot(PetAnimation animation);
// The built-in table row of the animation, named by its raw value.
AnimSpec defaultSpec(PetAnimation animation);

// As a JSON string; any other text is a decoding error.
PetAnimation petAnimationFromJson(const JsonValue &value);
Json toJson(PetAnimation animation);

} // namespace pomelet

template <>
struct std::hash<pomelet::PetAnimation>
{
    std::size_t operator()(pomelet::PetAnimation animation) const
    {
        return std::hash<std::string_view>{}(pomelet::rawValue(animation));
    }
};
