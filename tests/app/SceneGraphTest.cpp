/*
 * Checks the scene tree by its results: pixels from render, node properties after timed steps, and
 * the regions that prepareFrame reports as changed. Scenes count y upward while images count rows
 * downward, so scene row y lands in image row height − 1 − y. Time doesn't come from a real clock:
 * the tests pass seconds to advance, directly or through Frames, and actions move on by the
 * difference between calls.
 */
#include "app/scene/BandedDraw.h"
#include "app/scene/LabelNode.h"
#include "app/scene/Scene.h"
#include "app/scene/SpriteNode.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace pomelet;

namespace {

QImage solid(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGBA8888_Premultiplied);
    image.fill(color);
    return image;
}

// The anchor at (0, 0) makes the position the square's lower left corner instead of its centre. A
// texture of one pixel is enough, since it is stretched over the whole size.
std::shared_ptr<SpriteNode> square(QColor color, double side, QPointF at)
{
    auto sprite = SpriteNode::create(QSizeF(side, side));
    sprite->setAnchorPoint({0, 0});
    sprite->setTexture(SpriteNode::makeTexture(solid(QSize(1, 1), color)));
    sprite->setPosition(at);
    return sprite;
}

// Steps a scene in frames of 1/30 s from t = 0.
struct Frames
{
    // Held by reference, so the scene must outlive this.
    Scene &scene;
    double t = 0;
    void run(double seconds)
    {
        // Rounded, not truncated, so that 0.2 s gives 6 frames even if the product falls just
        // short of 6.
        const int n = static_cast<int>(std::lround(seconds * 30));
        for (int i = 0; i < n; ++i) {
            t += 1.0 / 30;
            scene.advance(t);
        }
    }
};

TEST(SceneGraphTest, drawsWithYUpByZThenTreeOrderWithOpacityAndMirroring)
{
    Scene scene(QSizeF(50, 40));
    scene.addChild(square(Qt::red, 4, {10, 10})); // bottom-left corner at scene (10, 10)
    auto low = square(Qt::green, 10, {30, 0});
    low->setZPosition(-1);
    auto high = square(Qt::blue, 10, {35, 5});
    scene.addChild(high);
    scene.addChild(low); // later in the tree, but lower z
    auto faded = SceneNode::create();
    // A node without a picture of its own, there to pass its opacity on to its child.
    faded->setAlpha(0.5);
    auto half = square(Qt::white, 2, {0, 0});
    half->setAlpha(0.5);
    faded->addChild(half);
    scene.addChild(faded);

    // An image whose left half is red and right half black, mirrored around its centre.
    QImage halves = solid(QSize(2, 1), Qt::red);
    halves.setPixelColor(1, 0, Qt::black);
    // Keeps the default centred anchor, so it spans x 6 to 14 and y 29 to 31, and the negative
    // scale turns it about x = 10.
    auto mirrored = SpriteNode::create(QSizeF(8, 2));
    mirrored->setTexture(SpriteNode::makeTexture(halves));
    mirrored->setPosition({10, 30});
    mirrored->setXScale(-1);
    scene.addChild(mirrored);

    const QImage image = scene.render();
    // y up: scene rows 10 … 13 are image rows 26 … 29 of 40.
    EXPECT_EQ(image.pixelColor(10, 29), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(13, 26), QColor(Qt::red));
    // One row above the square and one column to its right nothing is drawn.
    EXPECT_EQ(image.pixelColor(10, 25).alpha(), 0);
    EXPECT_EQ(image.pixelColor(14, 29).alpha(), 0);
    // Blue (z 0) covers green (z −1) where they overlap, although green comes later.
    EXPECT_EQ(image.pixelColor(36, 33), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(31, 38), QColor(Qt::green));
    // Opacity multiplies down the tree: 0.5 × 0.5.
    EXPECT_NEAR(image.pixelColor(0, 39).alpha(), 64, 2);
    // Mirrored: the red half now lies right of the centre.
    EXPECT_EQ(image.pixelColor(12, 9), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(7, 9), QColor(Qt::black));
}

