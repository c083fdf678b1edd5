/*
 * Drives the overlay controller by hand: the screens, platform, clock and scheduler are fakes, so
 * a frame or a watchdog round happens when a test asks for it. The controller reads the screens
 * and the pointer from the fakes and leaves its input region, its drawn region and its log lines
 * behind for the checks. Most tests set a recipe, show the overlay and step a few frames before
 * they look at the pet, since it has no image before its recipe is set. The controller works on
 * the fixture's own members, so it is a local of each test and goes before them.
 */
#include "app/overlay/OverlayController.h"

#include "app/PetFixtures.h"
#include "support/FakeOverlayPlatform.h"
#include "support/FakeScreens.h"
#include "support/ManualScheduler.h"
#include "support/ScriptedRandom.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace pomelet;
using namespace std::chrono_literals;
using pomelet::test::monitor;
using pomelet::test::petOf;
using pomelet::test::StandardErrorCapture;

namespace {

// Global coordinates have y pointing down. The visible frame starts at 25 and ends at 25 + 957 =
// 982, so a window of 716 points resting on its bottom edge starts at 982 − 716 = 266.
const QRect laptopFrame(0, 0, 1512, 982);
const QRect laptopVisible(0, 25, 1512, 957);
// The pets' window: the medium band (320), the 96-point pet (2×) and the effects' headroom
// (300), at the bottom of the visible frame.
const QRect laptopWindow(0, 266, 1512, 716);

class OverlayControllerTest : public ::testing::Test
{
protected:
    OverlayControllerTest()
    {
        screens.entries = {monitor("eDP-1", laptopFrame, laptopVisible, true)};
    }
    // The environment points into the fixture and its compose callback captures this, so a
    // controller built from it must not outlive the test. The callback counts its calls in
    // composed, which lets a test tell a reused image from a newly composed one.
    OverlayController::Environment environment()
    {
        return {&screens,
                platform.platform(),
                &clock,
                AnyRandom(test::ScriptedRandom{}),
                [this](const Recipe &recipe) {
                    ++composed;
                    return petOf(recipe.name.empty() ? Qt::red : Qt::blue);
                },
                AnimsFile::builtIn(),
                &scheduler};
    }
    // One watchdog round.
    void watchdog()
    {
        scheduler.advance(std::chrono::milliseconds(WindowPlacement::watchdogInterval));
    }
    void frames(OverlayController &overlay, int n)
    {
        // The clock moves before the frame is stepped, so each frame sees a thirtieth of a second
        // gone by; 30 frames make one second.
        for (int i = 0; i < n; ++i) {
            clock.advance(1.0 / 30);
            overlay.view().stepFrame();
        }
    }
    // Global point over one's own pet, a little above its feet.
    QPoint overMyPet(OverlayController &overlay)
    {
        // Scene positions count y upwards from the window's bottom, global points count it
        // downwards. With the feet at (756, 0) in laptopWindow the result is (756, 266 + 716 − 0 −
        // 20) = (756, 962), 20 points above the feet.
        const QPointF feet = overlay.scene().mine().root->position();
        const QRect frame = overlay.view().geometry();
        return frame.topLeft() + QPoint(int(feet.x()), frame.height() - int(feet.y()) - 20);
    }

