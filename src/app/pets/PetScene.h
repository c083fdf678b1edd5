// The scene of the two pets over the visible frame of the chosen display: one's own pet and
// the partner's, each with its brain, and the pair brain that decides where both stand. Once
// per frame it runs the brains, signals a released pair position, starts a
// due heart, and places sprites, animations and the effect nodes that follow a pet. Presses
// on a pet become a drag of the pair or a click. The effects (reactions, emotes, bubbles,
// stickers, hearts) live in PetSceneEffects.cpp.
//
// Scene points: origin at the bottom-left of the overlay, y up; a pet's position is the point
// under the middle of its feet. Main thread only.
#pragma once

#include "app/pets/PetNode.h"
#include "app/pets/PetSide.h"
#include "app/pets/StickerShow.h"
#include "app/scene/Scene.h"
#include "core/pets/PairBrain.h"
#include "core/pets/PetScale.h"
#include "core/records/RoamBand.h"

#include <QColor>
#include <QObject>

#include <optional>
#include <string>
#include <vector>

namespace pomelet {

class PetScene : public QObject, public Scene
{
    Q_OBJECT

public:
    // The dark colour of all effect text and outlines.
    static QColor ink() { return QColor::fromRgbF(0.17f, 0.13f, 0.19f, 1.0f); }

    // The clock must outlive the scene; the brains and the scene's actions both read it.
    PetScene(QSizeF size, const AnimsFile &anims, PetScale scale, double screenHeight,
             const Clock &clock = SystemClock::shared(), AnyRandom rng = AnyRandom::system());

    double petScale() const { return m_petScale; }
    PetScale scaleSetting() const { return m_scaleSetting; }
    double screenHeight() const { return m_screenHeight; }
    void setScale(PetScale setting, double screenHeight);
    RoamBand band() const { return m_band; }
    void setBand(RoamBand band);

    void setMe(const std::string &memberID, PresenceState presence);
    void setPartner(const std::string &memberID, std::optional<PresenceState> presence,
                    bool online);
    void clearPartner();

    PairBrain &pair() { return m_pair; }
    const PairBrain &pair() const { return m_pair; }
    PetNode &mine() { return m_mine; }
    PetNode &theirs() { return m_theirs; }
    // `Theirs` is the partner's pet only while the pair has a partner.
    PetNode &node(PetSide side);

    void updateGeometry();
    // The height the pets can reach at a given scale: the band plus the taller pet.
    double reachAt(double scale) const;
    static constexpr double spriteHeight = 48; // the sprite height the scale is computed for

    // Whether the overlay should take a click at a scene point.
    bool isInteractive(QPointF point) const;
    // The areas that take clicks now (the pets' hit boxes and the stuck stickers; the whole
    // scene while a press is in progress), in scene points.
    std::vector<QRectF> interactiveAreas() const;
    bool hasPress() const { return m_drag.has_value(); }
    // Ends a press without a click (the pets were hidden or the pointer grab was lost); a drag
    // is released where it is.
    void cancelPress();

    // Effects.
    void react(const PetEvent &event, PetSide side);
    void emote(const QString &text, PetSide side);
    void showBubble(const QString &text, PetSide side, double duration);
    void showSticker(const StickerShow &show, PetSide side);
    const SceneNode::Ptr &bubble() const { return m_bubble; }
    const std::vector<SceneNode::Ptr> &stuck() const { return m_stuck; }
    static constexpr std::size_t stuckLimit = 6;

    // A speech bubble: tail (optional), rounded white box with an ink outline, wrapped label.
    static SceneNode::Ptr bubbleNode(const QString &text, double maxWidth, double fontSize,
                                     bool tail);
    // A sticker's sprite, its frame animation and its caption bubble.
    static SceneNode::Ptr stickerNode(const StickerShow &show);

    void mouseDown(QPointF point) override;
    void mouseDragged(QPointF point) override;
    void mouseUp(QPointF point) override;

Q_SIGNALS:
    void partnerPetClicked();
    void ownPetClicked();
    // The pair brain released a position to share with the partner.
    void pairPositionReleased(const pomelet::PairPosition &position);
    // After every geometry update: the band, the pets' sizes or the scene's size changed.
    void geometryChanged();
    // A reaction, an emote, a bubble or a sticker began between two frames: worth a frame now.
    void effectStarted();

protected:
    void update(TimePoint now) override;
    void didChangeSize(QSizeF oldSize) override;

private:
    struct Follower
    {
        SceneNode::Ptr node;
        PetNode *owner;
        double offset;
        bool aboveBubble;
    };
    struct Press
    {
        QPointF start;
        QPointF startCentre;
        bool mine;
        bool moved = false;
    };

    PetNode *hitTest(QPointF point) const;
    static QRectF hitBox(const PetNode &pet);
    void placeFollowers();
    void spawnHeart(double x, double y);
    void popAbovePet(const SceneNode::Ptr &node, PetNode &owner);
    void dismiss(const SceneNode::Ptr &stuck);
    void removeFollower(const SceneNode *node);
    double random(double lo, double hi) { return m_rng.uniformReal(lo, hi); }

    const Clock &m_clock;
    AnyRandom m_rng;
    AnimsFile m_anims;
    PetScale m_scaleSetting;
    double m_screenHeight;
    double m_petScale;
    PetNode m_mine;
    PetNode m_theirs;
    PairBrain m_pair;
    std::vector<Follower> m_followers;
    SceneNode::Ptr m_bubble;
    std::vector<SceneNode::Ptr> m_stuck;
    std::optional<Press> m_drag;
    RoamBand m_band = RoamBand::Medium;
};

} // namespace pomelet
