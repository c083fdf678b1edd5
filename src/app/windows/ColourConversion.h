// Between the colour dialog's colours and the recipe's 8-bit colours.
#pragma once

#include "core/records/RGBColor.h"

#include <QColor>

#include <cstdint>
#include <optional>

namespace pomelet::ColourConversion {

// A nominal 0…1 component times 255, rounded half away from zero and clamped to 0…255
// (NaN gives 0).
std::uint8_t channel(double component);

// The colour's sRGB components (`toRgb()`) as 8-bit channels; none for an invalid colour.
std::optional<RGBColor> rgbColour(const QColor &colour);

// The opaque sRGB colour of the channels.
QColor qColour(const RGBColor &colour);

} // namespace pomelet::ColourConversion
