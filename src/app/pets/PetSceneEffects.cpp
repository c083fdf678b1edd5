// The short-lived things around the pets: reactions, emotes, speech bubbles, stickers with
// their effects, stuck stickers and hearts. Each effect node removes itself with its last
// action; the scene tracks only followers, the bubble and the stuck stickers.
#include "app/pets/DisplayText.h"
#include "app/pets/PetScene.h"
#include "app/scene/LabelNode.h"
#include "app/scene/ShapeNode.h"

#include <QPainterPath>

#include <algorithm>

namespace pomelet {

namespace {

constexpr double effectZ = 10;

using Weak = std::weak_ptr<SceneNode>;

} // namespace

// Only hands the event to that pet's brain; no node is created here. The signal asks for a frame
// now, so the brain's answer need not wait for the next regular one.
void PetScene::react(const PetEvent &event, PetSide side)
{
    node(side).brain.handle(event);
    Q_EMIT effectStarted();
}

// The emote is not a follower: it starts up to 20 points beside the pet, near the top of its head,
// and rises 50 points in one second even if the pet walks on. It fades during the second half.
void PetScene::emote(const QString &text, PetSide side)
{
    PetNode &pet = node(side);
    auto label = LabelNode::create(DisplayText::cut(text, DisplayText::emoteLimit),
                                   LabelNode::systemFont(26), ink());
    const QPointF root = pet.root->position();
    label->setPosition({root.x() + random(-20, 20), root.y() + 0.85 * pet.size().height()});
    label->setZPosition(effectZ);
    addChild(label);
    Q_EMIT effectStarted();
    label->runAction(SceneAction::sequence(
        {SceneAction::group(
             {SceneAction::moveBy({0, 50}, 1),
              SceneAction::sequence({SceneAction::wait(0.5), SceneAction::fadeOut(0.5)})}),
         SceneAction::removeFromParent()}));
}

// The two pets share a single bubble, so a new one for either pet replaces the old at once,
// without a fade.
void PetScene::showBubble(const QString &text, PetSide side, double duration)
{
    Q_EMIT effectStarted();
    if (m_bubble) {
        removeFollower(m_bubble.get());
        m_bubble->removeFromParent();
        m_bubble.reset();
    }
    PetNode &pet = node(side);
    SceneNode::Ptr b = bubbleNode(DisplayText::cut(text, DisplayText::bubbleLimit), 240, 14, true);
    m_bubble = b;
    // Offset from the feet to the bubble's centre. With a pet 100 high and a bubble frame 40 high
    // it is 90 + 20 + 6 = 116.
    const double offset = 0.9 * pet.size().height() + b->accumulatedFrame().height() / 2 + 6;
    const QPointF root = pet.root->position();
    b->setPosition({root.x(), root.y() + offset});
    b->setZPosition(effectZ);
    addChild(b);
    m_followers.push_back({b, &pet, offset, false});
    b->setScale(0.2);
    // Weak, because the node holds its own action: a strong pointer in the closure would make the
    // node keep itself alive.
    const Weak weak = b;
    b->runAction(SceneAction::sequence({SceneAction::scaleTo(1, 0.15),
                                        SceneAction::wait(std::max(duration, 0.0)),
                                        SceneAction::fadeOut(0.3), SceneAction::run([this, weak] {
                                            const SceneNode::Ptr node = weak.lock();
                                            if (!node)
                                                return;
                                            removeFollower(node.get());
                                            // Clears the member only while it still names this
                                            // bubble, so an old bubble's end cannot drop a newer
                                            // one.
                                            if (m_bubble == node)
                                                m_bubble.reset();
                                        }),
                                        SceneAction::removeFromParent()}));
}

void PetScene::showSticker(const StickerShow &show, PetSide side)
{
    Q_EMIT effectStarted();
    PetNode &pet = node(side);
    SceneNode::Ptr s = stickerNode(show);
    const QPointF root = pet.root->position();
    switch (show.effect) {
    case StickerEffect::Float: {
        // Puts the sprite's lower edge level with the pet's top: a pet 96 high and a sticker 64
        // high give a centre 128 above the feet.
        s->setPosition({root.x(), root.y() + pet.size().height() + show.size.height() / 2});
        s->setZPosition(effectZ);
        s->setAlpha(0);
        addChild(s);
        s->runAction(SceneAction::sequence(
            {SceneAction::fadeIn(0.2),
             SceneAction::group(
                 {SceneAction::moveBy({random(-30, 30), 140}, 3), SceneAction::fadeOut(3)}),
             SceneAction::removeFromParent()}));
        return;
    }
    case StickerEffect::Shake:
        pet.shake();
        popAbovePet(s, pet);
        return;
    case StickerEffect::Stick: {
        const double sign = m_rng.next(2) == 0 ? -1 : 1;
        const double halfW = show.size.width() / 2;
        const double reach = pet.size().width() / 2 + halfW + 8;
        double x = root.x() + sign * reach;
        // Tries a random side first and the other when the sticker would cross the scene's edge.
        // In a scene 1000 wide, a sticker 80 wide beside a pet 60 wide at x = 980 has reach 78;
        // the right side would need 1058, so it goes to 902.
        if (x < halfW || x + halfW > size().width())
            x = root.x() - sign * reach;
        x = std::max(x, halfW);
        // Applied after the lower limit, so the right edge wins when the scene is narrower than
        // the sticker.
        x = std::min(size().width() - halfW, x);
        const double d = -s->accumulatedFrame().top(); // origin down to the lower edge
        // The lower edge, caption included, rests at the pet's feet but at least 8 points above
        // the scene's bottom. With d = 50 and feet at 0, y is 58. The frame must be measured
        // before the node is scaled down for its entrance.
        const double y = std::max(root.y() + d, d + 8);
        s->setPosition({x, y});
        s->setZPosition(0);
        addChild(s);
        s->setScale(0.1);
        s->runAction(SceneAction::scaleTo(1, 0.2));
        m_stuck.push_back(s);
        if (m_stuck.size() > stuckLimit) {
            // A copy, not a reference, since dismiss erases this element from the vector while
            // still using its argument.
            const SceneNode::Ptr oldest = m_stuck.front();
            dismiss(oldest);
        }
        return;
    }
    // Rain gets the same popped sticker here as Pop; the falling copies belong to RainScene.
    case StickerEffect::Pop:
    case StickerEffect::Rain:
        break;
    }
    popAbovePet(s, pet);
}

// Expects the node at full scale, as the offset comes from its frame: the distance from its origin
// to its lower edge, plus 4 points over 0.9 of the pet's height. For a pet 100 high and a distance
// of 40 that is 134. The node stands for about 2.5 seconds, then fades.
void PetScene::popAbovePet(const SceneNode::Ptr &node, PetNode &owner)
{
    const double offset =
        0.9 * owner.size().height() + (node->position().y() - node->accumulatedFrame().top()) + 4;
    const QPointF root = owner.root->position();
    node->setPosition({root.x(), root.y() + offset});
    node->setZPosition(effectZ);
    addChild(node);
    m_followers.push_back({node, &owner, offset, true});
    node->setScale(0);
    const Weak weak = node;
    node->runAction(SceneAction::sequence(
        {SceneAction::scaleTo(1.15, 0.15), SceneAction::scaleTo(1, 0.1), SceneAction::wait(2.25),
         SceneAction::group({SceneAction::fadeOut(0.3), SceneAction::moveBy({0, 20}, 0.3)}),
         SceneAction::run([this, weak] {
             if (const SceneNode::Ptr n = weak.lock())
                 removeFollower(n.get());
         }),
         SceneAction::removeFromParent()}));
}

// The sticker leaves the list at once and stops counting towards the limit, while its node shrinks
// for another 0.15 seconds. Never pass a reference to an element of m_stuck: the erase moves the
// elements.
void PetScene::dismiss(const SceneNode::Ptr &stuck)
{
    m_stuck.erase(std::remove(m_stuck.begin(), m_stuck.end(), stuck), m_stuck.end());
    stuck->runAction(SceneAction::sequence(
        {SceneAction::group({SceneAction::scaleTo(0.1, 0.15), SceneAction::fadeOut(0.15)}),
         SceneAction::removeFromParent()}));
}

// Matches by address and does nothing when the node is not listed. The node itself stays in the
// scene.
void PetScene::removeFollower(const SceneNode *node)
{
    m_followers.erase(std::remove_if(m_followers.begin(), m_followers.end(),
                                     [node](const Follower &f) { return f.node.get() == node; }),
                      m_followers.end());
}

void PetScene::spawnHeart(double x, double y)
{
    auto heart = LabelNode::create(QStringLiteral("💗"), LabelNode::systemFont(20), ink());
    heart->setPosition({x, y + m_mine.size().height() / 2});
    heart->setZPosition(effectZ);
    heart->setAlpha(0);
    addChild(heart);
    // The fades and the wait add up to 0.4 + 1.4 + 1.2 = 3 seconds, the length of the rise, so the
    // heart is invisible when it is removed.
    heart->runAction(SceneAction::sequence(
        {SceneAction::group(
             {SceneAction::sequence({SceneAction::fadeAlpha(0.95, 0.4), SceneAction::wait(1.4),
                                     SceneAction::fadeOut(1.2)}),
              SceneAction::moveBy({random(-12, 12), 70}, 3),
              SceneAction::sequence(
                  {SceneAction::scaleTo(1.2, 0.5), SceneAction::scaleTo(0.9, 0.7)})}),
         SceneAction::removeFromParent()}));
}

// Everything is centred on the container's origin, so callers place the bubble by the middle of
// its box. maxWidth limits the text, not the box: text 240 wide gives a box of 260, and very short
// text still gets 36.
SceneNode::Ptr PetScene::bubbleNode(const QString &text, double maxWidth, double fontSize,
                                    bool tail)
{
    auto container = SceneNode::create();
    auto label =
        LabelNode::create(text, LabelNode::systemFont(fontSize, QFont::DemiBold), ink(), maxWidth);
    const double w = std::max(36.0, label->textSize().width() + 20);
    const double h = label->textSize().height() + 14;
    if (tail) {
        QPainterPath path;
        // With y up, -h / 2 is the box's lower edge. The tail begins one point inside it and lies
        // beneath the box, which hides the tail's upper edge.
        path.moveTo(-7, 1 - h / 2);
        path.lineTo(0, -h / 2 - 9);
        path.lineTo(7, 1 - h / 2);
        path.closeSubpath();
        auto shape = ShapeNode::create(path, Qt::white, ink(), 2);
        shape->setZPosition(-1);
        container->addChild(shape);
    }
    auto box = ShapeNode::roundedRect(QSizeF(w, h), std::min(h / 2, 12.0), Qt::white, ink(), 2);
    container->addChild(box);
    label->setZPosition(1);
    container->addChild(label);
    return container;
}

// The sprite is centred on the origin and the caption hangs below, so the frame reaches further
// down than up; callers measure it to find the lower edge. Without frames the sprite keeps its
// size but has no texture.
SceneNode::Ptr PetScene::stickerNode(const StickerShow &show)
{
    auto container = SceneNode::create();
    auto sprite = SpriteNode::create(show.size);
    std::vector<QImage> textures;
    textures.reserve(show.frames.size());
    for (const QImage &frame : show.frames)
        textures.push_back(SpriteNode::makeTexture(frame));
    if (!textures.empty())
        sprite->setTexture(textures.front());
    container->addChild(sprite);
    if (textures.size() > 1) {
        const SceneAction cycle = SceneAction::animate(textures, show.frameDuration());
        // Only a stuck sticker honours the loop count, with negative counts played once; the other
        // effects remove their node, which ends the endless cycle.
        if (show.effect == StickerEffect::Stick && show.loop != 0)
            sprite->runAction(SceneAction::repeat(cycle, std::max<std::int64_t>(show.loop, 1)));
        else
            sprite->runAction(SceneAction::repeatForever(cycle));
    }
    if (show.caption && !show.caption->isEmpty()) {
        SceneNode::Ptr caption =
            bubbleNode(DisplayText::cut(*show.caption, DisplayText::captionLimit), 180, 12, false);
        const double captionHeight = caption->accumulatedFrame().height();
        // Lets the caption overlap the sprite by 4 points: a caption 30 high under a sprite 64
        // high is centred at -43, its top at -28 against the sprite's edge at -32.
        caption->setPosition({0, -captionHeight / 2 - show.size.height() / 2 + 4});
        container->addChild(caption);
    }
    return container;
}

} // namespace pomelet
