#include "core/pets/PairBrain.h"
#include "support/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace pomelet;
using pomelet::test::ScriptedRandom;

namespace {

constexpr double frame = 1.0 / 30;

// A pair brain on a manual clock with a scripted source (one half beyond the script).
struct Pair
{
    explicit Pair(std::string me = "a", std::initializer_list<double> script = {},
                  TimePoint start = 1766102400.0)
        : clock(start), random(script), brain(std::move(me), clock, AnyRandom(random))
    {}

    // Paired with an online, active partner.
    Pair &withPartner(std::string partner, bool online = true)
    {
        brain.setMembers(brain.myMemberID(), std::move(partner));
        brain.setPartner(PresenceState::Active, online);
        return *this;
    }

    PairOutput step(double seconds = frame)
    {
        clock.advance(seconds);
        return brain.update();
    }

    ManualClock clock;
    ScriptedRandom random;
    PairBrain brain;
};

} // namespace

TEST(PairBrain, newBrainStandsAtTheCentreAndWandersAfterAPause)
{
    Pair p("me", {0.5, 0.25}); // pause 12 s, then the target 250
    PairOutput out = p.brain.output();
    EXPECT_EQ(out.centerX, 500);
    EXPECT_EQ(out.centerY, 0);
    EXPECT_EQ(out.myX, 500);
    EXPECT_EQ(out.partnerX, 500);
    EXPECT_EQ(out.mySide, PairSide::Left);
    EXPECT_TRUE(out.isLeader);
    EXPECT_FALSE(out.hasPartner);
    EXPECT_EQ(p.random.draws(), 1);

    EXPECT_FALSE(p.step(11.9).isMoving);
    out = p.step(0.1);
    EXPECT_TRUE(out.isMoving);
    EXPECT_EQ(out.centerX, 250);
    EXPECT_EQ(out.centerY, 0);      // no band: always the floor
    EXPECT_EQ(p.random.draws(), 2); // one target, no height draws
    // The wander's position leaves at once.
    EXPECT_EQ(p.brain.takePairPosition(), (PairPosition{0.25, 0}));
    EXPECT_EQ(p.brain.takePairPosition(), std::nullopt);

    // One's own pet leads; the other sets off a quarter second later.
    out = p.step();
    EXPECT_TRUE(out.myWalking);
    EXPECT_FALSE(out.partnerWalking);
    EXPECT_NEAR(out.myX, 500 - 40 * frame, 1e-4); // the clock's own rounding
    out = p.step(0.25);
    EXPECT_TRUE(out.partnerWalking);
}

TEST(PairBrain, geometryKeepsTheFractionAndSnapsOnlyOnChange)
{
    Pair p("a", {0, 0.25});
    p.brain.setGeometry(1440, 36, 320);
    EXPECT_EQ(p.brain.output().centerX, 720);
    EXPECT_EQ(p.brain.output().myX, 720);

    p.step(6); // a wander starts
    ASSERT_TRUE(p.brain.isMoving());
    p.brain.setGeometry(1440, 36, 320);
    p.brain.setGeometry(1440, 36, std::nullopt);
    EXPECT_TRUE(p.brain.isMoving());
    const double centre = p.brain.output().centerX;
    p.brain.setGeometry(1440, 40, 320);
    EXPECT_FALSE(p.brain.isMoving());
    EXPECT_EQ(p.brain.output().myX, centre);

    struct Row
    {
        double width, margin;
        std::optional<double> band;
        double wantWidth, wantMargin, wantBand;
    };
    const Row table[] = {
        {NAN, NAN, NAN, 1, 0, 0},
        {0.2, -5, -3, 1, 0, 0},
        {100, 80, 50, 100, 50, 50},
        {800, 10, std::nullopt, 800, 10, 50},
    };
    Pair q;
    for (const Row &r : table) {
        q.brain.setGeometry(r.width, r.margin, r.band);
        EXPECT_EQ(q.brain.screenWidth(), r.wantWidth);
        EXPECT_EQ(q.brain.margin(), r.wantMargin);
        EXPECT_EQ(q.brain.bandHeight(), r.wantBand);
        EXPECT_FALSE(std::isnan(q.brain.output().centerX));
    }
}

