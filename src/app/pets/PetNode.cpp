/*
 * Shows one pet by swapping the texture of a single sprite. setPet() turns the composed images
 * into textures, and show() then picks one from the animation's name and the time since it
 * started. Size is the frame size times the scale, so both setPet() and setScale() work it out
 * again. Shaking moves a node of its own, which leaves the root's position to the scene.
 */
#include "app/pets/PetNode.h"

#include <algorithm>

namespace pomelet {

PetNode::PetNode(const Clock &clock, AnyRandom rng, const AnimsFile &anims, double scale)
    : root(SceneNode::create()), shakeNode(SceneNode::create()), squishNode(SceneNode::create()),
      sprite(SpriteNode::create()), brain(clock, std::move(rng), anims, false), m_scale(scale)
{
    brain.setWanders(false);
    root->addChild(shakeNode);
    shakeNode->addChild(squishNode);
    squishNode->addChild(sprite);
    // With the origin at the feet, a change of size grows the pet upwards and to both sides, and
    // the feet stay put.
    sprite->setAnchorPoint({0.5, 0});
    m_size = QSizeF(m_frameSize.width() * scale, m_frameSize.height() * scale);
    sprite->setSize(m_size);
}

void PetNode::setScale(double scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    m_size = QSizeF(m_frameSize.width() * scale, m_frameSize.height() * scale);
    sprite->setSize(m_size);
}

void PetNode::setMirrored(bool mirrored)
{
    if (mirrored == m_mirrored)
        return;
    m_mirrored = mirrored;
    // A negative scale flips about the anchor, which is the middle, so the pet does not jump
    // sideways.
    sprite->setXScale(mirrored ? -1 : 1);
}

void PetNode::setPet(const ComposedPet &pet)
{
    m_textures.clear();
    for (const auto &[name, images] : pet.frames) {
        std::vector<QImage> textures;
        textures.reserve(images.size());
        for (const QImage &image : images)
            textures.push_back(SpriteNode::makeTexture(image));
        m_textures.emplace(name, std::move(textures));
    }
    m_frameSize = QSizeF(static_cast<double>(pet.frameWidth), static_cast<double>(pet.frameHeight));
    m_size = QSizeF(m_frameSize.width() * m_scale, m_frameSize.height() * m_scale);
    sprite->setSize(m_size);
    // An empty name matches no animation, so the next show() sets the start time afresh.
    m_currentAnim.clear();
}

void PetNode::show(PetAnimation animation, std::optional<TimePoint> startedAt,
                   const AnimsFile &anims, TimePoint now)
{
    const std::string_view name = rawValue(animation);
    // Without a start time, repeated calls with the same animation let it run on; a given start
    // that differs restarts it even under the same name.
    if (name != m_currentAnim || (startedAt && *startedAt != m_currentStart)) {
        m_currentAnim = std::string(name);
        m_currentStart = startedAt.value_or(now);
    }
    auto it = m_textures.find(m_currentAnim);
    if (it == m_textures.end())
        it = m_textures.find("idle");
    if (it == m_textures.end() || it->second.empty())
        return;
    const std::vector<QImage> &frames = it->second;
    // The timing is that of the requested animation even when the idle frames stand in, so the
    // index may pass their end; the clamp then holds the last frame.
    const std::optional<AnimSpec> timing = anims.animSpec(m_currentAnim);
    const std::int64_t index = timing ? timing->frameIndex(now - m_currentStart) : 0;
    const auto last = static_cast<std::int64_t>(frames.size()) - 1;
    sprite->setTexture(frames[static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, last))]);
}

void PetNode::shake()
{
    const QString key = QStringLiteral("shake");
    // A second shake replaces the first instead of running beside it. Eleven moves of 0.04 s take
    // 0.44 s, and the last returns to 0 from wherever the node was.
    shakeNode->removeAction(key);
    std::vector<SceneAction> moves;
    for (int i = 0; i < 10; ++i)
        moves.push_back(SceneAction::moveToX(i % 2 == 0 ? 8 : -8, 0.04));
    moves.push_back(SceneAction::moveToX(0, 0.04));
    shakeNode->runAction(SceneAction::sequence(std::move(moves)), key);
}

} // namespace pomelet
