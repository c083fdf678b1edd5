// How tall the strip at the bottom of the screen is in which the pets roam. Stored in the
// settings by its raw value and synced to the server as the preferences' band height.
#pragma once

#include "core/records/JsonValue.h"

#include <array>
#include <optional>
#include <string_view>

namespace pomelet {

enum class RoamBand { Short, Medium, Tall };

inline constexpr std::array<RoamBand, 3> allRoamBands = {RoamBand::Short, RoamBand::Medium,
                                                         RoamBand::Tall};
inline constexpr RoamBand defaultRoamBand = RoamBand::Medium;

std::string_view rawValue(RoamBand band);
// The band's height in points.
double points(RoamBand band);
// The label the settings window shows.
std::string_view title(RoamBand band);

// Exact, case-sensitive match of the raw values; none for any other text.
std::optional<RoamBand> roamBandFromRawValue(std::string_view text);
// Always a band: the one with this raw value, else the default.
RoamBand roamBandNamed(std::optional<std::string_view> text);

// Strict: an unknown string is corrupted data, null a missing value, anything else a
// type mismatch.
RoamBand roamBandFromJson(const JsonValue &value);
Json toJson(RoamBand band);

} // namespace pomelet
