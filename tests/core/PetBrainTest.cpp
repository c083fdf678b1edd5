/*
 * Drives a pet under a hand-set clock and a scripted random source, so that positions, times and
 * draw counts can be stated exactly. Setters and handle() change the brain's state, update()
 * carries walks, pauses and reactions on to the clock's time, and output() reads the state without
 * a step. Presence picks the base animation, a reaction covers it for a while, and a walk needs a
 * base that wanders. Scripts depend on draw order: creation takes a pause, waking takes another,
 * then come walk targets and further pauses.
 */
#include "core/pets/PetBrain.h"
#include "core/records/SeededRandom.h"
#include "support/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pomelet;
using pomelet::test::ScriptedRandom;

namespace {

// A brain on a manual clock with a scripted source; the script is empty unless a test fills
// it, and the test reads how many draws the brain made.
struct Pet
{
    // Members are built in declaration order, so clock and random must stay above brain, whose
    // construction uses both. Values pushed into random later still reach the brain; once the
    // script is used up, a draw gives one half.
    explicit Pet(bool preview = false, std::initializer_list<double> script = {})
        : random(script), brain(clock, AnyRandom(random), AnimsFile::builtIn(), preview)
    {}

    ManualClock clock;
    ScriptedRandom random;
    PetBrain brain;
};

// An online, active pet on 0 … 1000 standing at x.
Pet activePet(double x, std::initializer_list<double> script)
{
    // The first two script values go to the pauses drawn at creation and on waking, so the third
    // is the first walk target. Setting the position draws nothing here because no walk is under
    // way.
    Pet pet(false, script);
    pet.brain.setPartner(PresenceState::Active, true);
    pet.brain.setPosition(x);
    return pet;
}

} // namespace

TEST(PetBrain, startsAsleepOfflineOrAwakeAsPreview)
{
    Pet offline;
    EXPECT_EQ(offline.brain.presence(), std::nullopt);
    EXPECT_FALSE(offline.brain.online());
    PetOutput out = offline.brain.output();
    EXPECT_EQ(out.animation, PetAnimation::Sleep);
    EXPECT_DOUBLE_EQ(out.alpha, 0.4);
    EXPECT_FALSE(out.isWandering);
    EXPECT_EQ(out.animationStartedAt, offline.clock.now());
    EXPECT_EQ(offline.random.draws(), 1); // the first idle pause

    // A preview is active and free to wander from the start, without any setPartner call.
    Pet preview(true);
    EXPECT_EQ(preview.brain.presence(), PresenceState::Active);
    out = preview.brain.output();
    EXPECT_EQ(out.animation, PetAnimation::Idle);
    EXPECT_TRUE(out.loops);
    EXPECT_DOUBLE_EQ(out.alpha, 1.0);
    EXPECT_TRUE(out.isWandering);
    EXPECT_EQ(preview.random.draws(), 1);
}

TEST(PetBrain, presenceOnlineAndPreviewChooseTheBase)
{
    struct Row
    {
        std::optional<PresenceState> presence;
        bool online;
        bool preview;
        PetAnimation base;
        double alpha;
    };
    // Online with no known presence counts as active. Offline overrides whatever presence is given
    // and also fades the pet to 0.4.
    const Row table[] = {
        {std::nullopt, true, false, PetAnimation::Idle, 1.0},
        {PresenceState::Active, true, false, PetAnimation::Idle, 1.0},
        {PresenceState::Focusing, true, false, PetAnimation::Focus, 1.0},
        {PresenceState::Idle, true, false, PetAnimation::Sit, 1.0},
        {PresenceState::Away, true, false, PetAnimation::Sleep, 1.0},
        {PresenceState::Active, false, false, PetAnimation::Sleep, 0.4},
        {PresenceState::Focusing, false, false, PetAnimation::Sleep, 0.4},
        {std::nullopt, false, false, PetAnimation::Sleep, 0.4},
        // A preview always counts as present.
        {PresenceState::Away, false, true, PetAnimation::Idle, 1.0},
        {PresenceState::Focusing, true, true, PetAnimation::Idle, 1.0},
    };
    for (const Row &r : table) {
        Pet pet;
        // Moving the clock first separates an animation that restarts now from one still running
        // since creation.
        pet.clock.advance(5);
        pet.brain.setPreview(r.preview);
        pet.brain.setPartner(r.presence, r.online);
        const PetOutput out = pet.brain.update();
        const std::string label = std::string(r.presence ? rawValue(*r.presence) : "none") +
                                  (r.online ? " online" : " offline") +
                                  (r.preview ? " preview" : "");
        EXPECT_EQ(out.animation, r.base) << label;
        EXPECT_DOUBLE_EQ(out.alpha, r.alpha) << label;
        EXPECT_TRUE(out.loops) << label;
        // Every base differs from the starting sleep except sleep itself.
        const TimePoint expectedStart =
            r.base == PetAnimation::Sleep ? pet.clock.now() - 5 : pet.clock.now();
        EXPECT_EQ(out.animationStartedAt, expectedStart) << label;
    }
}

