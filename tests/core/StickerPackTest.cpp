/*
 * Checks how stickers and packs are read from JSON, what is worked out from their fields, and that
 * a written manifest reads back as an equal record. Reading is lenient: an optional field of the
 * wrong kind falls back to its default, while an id that is missing or not a string throws
 * DecodingError. Inside a pack, an unreadable sticker is dropped and the others stay. Frame
 * positions, durations and sheet names are checked separately, because the reader keeps some odd
 * values that those calculations then have to handle. The tests share no state.
 */
#include "core/records/StickerPack.h"
#include "core/records/PomeletJSON.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pomelet;

namespace {

Sticker readSticker(const char *document)
{
    return PomeletJSON::decode<Sticker>(document);
}

// The height and the speed keep their defaults of 64 and 8, and the expected rectangles rely on
// that height.
Sticker withFrames(std::int64_t frames, std::int64_t width)
{
    Sticker s;
    s.id = "s";
    s.frames = frames;
    s.frameWidth = width;
    return s;
}

} // namespace

TEST(StickerEffect, namesAndLenientReader)
{
    // Has to stay in the order of allStickerEffects, since the loop pairs the two by position.
    const char *names[] = {"pop", "float", "rain", "shake", "stick"};
    for (size_t i = 0; i < allStickerEffects.size(); ++i) {
        EXPECT_EQ(rawValue(allStickerEffects[i]), names[i]);
        EXPECT_EQ(stickerEffectFromJson(JsonValue(toJson(allStickerEffects[i]))),
                  allStickerEffects[i]);
    }
    // Names match by exact case, so "Stick" is as unknown as "glow". Values that are not texts
    // also end as Pop and never throw.
    for (const Json &other : {Json("Stick"), Json("glow"), Json(3), Json(nullptr), Json::array()})
        EXPECT_EQ(stickerEffectFromJson(JsonValue(other)), StickerEffect::Pop) << other.dump();
}

TEST(Sticker, readerCases)
{
    struct Case
    {
        const char *why;
        const char *document;
        Sticker expected;
    };
    // A frame takes its first two numbers, so [32, 48, 5] is 32 by 48, and [32] is square. One bad
    // element spoils the pair: [32, "48"] gives 64 by 64, not 32 by 64. For the frame count, the
    // text "6" reads as 6, 6.9 is cut to 6, and 0 or -3 becomes 1. A speed given as text is not
    // accepted and falls back to 8.
    const Case cases[] = {
        {"only an id",
         R"({"id": "wave"})",
         {"wave", "wave.png", 64, 64, 1, 8.0, 1, std::nullopt, StickerEffect::Pop, std::nullopt}},
        {"every field",
         R"({"id": "w", "sheet": "strip.png", "frame": [32, 48, 5], "frames": 6, "fps": 12,
             "loop": 3, "caption": "hi", "effect": "rain", "pet_reaction": "happy"})",
         {"w", "strip.png", 32, 48, 6, 12.0, 3, "hi", StickerEffect::Rain, "happy"}},
        {"one-element frame, text frames, endless loop, empty texts kept",
         R"({"id": "w", "sheet": "", "frame": [32], "frames": "6", "loop": 0, "caption": ""})",
         {"w", "", 32, 32, 6, 8.0, 0, "", StickerEffect::Pop, std::nullopt}},
        {"bad fields fall back",
         R"({"id": "w", "sheet": 3, "frame": [32, "48"], "frames": 6.9, "fps": "12",
             "loop": -4, "caption": 5, "effect": "Stick", "pet_reaction": 1})",
         {"w", "w.png", 64, 64, 6, 8.0, 0, std::nullopt, StickerEffect::Pop, std::nullopt}},
        {"a bare frame number, no frames, fps 0",
         R"({"id": "w", "frame": 32, "frames": 0, "fps": 0, "loop": null})",
         {"w", "w.png", 64, 64, 1, 0.0, 1, std::nullopt, StickerEffect::Pop, std::nullopt}},
        {"negative frames, sizes kept as read",
         R"({"id": "w", "frame": [0, -8], "frames": -3, "fps": -2, "effect": null})",
         {"w", "w.png", 0, -8, 1, -2.0, 1, std::nullopt, StickerEffect::Pop, std::nullopt}},
    };
    // The speed is not limited while reading, so 0 and -2 stay in the record and cycleDuration has
    // to cope with them. A negative loop count does change: -4 becomes 0, the endless loop.
    for (const Case &c : cases)
        EXPECT_EQ(readSticker(c.document), c.expected) << c.why;
    // The id has no default, so a number, a missing key and null all throw, as does a document
    // that is not an object.
    for (const char *bad : {R"({"id": 7})", R"({"sheet": "a.png"})", R"({"id": null})", "[]"})
        EXPECT_THROW(readSticker(bad), DecodingError) << bad;
}

