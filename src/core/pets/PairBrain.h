// The couple's choreography: one pair centre on the floor line at a height within the roam
// band, each pet in a fixed slot beside it (the same sides on both computers), wanders, drags
// that move the whole pair, the positions this computer reports, cuddling and hearts.
//
// Which computer leads is never stored: it follows from the drag state, the drag grace, the
// partner's online flag and the two member ids each time it is asked. Only the leader starts
// wanders and queues positions; the other follows what it receives.
//
// x is in points from the screen's left edge, y in points above the bottom of the band. Time
// comes only from the injected clock and chance only from the injected source.
#pragma once

#include "core/pets/ClosedRange.h"
#include "core/pets/PairOutput.h"
#include "core/pets/PairSide.h"
#include "core/records/AnyRandom.h"
#include "core/records/Clock.h"
#include "core/records/PairPosition.h"
#include "core/records/Presence.h"

#include <optional>
#include <string>

namespace pomelet {

class PairBrain
{
public:
    // The clock must outlive the brain.
    PairBrain(std::string myMemberID, const Clock &clock, AnyRandom rng);
    PairBrain(std::string myMemberID, AnyRandom rng);

    // Tuning. A value that would break its meaning (negative, not finite, an inverted
    // range) is refused and the current one kept; the setters say whether they took it.
    double gap() const { return m_gap; }
    bool setGap(double points);
    double walkSpeed() const { return m_walkSpeed; }
    bool setWalkSpeed(double pointsPerSecond);
    double hopSpeed() const { return m_hopSpeed; }
    bool setHopSpeed(double pointsPerSecond);
    double followDelay() const { return m_followDelay; }
    bool setFollowDelay(double seconds);
    ClosedRange idlePause() const { return m_idlePause; }
    bool setIdlePause(ClosedRange seconds);
    double minWalkDistance() const { return m_minWalkDistance; }
    bool setMinWalkDistance(double points);
    double floorChance() const { return m_floorChance; }
    bool setFloorChance(double probability);
    double dragGrace() const { return m_dragGrace; }
    bool setDragGrace(double seconds);
    double sendInterval() const { return m_sendInterval; }
    bool setSendInterval(double seconds);
    double teleportFraction() const { return m_teleportFraction; }
    bool setTeleportFraction(double fraction);
    ClosedRange heartInterval() const { return m_heartInterval; }
    bool setHeartInterval(ClosedRange seconds);

    const std::string &myMemberID() const { return m_myMemberID; }
    const std::optional<std::string> &partnerMemberID() const { return m_partnerMemberID; }
    PresenceState myPresence() const { return m_myPresence; }
    std::optional<PresenceState> partnerPresence() const { return m_partnerPresence; }
    bool partnerOnline() const { return m_partnerOnline; }
    double screenWidth() const { return m_screenWidth; }
    double bandHeight() const { return m_bandHeight; }
    double margin() const { return m_margin; }

    bool hasPartner() const { return m_partnerMemberID.has_value(); }
    PairSide mySide() const;
    // 0 without a partner, else half the gap towards the side.
    double offset(PairSide side) const;
    double normalizedX() const;
    double normalizedY() const;
    PairPosition position() const { return {normalizedX(), normalizedY()}; }
    bool isLeader(TimePoint now) const;
    bool isLeader() const { return isLeader(m_clock->now()); }
    bool isDragging() const { return m_dragging; }
    bool isMoving() const;
    bool isCuddling() const;

    // Every change of members snaps the pets to their slots.
    void setMembers(std::string me, std::optional<std::string> partner);
    void setMyPresence(PresenceState presence) { m_myPresence = presence; }
    void setPartner(std::optional<PresenceState> presence, bool online);
    void setReacting(bool mine, bool partner);
    // Keeps the pair at the same fraction of the screen; none keeps the band height.
    void setGeometry(double screenWidth, double margin,
                     std::optional<double> bandHeight = std::nullopt);

    void beginDrag(bool mine);
    void dragTo(double centerX, double centerY);
    void endDrag();

    // The position to send now, if any: at most one per send interval, except the one that
    // starts a wander or ends a drag, which leaves at the next call.
    std::optional<PairPosition> takePairPosition();
    // A position from the partner's computer: walked to when near, jumped to when far.
    void receive(const PairPosition &position);
    // Places the pair at once (the position the server hands over on connecting).
    void setPosition(const PairPosition &position);

    void setHearts(bool active);
    bool heartsActive() const { return m_heartsActive; }
    bool takeHeart();

    PairOutput update();
    PairOutput output() const;

private:
    struct Motion
    {
        double x = 0;
        double y = 0;
        std::optional<double> targetX;
        std::optional<double> targetY;
        TimePoint startAt = distantPast;
        bool walking = false;
        bool hopping = false;

        bool isIdle() const { return !targetX && !targetY; }
        bool operator==(const Motion &) const = default;
    };
    struct Pending
    {
        PairPosition position;
        bool immediate;
    };

    double halfSpan() const;
    double legalCenter(double c) const;
    double legalHeight(double y) const;
    double myOffset() const { return offset(mySide()); }
    double partnerOffset() const { return offset(opposite(mySide())); }
    void snapPets();
    void advance(Motion &motion, TimePoint now, double dt) const;
    void startMove(double x, double y, bool mineLeads, TimePoint now);
    void scheduleWander(TimePoint now);
    void startWander(TimePoint now);
    void queueSend(bool immediate);

    double m_gap = 34;
    double m_walkSpeed = 40;
    double m_hopSpeed = 90;
    double m_followDelay = 0.25;
    ClosedRange m_idlePause{6, 18};
    double m_minWalkDistance = 60;
    double m_floorChance = 0.4;
    double m_dragGrace = 2;
    double m_sendInterval = 0.1;
    double m_teleportFraction = 0.5;
    ClosedRange m_heartInterval{8, 15};

    std::string m_myMemberID;
    std::optional<std::string> m_partnerMemberID;
    // With a partner: whether the two ids are equal and whether one's own sorts first,
    // worked out once per change of members.
    bool m_idsEqual = false;
    bool m_mineSortsFirst = true;
    PresenceState m_myPresence = PresenceState::Active;
    std::optional<PresenceState> m_partnerPresence;
    bool m_partnerOnline = false;
    double m_screenWidth = 1000;
    double m_bandHeight = 0;
    double m_margin = 0;
    const Clock *m_clock;
    AnyRandom m_rng;
    double m_center = 0;
    double m_centerY = 0;
    Motion m_me;
    Motion m_them;
    bool m_myReacting = false;
    bool m_partnerReacting = false;
    bool m_dragging = false;
    bool m_dragIsMine = true;
    TimePoint m_dragLeadershipUntil = distantPast;
    TimePoint m_nextWanderAt = 0;
    std::optional<Pending> m_pending;
    TimePoint m_lastSentAt = distantPast;
    bool m_heartsActive = false;
    TimePoint m_nextHeartAt = distantFuture;
    bool m_heartDue = false;
    TimePoint m_lastUpdate = 0;
};

} // namespace pomelet