TEST(PetBrain, walksToDrawnTargetsAfterIdlePauses)
{
    // Creation and the wake-up each draw a pause (0 → 3 s); the walk draws its target (1 → 1000).
    Pet pet = activePet(500, {0, 0, 1.0});
    const TimePoint t0 = pet.clock.now();
    pet.clock.set(t0 + 2.9);
    EXPECT_FALSE(pet.brain.update().isWalking);
    pet.clock.set(t0 + 3);
    PetOutput out = pet.brain.update();
    EXPECT_EQ(out.animation, PetAnimation::Walk);
    EXPECT_EQ(out.animationStartedAt, t0 + 3);
    EXPECT_EQ(out.targetX, 1000.0);
    EXPECT_EQ(out.direction, 1);
    EXPECT_EQ(out.x, 500); // the walk starts moving at the next step
    // The default speed is 40 per second, so one second takes the pet from 500 to 540.
    pet.clock.set(t0 + 4);
    EXPECT_DOUBLE_EQ(pet.brain.update().x, 540);

    // Arrival: exactly at the target, idle again, a fresh pause drawn (one half → 6 s).
    pet.clock.set(t0 + 20);
    out = pet.brain.update();
    EXPECT_EQ(out.x, 1000);
    EXPECT_EQ(out.targetX, std::nullopt);
    EXPECT_EQ(out.animation, PetAnimation::Idle);
    EXPECT_EQ(out.animationStartedAt, t0 + 20);
    EXPECT_EQ(pet.random.draws(), 4);
    pet.clock.set(t0 + 25.9);
    EXPECT_FALSE(pet.brain.update().isWalking);
    // The script is used up by now, so this value becomes the next target, the left edge.
    pet.random.push(0.0);
    pet.clock.set(t0 + 26);
    out = pet.brain.update();
    EXPECT_EQ(out.targetX, 0.0);
    EXPECT_EQ(out.direction, -1);
}

TEST(PetBrain, presencePoseStopsAWalkAndReturnWaitsAFreshPause)
{
    Pet pet = activePet(500, {0, 0, 1.0});
    const TimePoint t0 = pet.clock.now();
    pet.clock.set(t0 + 3);
    pet.brain.update();
    pet.clock.set(t0 + 4);
    pet.brain.update();
    ASSERT_TRUE(pet.brain.output().isWalking);

    // The results are read through output() because a pose must end the walk at once, without
    // waiting for an update. The first pose ends it; the other two check that it stays ended.
    for (PresenceState pose : {PresenceState::Focusing, PresenceState::Idle, PresenceState::Away}) {
        pet.brain.setPartner(pose, true);
        const PetOutput out = pet.brain.output();
        EXPECT_EQ(out.targetX, std::nullopt) << rawValue(pose);
        EXPECT_FALSE(out.isWandering) << rawValue(pose);
    }
    pet.clock.set(t0 + 5);
    EXPECT_DOUBLE_EQ(pet.brain.update().x, 540); // no walking in a pose

    // The count is taken here so that just the draw made by the return is measured. Its pause
    // starts at t0 + 5 and ends at t0 + 11; the old target is not taken up again.
    const int before = pet.random.draws();
    pet.random.push(0.5); // 6 s
    pet.brain.setPartner(PresenceState::Active, true);
    EXPECT_EQ(pet.random.draws(), before + 1);
    EXPECT_EQ(pet.brain.output().animation, PetAnimation::Idle);
    pet.clock.set(t0 + 10.9);
    EXPECT_FALSE(pet.brain.update().isWalking);
    // With the script used up, target draws land on 500, just 40 from the pet at 540 and below the
    // minimum of 60. The walk still starts, because the choice falls back to the farther edge.
    pet.clock.set(t0 + 11);
    EXPECT_TRUE(pet.brain.update().isWalking);

    // Going offline stops a walk too.
    pet.brain.setOnline(false);
    EXPECT_EQ(pet.brain.output().targetX, std::nullopt);
    EXPECT_EQ(pet.brain.output().animation, PetAnimation::Sleep);
}