TEST(Sticker, framesDurationAndSheet)
{
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    // Each row holds a sticker, a frame index and the expected x. Index 5 of three frames gives
    // 80, the start of the last frame (2 × 40), and index -1 gives 0. A count of 0 is treated as
    // one frame. In the row with the largest numbers the product would overflow, so x stops at the
    // maximum.
    const std::tuple<Sticker, std::int64_t, std::int64_t> rects[] = {
        {withFrames(3, 40), 5, 80},   {withFrames(3, 40), -1, 0},       {withFrames(1, 40), 4, 0},
        {withFrames(0, 40), 4, 0},    {withFrames(max, max), max, max}, // saturates
        {withFrames(4, -10), 2, -20},
    };
    for (const auto &[sticker, index, x] : rects)
        EXPECT_EQ(sticker.frameRect(index), (PixelRect{x, 0, sticker.frameWidth, 64}))
            << sticker.frames << " frames, index " << index;

    // Six frames at 12 per second last 6 / 12 = 0.5 seconds. With a speed of 0 the default of 8
    // steps in, so four frames also take 4 / 8 = 0.5.
    Sticker s = withFrames(6, 40);
    s.fps = 12;
    EXPECT_DOUBLE_EQ(s.cycleDuration(), 0.5);
    s.frames = 4;
    s.fps = 0;
    EXPECT_DOUBLE_EQ(s.cycleDuration(), 0.5);
    // Both values are out of range here: the count is taken as 1 and the speed as 8, which gives 1
    // / 8 = 0.125 seconds.
    s.frames = -2;
    s.fps = -1;
    EXPECT_DOUBLE_EQ(s.cycleDuration(), 0.125);

    // The accepted names consist of ASCII letters, digits, dots, dashes and underscores. A slash,
    // backslash, space or accented letter rules a name out, and so does a name that is empty, "."
    // or "..".
    const std::pair<const char *, bool> sheets[] = {
        {"wave.png", true},     {"a-b_c.1.png", true},   {"", false},
        {".", false},           {"..", false},           {"../wave.png", false},
        {"/etc/passwd", false}, {"sub/wave.png", false}, {"wave\\x.png", false},
        {"wa ve.png", false},   {"wavé.png", false},
    };
    for (const auto &[sheet, usable] : sheets) {
        s.sheet = sheet;
        EXPECT_EQ(s.sheetFileName(), usable ? std::optional<std::string>(sheet) : std::nullopt)
            << sheet;
    }
}