TEST(PairBrain, sidesAndLeadershipFollowTheMemberIds)
{
    struct Row
    {
        const char *me;
        std::optional<std::string> partner;
        bool online;
        PairSide side;
        double myOffset;
        bool leads;
    };
    const Row table[] = {
        {"a", std::nullopt, false, PairSide::Left, 0, true},
        {"a", "b", true, PairSide::Left, -17, true},
        {"b", "a", true, PairSide::Right, 17, false},
        {"b", "a", false, PairSide::Right, 17, true},   // an offline partner cannot lead
        {"m10", "m9", true, PairSide::Left, -17, true}, // text order, not numbers
        {"a", "B", true, PairSide::Right, 17, false},   // byte order: capitals first
        // Equal ids, also canonically equal ones: both stand right and neither leads.
        {"a", "a", true, PairSide::Right, 17, false},
        {"caf\u00e9", "cafe\u0301", true, PairSide::Right, 17, false},
        {"caf\u00e9", "cafz", true, PairSide::Right, 17, false},
    };
    for (const Row &r : table) {
        Pair p(r.me);
        p.brain.setMembers(r.me, r.partner);
        p.brain.setPartner(PresenceState::Active, r.online);
        const PairOutput out = p.brain.output();
        const std::string label = std::string(r.me) + " / " + r.partner.value_or("none");
        EXPECT_EQ(out.mySide, r.side) << label;
        EXPECT_EQ(p.brain.offset(out.mySide), r.myOffset) << label;
        EXPECT_EQ(out.myX, 500 + r.myOffset) << label;
        EXPECT_EQ(out.partnerX, 500 - r.myOffset) << label;
        EXPECT_EQ(out.isLeader, r.leads) << label;
        EXPECT_EQ(out.hasPartner, r.partner.has_value()) << label;
    }
}

TEST(PairBrain, wandersNeedAPresentMemberAndTheLead)
{
    struct Row
    {
        const char *label;
        PresenceState mine;
        std::optional<std::string> partner;
        bool online;
        std::optional<PresenceState> theirs;
        bool wanders;
    };
    const Row table[] = {
        {"alone, active", PresenceState::Active, std::nullopt, false, std::nullopt, true},
        {"alone, away", PresenceState::Away, std::nullopt, false, std::nullopt, false},
        {"alone, idle", PresenceState::Idle, std::nullopt, false, std::nullopt, false},
        {"away, partner offline", PresenceState::Away, "z", false, PresenceState::Active, false},
        {"away, partner active", PresenceState::Away, "z", true, PresenceState::Active, true},
        {"away, partner without presence", PresenceState::Away, "z", true, std::nullopt, true},
        {"away, partner idle", PresenceState::Away, "z", true, PresenceState::Idle, false},
        {"active, partner leads", PresenceState::Active, "a", true, PresenceState::Active, false},
        {"active, partner leads but offline", PresenceState::Active, "a", false,
         PresenceState::Active, true},
        {"active, equal ids", PresenceState::Active, "m", true, PresenceState::Active, false},
    };
    for (const Row &r : table) {
        Pair p("m", {0}); // first wander after 6 s
        p.brain.setMembers("m", r.partner);
        p.brain.setMyPresence(r.mine);
        p.brain.setPartner(r.theirs, r.online);
        EXPECT_FALSE(p.step(5.9).isMoving) << r.label;
        EXPECT_EQ(p.step(0.1).isMoving, r.wanders) << r.label;
        EXPECT_EQ(p.brain.takePairPosition().has_value(), r.wanders) << r.label;
    }
}

TEST(PairBrain, wanderTargetsAndHeights)
{
    struct Row
    {
        const char *label;
        double band;
        std::vector<double> script; // after the first pause
        double centre, height;
        int draws;
    };
    const Row table[] = {
        {"floor by chance", 320, {0.25, 0.25}, 250, 0, 2},
        {"chance exactly at the floor chance goes up", 320, {0.25, 0.4, 0.5}, 250, 160, 3},
        {"up in the band", 320, {0.75, 0.9, 1.0}, 750, 320, 3},
        {"too close nine times: the farther end", 0, {}, 1000, 0, 9},
        {"third draw far enough", 0, {0.5, 0.53, 0.5625}, 562.5, 0, 3},
    };
    for (const Row &r : table) {
        Pair p("a", {0});
        p.brain.setGeometry(1000, 0, r.band);
        for (double f : r.script)
            p.random.push(f);
        const int before = p.random.draws();
        const PairOutput out = p.step(6);
        EXPECT_TRUE(out.isMoving) << r.label;
        EXPECT_DOUBLE_EQ(out.centerX, r.centre) << r.label;
        EXPECT_DOUBLE_EQ(out.centerY, r.height) << r.label;
        EXPECT_EQ(p.random.draws() - before, r.draws) << r.label;
    }
}