TEST(PetBrain, reactionsPlayForTheirLength)
{
    struct Row
    {
        PetEvent event;
        PetAnimation animation;
        double seconds;
    };
    // The sticker name is compared exactly, so "Sad" with a capital gets the happy reaction, as
    // does a sticker without a name.
    const Row table[] = {
        {PetEvent::poke(PokeKind::Pat), PetAnimation::Happy, 0.6},
        {PetEvent::poke(PokeKind::Poke), PetAnimation::Poked, 0.5},
        {PetEvent::poke(PokeKind::Boop), PetAnimation::Poked, 0.5},
        {PetEvent::sticker("sad"), PetAnimation::Sad, 1.0},
        {PetEvent::sticker("Sad"), PetAnimation::Happy, 0.6},
        {PetEvent::sticker(std::nullopt), PetAnimation::Happy, 0.6},
        {PetEvent::note(), PetAnimation::Wave, 0.75},
        {PetEvent::partnerCameOnline(), PetAnimation::Wave, 0.75},
        {PetEvent::play(PetAnimation::Sad), PetAnimation::Sad, 1.0},
        // Looping animations run two cycles, at least 2 s.
        {PetEvent::play(PetAnimation::Walk), PetAnimation::Walk, 2.0},
        {PetEvent::play(PetAnimation::Sleep), PetAnimation::Sleep, 4.0},
    };
    for (const Row &r : table) {
        const std::string label(rawValue(r.animation));
        Pet pet; // offline: reactions are taken in every state
        // The extra second keeps the start of the reaction apart from the start of the brain's
        // first sleep. That matters most for the Sleep row, where reaction and base show the same
        // animation.
        const TimePoint t0 = pet.clock.now() + 1;
        pet.clock.set(t0);
        pet.brain.handle(r.event);
        EXPECT_DOUBLE_EQ(pet.brain.reactionDuration(r.animation), r.seconds) << label;
        PetOutput out = pet.brain.update();
        EXPECT_EQ(out.animation, r.animation) << label;
        // A reaction is reported as not looping even for Walk and Sleep, which loop as base
        // animations.
        EXPECT_FALSE(out.loops) << label;
        EXPECT_TRUE(out.isReacting) << label;
        EXPECT_EQ(out.animationStartedAt, t0) << label;

        // The end is exclusive: a millisecond earlier the pet still reacts, and at exactly the
        // full length it no longer does.
        pet.clock.set(t0 + r.seconds - 0.001);
        EXPECT_TRUE(pet.brain.update().isReacting) << label;
        pet.clock.set(t0 + r.seconds);
        out = pet.brain.update();
        EXPECT_FALSE(out.isReacting) << label;
        EXPECT_EQ(out.animation, PetAnimation::Sleep) << label;
        // The base restarts at the end of the reaction, though it did not change.
        EXPECT_EQ(out.animationStartedAt, t0 + r.seconds) << label;
    }
}

