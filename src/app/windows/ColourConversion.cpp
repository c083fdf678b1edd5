/*
 * Converts between QColor and 8-bit RGB channels, with channel doing the rounding and clamping for
 * each component.
 */
#include "app/windows/ColourConversion.h"

#include <cmath>

namespace pomelet::ColourConversion {

std::uint8_t channel(double component)
{
    const double x = std::round(component * 255.0);
    // Written as a negation so that NaN, which fails every ordered comparison, also ends here and
    // never reaches the cast.
    if (!(x > 0))
        return 0;
    if (x >= 255)
        return 255;
    return static_cast<std::uint8_t>(x);
}

std::optional<RGBColor> rgbColour(const QColor &colour)
{
    if (!colour.isValid())
        return std::nullopt;
    const QColor rgb = colour.toRgb();
    if (!rgb.isValid())
        return std::nullopt;
    return RGBColor{channel(double(rgb.redF())), channel(double(rgb.greenF())),
                    channel(double(rgb.blueF()))};
}

QColor qColour(const RGBColor &colour)
{
    return QColor(colour.r, colour.g, colour.b);
}

} // namespace pomelet::ColourConversion
