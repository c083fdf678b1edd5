// Two computers' scenes wired back to back: the follower mirrors the leader, a drag on either
// side leads the pair on both, and long random runs keep every value in bounds.
#include "support/LinkedScenes.h"
#include "support/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pomelet;
using namespace pomelet::test;

namespace {

// Both screens show the pair in the same place, each with its own pet on its side.
void expectSameScene(const PairOutput &a, const PairOutput &b, const std::string &label)
{
    EXPECT_NEAR(a.centerX, b.centerX, 1e-6) << label;
    EXPECT_NEAR(a.centerY, b.centerY, 1e-6) << label;
    EXPECT_NEAR(a.myX, b.partnerX, 1e-6) << label;
    EXPECT_NEAR(a.partnerX, b.myX, 1e-6) << label;
    EXPECT_NEAR(a.myY, b.partnerY, 1e-6) << label;
    EXPECT_EQ(a.mySide, PairSide::Left) << label;
    EXPECT_EQ(b.mySide, PairSide::Right) << label;
}

} // namespace

TEST(PairBrainLinked, theFollowerMirrorsTheLeadersWanders)
{
    for (double latency : {0.0, 0.2}) {
        const std::string label = "latency " + std::to_string(latency);
        ManualClock clock;
        LinkedScenes link(clock, "a", "b", 11, latency);
        link.setGeometry(1440, 36, 320);
        int rests = 0;
        bool wasMoving = false;
        for (int i = 0; i < 30 * 120; ++i) {
            const auto [fa, fb] = link.frame();
            ASSERT_TRUE(fa.pair.isLeader) << label;
            ASSERT_FALSE(fb.pair.isLeader) << label;
            const bool moving = fa.pair.isMoving || fb.pair.isMoving || !link.toB.empty();
            if (wasMoving && !moving) {
                expectSameScene(fa.pair, fb.pair, label);
                ++rests;
            }
            wasMoving = moving;
        }
        EXPECT_TRUE(link.b.sent.empty()) << label;
        EXPECT_GE(link.a.sent.size(), 5u) << label;
        EXPECT_EQ(rests, static_cast<int>(link.a.sent.size()) - (wasMoving ? 1 : 0)) << label;
    }
}

TEST(PairBrainLinked, aDragOnEitherSideLeadsThePairOnBoth)
{
    struct Row
    {
        bool byFollower;
        bool ownPet;
    };
    for (const Row &r : {Row{true, true}, {true, false}, {false, true}, {false, false}}) {
        const std::string label = std::string(r.byFollower ? "follower" : "leader") +
                                  (r.ownPet ? " drags its own pet" : " drags the partner's pet");
        ManualClock clock;
        LinkedScenes link(clock, "a", "b", 5);
        link.setGeometry(1440, 36, 320);
        link.run(1);
        SceneFrames &dragger = r.byFollower ? link.b : link.a;
        SceneFrames &other = r.byFollower ? link.a : link.b;
        const std::size_t otherSent = other.sent.size();
        const std::size_t sentBefore = dragger.sent.size();

        dragger.pair.beginDrag(r.ownPet);
        const PairOutput start = dragger.pair.output();
        for (int i = 1; i <= 30; ++i) {
            dragger.pair.dragTo(start.centerX + 10 * i, start.centerY + 2 * i);
            link.frame();
        }
        // About ten positions a second while the drag moves (fewer when three frames come
        // out a hair under 0.1 s on the clock).
        const std::size_t duringDrag = dragger.sent.size() - sentBefore;
        EXPECT_GE(duringDrag, 7u) << label;
        EXPECT_LE(duringDrag, 11u) << label;

        dragger.pair.endDrag();
        const auto [fa, fb] = link.frame();
        EXPECT_TRUE((r.byFollower ? fb : fa).sent.has_value()) << label; // the end, at once
        EXPECT_TRUE(dragger.pair.isLeader()) << label;

        link.run(2.1);
        EXPECT_EQ(dragger.pair.isLeader(), !r.byFollower) << label;
        const auto [ra, rb] = link.run(8); // the receiver walks the 300 points
        EXPECT_FALSE(ra.pair.isMoving || rb.pair.isMoving) << label;
        expectSameScene(ra.pair, rb.pair, label);
        EXPECT_DOUBLE_EQ(ra.pair.centerX, start.centerX + 300) << label;
        EXPECT_DOUBLE_EQ(ra.pair.centerY, start.centerY + 60) << label;
        EXPECT_EQ(other.sent.size(), otherSent) << label; // the other side sent nothing
    }
}

TEST(PairBrainLinked, theFrameOrderLetsAReactionStopTheCuddleAtOnce)
{
    ManualClock clock;
    SceneFrames scene(clock, "a", 3);
    scene.setPartner("b", PresenceState::Idle, true);
    scene.setMyPresence(PresenceState::Idle); // no wanders: the pair stays
    EXPECT_TRUE(scene.frame().pair.isCuddling);
    scene.theirs.handle(PetEvent::poke(PokeKind::Pat));
    SceneFrame f = scene.frame();
    EXPECT_TRUE(f.theirs.isReacting);
    EXPECT_FALSE(f.pair.isCuddling); // the same frame
    f = scene.run(0.6);
    EXPECT_FALSE(f.theirs.isReacting);
    EXPECT_TRUE(f.pair.isCuddling);
}

