// From the colour dialog's colours to the recipe's 8-bit channels: rounding half away from
// zero, clamping, and no colour for an invalid one.
#include "app/windows/ColourConversion.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pomelet;

// A component is scaled by 255, rounded and held within 0 to 255. Converting a double that is out
// of range or NaN to an integer is undefined in C++, so the extreme rows need their limits applied
// before the conversion.
TEST(ColourConversion, channelRoundsHalfAwayFromZeroAndClamps)
{
    struct Case
    {
        const char *what;
        double component;
        int channel;
    };
    // The two rows around the half pin the rounding: 0.5 * 255 = 127.5 gives 128, while 127.49
    // gives 127. For the tiny negative, -0.001 * 255 = -0.255, which ends at 0.
    const Case cases[] = {
        {"white", 1.0, 255},
        {"black", 0.0, 0},
        {"0.5 is 127.5, rounded away from zero", 0.5, 128},
        {"just under a half rounds down", 127.49 / 255.0, 127},
        {"above 1 is clamped", 1.2, 255},
        {"far above 1 is clamped", 1e300, 255},
        {"below 0 is clamped", -0.2, 0},
        {"a tiny negative rounds to 0", -0.001, 0},
        {"NaN gives 0", std::numeric_limits<double>::quiet_NaN(), 0},
        {"minus infinity gives 0", -std::numeric_limits<double>::infinity(), 0},
    };
    // The cast to int makes a failure print a number, where an 8-bit value could be printed as a
    // character.
    for (const Case &c : cases)
        EXPECT_EQ(int(ColourConversion::channel(c.component)), c.channel) << c.what;
}

TEST(ColourConversion, qColoursBecomeRgbColours)
{
    struct Case
    {
        const char *what;
        QColor colour;
        // Empty stands for "no colour". An invalid QColor still reports its channels as 0, so
        // without this distinction it would pass for black.
        std::optional<RGBColor> expected;
    };
    // The rows cover the ways a QColor can hold its value: 8-bit, floating point, HSV and CMYK.
    // Hue 0 at full saturation and value is pure red, and so is CMYK with full magenta and yellow.
    // In the row outside the range, 1.5 becomes 255, -0.25 becomes 0 and 0.5 becomes 128.
    const Case cases[] = {
        {"pure white", QColor(Qt::white), RGBColor{255, 255, 255}},
        {"white given as floats", QColor::fromRgbF(1, 1, 1), RGBColor{255, 255, 255}},
        {"halves", QColor::fromRgbF(0.5f, 0.5f, 0.5f), RGBColor{128, 128, 128}},
        {"8-bit colours stay exact", QColor(0xF4, 0xB1, 0x83), RGBColor{0xF4, 0xB1, 0x83}},
        {"another colour model converts to sRGB", QColor::fromHsv(0, 255, 255),
         RGBColor{255, 0, 0}},
        {"CMYK converts too", QColor::fromCmyk(0, 255, 255, 0), RGBColor{255, 0, 0}},
        {"components outside 0…1 are clamped", QColor::fromRgbF(1.5f, -0.25f, 0.5f),
         RGBColor{255, 0, 128}},
        {"alpha is ignored", QColor(10, 20, 30, 40), RGBColor{10, 20, 30}},
        {"an invalid colour is none", QColor(), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ColourConversion::rgbColour(c.colour), c.expected) << c.what;
}

TEST(ColourConversion, rgbColoursShowAsOpaqueQColours)
{
    const QColor shown = ColourConversion::qColour(RGBColor{0x3D, 0x5A, 0x80});
    EXPECT_EQ(shown, QColor(0x3D, 0x5A, 0x80));
    EXPECT_EQ(shown.alpha(), 255);
    // Going there and back must lose nothing, or a colour would drift each time it is shown and
    // stored again.
    EXPECT_EQ(ColourConversion::rgbColour(shown), (RGBColor{0x3D, 0x5A, 0x80}));
}
