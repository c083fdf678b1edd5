// The user's choice of pet size: a fixed whole-number magnification of the pixel art, or an
// automatic one that fits the screen height. Whole numbers keep the pixels sharp.
#pragma once

#include "core/records/JsonValue.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pomelet {

enum class PetScale { Automatic, Small, Medium, Large };

inline constexpr std::array<PetScale, 4> allPetScales = {PetScale::Automatic, PetScale::Small,
                                                         PetScale::Medium, PetScale::Large};
inline constexpr PetScale defaultPetScale = PetScale::Automatic;

// The share of the screen height the sprite should take, and the multipliers automatic may
// choose from.
inline constexpr double petScaleAutomaticHeightFraction = 0.1;
inline constexpr std::int64_t petScaleAutomaticMin = 2;
inline constexpr std::int64_t petScaleAutomaticMax = 5;

std::string_view rawValue(PetScale scale);
// "Automatic (fits the screen)", "Small (2×)", …
std::string_view title(PetScale scale);
std::optional<PetScale> petScaleFromRawValue(std::string_view text);
// The stored choice, or automatic when there is none or it is not a raw value.
PetScale petScaleNamed(const std::optional<std::string> &text);

// Points per sprite pixel. Automatic: screen height × 0.1 / sprite height, rounded, within
// 2 … 5; 3 when either height is not a positive finite number.
std::int64_t multiplier(PetScale scale, double screenHeight, double spriteHeight);

// As a JSON string; any other text is a decoding error.
PetScale petScaleFromJson(const JsonValue &value);
Json toJson(PetScale scale);

} // namespace pomelet

template <>
struct std::hash<pomelet::PetScale>
{
    std::size_t operator()(pomelet::PetScale scale) const
    {
        return std::hash<std::string_view>{}(pomelet::rawValue(scale));
    }
};
