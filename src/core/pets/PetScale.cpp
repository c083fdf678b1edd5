/*
 * Ties each pet size to its stored text and its title through one table, and turns a size into a
 * magnification. Reading, writing and naming a size all go through that table, while the
 * multiplier has its own switch, so a new size must be added to both.
 */
#include "core/pets/PetScale.h"

#include "core/records/EnumTable.h"

#include <algorithm>
#include <cmath>

namespace pomelet {

namespace {

struct Row
{
    PetScale value;
    std::string_view text;
    std::string_view title;
};

constexpr std::array<Row, 4> rows = {{
    {PetScale::Automatic, "automatic", "Automatic (fits the screen)"},
    {PetScale::Small, "small", "Small (2×)"},
    {PetScale::Medium, "medium", "Medium (3×)"},
    {PetScale::Large, "large", "Large (4×)"},
}};
// The table must list the sizes in the same order as allPetScales, or the build stops here.
static_assert(enumValues(rows) == allPetScales);

bool isPositiveFinite(double v)
{
    return std::isfinite(v) && v > 0;
}

} // namespace

std::string_view rawValue(PetScale scale)
{
    return enumText(rows, scale);
}

std::string_view title(PetScale scale)
{
    return enumRow(rows, scale, defaultPetScale).title;
}

std::optional<PetScale> petScaleFromRawValue(std::string_view text)
{
    return enumFromText(rows, text);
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
    // Only the automatic size gets this far; fixed sizes ignore both heights. The check keeps out
    // a division by zero and a NaN, which the clamp would let through to the cast.
    if (!isPositiveFinite(screenHeight) || !isPositiveFinite(spriteHeight))
        return 3;
    // A screen 1080 high and a sprite 32 high give 108 / 32 = 3.375, rounded to 3; a screen 2160
    // high gives 6.75, rounded to 7 and clamped to 5.
    const double ratio = screenHeight * petScaleAutomaticHeightFraction / spriteHeight;
    // Clamped as a double, so a ratio beyond the integer range cannot overflow the cast.
    const double n = std::clamp(std::round(ratio), static_cast<double>(petScaleAutomaticMin),
                                static_cast<double>(petScaleAutomaticMax));
    return static_cast<std::int64_t>(n);
}

PetScale petScaleFromJson(const JsonValue &value)
{
    return enumFromJson(rows, value, "not a pet scale");
}

Json toJson(PetScale scale)
{
    return std::string(rawValue(scale));
}

} // namespace pomelet
