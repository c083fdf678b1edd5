#include "core/pets/PetScale.h"

#include <algorithm>
#include <cmath>

namespace pomelet {

namespace {

struct Row
{
    std::string_view raw;
    std::string_view title;
};

constexpr std::array<Row, 4> rows = {{
    {"automatic", "Automatic (fits the screen)"},
    {"small", "Small (2×)"},
    {"medium", "Medium (3×)"},
    {"large", "Large (4×)"},
}};

bool isPositiveFinite(double v)
{
    return std::isfinite(v) && v > 0;
}

} // namespace

std::string_view rawValue(PetScale scale)
{
    return rows[static_cast<size_t>(scale)].raw;
}

std::string_view title(PetScale scale)
{
    return rows[static_cast<size_t>(scale)].title;
}

std::optional<PetScale> petScaleFromRawValue(std::string_view text)
{
    for (PetScale scale : allPetScales)
        if (rawValue(scale) == text)
            return scale;
    return std::nullopt;
}

PetScale petScaleNamed(const std::optional<std::string> &text)
{
    if (!text)
        return defaultPetScale;
    return petScaleFromRawValue(*text).value_or(defaultPetScale);
}

std::int64_t multiplier(PetScale scale, double screenHeight, double spriteHeight)
{
    switch (scale) {
    case PetScale::Small:
        return 2;
    case PetScale::Medium:
        return 3;
    case PetScale::Large:
        return 4;
    case PetScale::Automatic:
        break;
    }
    if (!isPositiveFinite(screenHeight) || !isPositiveFinite(spriteHeight))
        return 3;
    const double ratio = screenHeight * petScaleAutomaticHeightFraction / spriteHeight;
    // Clamped as a double, so a ratio beyond the integer range cannot overflow the cast.
    const double n = std::clamp(std::round(ratio), static_cast<double>(petScaleAutomaticMin),
                                static_cast<double>(petScaleAutomaticMax));
    return static_cast<std::int64_t>(n);
}

PetScale petScaleFromJson(const JsonValue &value)
{
    if (auto scale = petScaleFromRawValue(value.asString()))
        return *scale;
    value.fail(DecodingError::Kind::DataCorrupted, "not a pet scale");
}

Json toJson(PetScale scale)
{
    return std::string(rawValue(scale));
}

} // namespace pomelet