TEST(SceneGraphTest, scaledPixelArtStaysSharp)
{
    Scene scene(QSizeF(12, 12));
    QImage checker = solid(QSize(2, 2), Qt::black);
    checker.setPixelColor(0, 0, Qt::white);
    checker.setPixelColor(1, 1, Qt::white);
    auto sprite = SpriteNode::create(QSizeF(12, 12));
    sprite->setAnchorPoint({0, 0});
    sprite->setTexture(SpriteNode::makeTexture(checker));
    scene.addChild(sprite);
    const QImage image = scene.render();
    // Each texel covers 6 × 6 pixels, so the colour must change exactly between pixels 5 and 6;
    // smooth scaling would leave greys there.
    for (const auto &[x, y, white] : {std::tuple{0, 0, true},
                                      {5, 5, true},
                                      {6, 5, false},
                                      {5, 6, false},
                                      {6, 6, true},
                                      {11, 11, true}})
        EXPECT_EQ(image.pixelColor(x, y), QColor(white ? Qt::white : Qt::black)) << x << "," << y;
}

// A mirrored, scaled sprite is drawn as the mirror image of its texture, pixel for pixel, also
// after its texture changed.
TEST(SceneGraphTest, aMirroredScaledSpriteShowsItsTextureMirroredExactly)
{
    // Red rises by column and green by row, so a flip on either axis shows. Column 2 is
    // transparent, to see that holes are mirrored as well.
    QImage pattern(5, 3, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            pattern.setPixelColor(x, y, QColor(40 * x, 80 * y, 200, x == 2 ? 0 : 255));
    const auto drawn = [](const QImage &texture, bool mirrored) {
        Scene scene(QSizeF(40, 20));
        // A texel becomes 3 × 3 pixels. With the anchor in the middle of 15 at x = 20 the sprite
        // runs from 12.5 to 27.5, so its sides fall on pixel centres, where rounding could differ
        // between the mirrored and the plain drawing.
        auto sprite = SpriteNode::create(QSizeF(15, 9));
        sprite->setAnchorPoint({0.5, 0});
        sprite->setTexture(SpriteNode::makeTexture(texture));
        sprite->setPosition({20, 4});
        if (mirrored)
            sprite->setXScale(-1);
        scene.addChild(sprite);
        QImage first = scene.render();
        // The texture changes after the sprite was drawn once, so a picture kept from the first
        // render would show up in the second.
        sprite->setTexture(SpriteNode::makeTexture(texture.mirrored(false, true)));
        return std::pair{first, scene.render()};
    };
    const auto [mirrored, mirroredChanged] = drawn(pattern, true);
    // The expected image comes from a texture mirrored beforehand and drawn without a negative
    // scale.
    const auto [plain, plainChanged] = drawn(pattern.mirrored(true, false), false);
    EXPECT_EQ(mirrored, plain);
    EXPECT_EQ(mirroredChanged, plainChanged);
    // The vertical flip swaps texture rows 0 and 2, so equal images here would mean that the
    // second render still showed the old texture.
    EXPECT_NE(mirrored, mirroredChanged);
    // The sprite covers image rows 7 to 15, so row 15 shows texture row 2: red 40 × 4 and green 80
    // × 2 are both 160.
    EXPECT_EQ(mirrored.pixelColor(14, 15), QColor(160, 160, 200)); // texture (4, 2) at the left
}

// Drawn in bands or at once, a tall image gives the same pixels: rotated, smoothed, faded, and
// clipped to a region as a repaint is.
TEST(SceneGraphTest, anImageDrawnInBandsMatchesOneDrawnAtOnce)
{
    QImage tall(30, 90, QImage::Format_ARGB32_Premultiplied);
    // Alpha runs from 120 to 209, so pixels painted by two bands would come out denser than in the
    // single drawing.
    for (int y = 0; y < tall.height(); ++y)
        for (int x = 0; x < tall.width(); ++x)
            tall.setPixelColor(x, y, QColor(8 * x, (5 * y) % 256, 90, 120 + y));
    const auto drawn = [&](bool banded) {
        QImage image(260, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // The hole at 100 to 119 on both axes makes the clip more than one rectangle, and the band
        // drawing has to respect it.
        painter.setClipRegion(QRegion(10, 5, 230, 280) - QRegion(100, 100, 20, 20));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(0.8);
        painter.translate(130.5, 150.25);
        painter.rotate(17);
        painter.scale(2.5, -2.5);
        const QRectF target(-15, -45, 30, 90);
        if (banded)
            drawImageInBands(painter, target, tall);
        else
            painter.drawImage(target, tall);
        return image;
    };
    const QImage banded = drawn(true);
    EXPECT_EQ(banded, drawn(false));
    EXPECT_GT(banded.pixelColor(130, 150).alpha(), 0);
    // Without the hole this pixel would be painted: along the image's own axes it lies about 12
    // and 13 units from the centre, within the 15 and 45 that the target reaches.
    EXPECT_EQ(banded.pixelColor(110, 110).alpha(), 0); // the clip still holds
}

TEST(SceneGraphTest, sequencesGroupsAndRemovalFollowTheSceneClock)
{
    Scene scene(QSizeF(100, 100));
    Frames frames{scene};
    // Sets the clock to 0 before the action is added, so the frames that follow are measured from
    // there.
    scene.advance(0);
    auto node = square(Qt::red, 1, {0, 0});
    scene.addChild(node);
    bool ran = false;
    // The group moves for 1 s while its inner sequence waits 0.5 s and fades for the other 0.5 s.
    // The callback and the removal come after the whole group, so neither happens before 1 s has
    // passed.
    node->runAction(SceneAction::sequence(
        {SceneAction::group(
             {SceneAction::moveBy({0, 50}, 1),
              SceneAction::sequence({SceneAction::wait(0.5), SceneAction::fadeOut(0.5)})}),
         SceneAction::run([&] { ran = true; }), SceneAction::removeFromParent()}));

    frames.run(0.5);
    EXPECT_NEAR(node->position().y(), 25, 1e-6);
    EXPECT_NEAR(node->alpha(), 1, 1e-6);
    // At 0.7 s the move has done 50 × 0.7 = 35, and the fade 0.2 of its 0.5 s, leaving 1 − 0.4 =
    // 0.6.
    frames.run(0.2);
    EXPECT_NEAR(node->position().y(), 35, 1e-6);
    EXPECT_NEAR(node->alpha(), 0.6, 1e-6);
    EXPECT_FALSE(ran);
    EXPECT_EQ(node->parent(), &scene.root());
    // This reaches 1.1 s, past the end: the move stops at 50 and doesn't overshoot to 55. The
    // local pointer keeps the node alive after it has left the scene.
    frames.run(0.4);
    EXPECT_TRUE(ran);
    EXPECT_EQ(node->parent(), nullptr);
    EXPECT_NEAR(node->position().y(), 50, 1e-6);
    EXPECT_FALSE(node->hasActions());
}

TEST(SceneGraphTest, repeatedAnimationEndsOnItsLastFrameAndForeverKeepsGoing)
{
    Scene scene(QSizeF(10, 10));
    Frames frames{scene};
    scene.advance(0);
    std::vector<QImage> textures;
    for (QColor c : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)})
        textures.push_back(SpriteNode::makeTexture(solid(QSize(1, 1), c)));
    auto counted = SpriteNode::create(QSizeF(1, 1));
    auto endless = SpriteNode::create(QSizeF(1, 1));
    scene.addChild(counted);
    scene.addChild(endless);
    // Three textures of 0.1 s make a round of 0.3 s, and the same action value serves both nodes.
    const SceneAction cycle = SceneAction::animate(textures, 0.1);
    counted->runAction(SceneAction::repeat(cycle, 3));
    endless->runAction(SceneAction::repeatForever(cycle));
    EXPECT_DOUBLE_EQ(SceneAction::repeat(cycle, 3).duration(), 0.9);

    frames.run(14.0 / 30); // 0.17 s into the second round: green
    // Equal cache keys mean the same shared QImage data, so this tests identity and not only equal
    // pixels.
    EXPECT_EQ(counted->texture().cacheKey(), textures[1].cacheKey());
    // Now at 41/30 s. The counted animation ended at 0.9 s and keeps its last texture.
    frames.run(0.9);
    EXPECT_FALSE(counted->hasActions());
    EXPECT_EQ(counted->texture().cacheKey(), textures[2].cacheKey());
    EXPECT_TRUE(endless->hasActions());
    // 1.37 s: 0.17 s into the fifth round.
    EXPECT_EQ(endless->texture().cacheKey(), textures[1].cacheKey());
}