TEST(PairBrain, aScreenTooNarrowForThePairKeepsItCentred)
{
    Pair p("a", {0});
    p.withPartner("b");
    p.brain.setGeometry(100, 40, 0);
    EXPECT_EQ(p.brain.output().centerX, 50);
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const int before = p.random.draws();
        const PairOutput out = p.step(attempt == 1 ? 6 : 12);
        EXPECT_FALSE(out.isMoving);
        EXPECT_EQ(out.centerX, 50);
        EXPECT_EQ(p.random.draws() - before, 1) << "attempt " << attempt; // a new pause
    }
}

TEST(PairBrain, receivedPositionsAreWalkedToWhenNearAndJumpedToWhenFar)
{
    struct Row
    {
        double x;
        double centre;
        bool jumps;
    };
    const Row table[] = {
        {0.625, 625, false},                  // exactly half the width away
        {0.625 + 0x1p-10, 625.9765625, true}, // just beyond
        {0.0, 17, false},                     // kept legal
        {1.5, 983, true},
        {NAN, 17, false},
    };
    for (const Row &r : table) {
        Pair p;
        p.withPartner("b");
        p.brain.setPosition({0.125, 0});
        ASSERT_EQ(p.brain.output().centerX, 125);
        const int before = p.random.draws();
        p.brain.receive({r.x, 0});
        EXPECT_EQ(p.random.draws() - before, 1) << r.x; // the wander waits again
        PairOutput out = p.brain.output();
        EXPECT_EQ(out.centerX, r.centre) << r.x;
        EXPECT_EQ(p.brain.takePairPosition(), std::nullopt) << r.x; // never sent back
        if (r.jumps) {
            EXPECT_FALSE(out.isMoving) << r.x;
            EXPECT_EQ(out.myX, r.centre - 17) << r.x;
            continue;
        }
        EXPECT_TRUE(out.isMoving) << r.x;
        EXPECT_EQ(out.myX, 108) << r.x;
        // The partner's pet leads; one's own follows a quarter second later.
        out = p.step();
        EXPECT_TRUE(out.partnerWalking) << r.x;
        EXPECT_FALSE(out.myWalking) << r.x;
        out = p.step(0.25);
        EXPECT_TRUE(out.myWalking) << r.x;
    }
}

TEST(PairBrain, receivedHeightsAreHoppedTo)
{
    Pair p;
    p.withPartner("b");
    p.brain.setGeometry(1000, 0, 200);
    p.brain.receive({0.5, 0.5});
    PairOutput out = p.step();
    EXPECT_EQ(out.centerY, 100);
    EXPECT_TRUE(out.partnerHopping);
    EXPECT_FALSE(out.partnerWalking);
    EXPECT_NEAR(out.partnerY, 90 * frame, 1e-4);
    for (int i = 0; i < 60; ++i)
        out = p.step();
    EXPECT_EQ(out.myY, 100);
    EXPECT_EQ(out.partnerY, 100);
    EXPECT_FALSE(out.isMoving);
    EXPECT_FALSE(out.myHopping);
}

TEST(PairBrain, whileDraggingReceivedPositionsAreIgnoredButSetPositionApplies)
{
    Pair p;
    p.withPartner("b");
    p.brain.beginDrag(true);
    const int before = p.random.draws();
    p.brain.receive({0.9, 0});
    EXPECT_EQ(p.brain.output().centerX, 500);
    EXPECT_EQ(p.random.draws(), before);
    p.brain.setPosition({0.25, 0});
    EXPECT_EQ(p.brain.output().centerX, 250);
    EXPECT_EQ(p.brain.output().myX, 233);
}

