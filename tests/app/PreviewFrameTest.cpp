// The preview's frame rule: looping animations run on, one-shot ones replay after a pause, a
// rate of 0 counts as one frame a second, and a short fallback list holds its last frame.
#include "app/windows/PreviewFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pomelet;

namespace {

AnimSpec anim(std::int64_t frames, double fps, bool loop)
{
    AnimSpec s;
    s.name = "test";
    s.frames = frames;
    s.fps = fps;
    s.loop = loop;
    return s;
}

} // namespace

TEST(PreviewFrame, indexFollowsTheAnimationsTiming)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char *what;
        AnimSpec anim;
        double elapsed;
        std::int64_t index;
    };
    const AnimSpec oneShot = anim(6, 10, false); // cycle 6 / 10 + 0.8 = 1.4 s
    const AnimSpec looping = anim(6, 8, true);
    // Worked values: the looping case at 10.3 s gives floor(82.4) = 82, and 82 mod 6 = 4. The
    // one-shot at 1.75 s is 0.35 s into its second cycle, so frame 3; at 0.9 s the raw index 9 is
    // held at 5. Zero frames must not lead to a modulo by zero, and NaN or infinity must be caught
    // before the conversion to an integer, which is undefined for them.
    const Case cases[] = {
        {"one-shot starts at frame 0", oneShot, 0.0, 0},
        {"one-shot plays at its rate", oneShot, 0.05, 0},
        {"one-shot second frame", oneShot, 0.1, 1},
        {"one-shot fifth frame", oneShot, 0.45, 4},
        {"one-shot reaches its last frame", oneShot, 0.55, 5},
        {"one-shot holds the last frame", oneShot, 0.9, 5},
        {"one-shot holds until the pause ends", oneShot, 1.39, 5},
        {"one-shot replays after 1.4 s", oneShot, 1.41, 0},
        {"one-shot second round plays on", oneShot, 1.4 + 0.35, 3},
        {"one-shot tenth round", oneShot, 14.0 + 0.25, 2},
        {"looping: floor(8e) mod 6", looping, 0.5, 4},
        {"looping wraps", looping, 0.8, 0},
        {"looping keeps counting", looping, 10.3, 82 % 6},
        {"a rate of 0 is one frame a second (loop)", anim(4, 0, true), 2.5, 2},
        {"a rate of 0 is one frame a second (one-shot)", anim(4, 0, false), 2.5, 2},
        {"a negative rate likewise", anim(4, -3, true), 1.5, 1},
        {"one-shot with 0 frames shows frame 0", anim(0, 10, false), 0.7, 0},
        {"one-shot with 1 frame shows frame 0", anim(1, 10, false), 0.95, 0},
        {"a time before the start is frame 0", looping, -3.0, 0},
        {"a one-shot time before the start is frame 0", oneShot, -0.5, 0},
        {"a NaN time is frame 0", oneShot, nan, 0},
        {"an infinite time is frame 0", oneShot, std::numeric_limits<double>::infinity(), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PreviewFrame::index(c.anim, c.elapsed), c.index) << c.what;
}

TEST(PreviewFrame, theOneShotCycleIsTheFramesPlusThePause)
{
    const AnimSpec oneShot = anim(6, 10, false);
    // Just before and after each cycle boundary over many rounds.
    for (int round = 1; round < 50; ++round) {
        // The checks stay 0.01 s away from the boundary because 1.4 has no exact binary form and
        // the rounding of the product varies by round. Just before it the time is inside the
        // pause, which shows frame 5; just after it the next round shows frame 0.
        const double boundary = round * 1.4;
        EXPECT_EQ(PreviewFrame::index(oneShot, boundary - 0.01), 5) << round;
        EXPECT_EQ(PreviewFrame::index(oneShot, boundary + 0.01), 0) << round;
    }
}

TEST(PreviewFrame, shownFrameHoldsTheLastOfAShortListAndNoneOfAnEmptyOne)
{
    struct Case
    {
        const char *what;
        std::int64_t index;
        std::size_t count;
        // Empty means that there is no frame to draw, which differs from showing frame 0.
        std::optional<std::size_t> shown;
    };
    // The result is the index limited to 0 and count - 1, so 5 with 4 frames gives 3. The empty
    // list has to be handled first, since count - 1 would wrap around for an unsigned 0. The index
    // is signed, so -1 must be raised to 0 before it is compared with the count.
    const Case cases[] = {
        {"an index within the list", 2, 6, 2},
        {"the last index of the list", 5, 6, 5},
        {"an index past a fallback list holds its last frame", 5, 4, 3},
        {"far past the list", 1000, 4, 3},
        {"a negative index is the first frame", -1, 4, 0},
        {"an empty list shows nothing", 0, 0, std::nullopt},
        {"an empty list shows nothing for any index", 3, 0, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PreviewFrame::shown(c.index, c.count), c.shown) << c.what;
}