TEST(SceneGraphTest, keyedActionsReplaceAndRemoveEachOther)
{
    Scene scene(QSizeF(10, 10));
    Frames frames{scene};
    scene.advance(0);
    auto node = SceneNode::create();
    scene.addChild(node);
    node->runAction(SceneAction::moveToX(100, 1), QStringLiteral("move"));
    frames.run(0.5);
    EXPECT_NEAR(node->position().x(), 50, 1e-6);
    // The same key replaces the running move, and the new one starts where that one had got to: 50
    // − 50 × 0.2 / 0.5 = 30.
    node->runAction(SceneAction::moveToX(0, 0.5), QStringLiteral("move"));
    frames.run(0.2);
    EXPECT_NEAR(node->position().x(), 30, 1e-6); // only the second move runs
    // Removal stops the node where it is; it doesn't jump to the move's target of 0.
    node->removeAction(QStringLiteral("move"));
    frames.run(0.5);
    EXPECT_NEAR(node->position().x(), 30, 1e-6);
    EXPECT_FALSE(node->hasActions());
}

TEST(SceneGraphTest, aResetClockMakesAPauseCountForNothing)
{
    Scene scene(QSizeF(10, 10));
    scene.advance(100);
    auto node = SceneNode::create();
    scene.addChild(node);
    node->runAction(SceneAction::moveBy({10, 0}, 1));
    scene.advance(100.5);
    // After the reset the next advance only sets a new starting time. Without it the jump of 399.5
    // s would finish the move at 10.
    scene.resetClock();
    scene.advance(500); // paused for minutes
    EXPECT_NEAR(node->position().x(), 5, 1e-6);
    scene.advance(500.25);
    EXPECT_NEAR(node->position().x(), 7.5, 1e-6);
}