    test::FakeScreens screens;
    test::FakeOverlayPlatform platform;
    ManualClock clock;
    test::ManualScheduler scheduler{clock};
    int composed = 0;
};

TEST_F(OverlayControllerTest, showsOverTheVisibleFrameAndHidingStopsEveryTimer)
{
    OverlayController overlay(environment());
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_TRUE(overlay.view().isPaused());
    EXPECT_FALSE(overlay.clickThrough().isTracking());
    overlay.setVisible(false); // a first hide changes nothing
    EXPECT_FALSE(overlay.view().isVisible());

    {
        StandardErrorCapture capture;
        overlay.setVisible(true);
        // The second call must do nothing: one scale line is logged and platform.marks stays at 1.
        overlay.setVisible(true);
        // The scene starts without a screen height; the first layout gives it one.
        EXPECT_EQ(capture.logLines().toStdString(),
                  "[pomelet] overlay: pet scale automatic → 2× on a 982pt screen\n");
    }
    EXPECT_EQ(overlay.view().geometry(), laptopWindow);
    EXPECT_EQ(overlay.targetFrame(), laptopVisible);
    EXPECT_TRUE(overlay.view().isVisible());
    EXPECT_FALSE(overlay.view().isPaused());
    EXPECT_TRUE(overlay.clickThrough().isTracking());
    EXPECT_TRUE(overlay.placement().isWatching());
    EXPECT_EQ(platform.marks, 1);
    EXPECT_TRUE(platform.input.isEmpty()); // click-through from the start
    EXPECT_EQ(overlay.scene().size(), QSizeF(1512, 716));

    overlay.setVisible(false);
    EXPECT_FALSE(overlay.view().isVisible());
    EXPECT_TRUE(overlay.view().isPaused());
    EXPECT_FALSE(overlay.clickThrough().isTracking());
    EXPECT_FALSE(overlay.placement().isWatching());
}

TEST_F(OverlayControllerTest, theWindowCoversTheBandThePetAndTheHeadroomAndTheWatchdogChecksIt)
{
    OverlayController overlay(environment());
    overlay.setVisible(true);
    EXPECT_EQ(overlay.view().geometry(), laptopWindow);
    overlay.scene().setBand(RoamBand::Short); // 160 + 96 + 300
    const QRect shortWindow(0, 426, 1512, 556);
    EXPECT_EQ(overlay.view().geometry(), shortWindow);
    EXPECT_EQ(overlay.scene().size(), QSizeF(1512, 556));
    EXPECT_EQ(overlay.scene().pair().bandHeight(), 160);
    // 640 + 96 + 300 = 1036 points do not fit into the 957 visible ones, so the window is clamped
    // to the visible frame. The band itself keeps its 640 points.
    overlay.scene().setBand(RoamBand::Tall); // 640 + 96 + 300 is more than there is
    EXPECT_EQ(overlay.view().geometry(), laptopVisible);
    EXPECT_EQ(overlay.scene().pair().bandHeight(), 640);
    overlay.scene().setBand(RoamBand::Short);

    // The first round agrees with the new frame and logs nothing. The second reports the frame of
    // the medium band, which was right before the change, so the watchdog has to compare with the
    // current layout and not with the first one.
    StandardErrorCapture capture;
    platform.serverFrame = shortWindow;
    watchdog();
    platform.serverFrame = laptopWindow; // where the window stood for the medium band
    watchdog();
    EXPECT_EQ(capture.logLines().toStdString(),
              "[pomelet] overlay: window server has the panel at (0.0, 266.0, 1512.0, 716.0), "
              "expected (0.0, 426.0, 1512.0, 556.0); moving it back\n");
    // The rain still covers the whole visible frame.
    StickerShow rain;
    rain.frames = {petOf(Qt::green).frames.at("idle").front()};
    rain.size = QSizeF(64, 64);
    rain.effect = StickerEffect::Rain;
    overlay.showSticker(rain, PetSide::Mine);
    ASSERT_TRUE(overlay.rainView());
    EXPECT_EQ(overlay.rainView()->geometry(), laptopVisible);
    overlay.setVisible(false);
}

// With the pets at the top of their band, what rises above them stays inside the window.
TEST_F(OverlayControllerTest, stickersAndBubblesAtTheTopOfTheHeadroomAreDrawnWhole)
{
    OverlayController overlay(environment());
    overlay.setRecipe(Recipe::defaultRecipe(), PetSide::Mine);
    overlay.setVisible(true);
    PetScene &scene = overlay.scene();
    // A second coordinate of 1 puts the feet at the top of the medium band, 320 points up. That
    // leaves 716 − 320 = 396 points above them, 96 for the pet and 300 of headroom, which is the
    // tightest case for whatever rises over the pet.
    scene.pair().setPosition({0.5, 1});
    frames(overlay, 2);
    ASSERT_EQ(scene.mine().root->position().y(), 320);
    const double top = scene.size().height();
    const auto inside = [&](const SceneNode::Ptr &node) {
        const QRectF f = node->accumulatedFrame(); // y up: bottom() is the upper edge
        return f.top() >= 0 && f.bottom() <= top;
    };

    scene.showBubble(QStringLiteral("a note long enough to need three lines in its bubble, "
                                    "wrapped at two hundred and forty points"),
                     PetSide::Mine, 6);
    StickerShow sticker;
    sticker.frames = {petOf(Qt::green).frames.at("idle").front()};
    sticker.size = QSizeF(128, 128);
    sticker.caption = QStringLiteral("with a caption");
    sticker.effect = StickerEffect::Pop;
    overlay.showSticker(sticker, PetSide::Mine);
    // A new sticker is the last child of the root, so its node has to be picked up before the next
    // one is added.
    const SceneNode::Ptr popped = scene.root().children().back();
    sticker.effect = StickerEffect::Float;
    overlay.showSticker(sticker, PetSide::Mine);
    const SceneNode::Ptr floating = scene.root().children().back();
    frames(overlay, 6); // the popped sticker at its largest
    ASSERT_TRUE(scene.bubble());
    EXPECT_GT(scene.bubble()->accumulatedFrame().height(), 60); // three lines
    EXPECT_TRUE(inside(scene.bubble()));
    EXPECT_TRUE(inside(popped));
    // Above the bubble, not pushed down by the window's top.
    EXPECT_GT(popped->accumulatedFrame().top(), scene.bubble()->accumulatedFrame().bottom());
    frames(overlay, 88); // the floating sticker near the end of its rise, still showing
    // A node that had finished and left the scene would keep its last position, so it must still
    // belong to the scene for the next two checks to mean anything. By now 6 + 88 = 94 frames,
    // about 3.1 seconds, have passed since it was shown.
    ASSERT_EQ(floating->scene(), &scene);
    EXPECT_GT(floating->position().y(), 320 + 96 + 64 + 130);
    EXPECT_TRUE(inside(floating));
}

TEST_F(OverlayControllerTest, followsTheChosenDisplayAndFallsBackToTheMain)
{
    OverlayController overlay(environment());
    overlay.setVisible(true);
    const QRect externalVisible(1512, 0, 1920, 1050);
    StandardErrorCapture capture;
    // A display that isn't connected is remembered while the overlay stays on the main one. The
    // window doesn't move, so no line is logged until the screen appears and change() reports it.
    overlay.setDisplay(QStringLiteral("output:HDMI-1")); // not connected yet
    EXPECT_EQ(overlay.view().geometry(), laptopWindow);
    EXPECT_EQ(overlay.displayUUID(), QStringLiteral("output:HDMI-1"));
    screens.entries.append(monitor("HDMI-1", QRect(1512, 0, 1920, 1080), externalVisible, false));
    screens.change();
    EXPECT_EQ(overlay.view().geometry(), QRect(1512, 334, 1920, 716));
    // The window grows to 320 + 192 + 300 = 812 points and starts at 1050 − 812 = 238, measured
    // from the bottom of the visible frame. The scale is worked out from the full screen height,
    // which is why the log says 1080 and not 1050. The window is laid out before the scale line is
    // written.
    overlay.setPetScale(PetScale::Large); // the 192-point pet needs a taller window
    EXPECT_EQ(overlay.scene().petScale(), 4);
    EXPECT_EQ(overlay.view().geometry(), QRect(1512, 238, 1920, 812));
    EXPECT_EQ(capture.logLines().toStdString(),
              "[pomelet] overlay: HDMI-1 (1512.0, 334.0, 1920.0, 716.0)\n"
              "[pomelet] overlay: HDMI-1 (1512.0, 238.0, 1920.0, 812.0)\n"
              "[pomelet] overlay: pet scale large → 4× on a 1080pt screen\n");
}

TEST_F(OverlayControllerTest, takesClicksOnlyOverAPetAndSaysSoOncePerChange)
{
    OverlayController overlay(environment());
    overlay.setRecipe(Recipe::defaultRecipe(), PetSide::Mine);
    overlay.setVisible(true);
    frames(overlay, 2);
    StandardErrorCapture capture;
    platform.pointer.position = overMyPet(overlay);
    // The second frame with the pointer at rest must not log again; the same holds after the
    // pointer leaves, so two changes give two lines.
    frames(overlay, 1);
    frames(overlay, 1);
    // In numbers, the hit box is 96 × 0.7 = 67.2 wide and 96 × 0.8 = 76.8 high. Around x = 756 it
    // spans 722.4 to 789.6, widened to 722 to 790, and from the window's bottom at 716 it reaches
    // up to 639.2, widened to 639.
    EXPECT_TRUE(overlay.clickThrough().isTakingClicks());
    // The input shape is the pet's hit box in window points: 70 % of the width and 80 % of the
    // height of the 96-point pet (2×) standing at (756, 0), widened to whole points.
    EXPECT_EQ(platform.input, QRegion(QRect(722, 639, 68, 77)));
    platform.pointer.position = QPoint(5, 30);
    frames(overlay, 1);
    frames(overlay, 1);
    EXPECT_TRUE(platform.input.isEmpty());
    EXPECT_EQ(capture.logLines().toStdString(),
              "[pomelet] overlay: taking clicks (pet under the cursor)\n"
              "[pomelet] overlay: click-through\n");
}

TEST_F(OverlayControllerTest, aPressWhoseReleaseNeverCameIsCancelledAndHidingCancelsOne)
{
    OverlayController overlay(environment());
    overlay.setRecipe(Recipe::defaultRecipe(), PetSide::Mine);
    overlay.setVisible(true);
    frames(overlay, 2);
    int clicks = 0;
    QObject::connect(&overlay, &OverlayController::ownPetClicked, &overlay, [&] { ++clicks; });
    const QPointF p = overlay.scene().mine().root->position() + QPointF(0, 20);
    // The fake pointer and the scene are told about the press separately: the controller polls the
    // pointer on each frame, while the scene gets the mouse event. The two disagreeing is what
    // marks a lost release.
    platform.pointer = {overMyPet(overlay), true};
    overlay.scene().mouseDown(p);
    frames(overlay, 1);
    EXPECT_TRUE(overlay.scene().hasPress());
    EXPECT_EQ(platform.input, QRegion(QRect(0, 0, 1512, 716))); // all of it while pressed
    platform.pointer.leftButtonDown = false;                    // the grab went elsewhere
    // The first frame that finds the button up leaves the press alone, and the second one cancels
    // it. Cancelling at once would lose a real click whose release event arrives just after the
    // poll.
    frames(overlay, 1);
    EXPECT_TRUE(overlay.scene().hasPress()); // a release may still be queued
    frames(overlay, 1);
    EXPECT_FALSE(overlay.scene().hasPress());
    // A release that comes after the cancellation finds no press and must not count as a click.
    overlay.scene().mouseUp(p);
    EXPECT_EQ(clicks, 0);

    // No frame is stepped between this press and hiding, so the polling of the pointer, whose
    // button is up, can't be what cancels it. Hiding has to end both the press and the drag by
    // itself.
    overlay.scene().mouseDown(p);
    overlay.scene().mouseDragged(p + QPointF(30, 0));
    EXPECT_TRUE(overlay.scene().pair().isDragging());
    overlay.setVisible(false);
    EXPECT_FALSE(overlay.scene().hasPress());
    EXPECT_FALSE(overlay.scene().pair().isDragging());
}

TEST_F(OverlayControllerTest, clicksAndReleasedPositionsReachOnlyListenersStillAlive)
{
    OverlayController overlay(environment());
    overlay.setRecipe(Recipe::defaultRecipe(), PetSide::Mine);
    Recipe theirs = Recipe::defaultRecipe();
    theirs.name = "Mochi";
    PetScene &scene = overlay.scene();
    scene.setMe("a", PresenceState::Active);
    scene.setPartner("b", PresenceState::Active, true);
    overlay.setRecipe(theirs, PetSide::Theirs);
    overlay.setVisible(true);
    frames(overlay, 2);
    const QPointF mine = scene.mine().root->position() + QPointF(0, 20);
    const QPointF partners = scene.theirs().root->position() + QPointF(0, 20);
    // A hit box is 67.2 points wide. With the pets closer than about that, their boxes overlap and
    // a click meant for one could land on the other, which would spoil the separate counts below.
    ASSERT_FALSE(std::abs(mine.x() - partners.x()) < 70) << "the pets overlap";
    const auto click = [&](QPointF p) {
        scene.mouseDown(p);
        scene.mouseUp(p);
    };
    const auto dragPair = [&] {
        scene.mouseDown(mine);
        scene.mouseDragged(mine + QPointF(10, 0));
        scene.mouseDragged(mine + QPointF(40, 0));
        scene.mouseUp(mine + QPointF(40, 0));
        frames(overlay, 1);
    };

    int own = 0, partner = 0, released = 0;
    std::optional<PairPosition> position;
    int witnessed = 0; // a listener that stays, so that the events are known to happen
    for (auto signal : {&OverlayController::ownPetClicked, &OverlayController::partnerPetClicked})
        QObject::connect(&overlay, signal, &overlay, [&] { ++witnessed; });
    QObject::connect(&overlay, &OverlayController::pairPositionReleased, &overlay,
                     [&] { ++witnessed; });
    // The listener is the context object of its connections, so Qt drops them when it is deleted.
    // The witnesses hang on the overlay itself and go on counting, which shows that the later
    // events did happen and merely didn't reach the listener.
    auto listener = std::make_unique<QObject>();
    QObject::connect(&overlay, &OverlayController::ownPetClicked, listener.get(), [&] { ++own; });
    QObject::connect(&overlay, &OverlayController::partnerPetClicked, listener.get(),
                     [&] { ++partner; });
    QObject::connect(&overlay, &OverlayController::pairPositionReleased, listener.get(),
                     [&](const PairPosition &p) {
                         ++released;
                         position = p;
                     });
    click(mine);
    click(partners);
    dragPair();
    EXPECT_EQ(witnessed, 3);
    EXPECT_EQ(own, 1);
    EXPECT_EQ(partner, 1);
    EXPECT_EQ(released, 1);
    ASSERT_TRUE(position);
    // The position sent with the signal must be the one the pair ends up with, since that is what
    // a listener would keep.
    EXPECT_EQ(*position, scene.pair().position());

    listener.reset(); // gone before the next click: nothing reaches it
    // The positions are read again because the drag before has moved the pair.
    click(scene.mine().root->position() + QPointF(0, 20));
    click(scene.theirs().root->position() + QPointF(0, 20));
    dragPair();
    EXPECT_EQ(witnessed, 6);
    EXPECT_EQ(own, 1);
    EXPECT_EQ(partner, 1);
    EXPECT_EQ(released, 1);
}

TEST_F(OverlayControllerTest, watchdogRepairsAMovedWindowButStopsFightingTheServer)
{
    OverlayController overlay(environment());
    overlay.setVisible(true);
    StandardErrorCapture capture;
    platform.serverFrame = QRect(0, 266, 1512, 716);
    watchdog();
    platform.serverFrame = QRect(0, 267, 1512, 716); // moved by one point
    // Six rounds meet the same wrong frame. The first three each move the window back, the fourth
    // logs that it is left there, and the last two are silent, so a server that insists doesn't
    // cause endless moves or log lines.
    for (int i = 0; i < 6; ++i)
        watchdog();
    // Once the server has agreed, a new mismatch is repaired again, even one that is a single
    // point of height.
    platform.serverFrame = QRect(0, 266, 1512, 716); // the server agrees again
    watchdog();
    platform.serverFrame = QRect(0, 266, 1512, 717); // one point taller
    watchdog();
    platform.serverFrame = laptopVisible; // the whole visible frame is not where it belongs
    watchdog();
    EXPECT_EQ(overlay.view().geometry(), laptopWindow);
    // The mismatch that follows would be repaired on an unlocked screen; here it must add no line
    // to the log.
    overlay.setScreenLocked(true); // never raised over the lock screen
    platform.serverFrame = QRect(40, 266, 1512, 716);
    watchdog();
    const std::string moved = "[pomelet] overlay: window server has the panel at (0.0, 267.0, "
                              "1512.0, 716.0), expected (0.0, 266.0, 1512.0, 716.0); moving it "
                              "back\n";
    EXPECT_EQ(capture.logLines().toStdString(),
              moved + moved + moved +
                  "[pomelet] overlay: window server keeps the panel at (0.0, 267.0, 1512.0, "
                  "716.0), expected (0.0, 266.0, 1512.0, 716.0); leaving it there\n"
                  "[pomelet] overlay: window server has the panel at (0.0, 266.0, 1512.0, "
                  "717.0), expected (0.0, 266.0, 1512.0, 716.0); moving it back\n"
                  "[pomelet] overlay: window server has the panel at (0.0, 25.0, 1512.0, "
                  "957.0), expected (0.0, 266.0, 1512.0, 716.0); moving it back\n");
}

TEST_F(OverlayControllerTest, aWindowMovedByOthersIsMovedBackButItsOwnMovesAreNotRelaidOut)
{
    OverlayController overlay(environment());
    overlay.setVisible(true);
    StandardErrorCapture capture;
    watchdog();                    // no server frame known: nothing happens
    overlay.view().move(100, 100); // someone else moved it
    EXPECT_EQ(overlay.view().geometry(), laptopWindow);
    // Together with the move above, the calls to (100, 100), (100, 100) and (101, 100) are each
    // undone and logged. The one to (102, 100) is the fourth and is left in place, which is why
    // the log names 102, and the last two say nothing. Putting the window back is itself a move,
    // and if it counted as somebody else's there would be more lines.
    for (int i = 0; i < 5; ++i)
        overlay.view().move(100 + i, 100);
    EXPECT_EQ(capture.logLines().toStdString(),
              "[pomelet] overlay: eDP-1 (0.0, 266.0, 1512.0, 716.0)\n"
              "[pomelet] overlay: eDP-1 (0.0, 266.0, 1512.0, 716.0)\n"
              "[pomelet] overlay: eDP-1 (0.0, 266.0, 1512.0, 716.0)\n"
              "[pomelet] overlay: window server keeps the panel at (102.0, 100.0, 1512.0, "
              "716.0), expected (0.0, 266.0, 1512.0, 716.0); leaving it there\n");
}

TEST_F(OverlayControllerTest, withoutACompositorTheWindowIsCutToWhatIsDrawn)
{
    platform.compositor = false;
    OverlayController overlay(environment());
    overlay.setRecipe(Recipe::defaultRecipe(), PetSide::Mine);
    overlay.setVisible(true);
    // platform.drawn has two empty states that must not be mixed up: an empty region cuts the
    // whole window away, while nullopt means that the window isn't cut at all.
    EXPECT_EQ(platform.drawn, QRegion()); // nothing shows before the first frame
    frames(overlay, 1);
    ASSERT_TRUE(platform.drawn);
    // The region is in window coordinates, so the window's corner is taken off the global point
    // first.
    EXPECT_TRUE(platform.drawn->contains(overMyPet(overlay) - laptopWindow.topLeft()));
    EXPECT_FALSE(platform.drawn->contains(QPoint(5, 5)));

    platform.compositor = true; // noticed on the watchdog's next round
    // A frame alone doesn't look for the compositor again, so the cut is still there until the
    // watchdog's round removes it.
    frames(overlay, 1);
    EXPECT_TRUE(platform.drawn);
    watchdog();
    EXPECT_EQ(platform.drawn, std::nullopt);
    EXPECT_EQ(overlay.stats().watchdogTicks, 1u);

    overlay.setVisible(false);
    // While hidden the watchdog doesn't run, so its count stays at 1 and the lost compositor
    // doesn't bring the cut back.
    platform.compositor = false;
    watchdog();
    watchdog();
    EXPECT_EQ(overlay.stats().watchdogTicks, 1u);
    EXPECT_EQ(platform.drawn, std::nullopt);
}

TEST_F(OverlayControllerTest, recipesComposeOnceAndLandOnTheResolvedPet)
{
    OverlayController overlay(environment());
    overlay.setRecipe(Recipe::defaultRecipe(), PetSide::Mine);
    overlay.setRecipe(Recipe::defaultRecipe(), PetSide::Mine);
    // The same recipe set twice is composed once. Changing only the name makes it a different
    // recipe, so the next one raises the count to 2.
    EXPECT_EQ(composed, 1);
    EXPECT_TRUE(overlay.scene().mine().hasFrames());
    Recipe theirs = Recipe::defaultRecipe();
    theirs.name = "Mochi";
    overlay.scene().setPartner("b", PresenceState::Active, true);
    overlay.setRecipe(theirs, PetSide::Theirs);
    EXPECT_EQ(composed, 2);
    EXPECT_TRUE(overlay.scene().theirs().hasFrames());
}

TEST_F(OverlayControllerTest, stickersShowOnlyWhileShownAndARainReplacesTheRunningOne)
{
    OverlayController overlay(environment());
    overlay.setRecipe(Recipe::defaultRecipe(), PetSide::Mine);
    StickerShow rain;
    rain.frames = {petOf(Qt::green).frames.at("idle").front()};
    rain.size = QSizeF(64, 64);
    rain.effect = StickerEffect::Rain;
    // The children are counted before anything is shown, as the scene already has nodes of its
    // own. Stickers sent while hidden are dropped and not kept for later: the count is unchanged
    // and no rain view exists.
    const std::size_t before = overlay.scene().root().children().size();
    overlay.showSticker(rain, PetSide::Mine);
    overlay.showFallbackSticker(QStringLiteral("hi"), PetSide::Mine);
    EXPECT_EQ(overlay.scene().root().children().size(), before);
    EXPECT_EQ(overlay.rainView(), nullptr);

    overlay.setVisible(true);
    overlay.showFallbackSticker(QStringLiteral("  "), PetSide::Mine);
    ASSERT_TRUE(overlay.scene().bubble());
    overlay.showSticker(rain, PetSide::Mine);
    SceneView *first = overlay.rainView();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->geometry(), laptopVisible);
    EXPECT_EQ(overlay.scene().root().children().size(), before + 2); // bubble, popped sticker
    // A second rain gets a view of its own and the first is hidden, so two never fall at once.
    overlay.showSticker(rain, PetSide::Mine);
    SceneView *second = overlay.rainView();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_FALSE(first->isVisible());
    // The rain has its own view, which frames() doesn't step. 180 frames of a thirtieth of a
    // second make 6 seconds, enough for it to end and for rainView() to become null.
    for (int i = 0; i < 30 * 6; ++i) {
        clock.advance(1.0 / 30);
        second->stepFrame();
    }
    EXPECT_EQ(overlay.rainView(), nullptr); // finished and forgotten
    overlay.setVisible(false);
}

