/*
 * Checks how a pet's size choice is stored, titled, read back and turned into a whole-number
 * sprite multiplier. One table drives the text and JSON conversions in both directions, so a
 * choice must survive being written and read. Reading by name is lenient, while the raw and JSON
 * readers are strict. The multiplier test shows that fixed choices ignore the heights and how the
 * automatic one uses them.
 */
#include "core/pets/PetScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pomelet;

TEST(PetScale, namesTitlesAndStoredChoices)
{
    const std::tuple<PetScale, const char *, const char *> table[] = {
        {PetScale::Automatic, "automatic", "Automatic (fits the screen)"},
        {PetScale::Small, "small", "Small (2×)"},
        {PetScale::Medium, "medium", "Medium (3×)"},
        {PetScale::Large, "large", "Large (4×)"},
    };
    for (size_t i = 0; i < std::size(table); ++i) {
        const auto &[scale, raw, text] = table[i];
        EXPECT_EQ(allPetScales[i], scale);
        EXPECT_EQ(rawValue(scale), raw);
        EXPECT_EQ(title(scale), text);
        EXPECT_EQ(petScaleNamed(std::string(raw)), scale);
        EXPECT_EQ(petScaleFromJson(JsonValue(toJson(scale))), scale);
    }
    // Absent, empty, wrongly cased and unknown names fall back to Automatic, so a damaged setting
    // still yields a usable size.
    for (const std::optional<std::string> &text :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>("Large"), std::optional<std::string>("huge")})
        EXPECT_EQ(petScaleNamed(text), PetScale::Automatic) << text.value_or("(none)");
    EXPECT_EQ(petScaleFromRawValue("Large"), std::nullopt);
    EXPECT_THROW(petScaleFromJson(JsonValue(Json("huge"))), DecodingError);
    EXPECT_THROW(petScaleFromJson(JsonValue(Json(2))), DecodingError);
}

TEST(PetScale, multiplierIsFixedOrFitsTheScreen)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        PetScale scale;
        double screenHeight;
        double spriteHeight;
        std::int64_t expected;
    };
    // The automatic rows fit the height ratio divided by ten, rounded with halves up and held
    // within 2 to 5: 1200/48 is 25, giving 2.5 and so 3, while 715.2/48 gives 1.49 and is raised
    // to 2. Heights that cannot form a sensible ratio yield 3.
    const Case cases[] = {
        {PetScale::Small, 0, 48, 2},
        {PetScale::Medium, nan, 48, 3},
        {PetScale::Large, 2880, 0, 4},
        {PetScale::Automatic, 900, 48, 2},
        {PetScale::Automatic, 1080, 48, 2},
        {PetScale::Automatic, 1200, 48, 3}, // 2.5 goes up
        {PetScale::Automatic, 1440, 48, 3},
        {PetScale::Automatic, 2160, 48, 5}, // 4.5 goes up
        {PetScale::Automatic, 2880, 48, 5},
        {PetScale::Automatic, 715.2, 48, 2},     // 1.49
        {PetScale::Automatic, 3360, 48, 5},      // 7
        {PetScale::Automatic, 1e308, 1e-300, 5}, // beyond any integer
        {PetScale::Automatic, 0, 48, 3},
        {PetScale::Automatic, -900, 48, 3},
        {PetScale::Automatic, inf, 48, 3},
        {PetScale::Automatic, nan, 48, 3},
        {PetScale::Automatic, 1080, 0, 3},
        {PetScale::Automatic, 1080, nan, 3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(multiplier(c.scale, c.screenHeight, c.spriteHeight), c.expected)
            << rawValue(c.scale) << " " << c.screenHeight << "/" << c.spriteHeight;
}
