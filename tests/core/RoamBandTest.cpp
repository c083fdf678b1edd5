/*
 * Fixes the raw value, height in points and title of each RoamBand and compares its two readers.
 * The lenient roamBandNamed turns unknown or absent text into Medium, while the strict JSON reader
 * throws a DecodingError with a matching kind.
 */
#include "core/records/RoamBand.h"
#include "core/records/PomeletJSON.h"

#include <QString>

#include <gtest/gtest.h>

using namespace pomelet;

TEST(RoamBand, variantsCarryTheirRawValuePointsAndTitle)
{
    struct Case
    {
        RoamBand band;
        const char *raw;
        double points;
        const char *title;
    };
    const Case cases[] = {
        {RoamBand::Short, "short", 160.0, "Short (bottom strip)"},
        {RoamBand::Medium, "medium", 320.0, "Medium"},
        {RoamBand::Tall, "tall", 640.0, "Tall"},
    };
    // Stops the test on a size mismatch, since the loop indexes both arrays with the same counter.
    ASSERT_EQ(allRoamBands.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        EXPECT_EQ(allRoamBands[i], c.band);
        EXPECT_EQ(rawValue(c.band), c.raw);
        EXPECT_EQ(points(c.band), c.points);
        EXPECT_EQ(title(c.band), c.title);
        EXPECT_EQ(roamBandFromRawValue(c.raw), c.band);
        EXPECT_EQ(PomeletJSON::encodeCompact(toJson(c.band)), std::string("\"") + c.raw + "\"");
    }
    // Counts UTF-16 units after conversion to QString; the 20 characters of this title take one
    // unit each.
    EXPECT_EQ(QString::fromUtf8(title(RoamBand::Short)).size(), 20);
    EXPECT_EQ(defaultRoamBand, RoamBand::Medium);
}

TEST(RoamBand, namedFallsBackToMedium)
{
    struct Case
    {
        std::optional<std::string_view> text;
        RoamBand expected;
    };
    // The match is exact: a capital letter or a leading space is enough to fall back to Medium.
    const Case cases[] = {
        {"tall", RoamBand::Tall},   {"short", RoamBand::Short}, {std::nullopt, RoamBand::Medium},
        {"", RoamBand::Medium},     {"Tall", RoamBand::Medium}, {" tall", RoamBand::Medium},
        {"huge", RoamBand::Medium},
    };
    for (const auto &c : cases)
        EXPECT_EQ(roamBandNamed(c.text), c.expected) << c.text.value_or("(none)");
    EXPECT_EQ(roamBandFromRawValue("Medium"), std::nullopt);
}

TEST(RoamBand, strictReaderReportsTheKindOfFault)
{
    struct Case
    {
        const char *document;
        std::optional<DecodingError::Kind> failure;
    };
    const Case cases[] = {
        {R"("tall")", std::nullopt},
        {R"("Tall")", DecodingError::Kind::DataCorrupted},
        {R"(null)", DecodingError::Kind::ValueNotFound},
        {R"(640)", DecodingError::Kind::TypeMismatch},
    };
    for (const auto &c : cases) {
        // Parsed outside the try block, so a DecodingError caught below comes from the band
        // reader.
        const Json json = PomeletJSON::parse(c.document);
        try {
            EXPECT_EQ(roamBandFromJson(JsonValue(json)), RoamBand::Tall) << c.document;
            // Catches a row that should have thrown but returned; a throw on the good row fails
            // below, where a kind is compared with nullopt.
            EXPECT_FALSE(c.failure) << c.document;
        } catch (const DecodingError &e) {
            EXPECT_EQ(std::optional(e.kind()), c.failure) << c.document;
        }
    }
}