TEST(PetBrain, reactionLengthsFollowTheTable)
{
    Pet pet;
    // A one-shot lasts its frame count divided by its rate, and a rate of 0 counts as 1. A looping
    // animation lasts two cycles but at least 2 s: the wave's 2 frames at 8 fps make 0.25 s, two
    // cycles 0.5 s, and the minimum applies.
    pet.brain.setAnims(AnimsFile(48, 48, 8,
                                 {{"happy", 5, 4, 4.0, true},   // loops: 2 cycles of 1 s
                                  {"poked", 6, 3, 0.0, false},  // 3 frames at 1 fps
                                  {"wave", 8, 2, 8.0, true}})); // 0.25 s raised to 2 s
    EXPECT_DOUBLE_EQ(pet.brain.reactionDuration(PetAnimation::Happy), 2.0);
    EXPECT_DOUBLE_EQ(pet.brain.reactionDuration(PetAnimation::Poked), 3.0);
    EXPECT_DOUBLE_EQ(pet.brain.reactionDuration(PetAnimation::Wave), 2.0);
    EXPECT_DOUBLE_EQ(pet.brain.reactionDuration(PetAnimation::Sad), 1.0); // built-in fallback
}

TEST(PetBrain, aNewReactionReplacesTheRunningOne)
{
    Pet pet;
    const TimePoint t0 = pet.clock.now();
    pet.brain.handle(PetEvent::play(PetAnimation::Sad)); // 1 s
    pet.clock.set(t0 + 0.5);
    pet.brain.handle(PetEvent::poke(PokeKind::Pat)); // 0.6 s from here
    // The first reaction would have ended at t0 + 1, so at t0 + 1.05 a leftover end time would
    // show. The second one runs from t0 + 0.5 to t0 + 1.1, which the next two checks bracket.
    pet.clock.set(t0 + 1.05);
    PetOutput out = pet.brain.update();
    EXPECT_EQ(out.animation, PetAnimation::Happy);
    EXPECT_EQ(out.animationStartedAt, t0 + 0.5);
    pet.clock.set(t0 + 1.09);
    EXPECT_TRUE(pet.brain.update().isReacting);
    pet.clock.set(t0 + 1.11);
    EXPECT_FALSE(pet.brain.update().isReacting);
}

TEST(PetBrain, aReactionPausesAWalkWithoutEndingIt)
{
    Pet pet = activePet(500, {0, 0, 1.0});
    const TimePoint t0 = pet.clock.now();
    pet.clock.set(t0 + 3);
    pet.brain.update();
    pet.brain.handle(PetEvent::note()); // 0.75 s
    pet.clock.set(t0 + 3.5);
    PetOutput out = pet.brain.update();
    EXPECT_EQ(out.x, 500);
    EXPECT_EQ(out.targetX, 1000.0);
    EXPECT_FALSE(out.isWalking);
    // The distance comes from the time since the previous update: 0.25 s at 40 per second is 10,
    // though the reaction covered that time.
    pet.clock.set(t0 + 3.75); // the reaction ends and the walk goes on in the same step
    out = pet.brain.update();
    EXPECT_FALSE(out.isReacting);
    EXPECT_TRUE(out.isWalking);
    EXPECT_DOUBLE_EQ(out.x, 510);
}

TEST(PetBrain, aClockGoingBackwardsDoesNotMoveThePet)
{
    Pet pet = activePet(500, {0, 0, 1.0});
    const TimePoint t0 = pet.clock.now();
    pet.clock.set(t0 + 3);
    pet.brain.update();
    // A negative step moves nothing, but its time becomes the new reference. The step to t0 + 2
    // therefore counts one full second, 40 units, instead of waiting for the clock to pass t0 + 3
    // again.
    pet.clock.set(t0 + 1);
    EXPECT_EQ(pet.brain.update().x, 500);
    pet.clock.set(t0 + 2);
    EXPECT_DOUBLE_EQ(pet.brain.update().x, 540);
}

