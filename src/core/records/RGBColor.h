// One colour of a pet's palette: three 8-bit channels, written as "#RRGGBB" text wherever a
// colour is stored or sent.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/JsonValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pomelet {

struct RGBColor
{
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    struct UnitComponents
    {
        double red;
        double green;
        double blue;
        bool operator==(const UnitComponents &) const = default;
    };

    // Accepts "#RRGGBB", "RRGGBB", the short "#RGB" and an eight-character form whose last two
    // characters are ignored, with white space around it; none for anything else.
    static std::optional<RGBColor> fromHex(std::string_view text);

    std::string hex() const;
    std::string description() const { return hex(); }
    // Each channel times the factor, rounded half away from zero and clamped to 0…255.
    RGBColor scaled(double factor) const;
    UnitComponents unitComponents() const;

    static RGBColor fromJson(const JsonValue &value);
    Json toJson() const { return hex(); }

    bool operator==(const RGBColor &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::RGBColor>
{
    std::size_t operator()(const pomelet::RGBColor &c) const
    {
        return pomelet::hashFields(c.r, c.g, c.b);
    }
};
