/*
 * Sets up the whole rain in the constructor: each drop gets its random size, place, tilt, delay
 * and speed, and its own actions carry it down and remove it. A timer on the root, set from the
 * slowest drop, then signals the end.
 */
#include "app/pets/RainScene.h"

#include "app/scene/SpriteNode.h"

#include <algorithm>

namespace pomelet {

RainScene::RainScene(QSizeF size, const StickerShow &show, AnyRandom rng) : Scene(size)
{
    std::vector<QImage> textures;
    textures.reserve(show.frames.size());
    for (const QImage &frame : show.frames)
        textures.push_back(SpriteNode::makeTexture(frame));
    const double width = std::max(size.width(), 1.0);
    double longest = 0;
    for (int i = 0; i < dropCount; ++i) {
        const double factor = rng.uniformReal(0.6, 1);
        auto drop = SpriteNode::create(show.size * factor);
        if (!textures.empty())
            drop->setTexture(textures.front());
        const double h = drop->size().height();
        // Starts with the centre a full drop height above the top edge and ends as far below the
        // bottom, so a tilted drop has room to stay out of sight.
        drop->setPosition({rng.uniformReal(0, width), size.height() + h});
        drop->setRotation(rng.uniformReal(-0.3, 0.3));
        addChild(drop);
        if (textures.size() > 1)
            drop->runAction(
                SceneAction::repeatForever(SceneAction::animate(textures, show.frameDuration())));
        const double delay = rng.uniformReal(0, 1.5);
        const double fall = rng.uniformReal(2.5, 4);
        longest = std::max(longest, delay + fall);
        drop->runAction(SceneAction::sequence(
            {SceneAction::wait(delay),
             SceneAction::group({SceneAction::moveToY(-h, fall),
                                 SceneAction::rotateBy(rng.uniformReal(-1, 1), fall)}),
             SceneAction::removeFromParent()}));
    }
    // With the longest delay of 1.5 and the slowest fall of 4 seconds this is 5.7.
    m_length = longest + 0.2;
    root().runAction(SceneAction::sequence(
        {SceneAction::wait(m_length), SceneAction::run([this] { Q_EMIT finished(); })}));
}

} // namespace pomelet
