/*
 * Sends shared records through the driver's decode command to pin how each reader treats odd input
 * and what its writer emits. One test covers input that is repaired or defaulted, the other covers
 * failures that name the offending field.
 */
#include "support/DriverProcess.h"

#include <gtest/gtest.h>

using pomelet::test::DriverRun;

namespace {

DriverRun decode(const char *type, const char *input)
{
    return pomelet::test::runDriver({QStringLiteral("decode"), QString::fromUtf8(type)}, input);
}

} // namespace

TEST(RecordsDecoders, driverReencodesEachSharedRecord)
{
    struct Case
    {
        const char *type;
        const char *input;
        const char *output;
    };
    // Leniency depends on the field. The string "12" is accepted for the integer since, but "0.5"
    // for the coordinate y gives 0. Integers keep all 64 bits, as the largest and smallest values
    // show. In the palette "  #abc\n" is trimmed and doubled to #AABBCC, while the number 5 falls
    // back to the default. In the recipe an explicit null for eyes stays null, but the absent
    // mouth becomes "smile".
    const Case cases[] = {
        {"Presence", R"({"state": "Away", "since": "12"})", R"({"since":12,"state":"active"})"},
        {"Partner", R"({"member_id": 7, "online": 1, "presence": "away", "recipe": null})",
         R"({"member_id":"7","name":"","online":false,"presence":null,"recipe":null})"},
        {"TimerState", R"({"ends_at": 9223372036854775807, "started_by": 42})",
         R"({"duration":0,"ends_at":9223372036854775807,"started_by":"42"})"},
        {"PairPosition", R"({"x": 2, "y": "0.5"})", R"({"x":2,"y":0})"},
        {"Palette", R"({"body": "  #abc\n", "belly": 5})",
         R"({"accent":"#8B5E3C","belly":"#FFF1E0","blush":"#FF9AA2","body":"#AABBCC"})"},
        {"Recipe", R"({"eyes": null, "accessory": ["bow", null], "base": ""})",
         R"({"accessory":["bow"],"base":"cat","eyes":null,"held":null,"mouth":"smile",)"
         R"("name":"Pomelet","outfit":null,"palette":{"accent":"#8B5E3C","belly":"#FFF1E0",)"
         R"("blush":"#FF9AA2","body":"#F4B183"}})"},
        {"SyncedPreferences",
         R"({"bandHeight": "Tall", "showPet": true, "stickerRecents": [{"pack": "p"}]})",
         R"({"showPet":true})"},
        {"SelfState", R"({"prefs": 5, "prefs_updated_at": "-9223372036854775808"})",
         R"({"prefs":{},"prefs_updated_at":-9223372036854775808,"recipe":null})"},
        {"StickerRef", R"({"pack": "cats", "id": "wave", "x": 1})",
         R"({"id":"wave","pack":"cats"})"},
    };
    for (const auto &c : cases) {
        const DriverRun run = decode(c.type, c.input);
        EXPECT_EQ(run.exitCode, 0) << c.type << ": " << run.err;
        // The driver ends its output with a newline, which the table leaves out.
        EXPECT_EQ(run.out, std::string(c.output) + "\n") << c.type;
    }
}

TEST(RecordsDecoders, driverReportsAReaderFailure)
{
    // An id may be a string or an integer, so 7 passes above and 1.5 does not.
    const DriverRun partner = decode("Partner", R"({"member_id": 1.5})");
    EXPECT_EQ(partner.exitCode, 1);
    EXPECT_EQ(partner.err, "error: expected string or integer id (at member_id)\n");
    EXPECT_EQ(partner.out, "");
    const DriverRun ref = decode("StickerRef", R"({"pack": "cats"})");
    EXPECT_EQ(ref.exitCode, 1);
    // Only the field's place in the message is pinned here, not the wording before it.
    EXPECT_NE(ref.err.find("(at id)"), std::string::npos) << ref.err;
}
