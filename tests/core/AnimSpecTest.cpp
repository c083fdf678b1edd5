/*
 * Pins the built-in animation table, the JSON reader of AnimSpec and the arithmetic that turns
 * elapsed time into a frame number. The table feeds the reader: a spec that names a known
 * animation takes its missing fields from there. Timing then works on whatever was read, so it has
 * to cope with zero, negative, NaN and infinite values itself.
 */
#include "core/pets/AnimSpec.h"
#include "core/pets/PetAnimation.h"
#include "core/records/PomeletJSON.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pomelet;

namespace {

// Runs a literal through the same decode call as real documents, so a DecodingError reaches the
// test unchanged.
AnimSpec readSpec(const char *document)
{
    return PomeletJSON::decode<AnimSpec>(document);
}

} // namespace

TEST(PetAnimation, builtInTableAndNames)
{
    struct Row
    {
        PetAnimation animation;
        const char *name;
        std::int64_t frames;
        double fps;
        bool loop;
    };
    // The order matters: each entry's index is also its expected row in the sprite sheet and its
    // place in allPetAnimations.
    const Row table[] = {
        {PetAnimation::Idle, "idle", 4, 4.0, true},
        {PetAnimation::Walk, "walk", 6, 8.0, true},
        {PetAnimation::Sit, "sit", 4, 3.0, true},
        {PetAnimation::Sleep, "sleep", 4, 2.0, true},
        {PetAnimation::Focus, "focus", 4, 4.0, true},
        {PetAnimation::Happy, "happy", 6, 10.0, false},
        {PetAnimation::Poked, "poked", 6, 12.0, false},
        {PetAnimation::Sad, "sad", 4, 4.0, false},
        {PetAnimation::Wave, "wave", 6, 8.0, false},
        {PetAnimation::Cuddle, "cuddle", 4, 3.0, true},
    };
    for (size_t i = 0; i < std::size(table); ++i) {
        const Row &r = table[i];
        EXPECT_EQ(allPetAnimations[i], r.animation);
        EXPECT_EQ(rawValue(r.animation), r.name);
        EXPECT_EQ(petAnimationFromRawValue(r.name), r.animation);
        // The index supplies the expected row, so walk at index 1 must have row 1. Inserting an
        // animation in the middle would shift every row after it.
        EXPECT_EQ(defaultSpec(r.animation),
                  (AnimSpec{r.name, static_cast<std::int64_t>(i), r.frames, r.fps, r.loop}));
        // One-shot and looping are exact opposites for the built-in animations, so a change to one
        // has to be matched in the other.
        EXPECT_EQ(isOneShot(r.animation), !r.loop) << r.name;
        EXPECT_EQ(petAnimationFromJson(JsonValue(toJson(r.animation))), r.animation);
    }
    // Names match exactly: another case, a trailing space or an empty text is unknown. The plain
    // lookup reports that as nullopt, the JSON reader by throwing.
    for (const char *text : {"Idle", "idle ", "", "jump"}) {
        EXPECT_EQ(petAnimationFromRawValue(text), std::nullopt) << text;
        EXPECT_THROW(petAnimationFromJson(JsonValue(Json(text))), DecodingError) << text;
    }
    EXPECT_THROW(petAnimationFromJson(JsonValue(Json(3))), DecodingError);
}

TEST(AnimSpec, readerTakesDefaultsFromItsOwnName)
{
    // An unknown or missing name gives row -1, one frame, 4 fps and looping. With a known name
    // only the absent or unusable fields are filled in: "happy" with 3 frames keeps row 5, 10 fps
    // and no loop.
    const std::pair<const char *, AnimSpec> cases[] = {
        {R"({"name": "walk"})", {"walk", 1, 6, 8.0, true}},
        {R"({"name": "happy", "frames": 3})", {"happy", 5, 3, 10.0, false}},
        {R"({})", {"", -1, 1, 4.0, true}},
        {R"({"name": "custom", "loop": false})", {"custom", -1, 1, 4.0, false}},
        {R"({"name": 5, "row": 3})", {"", 3, 1, 4.0, true}},
        // Lenient integers for row and frames; fps only as a number, loop only as a boolean.
        {R"({"name": "sit", "row": "2", "frames": 7.9, "fps": "8", "loop": 1})",
         {"sit", 2, 7, 3.0, true}},
        {R"({"name": "sit", "row": null, "frames": "x", "fps": 12})", {"sit", 2, 4, 12.0, true}},
        // Nothing is clamped when read.
        {R"({"name": "x", "row": -5, "frames": -2, "fps": -1})", {"x", -5, -2, -1.0, true}},
    };
    for (const auto &[document, expected] : cases)
        EXPECT_EQ(readSpec(document), expected) << document;
    // Bad fields fall back quietly, but a document that is not an object has nothing to fall back
    // on and throws.
    EXPECT_THROW(readSpec("[]"), DecodingError);
    EXPECT_THROW(readSpec("\"walk\""), DecodingError);
}