TEST(PairBrain, positionsLeaveAtMostOncePerIntervalExceptImmediateOnes)
{
    Pair p("a", {}, 0.0); // a clock at 0 keeps the sums exact
    p.withPartner("b");
    struct Step
    {
        double at;
        std::function<void(PairBrain &)> act;
        std::optional<double> released; // normalised x
    };
    const auto dragTo = [](double x) { return [x](PairBrain &b) { b.dragTo(x, 0); }; };
    const auto nothing = [](PairBrain &) {};
    const Step steps[] = {
        {0.0, [](PairBrain &b) { b.beginDrag(true); }, std::nullopt}, // nothing queued yet
        {0.0, dragTo(100), 0.1},
        {0.05, dragTo(200), std::nullopt},
        {0.099, nothing, std::nullopt},
        {0.1, nothing, 0.2}, // the newest, 0.1 s after the last
        {0.12, dragTo(300), std::nullopt},
        {0.13, [](PairBrain &b) { b.endDrag(); }, 0.3}, // the drag's end leaves at once
        {0.14, nothing, std::nullopt},
        // An immediate position stays immediate when a newer one replaces it.
        {0.15, [](PairBrain &b) { b.beginDrag(true), b.endDrag(); }, std::nullopt},
        {0.15, [](PairBrain &b) { b.beginDrag(true), b.dragTo(400, 0); }, 0.4},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        p.clock.set(steps[i].at);
        steps[i].act(p.brain);
        if (i == 8) // that drag's end stays pending
            continue;
        const auto released =
            steps[i].released ? std::optional<PairPosition>({*steps[i].released, 0}) : std::nullopt;
        EXPECT_EQ(p.brain.takePairPosition(), released) << "step " << i;
    }
}

TEST(PairBrain, aFollowerLeadsOnlyDuringItsDragAndTheGrace)
{
    Pair p("b"); // sorts after "a": follows while the partner is online
    p.withPartner("a");
    EXPECT_FALSE(p.brain.isLeader());
    p.brain.beginDrag(false);
    EXPECT_TRUE(p.brain.isLeader());
    p.brain.dragTo(700, 0);
    EXPECT_EQ(p.brain.takePairPosition(), (PairPosition{0.7, 0}));
    const TimePoint end = p.clock.now() + 1;
    p.clock.set(end);
    p.brain.endDrag();
    EXPECT_EQ(p.brain.takePairPosition(), (PairPosition{0.7, 0}));
    for (const auto &[after, leads] :
         {std::pair{0.0, true}, {1.99, true}, {2.0, false}, {5.0, false}})
        EXPECT_EQ(p.brain.isLeader(end + after), leads) << after;

    // Once following again, a drag of nothing queues nothing.
    p.clock.set(end + 3);
    p.brain.dragTo(100, 0);
    p.brain.endDrag();
    EXPECT_EQ(p.brain.takePairPosition(), std::nullopt);
}

TEST(PairBrain, theOtherPetEasesAfterTheDraggedOne)
{
    Pair p;
    p.withPartner("b");
    p.brain.beginDrag(true); // own pet at 483 implies the centre 500
    EXPECT_EQ(p.brain.output().centerX, 500);
    EXPECT_TRUE(p.brain.isMoving());
    p.brain.dragTo(600, 0);
    PairOutput out = p.step();
    EXPECT_EQ(out.myX, 583);
    EXPECT_FALSE(out.myWalking);
    EXPECT_TRUE(out.partnerWalking);
    EXPECT_NEAR(out.partnerX, 517 + 100 * frame / 0.25, 1e-4);
    EXPECT_FALSE(out.isCuddling);
    out = p.step(1); // counts as 0.25 s: the whole way
    EXPECT_EQ(out.partnerX, 617);
    EXPECT_TRUE(out.partnerWalking);
    EXPECT_FALSE(p.step().partnerWalking);

    // Taking hold of the partner's pet re-anchors the drag on it.
    p.brain.beginDrag(false);
    p.brain.dragTo(300, 0);
    out = p.step();
    EXPECT_EQ(out.partnerX, 317);
    EXPECT_LT(out.myX, 583);

    const int before = p.random.draws();
    p.brain.endDrag();
    EXPECT_EQ(p.random.draws(), before + 1); // the next wander waits
    EXPECT_FALSE(p.brain.isDragging());
    out = p.step();
    EXPECT_TRUE(out.myWalking);
    EXPECT_FALSE(out.partnerWalking); // already on its slot
}

TEST(PairBrain, aLongPauseCountsAsAQuarterSecond)
{
    Pair p("a", {0, 0.25, 0}); // wander after 6 s to 250; hearts every 8 s
    p.step(6);
    p.brain.setHearts(true);
    const PairOutput out = p.step(60);
    EXPECT_DOUBLE_EQ(out.myX, 490);
    EXPECT_DOUBLE_EQ(out.partnerX, 490);
    EXPECT_TRUE(p.brain.takeHeart());
}