TEST(StickerPack, readerCases)
{
    const StickerPack minimal = PomeletJSON::decode<StickerPack>(R"({"id": "cats"})");
    // A missing name is replaced by the id, and a missing version counts as 0.
    EXPECT_EQ(minimal, (StickerPack{"cats", "cats", 0, std::nullopt, {}}));

    const StickerPack pack = PomeletJSON::decode<StickerPack>(R"({
        "id": "cats", "name": "", "version": "3", "min_app_version": "1.2.0",
        "stickers": [{"id": "a"}, {"id": 7}, 3, {"id": "b", "frames": 2}, {"id": "a", "fps": 1}]})");
    EXPECT_EQ(pack.name, "");
    EXPECT_EQ(pack.version, 3);
    EXPECT_EQ(pack.minAppVersion, "1.2.0");
    // Of the five elements, the one with a numeric id and the bare 3 are dropped. The sticker b
    // therefore moves from index 3 to index 1.
    ASSERT_EQ(pack.stickers.size(), 3u);
    EXPECT_EQ(pack.stickers[1].id, "b");
    EXPECT_EQ(pack.sticker("a")->fps, 8.0); // the first of a repeated id
    EXPECT_EQ(pack.sticker("c"), std::nullopt);

    // Every field but the id has the wrong kind or form. The name falls back to the id, 2.9 is cut
    // to 2, the numeric minimum counts as none, and an object in place of the sticker list gives
    // an empty list.
    const StickerPack loose = PomeletJSON::decode<StickerPack>(
        R"({"id": "x", "name": 3, "version": 2.9, "min_app_version": 1, "stickers": {}})");
    EXPECT_EQ(loose, (StickerPack{"x", "x", 2, std::nullopt, {}}));

    for (const char *bad : {R"({"id": 5})", R"({"name": "x"})", "\"x\"", "[]"})
        EXPECT_THROW(PomeletJSON::decode<StickerPack>(bad), DecodingError) << bad;
}

TEST(StickerPack, compatibilityWithTheApplicationVersion)
{
    // A pre-release comes before its release, so 1.2.0-beta is too old for a minimum of 1.2.0,
    // while 1.2.0 satisfies a minimum of 1.2.0-beta. A minimum that does not parse as a version
    // sets no limit, just like a missing one.
    const std::tuple<std::optional<std::string>, const char *, bool> cases[] = {
        {"1.2.0", "1.2.0", true},
        {"1.2.0", "1.1.9", false},
        {"1.2.0", "1.2.0-beta", false},
        {"1.2.0-beta", "1.2.0", true},
        {"1.2.0", "2.0.0", true},
        {"latest", "0.0.1", true},
        {"", "0.0.1", true},
        {std::nullopt, "0.0.1", true},
    };
    for (const auto &[minimum, app, compatible] : cases) {
        const StickerPack pack{"p", "p", 1, minimum, {}};
        // The parse result is used unchecked, so every application version in the table must be a
        // valid one.
        EXPECT_EQ(pack.isCompatible(*SemVer::parse(app)), compatible)
            << minimum.value_or("(none)") << " with " << app;
    }
}

TEST(StickerPack, writtenManifestReadsBack)
{
    // Every optional field is filled and the speed has a fraction, so a field lost or rounded on
    // the way shows in the final comparison.
    const Sticker full{"w", "w.png", 32, 48, 6, 12.5, 0, "hi", StickerEffect::Stick, "wave"};
    const Sticker bare{"b",         "b.png", 64, 64, 1, 8.0, 1, std::nullopt, StickerEffect::Pop,
                       std::nullopt};
    // Keys are written in alphabetical order, and the missing caption and reaction are left out
    // instead of being written as null. The speed 8.0 appears as 8.
    EXPECT_EQ(PomeletJSON::encodeCompact(bare.toJson()),
              R"({"effect":"pop","fps":8,"frame":[64,64],"frames":1,"id":"b","loop":1,)"
              R"("sheet":"b.png"})");
    const StickerPack pack{"p", "Pack", 4, "1.0.0", {full, bare}};
    const Json json = pack.toJson();
    EXPECT_EQ(json["stickers"][0]["pet_reaction"], "wave");
    const StickerPack withoutMinimum{"p", "Pack", 4, std::nullopt, {}};
    EXPECT_FALSE(withoutMinimum.toJson().contains("min_app_version"));
    // Equality covers the nested stickers too, so both the full and the bare one have to survive
    // the round trip.
    EXPECT_EQ(PomeletJSON::decode<StickerPack>(PomeletJSON::encodePretty(json)), pack);
}
