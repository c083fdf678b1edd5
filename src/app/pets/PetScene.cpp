/*
 * Runs the two pets on the desktop. Each update() asks both brains for a state, lets the pair
 * decide positions and shared behaviour, and then moves the nodes, picks their animations and
 * places the followers. Size, scale and band changes all pass through updateGeometry(), which
 * gives the pair and the brains their limits. Mouse input is a small state machine around m_drag:
 * a press on a pet becomes either a click, reported as a signal, or a drag handed to the pair.
 */
#include "app/pets/PetScene.h"

#include "support/Log.h"

#include <algorithm>
#include <cmath>

namespace pomelet {

namespace {

// A pointer may wander this far along either axis and the press still counts as a click.
constexpr double dragThreshold = 3;

std::string wholeNumber(double value)
{
    // Truncates, so 2.9 gives "2". Infinity and NaN become 0 first, because converting them to an
    // integer is undefined.
    return std::to_string(static_cast<long long>(std::trunc(std::isfinite(value) ? value : 0)));
}

} // namespace

PetScene::PetScene(QSizeF size, const AnimsFile &anims, PetScale scale, double screenHeight,
                   const Clock &clock, AnyRandom rng)
    : Scene(size), m_clock(clock), m_rng(rng), m_anims(anims), m_scaleSetting(scale),
      m_screenHeight(screenHeight),
      m_petScale(static_cast<double>(multiplier(scale, screenHeight, spriteHeight))),
      m_mine(clock, rng, anims, m_petScale), m_theirs(clock, rng, anims, m_petScale),
      m_pair("", clock, rng)
{
    m_mine.brain.setPartner(PresenceState::Active, true);
    m_theirs.root->setHidden(true);
    addChild(m_mine.root);
    addChild(m_theirs.root);
    // Comes last because it reads the sizes of both pets.
    updateGeometry();
}

void PetScene::setScale(PetScale setting, double screenHeight)
{
    if (setting == m_scaleSetting && screenHeight == m_screenHeight)
        return;
    m_scaleSetting = setting;
    m_screenHeight = screenHeight;
    const auto m = static_cast<double>(multiplier(setting, screenHeight, spriteHeight));
    // Another setting or screen can give the same multiplier; the new inputs are kept, but nothing
    // needs resizing.
    if (m == m_petScale)
        return;
    m_petScale = m;
    m_mine.setScale(m);
    m_theirs.setScale(m);
    updateGeometry();
    Log::info("overlay: pet scale " + std::string(rawValue(setting)) + " → " + wholeNumber(m) +
              "× on a " + wholeNumber(screenHeight) + "pt screen");
}

void PetScene::setBand(RoamBand band)
{
    if (band == m_band)
        return;
    m_band = band;
    updateGeometry();
}

void PetScene::setMe(const std::string &memberID, PresenceState presence)
{
    // Members are set just on a real change of id, while presence is passed on with each call.
    if (memberID != m_pair.myMemberID())
        m_pair.setMembers(memberID, m_pair.partnerMemberID());
    m_pair.setMyPresence(presence);
    m_mine.brain.setPartner(presence, true);
}

void PetScene::setPartner(const std::string &memberID, std::optional<PresenceState> presence,
                          bool online)
{
    if (m_pair.partnerMemberID() != memberID)
        m_pair.setMembers(m_pair.myMemberID(), memberID);
    m_pair.setPartner(presence, online);
    m_theirs.brain.setPartner(presence, online);
    m_theirs.root->setHidden(false);
}

void PetScene::clearPartner()
{
    // The pair forgets the partner first, so node(), hitTest() and interactiveAreas() no longer
    // offer the hidden pet.
    if (m_pair.hasPartner())
        m_pair.setMembers(m_pair.myMemberID(), std::nullopt);
    m_theirs.brain.setPartner(std::nullopt, false);
    m_theirs.root->setHidden(true);
    if (m_drag && !m_drag->mine)
        cancelPress(); // the pet under the press is gone
}

PetNode &PetScene::node(PetSide side)
{
    // Without a partner, a request for their side gets the own pet, so callers have a node in
    // either case.
    return side == PetSide::Theirs && m_pair.hasPartner() ? m_theirs : m_mine;
}

void PetScene::didChangeSize(QSizeF)
{
    updateGeometry();
}

void PetScene::updateGeometry()
{
    // Two pets 96 wide give a half width of 48 and a gap of 72. In a scene of 800 by 300 with a
    // band of 120 the band stays 120, as 204 are free above a pet 96 high, and the pets' middles
    // range from 48 to 752.
    const double halfWidth = std::max(m_mine.size().width(), m_theirs.size().width()) / 2;
    m_pair.setGap(0.75 * 2 * halfWidth);
    const double tallest = std::max(m_mine.size().height(), m_theirs.size().height());
    const double bandHeight = std::max(0.0, std::min(points(m_band), size().height() - tallest));
    m_pair.setGeometry(size().width(), halfWidth, bandHeight);
    // In a scene narrower than a pet both bounds become halfWidth, so the lower one never exceeds
    // the upper.
    const double maxX = std::max(halfWidth, size().width() - halfWidth);
    m_mine.brain.setBounds(halfWidth, maxX);
    m_theirs.brain.setBounds(halfWidth, maxX);
    Q_EMIT geometryChanged();
}

double PetScene::reachAt(double scale) const
{
    // Uses the unscaled frame size, so the height can be asked for a scale not yet set: a band of
    // 120 and 48-pixel frames at scale 2 reach 216.
    return points(m_band) +
           std::max(m_mine.frameSize().height(), m_theirs.frameSize().height()) * scale;
}

void PetScene::update(TimePoint now)
{
    // The order matters: the pair must know who is reacting before it updates, and its positions
    // and hearts are taken from that update.
    const PetOutput myOut = m_mine.brain.update();
    const PetOutput theirOut = m_theirs.brain.update();
    m_pair.setReacting(myOut.isReacting, theirOut.isReacting);
    const PairOutput pairOut = m_pair.update();
    if (const std::optional<PairPosition> position = m_pair.takePairPosition())
        Q_EMIT pairPositionReleased(*position);
    if (m_pair.takeHeart())
        spawnHeart(pairOut.centerX, pairOut.centerY);

    // Exactly one of the two pets is mirrored at a time, depending on which side the own pet
    // stands.
    const bool myRight = pairOut.mySide == PairSide::Right;
    // Whole coordinates keep the pixel art from being drawn between pixels.
    m_mine.root->setPosition({std::round(pairOut.myX), std::round(pairOut.myY)});
    m_mine.setMirrored(myRight);
    m_mine.root->setAlpha(myOut.alpha);
    m_theirs.root->setPosition({std::round(pairOut.partnerX), std::round(pairOut.partnerY)});
    m_theirs.setMirrored(!myRight);
    m_theirs.root->setAlpha(theirOut.alpha);

    const auto showOn = [&](PetNode &pet, const PetOutput &out, bool hopping, bool walking) {
        // A reaction from the pet's own brain wins over what the pair does; after that hopping
        // beats walking, and walking beats cuddling. The pair's animations pass no start time, so
        // they run on from the frame in which they first appeared.
        if (!out.isReacting && (hopping || walking || pairOut.isCuddling)) {
            const PetAnimation anim = hopping   ? PetAnimation::Happy
                                      : walking ? PetAnimation::Walk
                                                : PetAnimation::Cuddle;
            pet.show(anim, std::nullopt, m_anims, now);
        } else {
            pet.show(out.animation, out.animationStartedAt, m_anims, now);
        }
    };
    showOn(m_mine, myOut, pairOut.myHopping, pairOut.myWalking);
    showOn(m_theirs, theirOut, pairOut.partnerHopping, pairOut.partnerWalking);

    // Followers read the root positions, so they are placed after the pets have moved.
    placeFollowers();
}

void PetScene::placeFollowers()
{
    const double lift = m_bubble ? m_bubble->accumulatedFrame().height() + 8 : 0;
    const double width = size().width();
    const double height = size().height();
    for (const Follower &f : m_followers) {
        const QRectF frame = f.node->accumulatedFrame();
        const double halfW = frame.width() / 2;
        const QPointF root = f.owner->root->position();
        // A follower 100 wide in a scene of 800 keeps its middle between 54 and 746. If the scene
        // is too narrow for it, the left margin wins and the right side runs over.
        const double x =
            std::min(std::max(root.x(), halfW + 4), std::max(halfW + 4, width - halfW - 4));
        const double wanted = root.y() + f.offset + (f.aboveBubble ? lift : 0);
        // In a scene 300 high, a follower 40 high is held at 276 or lower, which leaves 4 above
        // it.
        const double highest = std::max(height - frame.height() / 2 - 4, 0.0);
        f.node->setPosition({x, std::min(wanted, highest)});
    }
}

QRectF PetScene::hitBox(const PetNode &pet)
{
    const QPointF p = pet.root->position();
    const QSizeF s = pet.size();
    // Narrower and lower than the sprite: a pet of 96 by 96 gets a box 67.2 wide, centred on the
    // root, and 76.8 high, starting at the feet.
    return {p.x() - 0.35 * s.width(), p.y(), 0.7 * s.width(), 0.8 * s.height()};
}

PetNode *PetScene::hitTest(QPointF point) const
{
    // A pet that has nothing to show cannot be seen, so it must not swallow clicks.
    const auto inside = [&](const PetNode &pet) {
        const QRectF box = hitBox(pet);
        return pet.hasFrames() && point.x() >= box.left() && point.x() < box.right() &&
               point.y() >= box.top() && point.y() < box.bottom();
    };
    auto *mine = const_cast<PetNode *>(&m_mine);
    auto *theirs = const_cast<PetNode *>(&m_theirs);
    const bool inMine = inside(m_mine);
    const bool inTheirs = m_pair.hasPartner() && inside(m_theirs);
    if (inMine && inTheirs) {
        // Where the boxes overlap, the pet whose middle is nearer sideways gets the click; an
        // equal distance goes to the own pet.
        const double dMine = std::abs(point.x() - m_mine.root->position().x());
        const double dTheirs = std::abs(point.x() - m_theirs.root->position().x());
        return dTheirs < dMine ? theirs : mine;
    }
    if (inMine)
        return mine;
    if (inTheirs)
        return theirs;
    return nullptr;
}

bool PetScene::isInteractive(QPointF point) const
{
    // While a press lasts, each point counts, so a quick pointer that leaves the pet does not lose
    // the drag. interactiveAreas() answers the same way with the whole scene.
    if (m_drag)
        return true;
    if (hitTest(point))
        return true;
    return std::any_of(m_stuck.begin(), m_stuck.end(), [&](const SceneNode::Ptr &s) {
        return s->accumulatedFrame().contains(point);
    });
}

std::vector<QRectF> PetScene::interactiveAreas() const
{
    if (m_drag)
        return {QRectF(QPointF(0, 0), size())};
    std::vector<QRectF> areas;
    if (m_mine.hasFrames())
        areas.push_back(hitBox(m_mine));
    if (m_pair.hasPartner() && m_theirs.hasFrames())
        areas.push_back(hitBox(m_theirs));
    for (const SceneNode::Ptr &s : m_stuck)
        areas.push_back(s->accumulatedFrame());
    return areas;
}

void PetScene::mouseDown(QPointF point)
{
    // Searched from the back, so of overlapping notes the one added last is hit; stuck notes also
    // come before the pets.
    for (auto it = m_stuck.rbegin(); it != m_stuck.rend(); ++it) {
        if ((*it)->accumulatedFrame().contains(point)) {
            // A copy of the pointer, not a reference into m_stuck, keeps the node alive should
            // dismiss() take it out of the list.
            const SceneNode::Ptr hit = *it;
            dismiss(hit);
            return;
        }
    }
    PetNode *pet = hitTest(point);
    if (!pet)
        return;
    const PairOutput out = m_pair.output();
    m_drag = Press{point, QPointF(out.centerX, out.centerY), pet == &m_mine};
}

void PetScene::mouseDragged(QPointF point)
{
    if (!m_drag)
        return;
    Press &press = *m_drag;
    if (!press.moved) {
        // Both axes must stay within 3; a move of 4 along one of them starts the drag.
        if (std::abs(point.x() - press.start.x()) <= dragThreshold &&
            std::abs(point.y() - press.start.y()) <= dragThreshold)
            return;
        m_pair.beginDrag(press.mine);
        // The drag counts from here and not from the press, so the pair does not jump by the
        // threshold. Pressed at 100 and dragged to 104, it stays in place; at 110 it has moved by
        // 6.
        press.start = point;
        const PairOutput out = m_pair.output();
        // The centre is read again, since the pair may have walked on between the press and the
        // start of the drag.
        press.startCentre = QPointF(out.centerX, out.centerY);
        press.moved = true;
    }
    m_pair.dragTo(point.x() - press.start.x() + press.startCentre.x(),
                  press.startCentre.y() + (point.y() - press.start.y()));
}

void PetScene::mouseUp(QPointF)
{
    if (!m_drag)
        return;
    // The press is copied and cleared before the signals go out, so a slot that calls back into
    // the scene finds no press in progress.
    const Press press = *m_drag;
    m_drag.reset();
    if (press.moved) {
        m_pair.endDrag();
        return;
    }
    if (press.mine)
        Q_EMIT ownPetClicked();
    else
        Q_EMIT partnerPetClicked();
}

void PetScene::cancelPress()
{
    if (!m_drag)
        return;
    // A drag under way must still be ended in the pair; a press that has not moved is dropped
    // without a click.
    const bool moved = m_drag->moved;
    m_drag.reset();
    if (moved)
        m_pair.endDrag();
}

} // namespace pomelet