TEST(PetBrain, walkTargetsKeepTheirDistanceOrFallBackToTheFartherEdge)
{
    struct Row
    {
        double minX, maxX, x;
        std::vector<double> script;
        std::optional<double> target;
        int targetDraws;
        double minWalkDistance = 60;
    };
    // The required distance is capped at half the span, so 60 becomes 50 on 0 to 100. After nine
    // draws that are too close, the farther edge is taken: from 30 that is 100, from 70 it is 0.
    // In the scripted row 50 and 60 are too near and 0 is exactly 50 away. In the last row the
    // first draw falls about 0.001 short of 62.5, and the eight that follow land on the pet
    // itself.
    const Row table[] = {
        // Span 1: never walks, only pauses again.
        {0, 1, 0.5, {}, std::nullopt, 0},
        // minDistance 50 from 50: nine draws on the spot, then the tie picks the right edge.
        {0, 100, 50, {}, 100.0, 9},
        {0, 100, 30, {}, 100.0, 9},
        {0, 100, 70, {}, 0.0, 9},
        // The third draw is far enough.
        {0, 100, 50, {0.5, 0.6, 0.0}, 0.0, 3},
        // A draw exactly minDistance away is far enough; one just short is not.
        {0, 1000, 500, {0.5625}, 562.5, 1, 62.5},
        {0, 1000, 500, {0.5625 - 0x1p-20}, 1000.0, 9, 62.5},
    };
    for (const Row &r : table) {
        Pet pet(false, {0, 0}); // pauses of 3 s
        pet.brain.setBounds(r.minX, r.maxX);
        pet.brain.setMinWalkDistance(r.minWalkDistance);
        pet.brain.setPartner(PresenceState::Active, true);
        pet.brain.setPosition(r.x);
        // The row's values are pushed after the setup, whose two draws have used the zeros, so
        // they go to target draws alone.
        for (double f : r.script)
            pet.random.push(f);
        pet.clock.advance(3);
        const int before = pet.random.draws();
        const PetOutput out = pet.brain.update();
        const std::string label =
            std::to_string(r.minX) + ".." + std::to_string(r.maxX) + " at " + std::to_string(r.x);
        if (r.target) {
            ASSERT_TRUE(out.targetX) << label;
            EXPECT_NEAR(*out.targetX, *r.target, 1e-9) << label;
            EXPECT_EQ(pet.random.draws() - before, r.targetDraws) << label;
        } else {
            EXPECT_EQ(out.targetX, std::nullopt) << label;
            EXPECT_EQ(pet.random.draws() - before, 1) << label; // the next pause
            // The pause just drawn is 6 s, so 100 s is well past it and shows that a narrow span
            // does not merely delay the walk.
            pet.clock.advance(100);
            EXPECT_FALSE(pet.brain.update().isWalking) << label;
        }
    }
}

TEST(PetBrain, boundsAndPositionKeepThePetInside)
{
    Pet pet;
    // Reversed bounds are swapped, and the pet is pulled inside them at once.
    pet.brain.setBounds(500, 100);
    EXPECT_EQ(pet.brain.minX(), 100);
    EXPECT_EQ(pet.brain.maxX(), 500);
    EXPECT_EQ(pet.brain.x(), 100);
    pet.brain.setPosition(900);
    EXPECT_EQ(pet.brain.x(), 500);
    // A NaN position puts the pet at the left bound, while a NaN bound leaves the left bound as it
    // was.
    pet.brain.setPosition(std::nan(""));
    EXPECT_EQ(pet.brain.x(), 100);
    pet.brain.setBounds(std::nan(""), 50);
    EXPECT_EQ(pet.brain.minX(), 100);

    // A walk target is clamped with the pet; moving the pet ends the walk.
    Pet walker = activePet(500, {0, 0, 1.0});
    walker.clock.advance(3);
    walker.brain.update();
    walker.brain.setBounds(0, 800);
    EXPECT_EQ(walker.brain.output().targetX, 800.0);
    const int before = walker.random.draws();
    // Setting the position drops the target and draws a pause immediately, but the animation stays
    // Walk until the next update. The 0.1 s step below is shorter than the shortest default pause
    // of 3 s, so no new walk can hide the change to Idle.
    walker.brain.setPosition(200);
    EXPECT_EQ(walker.random.draws(), before + 1);
    EXPECT_EQ(walker.brain.output().targetX, std::nullopt);
    EXPECT_EQ(walker.brain.output().animation, PetAnimation::Walk);
    walker.clock.advance(0.1);
    const PetOutput out = walker.brain.update();
    EXPECT_EQ(out.animation, PetAnimation::Idle);
    EXPECT_EQ(out.x, 200);
}

