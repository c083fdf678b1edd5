// The four colour slots with which a pet's sprite sheets are recoloured. Its reader never
// fails: each slot that is missing or does not parse keeps the default colour.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/JsonValue.h"
#include "core/records/RGBColor.h"

#include <string_view>

namespace pomelet {

struct Palette
{
    RGBColor body;
    RGBColor belly;
    RGBColor accent;
    RGBColor blush;

    static const Palette &defaultPalette();

    // Each text that is no colour gives that slot of the default palette.
    static Palette fromHexTexts(std::string_view body, std::string_view belly,
                                std::string_view accent, std::string_view blush);

    static Palette fromJson(const JsonValue &value);
    Json toJson() const;

    bool operator==(const Palette &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::Palette>
{
    std::size_t operator()(const pomelet::Palette &p) const
    {
        return pomelet::hashFields(p.body.r, p.body.g, p.body.b, p.belly.r, p.belly.g, p.belly.b,
                                   p.accent.r, p.accent.g, p.accent.b, p.blush.r, p.blush.g,
                                   p.blush.b);
    }
};
