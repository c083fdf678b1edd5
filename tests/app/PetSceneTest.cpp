#include "app/pets/PetScene.h"
#include "app/PetFixtures.h"
#include "app/pets/RainScene.h"
#include "app/scene/LabelNode.h"
#include "support/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pomelet;
using pomelet::test::markerColor;
using pomelet::test::petOf;
using pomelet::test::StandardErrorCapture;

namespace {

StickerShow stickerOf(StickerEffect effect, QSizeF size = {64, 64}, int frames = 1,
                      std::int64_t loop = 0)
{
    StickerShow show;
    for (int i = 0; i < frames; ++i) {
        QImage image(8, 8, QImage::Format_RGBA8888_Premultiplied);
        image.fill(QColor(0, 0, 40 * (i + 1)));
        show.frames.push_back(image);
    }
    show.effect = effect;
    show.size = size;
    show.loop = loop;
    return show;
}

class PetSceneTest : public ::testing::Test
{
protected:
    explicit PetSceneTest(QSizeF size = {800, 400}, PetScale scale = PetScale::Small)
        : scene(size, AnimsFile::builtIn(), scale, 900, clock, AnyRandom(random))
    {
        scene.pair().setIdlePause({1e6, 1e6}); // no wandering unless a test asks
        scene.advance(clock.now());
    }
    void frames(double seconds)
    {
        const int n = static_cast<int>(std::lround(seconds * 30));
        for (int i = 0; i < n; ++i) {
            clock.advance(1.0 / 30);
            scene.advance(clock.now());
        }
    }
    void pair(const QColor &partner = Qt::blue, bool online = true)
    {
        scene.setMe("a", PresenceState::Active);
        scene.setPartner("b", PresenceState::Active, online);
        scene.mine().setPet(petOf(Qt::red));
        scene.theirs().setPet(petOf(partner));
    }
    bool inScene(const SceneNode::Ptr &node) const { return node && node->scene() == &scene; }
    QPointF rootOf(PetNode &pet) const { return pet.root->position(); }