TEST(PetBrain, refusesTuningThatBreaksItsMeaning)
{
    Pet pet;
    // A refused value returns false and leaves the old one in force, as the getters below confirm
    // with the defaults. The limits themselves are allowed: a pause range of a single length, and
    // a speed of 0.
    EXPECT_FALSE(pet.brain.setWalkSpeed(-1));
    EXPECT_FALSE(pet.brain.setWalkSpeed(INFINITY));
    EXPECT_FALSE(pet.brain.setIdlePause({9, 3}));
    EXPECT_FALSE(pet.brain.setIdlePause({-1, 3}));
    EXPECT_FALSE(pet.brain.setIdlePause({0, NAN}));
    EXPECT_FALSE(pet.brain.setMinWalkDistance(NAN));
    EXPECT_EQ(pet.brain.walkSpeed(), 40);
    EXPECT_EQ(pet.brain.idlePause(), (ClosedRange{3, 9}));
    EXPECT_EQ(pet.brain.minWalkDistance(), 60);
    EXPECT_TRUE(pet.brain.setIdlePause({1, 1}));
    EXPECT_TRUE(pet.brain.setWalkSpeed(0));
}

TEST(PetBrain, longSeededRunsStayInBounds)
{
    for (std::uint64_t seed : {1u, 2u, 3u, 42u}) {
        ManualClock clock;
        // The events have their own generator, so the number of draws the brain makes does not
        // shift which events occur.
        SeededRandom chaos(seed * 7919);
        PetBrain brain(clock, AnyRandom(SeededRandom(seed)), AnimsFile::builtIn());
        brain.setIdlePause({0.2, 1.5});
        // At 30 frames a second this is 36000 frames, or 20 minutes of ordinary steps for each
        // seed.
        for (int frame = 0; frame < 30 * 60 * 20; ++frame) {
            // About one frame in a thousand jumps by -2 to 30 s, which covers a clock set back as
            // well as a long stall.
            clock.advance(chaos.uniformReal(0, 1) < 0.001 ? chaos.uniformReal(-2, 30) : 1.0 / 30);
            const double roll = chaos.uniformReal(0, 1);
            // Roughly 0.7 % of frames carry an event. The two bounds are drawn from overlapping
            // ranges and may arrive reversed, and positions may lie outside them, so the brain has
            // to swap and clamp.
            if (roll < 0.002) {
                brain.setBounds(chaos.uniformReal(-50, 800), chaos.uniformReal(-50, 1600));
            } else if (roll < 0.004) {
                const auto state = allPresenceStates[chaos.next(4)];
                brain.setPartner(state, chaos.next(5) != 0);
            } else if (roll < 0.006) {
                brain.handle(PetEvent::play(allPetAnimations[chaos.next(10)]));
            } else if (roll < 0.007) {
                brain.setPosition(chaos.uniformReal(-100, 2000));
            }
            const PetOutput out = brain.update();
            ASSERT_FALSE(std::isnan(out.x)) << seed << " frame " << frame;
            ASSERT_GE(out.x, brain.minX()) << seed << " frame " << frame;
            ASSERT_LE(out.x, brain.maxX()) << seed << " frame " << frame;
            // A target may exist during a reaction, when the pet is not walking, so the check is
            // on isWandering and not on isWalking.
            if (out.targetX) {
                ASSERT_GE(*out.targetX, brain.minX());
                ASSERT_LE(*out.targetX, brain.maxX());
                ASSERT_TRUE(out.isWandering);
            }
            ASSERT_TRUE(out.alpha == 1.0 || out.alpha == PetBrain::offlineAlpha);
            ASSERT_TRUE(out.direction == 1 || out.direction == -1);
            ASSERT_FALSE(std::isnan(out.animationStartedAt));
        }
    }
}