TEST_F(OverlayControllerTest, aPokeBetweenTwoTicksShowsInOneFrameAtOnceAndNoneWhileHidden)
{
    OverlayController overlay(environment());
    overlay.setRecipe(Recipe::defaultRecipe(), PetSide::Mine);
    PetScene &scene = overlay.scene();
    // A poke makes two changes to the scene, a reaction and an emote, so it can show whether they
    // share one frame or cause one each.
    const auto poke = [&] {
        scene.react(PetEvent::poke(PokeKind::Poke), PetSide::Mine);
        scene.emote(QStringLiteral("❗️"), PetSide::Mine);
    };
    poke();
    // Any frame requested by the poke would be delivered here; while hidden there must be none.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(overlay.view().stats().frames, 0u);

    overlay.setVisible(true);
    frames(overlay, 2);
    // Showing and stepping may have left events in the queue. They are delivered before the
    // baseline is taken, or their frame would be counted as the poke's.
    QCoreApplication::sendPostedEvents();
    const SceneView::Stats before = overlay.view().stats();
    poke();
    EXPECT_EQ(overlay.view().stats().frames, before.frames); // not in the middle of the change
    // Posted events only: the frame timer's next tick cannot come in here.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(overlay.view().stats().frames, before.frames + 1);
    EXPECT_EQ(overlay.view().stats().paintedFrames, before.paintedFrames + 1); // the emote
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(overlay.view().stats().frames, before.frames + 1); // one frame for both
    overlay.setVisible(false);
}

} // namespace