    ManualClock clock;
    test::ScriptedRandom random; // every draw one half
    PetScene scene;
};

TEST_F(PetSceneTest, drawsBothPetsUprightMirroredBySideAndFadedWhenOffline)
{
    pair(Qt::blue, false);
    scene.pair().setPosition({0.5, 0});
    frames(1.0 / 30);
    const QImage image = scene.render();
    const QPointF mine = rootOf(scene.mine());
    const QPointF theirs = rootOf(scene.theirs());
    ASSERT_LT(mine.x(), theirs.x()) << mine.x() << " " << theirs.x(); // "a" sorts first: left
    EXPECT_EQ(mine.x(), std::round(mine.x()));
    const int feet = 400 - static_cast<int>(mine.y()) - 1; // the lowest row of the sprite
    // Own pet, 96 points wide, upright: the stripe on its left.
    EXPECT_EQ(image.pixelColor(int(mine.x()), feet), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(int(mine.x()) - 46, feet), markerColor);
    EXPECT_EQ(image.pixelColor(int(mine.x()) + 20, feet), QColor(Qt::red));
    // Where the two overlap the partner is drawn above (tree order among equal z).
    const QColor both = image.pixelColor(int(mine.x()) + 46, feet);
    EXPECT_NEAR(both.red(), 153, 2);
    EXPECT_NEAR(both.blue(), 102, 2);
    EXPECT_EQ(image.pixelColor(int(mine.x()), feet - 96).alpha(), 0); // above its head
    // The partner stands right, drawn mirrored and at 40 % while offline.
    const QColor right = image.pixelColor(int(theirs.x()) + 46, feet);
    const QColor middle = image.pixelColor(int(theirs.x()), feet);
    EXPECT_NEAR(right.alpha(), 102, 2);
    EXPECT_EQ(right.red(), 255);
    EXPECT_EQ(right.green(), 255);
    EXPECT_NEAR(middle.alpha(), 102, 2);
    EXPECT_EQ(middle.blue(), 255);

    scene.clearPartner();
    frames(1.0 / 30);
    const QImage alone = scene.render();
    EXPECT_EQ(alone.pixelColor(int(theirs.x()) + 40, feet).alpha(), 0);
    EXPECT_EQ(&scene.node(PetSide::Theirs), &scene.mine());
}

TEST_F(PetSceneTest, scaleFollowsTheSettingAndLogsOnlyRealChanges)
{
    struct Case
    {
        PetScale setting;
        double height;
        double multiplier;
        const char *line;
    };
    const Case cases[] = {
        {PetScale::Large, 900, 4, "[pomelet] overlay: pet scale large → 4× on a 900pt screen\n"},
        {PetScale::Large, 900, 4, ""},
        {PetScale::Large, 950.7, 4, ""}, // height stored, multiplier unchanged
        {PetScale::Automatic, 1440.9, 3,
         "[pomelet] overlay: pet scale automatic → 3× on a 1440pt screen\n"},
    };
    for (const Case &c : cases) {
        StandardErrorCapture capture;
        scene.setScale(c.setting, c.height);
        EXPECT_EQ(capture.logLines().toStdString(), c.line);
        EXPECT_EQ(scene.petScale(), c.multiplier);
        EXPECT_EQ(scene.screenHeight(), c.height);
        EXPECT_EQ(scene.mine().size(), QSizeF(48 * c.multiplier, 48 * c.multiplier));
        EXPECT_EQ(scene.pair().gap(), 0.75 * 48 * c.multiplier);
    }
}

class ShortScene : public PetSceneTest
{
protected:
    ShortScene() : PetSceneTest({1000, 500}, PetScale::Medium) {}
};

TEST_F(ShortScene, bandHeightLeavesRoomForTheTallerPet)
{
    scene.setBand(RoamBand::Tall);
    EXPECT_EQ(scene.pair().bandHeight(), 356); // 500 − 144
    EXPECT_EQ(scene.pair().margin(), 72);
    scene.setBand(RoamBand::Short);
    EXPECT_EQ(scene.pair().bandHeight(), 160);
}

TEST_F(PetSceneTest, hitTestPrefersTheNearerPetAndIgnoresPetsThatShowNothing)
{
    scene.pair().setPosition({0.5, 0});
    frames(1.0 / 30);
    const QPointF me = rootOf(scene.mine());
    EXPECT_FALSE(scene.isInteractive(me + QPointF(0, 10))); // no frames yet
    EXPECT_TRUE(scene.interactiveAreas().empty());

    pair();
    scene.pair().setGap(40); // overlapping boxes: 67 points wide, 40 apart
    scene.pair().setPosition({0.5, 0});
    frames(1.0 / 30);
    const double a = rootOf(scene.mine()).x();
    const double b = rootOf(scene.theirs()).x();
    ASSERT_EQ(b - a, 40);
    int self = 0, other = 0;
    QObject::connect(&scene, &PetScene::ownPetClicked, &scene, [&] { ++self; });
    QObject::connect(&scene, &PetScene::partnerPetClicked, &scene, [&] { ++other; });
    const auto click = [&](double x, double y) {
        scene.mouseDown({x, y});
        scene.mouseUp({x, y});
    };
    click((a + b) / 2, 10);   // exactly between: one's own
    click(b - 5, 10);         // nearer the partner
    click(a + 0.35 * 96, 10); // right edge of one's own box: outside it, inside the partner's
    click(a, 0.8 * 96);       // top edge: outside
    click(a - 0.35 * 96, 0);  // bottom-left corner: inside
    EXPECT_EQ(self, 2);
    EXPECT_EQ(other, 2);

    scene.clearPartner();
    click(b + 20, 10); // where the hidden partner stood
    EXPECT_EQ(other, 2);
    EXPECT_EQ(scene.interactiveAreas().size(), 1u);
}

TEST_F(PetSceneTest, pressesTurnIntoClicksOrDragsAtThreePoints)
{
    pair();
    scene.pair().setPosition({0.5, 0});
    frames(1.0 / 30);
    const QPointF start = rootOf(scene.mine()) + QPointF(0, 20);
    struct Case
    {
        QPointF move;
        bool drag;
    };
    for (const Case c :
         {Case{{3, 3}, false}, Case{{-3, 0}, false}, Case{{3.5, 0}, true}, Case{{0, -3.5}, true}}) {
        int clicks = 0;
        QObject counter; // this round's listener only
        QObject::connect(&scene, &PetScene::ownPetClicked, &counter, [&] { ++clicks; });
        const double centreBefore = scene.pair().output().centerX;
        scene.mouseDown(start);
        EXPECT_TRUE(scene.hasPress());
        scene.mouseDragged(start + c.move);
        // The first drag event never moves the pair by the threshold.
        EXPECT_EQ(scene.pair().output().centerX, centreBefore);
        EXPECT_EQ(scene.pair().isDragging(), c.drag);
        if (c.drag) {
            scene.mouseDragged(start + c.move + QPointF(50, 0));
            frames(1.0 / 30);
            EXPECT_NEAR(scene.pair().output().centerX, centreBefore + 50, 1e-9);
        }
        scene.mouseUp(start + QPointF(300, 200)); // far from any pet
        EXPECT_EQ(clicks, c.drag ? 0 : 1);
        EXPECT_FALSE(scene.pair().isDragging());
        EXPECT_FALSE(scene.hasPress());
        scene.pair().setPosition({0.5, 0});
        frames(1.0 / 30);
    }
}

TEST_F(PetSceneTest, aCancelledPressNeitherClicksNorKeepsDragging)
{
    pair();
    scene.pair().setPosition({0.5, 0});
    frames(1.0 / 30);
    int clicks = 0;
    QObject::connect(&scene, &PetScene::ownPetClicked, &scene, [&] { ++clicks; });
    const QPointF p = rootOf(scene.mine()) + QPointF(0, 20);
    scene.mouseDown(p);
    scene.cancelPress();
    scene.mouseUp(p);
    scene.mouseDown(p);
    scene.mouseDragged(p + QPointF(40, 0));
    EXPECT_TRUE(scene.pair().isDragging());
    scene.cancelPress();
    EXPECT_FALSE(scene.pair().isDragging());
    scene.mouseUp(p);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(scene.isInteractive({5, 390}));
}

TEST_F(PetSceneTest, poppedStickersRideAboveTheBubbleAndStayOnScreen)
{
    pair();
    scene.pair().setPosition({0, 0}); // at the left edge
    frames(1.0 / 30);
    scene.showSticker(stickerOf(StickerEffect::Pop), PetSide::Mine);
    frames(0.5); // fully grown
    SceneNode::Ptr sticker = scene.root().children().back();
    ASSERT_EQ(rootOf(scene.mine()), QPointF(48, 0));
    // Over the 96-point pet: the 64-point sticker's lower edge 4 points above 90 % of the pet
    // (86.4), its centre above the feet, which keeps it on screen.
    EXPECT_NEAR(sticker->position().y(), 122.4, 1e-9);
    EXPECT_EQ(sticker->position().x(), 48);

    scene.showBubble(QStringLiteral("hello there"), PetSide::Theirs, 1);
    frames(0.2);
    // Lifted to clear the bubble (its upper edge is the frame's bottom, y up), by a small gap.
    const double bubbleTop = scene.bubble()->accumulatedFrame().bottom();
    EXPECT_GT(sticker->accumulatedFrame().top(), bubbleTop);
    EXPECT_LT(sticker->accumulatedFrame().top(), bubbleTop + 16);
    frames(1.5); // the bubble has faded out and gone
    EXPECT_EQ(scene.bubble(), nullptr);
    EXPECT_NEAR(sticker->position().y(), 122.4, 1e-9);
    EXPECT_TRUE(inScene(sticker));
    frames(1.0); // 2.8 s after it popped
    EXPECT_FALSE(inScene(sticker));
}

TEST_F(PetSceneTest, aNewBubbleReplacesTheOldOneAtOnceAndLongTextsAreCut)
{
    pair();
    frames(1.0 / 30);
    scene.showBubble(QStringLiteral("first"), PetSide::Mine, 6);
    const SceneNode::Ptr first = scene.bubble();
    frames(0.1);
    scene.showBubble(QString(5000, QChar(u'x')), PetSide::Mine, 6);
    EXPECT_FALSE(inScene(first));
    const SceneNode::Ptr second = scene.bubble();
    ASSERT_TRUE(inScene(second));
    frames(0.2);
    // 280 characters wrapped at 240 points: a bounded box.
    EXPECT_LE(second->accumulatedFrame().width(), 260 + 4);
    EXPECT_LT(second->accumulatedFrame().height(), 400);
    frames(6.3);
    EXPECT_FALSE(inScene(second));
    EXPECT_EQ(scene.bubble(), nullptr);
}

TEST_F(PetSceneTest, stuckStickersStayBesideThePetWithinTheScreen)
{
    pair();
    struct Case
    {
        double pairX;
        QSizeF size;
        double petX;      // the partner's pet, 96 points wide
        double expectedX; // of the sticker's centre
    };
    // The random side is always the right one here (every draw one half).
    const Case cases[] = {
        {0, {64, 64}, 120, 208},    // left edge: right of the pet, 8 points clear of its half width
        {1, {64, 64}, 752, 664},    // right edge: moves to the left side
        {0.5, {900, 64}, 436, 350}, // wider than the scene: the upper bound wins
    };
    for (const Case &c : cases) {
        scene.pair().setPosition({c.pairX, 0});
        frames(1.0 / 30);
        ASSERT_EQ(rootOf(scene.node(PetSide::Theirs)), QPointF(c.petX, 0));
        scene.showSticker(stickerOf(StickerEffect::Stick, c.size), PetSide::Theirs);
        const SceneNode::Ptr s = scene.stuck().back();
        frames(0.3);
        EXPECT_EQ(s->position().x(), c.expectedX);
        // The pet stands on the ground: the lower edge keeps 8 points above the bottom.
        EXPECT_NEAR(s->accumulatedFrame().top(), 8, 1e-9);
        frames(5); // stuck stickers stay, and do not follow
        EXPECT_TRUE(inScene(s));
    }
}

TEST_F(PetSceneTest, aSeventhStuckStickerDismissesTheOldestAndAPressDismissesOnlyItsOwn)
{
    pair();
    scene.pair().setPosition({0.5, 0});
    frames(1.0 / 30);
    std::vector<SceneNode::Ptr> added;
    for (int i = 0; i < 7; ++i) {
        scene.showSticker(stickerOf(StickerEffect::Stick, {40, 40}), PetSide::Mine);
        added.push_back(scene.stuck().back());
        frames(0.1);
    }
    EXPECT_EQ(scene.stuck().size(), 6u);
    EXPECT_EQ(scene.stuck().front(), added[1]);
    frames(0.2);
    EXPECT_FALSE(inScene(added[0]));

    // All sit on the same spot next to the pet: a press takes the newest, no click, no drag.
    int clicks = 0;
    QObject::connect(&scene, &PetScene::ownPetClicked, &scene, [&] { ++clicks; });
    const QPointF on = added[6]->position();
    EXPECT_TRUE(scene.isInteractive(on));
    scene.mouseDown(on);
    scene.mouseUp(on);
    EXPECT_EQ(scene.stuck().size(), 5u);
    EXPECT_EQ(scene.stuck().back(), added[5]);
    EXPECT_EQ(clicks, 0);
    frames(0.2);
    EXPECT_FALSE(inScene(added[6]));
    EXPECT_TRUE(inScene(added[5]));
}

TEST_F(PetSceneTest, effectsRemoveThemselvesOnTime)
{
    pair();
    scene.pair().setPosition({0.5, 0});
    frames(1.0 / 30);
    const auto newest = [&] { return scene.root().children().back(); };
    struct Case
    {
        std::function<void()> start;
        double alive; // seconds
    };
    const Case cases[] = {
        {[&] { scene.emote(QStringLiteral("✨"), PetSide::Mine); }, 1.0},
        {[&] { scene.showSticker(stickerOf(StickerEffect::Float), PetSide::Theirs); }, 3.2},
        {[&] { scene.showSticker(stickerOf(StickerEffect::Shake), PetSide::Theirs); }, 2.8},
        {[&] { scene.showSticker(stickerOf(StickerEffect::Rain), PetSide::Mine); }, 2.8},
    };
    for (const Case &c : cases) {
        c.start();
        const SceneNode::Ptr node = newest();
        frames(c.alive - 0.1);
        EXPECT_TRUE(inScene(node));
        frames(0.2);
        EXPECT_FALSE(inScene(node));
    }
    // The shake ends back in the middle.
    EXPECT_EQ(scene.theirs().shakeNode->position(), QPointF(0, 0));
    EXPECT_EQ(scene.root().children().size(), 2u); // only the two pets are left
}

TEST_F(PetSceneTest, heartsRiseFromThePairCentre)
{
    pair();
    scene.pair().setPosition({0.5, 0});
    scene.pair().setHearts(true);
    const double centre = scene.pair().output().centerX;
    std::shared_ptr<LabelNode> heart;
    for (int i = 0; i < 30 * 20 && !heart; ++i) {
        frames(1.0 / 30);
        for (const SceneNode::Ptr &child : scene.root().children())
            if (auto label = std::dynamic_pointer_cast<LabelNode>(child))
                heart = label;
    }
    ASSERT_TRUE(heart);
    EXPECT_EQ(heart->text(), QStringLiteral("💗"));
    EXPECT_NEAR(heart->position().x(), centre, 12.5);
    EXPECT_GE(heart->position().y(), 48);
    EXPECT_EQ(heart->zPosition(), 10);
    frames(3.1);
    EXPECT_FALSE(inScene(heart));
}

TEST(StickerNodeTest, aStuckStickerPlaysItsLoopsAndAPoppedOneForever)
{
    Scene holder(QSizeF(100, 100));
    holder.advance(0);
    StickerShow show = stickerOf(StickerEffect::Stick, {32, 32}, 3, 3);
    show.caption = QStringLiteral("");
    const SceneNode::Ptr stuck = PetScene::stickerNode(show);
    show.effect = StickerEffect::Pop;
    show.caption = QStringLiteral("yay");
    const SceneNode::Ptr popped = PetScene::stickerNode(show);
    holder.addChild(stuck);
    holder.addChild(popped);
    EXPECT_EQ(stuck->children().size(), 1u);  // an empty caption shows no bubble
    EXPECT_EQ(popped->children().size(), 2u); // sprite and caption
    // The caption's top edge sits 4 points above the sticker's lower edge.
    EXPECT_NEAR(popped->children()[1]->accumulatedFrame().bottom(), -16 + 4, 1e-9);
    for (int i = 1; i <= 40; ++i) // 1.33 s: past three rounds of 3 × 0.125 s
        holder.advance(i / 30.0);
    auto sprite = std::dynamic_pointer_cast<SpriteNode>(stuck->children()[0]);
    EXPECT_FALSE(sprite->hasActions());
    EXPECT_EQ(sprite->texture().pixelColor(0, 0), QColor(0, 0, 120)); // the last frame
    EXPECT_TRUE(popped->children()[0]->hasActions());
}

TEST(RainSceneTest, finishesOnceShortlyAfterTheLastDropLeft)
{
    StickerShow show = stickerOf(StickerEffect::Rain, {64, 64}, 2);
    RainScene rain(QSizeF(1000, 600), show, AnyRandom(test::ScriptedRandom{}));
    int finished = 0;
    QObject::connect(&rain, &RainScene::finished, &rain, [&] { ++finished; });
    EXPECT_EQ(rain.root().children().size(), 20u);
    // Every draw one half: delay 0.75 s, fall 3.25 s.
    EXPECT_DOUBLE_EQ(rain.length(), 0.75 + 3.25 + 0.2);
    double t = 0;
    rain.advance(t);
    while (t < 4.1) {
        t += 1.0 / 30;
        rain.advance(t);
    }
    EXPECT_TRUE(rain.root().children().empty());
    EXPECT_EQ(finished, 0);
    while (t < 10) {
        t += 1.0 / 30;
        rain.advance(t);
    }
    EXPECT_EQ(finished, 1);
}

} // namespace