TEST(SceneGraphTest, dirtyRegionCoversOnlyWhatChanged)
{
    Scene scene(QSizeF(200, 100));
    auto still = square(Qt::red, 10, {150, 50});
    auto moving = square(Qt::blue, 10, {10, 10});
    scene.addChild(still);
    scene.addChild(moving);
    // In image rows the squares start at (150, 40) and (10, 80). Their union runs from 10 to 160
    // and from 40 to 90, and a margin of one on each side makes it 152 × 52.
    EXPECT_EQ(scene.prepareFrame().boundingRect(), QRect(9, 39, 152, 52));
    // Asking for the region also clears it: with nothing changed since, the next one is empty.
    EXPECT_TRUE(scene.prepareFrame().isEmpty());

    moving->setPosition({12, 10});
    const QRegion dirty = scene.prepareFrame();
    EXPECT_EQ(dirty.boundingRect(), QRect(9, 79, 14, 12)); // old and new box, one point margin
    EXPECT_FALSE(dirty.intersects(QRect(150, 40, 10, 10)));

    // The box of a removed node still has to be repainted, or its last picture would stay on
    // screen.
    still->removeFromParent();
    EXPECT_EQ(scene.prepareFrame().boundingRect(), QRect(149, 39, 12, 12));
    moving->setAlpha(0.5);
    EXPECT_EQ(scene.prepareFrame().boundingRect(), QRect(11, 79, 12, 12));
}

TEST(SceneGraphTest, accumulatedFrameIncludesScaledChildren)
{
    auto container = SceneNode::create();
    container->setPosition({100, 100});
    auto a = SpriteNode::create(QSizeF(20, 10)); // centred
    auto b = SpriteNode::create(QSizeF(4, 4));
    b->setPosition({0, -20});
    container->addChild(a);
    container->addChild(b);
    // Here a spans y 95 to 105 and b, 20 lower, 78 to 82, so together 78 to 105 gives a height of
    // 27.
    EXPECT_EQ(container->accumulatedFrame(), QRectF(90, 78, 20, 27));
    // Scaling works about the container's position and includes the child offsets: b's centre
    // moves to y 60 and its box to 56 to 64.
    container->setScale(2);
    EXPECT_EQ(container->accumulatedFrame(), QRectF(80, 56, 40, 54));
    b->setHidden(true);
    EXPECT_EQ(container->accumulatedFrame(), QRectF(80, 90, 40, 20));
    auto label = LabelNode::create(QStringLiteral("hi"), LabelNode::systemFont(14), Qt::black);
    EXPECT_GT(label->textSize().width(), 0);
    // The text's size depends on the font, so only its centre has a fixed value to compare.
    EXPECT_EQ(label->accumulatedFrame().center(), QPointF(0, 0));
}

} // namespace
