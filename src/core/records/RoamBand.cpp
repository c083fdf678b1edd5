/*
 * Maps each roam band to its text, height and title through one table. Stored names are read
 * leniently by roamBandNamed, JSON strictly by roamBandFromJson.
 */
#include "core/records/RoamBand.h"

#include "core/records/EnumTable.h"

#include <string>

namespace pomelet {

namespace {

struct Row
{
    RoamBand value;
    std::string_view text;
    double points;
    std::string_view title;
};

constexpr std::array<Row, 3> rows = {{
    {RoamBand::Short, "short", 160.0, "Short (bottom strip)"},
    {RoamBand::Medium, "medium", 320.0, "Medium"},
    {RoamBand::Tall, "tall", 640.0, "Tall"},
}};
// The rows must hold the same bands in the same order as allRoamBands, or compilation stops.
static_assert(enumValues(rows) == allRoamBands);

} // namespace

std::string_view rawValue(RoamBand band)
{
    return enumText(rows, band, defaultRoamBand);
}

double points(RoamBand band)
{
    return enumRow(rows, band, defaultRoamBand).points;
}

std::string_view title(RoamBand band)
{
    return enumRow(rows, band, defaultRoamBand).title;
}

std::optional<RoamBand> roamBandFromRawValue(std::string_view text)
{
    return enumFromText(rows, text);
}

RoamBand roamBandNamed(std::optional<std::string_view> text)
{
    if (!text)
        return defaultRoamBand;
    // No text and an unknown one both end at Medium; "Tall" does too, since the match is
    // case-sensitive.
    return roamBandFromRawValue(*text).value_or(defaultRoamBand);
}

RoamBand roamBandFromJson(const JsonValue &value)
{
    return enumFromJson(rows, value, "unknown roam band");
}

Json toJson(RoamBand band)
{
    return std::string(rawValue(band));
}

} // namespace pomelet
