// One pet on screen: its node tree (root → shake → squish → sprite, the sprite anchored at the
// middle of its feet), its brain, its size and the textures of its composed frames. The scene
// places the root; the node picks the frame of the animation on show.
#pragma once

#include "app/pets/ComposedPet.h"
#include "app/scene/SpriteNode.h"
#include "core/pets/AnimsFile.h"
#include "core/pets/PetBrain.h"

#include <QSizeF>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace pomelet {

class PetNode
{
public:
    // The clock must outlive the node. The brain never wanders: the pair moves both pets.
    PetNode(const Clock &clock, AnyRandom rng, const AnimsFile &anims, double scale);

    SceneNode::Ptr root;
    SceneNode::Ptr shakeNode;
    SceneNode::Ptr squishNode;
    std::shared_ptr<SpriteNode> sprite;
    PetBrain brain;

    QSizeF size() const { return m_size; }
    QSizeF frameSize() const { return m_frameSize; }
    double scale() const { return m_scale; }
    void setScale(double scale);
    bool isMirrored() const { return m_mirrored; }
    void setMirrored(bool mirrored);
    bool hasFrames() const { return !m_textures.empty(); }
    const std::string &currentAnimation() const { return m_currentAnim; }

    void setPet(const ComposedPet &pet);
    void show(PetAnimation animation, std::optional<TimePoint> startedAt, const AnimsFile &anims,
              TimePoint now);
    // Ten quick moves left and right, then back to the middle.
    void shake();

private:
    QSizeF m_size;
    QSizeF m_frameSize{48, 48};
    double m_scale;
    std::unordered_map<std::string, std::vector<QImage>> m_textures;
    std::string m_currentAnim;
    TimePoint m_currentStart = distantPast;
    bool m_mirrored = false;
};

} // namespace pomelet