TEST(AnimSpec, timingBoundsFramesRateAndElapsedTime)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        AnimSpec entry;
        double elapsed;
        std::int64_t frame;
    };
    // The frame is elapsed time multiplied by fps, rounded down, then wrapped or held at the end.
    // Looping: 1.3 × 4 = 5.2, so position 5, and 5 modulo 4 is frame 1. One-shot: 0.55 × 10 = 5.5
    // gives frame 5, and 3.0 × 10 = 30 is held at 5. The saturated case gives 3 because the
    // largest 64-bit integer leaves remainder 3 when divided by 4.
    const Case cases[] = {
        {{"a", 0, 4, 0.0, true}, 2.5, 2},    // fps 0 plays one frame per second
        {{"a", 0, 4, nan, true}, 2.5, 2},    // so does NaN
        {{"a", 0, 4, 4.0, true}, -1.0, 0},   // negative time
        {{"a", 0, 4, 4.0, true}, nan, 0},    // NaN time
        {{"a", 0, 0, 4.0, true}, 9.0, 0},    // no frames
        {{"a", 0, -3, 4.0, false}, 9.0, 0},  // negative frames
        {{"a", 0, 6, 10.0, false}, 0.55, 5}, // one-shot reaches its last frame
        {{"a", 0, 6, 10.0, false}, 3.0, 5},  // and stays there
        {{"a", 0, 4, 4.0, true}, 1.3, 1},    // looping wraps
        {{"a", 0, 4, 4.0, true}, 1e300, 3},  // far beyond the integer range: saturated
        {{"a", 0, 6, 1e300, false}, inf, 5}, // infinite position
        {{"a", 0, 6, inf, true}, 0.0, 0},    // infinity × 0 is NaN: frame 0
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.entry.frameIndex(c.elapsed), c.frame)
            << c.entry.frames << " frames at " << c.entry.fps << " after " << c.elapsed;

    // Six frames at 10 fps last 0.6 seconds, a value that binary floating point can't hold
    // exactly, hence the tolerant comparison.
    EXPECT_DOUBLE_EQ(defaultSpec(PetAnimation::Happy).cycleDuration(), 0.6);
    // The duration counts no frames as one and a rate of 0 as 1 fps, so it never becomes zero or
    // infinite here.
    EXPECT_EQ((AnimSpec{"a", 0, 0, 0.0, true}.cycleDuration()), 1.0);
    // A negative rate is treated as 1 fps as well: three frames take three seconds.
    EXPECT_EQ((AnimSpec{"a", 0, 3, -2.0, true}.cycleDuration()), 3.0);
    EXPECT_EQ((AnimSpec{"a", 0, 3, 8.0, true}.frameDuration()), 0.125);
    EXPECT_EQ((AnimSpec{"a", 0, 3, 0.0, true}.frameDuration()), 1.0);
}

TEST(AnimSpec, equalSpecsHashAlike)
{
    const AnimSpec zero{"a", 1, 2, 0.0, true};
    const AnimSpec negativeZero{"a", 1, 2, -0.0, true};
    EXPECT_EQ(zero, negativeZero);
    // 0.0 and -0.0 compare equal but differ in their bits, so a hash over the raw bits would break
    // the rule that equal keys hash alike.
    EXPECT_EQ(std::hash<AnimSpec>{}(zero), std::hash<AnimSpec>{}(negativeZero));
    EXPECT_NE(zero, (AnimSpec{"a", 1, 2, 0.0, false}));
}