TEST(PairBrainLinked, heartsAreTakenInTheFrameTheyFallDue)
{
    ManualClock clock;
    ScriptedRandom random{0}; // a wander pause; every heart after one half: 11.5 s
    SceneFrames scene(clock, "a", AnyRandom(random));
    scene.setMyPresence(PresenceState::Away);
    scene.pair.setHearts(true);
    const TimePoint on = clock.now();
    std::vector<double> at;
    for (int i = 0; i < 30 * 60; ++i) {
        if (scene.frame().heart)
            at.push_back(clock.now() - on);
    }
    ASSERT_EQ(at.size(), 5u);
    for (size_t i = 0; i < at.size(); ++i) {
        EXPECT_GE(at[i], 11.5 * (i + 1)) << i;
        EXPECT_LT(at[i], 11.5 * (i + 1) + (i + 1) * SceneFrames::frameSeconds) << i;
    }
    EXPECT_EQ(scene.hearts, 5);
}

TEST(PairBrainLinked, longRandomRunsStayInBounds)
{
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        ManualClock clock;
        LinkedScenes link(clock, "a", "b", seed, 0.05);
        SeededRandom chaos(seed * 104729);
        double width = 1440, margin = 36, band = 320;
        link.setGeometry(width, margin, band, 1.5 * margin);
        int dragFramesLeft[2] = {0, 0};
        SceneFrames *sides[2] = {&link.a, &link.b};

        for (int frame = 0; frame < 30 * 60 * 10; ++frame) {
            for (int s = 0; s < 2; ++s) {
                SceneFrames &scene = *sides[s];
                SceneFrames &peer = *sides[1 - s];
                if (dragFramesLeft[s] > 0) {
                    const PairOutput o = scene.pair.output();
                    const bool wild = chaos.uniformReal(0, 1) < 0.05;
                    scene.pair.dragTo(o.centerX + chaos.uniformReal(-40, 40) * (wild ? 200 : 1),
                                      o.centerY + chaos.uniformReal(-20, 20) * (wild ? 200 : 1));
                    if (--dragFramesLeft[s] == 0)
                        scene.pair.endDrag();
                } else if (chaos.uniformReal(0, 1) < 0.002) {
                    scene.pair.beginDrag(chaos.next(2) == 0);
                    dragFramesLeft[s] = 1 + static_cast<int>(chaos.next(150));
                }
                const double roll = chaos.uniformReal(0, 1);
                if (roll < 0.002) {
                    const PresenceState state = allPresenceStates[chaos.next(4)];
                    const bool online = chaos.next(6) != 0;
                    scene.setMyPresence(state);
                    peer.setPartner(scene.pair.myMemberID(), state, online);
                } else if (roll < 0.004) {
                    scene.theirs.handle(PetEvent::play(allPetAnimations[chaos.next(10)]));
                } else if (roll < 0.005) {
                    scene.pair.setHearts(chaos.next(2) == 0);
                }
            }
            if (chaos.uniformReal(0, 1) < 0.001) {
                // A new screen or pet size, told to both sides as the scene does.
                width = chaos.uniformReal(300, 2600);
                margin = chaos.uniformReal(10, 60);
                band = chaos.next(4) == 0 ? 0 : chaos.uniformReal(40, 500);
                link.setGeometry(width, margin, band, 1.5 * margin);
            }

            const auto [fa, fb] = link.frame();
            for (const SceneFrame *f : {&fa, &fb}) {
                const PairOutput &p = f->pair;
                const std::string at =
                    "seed " + std::to_string(seed) + " frame " + std::to_string(frame);
                const double hs = margin + 0.75 * margin;
                ASSERT_GE(p.centerX, hs - 1e-9) << at;
                ASSERT_LE(p.centerX, width - hs + 1e-9) << at;
                for (double x : {p.myX, p.partnerX}) {
                    ASSERT_FALSE(std::isnan(x)) << at;
                    ASSERT_GE(x, margin - 1e-9) << at;
                    ASSERT_LE(x, width - margin + 1e-9) << at;
                }
                for (double y : {p.centerY, p.myY, p.partnerY}) {
                    ASSERT_FALSE(std::isnan(y)) << at;
                    ASSERT_GE(y, 0) << at;
                    ASSERT_LE(y, band + 1e-9) << at;
                }
                if (f->sent) {
                    ASSERT_GE(f->sent->x, 0) << at;
                    ASSERT_LE(f->sent->x, 1) << at;
                    ASSERT_GE(f->sent->y, 0) << at;
                    ASSERT_LE(f->sent->y, 1) << at;
                }
                for (const PetOutput *pet : {&f->mine, &f->theirs}) {
                    ASSERT_GE(pet->alpha, 0) << at;
                    ASSERT_LE(pet->alpha, 1) << at;
                }
            }
        }
        EXPECT_GT(link.receivedByA, 0) << seed;
        EXPECT_GT(link.receivedByB, 0) << seed;
    }
}