TEST(PairBrain, heartsComeAtDrawnIntervalsWhileOn)
{
    Pair p("a", {0, 0, 1.0}); // wander pause, first heart after 8 s, then after 15 s
    p.brain.setHearts(true);
    p.brain.setHearts(true);
    EXPECT_EQ(p.random.draws(), 2);
    const TimePoint on = p.clock.now();
    p.brain.setMyPresence(PresenceState::Away); // keep the pair still
    struct Row
    {
        double at;
        bool due;
    };
    for (const Row &r : {Row{7.9, false}, {8, true}, {9, false}, {22.9, false}, {23, true}}) {
        p.clock.set(on + r.at);
        p.brain.update();
        EXPECT_EQ(p.brain.takeHeart(), r.due) << r.at;
        EXPECT_FALSE(p.brain.takeHeart()) << r.at;
    }
    // Turning hearts off drops one that is due and schedules no more.
    p.clock.set(on + 60);
    p.brain.update();
    p.brain.setHearts(false);
    EXPECT_FALSE(p.brain.takeHeart());
    p.clock.set(on + 600);
    p.brain.update();
    EXPECT_FALSE(p.brain.takeHeart());
}

TEST(PairBrain, cuddlingNeedsBothPetsStillCalmAndTogether)
{
    struct Row
    {
        const char *label;
        std::function<void(PairBrain &)> change;
        bool cuddles;
    };
    const Row table[] = {
        {"resting together", [](PairBrain &) {}, true},
        {"own pet idle", [](PairBrain &b) { b.setMyPresence(PresenceState::Idle); }, true},
        {"partner without presence", [](PairBrain &b) { b.setPartner(std::nullopt, true); }, true},
        {"own pet focusing", [](PairBrain &b) { b.setMyPresence(PresenceState::Focusing); }, false},
        {"own pet away", [](PairBrain &b) { b.setMyPresence(PresenceState::Away); }, false},
        {"partner focusing", [](PairBrain &b) { b.setPartner(PresenceState::Focusing, true); },
         false},
        {"partner away", [](PairBrain &b) { b.setPartner(PresenceState::Away, true); }, false},
        {"partner offline", [](PairBrain &b) { b.setPartner(PresenceState::Active, false); },
         false},
        {"no partner", [](PairBrain &b) { b.setMembers("a", std::nullopt); }, false},
        {"own pet reacting", [](PairBrain &b) { b.setReacting(true, false); }, false},
        {"partner reacting", [](PairBrain &b) { b.setReacting(false, true); }, false},
        {"dragging", [](PairBrain &b) { b.beginDrag(true); }, false},
        {"walking",
         [](PairBrain &b) {
             b.receive({0.4, 0});
         },
         false},
    };
    for (const Row &r : table) {
        Pair p;
        p.withPartner("b");
        r.change(p.brain);
        EXPECT_EQ(p.step().isCuddling, r.cuddles) << r.label;
    }

    // From the start of a move until both pets arrived, the follower's wait included.
    Pair p;
    p.withPartner("b");
    p.brain.receive({0.45, 0}); // 50 points: the partner's pet walks first
    int frames = 0;
    PairOutput out;
    while ((out = p.step()).isMoving) {
        EXPECT_FALSE(out.isCuddling) << frames;
        ++frames;
    }
    EXPECT_TRUE(out.isCuddling);
    // One's own pet sets off in frame 8 (0.25 s late) and walks 1.25 s: it arrives in frame 45.
    EXPECT_EQ(frames, 44);
}

TEST(PairBrain, refusesTuningThatBreaksItsMeaning)
{
    Pair p;
    EXPECT_FALSE(p.brain.setGap(-1));
    EXPECT_FALSE(p.brain.setFollowDelay(NAN));
    EXPECT_FALSE(p.brain.setHeartInterval({15, 8}));
    EXPECT_FALSE(p.brain.setIdlePause({0, INFINITY}));
    EXPECT_FALSE(p.brain.setSendInterval(-0.1));
    EXPECT_EQ(p.brain.gap(), 34);
    EXPECT_EQ(p.brain.followDelay(), 0.25);
    EXPECT_EQ(p.brain.heartInterval(), (ClosedRange{8, 15}));
    EXPECT_EQ(p.brain.idlePause(), (ClosedRange{6, 18}));
    EXPECT_EQ(p.brain.sendInterval(), 0.1);
    EXPECT_TRUE(p.brain.setGap(48));
    EXPECT_EQ(p.brain.gap(), 48);
}
