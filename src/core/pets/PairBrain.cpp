/*
 * Moves two pets about the screen as a pair with one shared centre. When a move starts, the centre
 * jumps to the destination at once, and update() then steps each pet towards its place half a gap
 * from it. The leading side starts random walks and queues positions for takePairPosition();
 * positions from the other side arrive through receive() as fractions of the screen, so the two
 * screens may differ in size. A drag overrides both. Changed members or geometry put the pets
 * straight in their places. Time comes from the injected clock.
 */
#include "core/pets/PairBrain.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <utility>

namespace pomelet {

namespace {

bool isFiniteNonNegative(double value)
{
    return std::isfinite(value) && value >= 0;
}

bool isAscii(const std::string &text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Text order of the member ids: canonically equivalent ids are equal, others compare by
// code point (UTF-8 byte order is code point order). The server's ids are ASCII.
int compareIds(const std::string &a, const std::string &b)
{
    // Normalisation leaves ASCII unchanged, so this shortcut gives the same order without the
    // conversions.
    if (isAscii(a) && isAscii(b))
        return a.compare(b);
    const auto nfc = [](const std::string &s) {
        // An e followed by a combining acute accent thus equals the single character é.
        return QString::fromStdString(s).normalized(QString::NormalizationForm_C).toStdString();
    };
    return nfc(a).compare(nfc(b));
}

// Limited to [0, 1]; a value that is not a number gives 0.
double unit(double value)
{
    // std::clamp would pass NaN through.
    return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
}

// The caller makes sure that the step is shorter than the distance left; a longer one would
// overshoot.
double moveTowards(double from, double to, double step)
{
    return to > from ? from + step : from - step;
}

} // namespace

// Only the clock's address is kept, so the clock must outlive this object.
PairBrain::PairBrain(std::string myMemberID, const Clock &clock, AnyRandom rng)
    : m_myMemberID(std::move(myMemberID)), m_clock(&clock), m_rng(std::move(rng))
{
    const TimePoint now = m_clock->now();
    m_lastUpdate = now;
    // A provisional value, which snapPets() brings into the legal range.
    m_center = 500;
    snapPets();
    scheduleWander(now);
}

PairBrain::PairBrain(std::string myMemberID, AnyRandom rng)
    : PairBrain(std::move(myMemberID), SystemClock::shared(), std::move(rng))
{}

// Like the other setters, refuses an unusable value by returning false and keeping the old one. A
// new gap does not shift pets at rest; it shows from the next move, snap or drag.
bool PairBrain::setGap(double points)
{
    if (!isFiniteNonNegative(points))
        return false;
    m_gap = points;
    return true;
}

bool PairBrain::setWalkSpeed(double pointsPerSecond)
{
    if (!isFiniteNonNegative(pointsPerSecond))
        return false;
    m_walkSpeed = pointsPerSecond;
    return true;
}

bool PairBrain::setHopSpeed(double pointsPerSecond)
{
    if (!isFiniteNonNegative(pointsPerSecond))
        return false;
    m_hopSpeed = pointsPerSecond;
    return true;
}

bool PairBrain::setFollowDelay(double seconds)
{
    if (!isFiniteNonNegative(seconds))
        return false;
    m_followDelay = seconds;
    return true;
}

// A pause already scheduled keeps its time; the new range applies from the next draw.
bool PairBrain::setIdlePause(ClosedRange seconds)
{
    if (!seconds.isValid() || seconds.lower < 0)
        return false;
    m_idlePause = seconds;
    return true;
}

bool PairBrain::setMinWalkDistance(double points)
{
    if (!isFiniteNonNegative(points))
        return false;
    m_minWalkDistance = points;
    return true;
}

// Finite values outside 0 to 1 are accepted: startWander() compares a draw from that range with
// the chance, so a negative one never matches and one above 1 always does.
bool PairBrain::setFloorChance(double probability)
{
    if (!std::isfinite(probability))
        return false;
    m_floorChance = probability;
    return true;
}

bool PairBrain::setDragGrace(double seconds)
{
    if (!isFiniteNonNegative(seconds))
        return false;
    m_dragGrace = seconds;
    return true;
}

bool PairBrain::setSendInterval(double seconds)
{
    if (!isFiniteNonNegative(seconds))
        return false;
    m_sendInterval = seconds;
    return true;
}

bool PairBrain::setTeleportFraction(double fraction)
{
    if (!isFiniteNonNegative(fraction))
        return false;
    m_teleportFraction = fraction;
    return true;
}

bool PairBrain::setHeartInterval(ClosedRange seconds)
{
    if (!seconds.isValid() || seconds.lower < 0)
        return false;
    m_heartInterval = seconds;
    return true;
}

// When each side runs this with the two ids swapped, different ids put one pet on the left and the
// other on the right.
PairSide PairBrain::mySide() const
{
    if (!hasPartner() || (!m_idsEqual && m_mineSortsFirst))
        return PairSide::Left;
    return PairSide::Right;
}

double PairBrain::offset(PairSide side) const
{
    return hasPartner() ? sign(side) * m_gap / 2 : 0.0;
}

double PairBrain::normalizedX() const
{
    return unit(m_center / m_screenWidth);
}

double PairBrain::normalizedY() const
{
    // The band may have no height, whereas setGeometry() keeps the width at 1 or more.
    return m_bandHeight <= 0 ? 0.0 : unit(m_centerY / m_bandHeight);
}

// Decides which side may start walks and queue positions. A drag here gives the lead and keeps it
// for the grace period; without a partner online this side leads too. Otherwise the id that sorts
// first leads, which both sides can work out without a message.
bool PairBrain::isLeader(TimePoint now) const
{
    if (m_dragging || now < m_dragLeadershipUntil || !hasPartner() || !m_partnerOnline)
        return true;
    return !m_idsEqual && m_mineSortsFirst;
}

bool PairBrain::isMoving() const
{
    return m_dragging || !m_me.isIdle() || !m_them.isIdle();
}

bool PairBrain::isCuddling() const
{
    const bool meCalm =
        m_myPresence == PresenceState::Active || m_myPresence == PresenceState::Idle;
    // An unknown partner presence counts as calm.
    const bool partnerCalm = !m_partnerPresence || *m_partnerPresence == PresenceState::Active ||
                             *m_partnerPresence == PresenceState::Idle;
    return hasPartner() && m_partnerOnline && !m_dragging && m_me.isIdle() && m_them.isIdle() &&
           !m_myReacting && !m_partnerReacting && meCalm && partnerCalm;
}

void PairBrain::setMembers(std::string me, std::optional<std::string> partner)
{
    m_myMemberID = std::move(me);
    m_partnerMemberID = std::move(partner);
    if (m_partnerMemberID) {
        const int order = compareIds(m_myMemberID, *m_partnerMemberID);
        m_idsEqual = order == 0;
        m_mineSortsFirst = order < 0;
    } else {
        m_idsEqual = false;
        m_mineSortsFirst = true;
        // Cleared so that a former partner's presence no longer counts when update() decides about
        // walks.
        m_partnerPresence.reset();
        m_partnerOnline = false;
    }
    // Offsets and legal range depend on having a partner, so both pets are placed afresh.
    snapPets();
}

void PairBrain::setPartner(std::optional<PresenceState> presence, bool online)
{
    m_partnerPresence = presence;
    m_partnerOnline = online;
}

void PairBrain::setReacting(bool mine, bool partner)
{
    m_myReacting = mine;
    m_partnerReacting = partner;
}

// Least distance between the centre and a screen edge: with a margin of 30 and a gap of 60 it is
// 60 for a pair and 30 for a lone pet.
double PairBrain::halfSpan() const
{
    return m_margin + (hasPartner() ? m_gap / 2 : 0.0);
}

double PairBrain::legalCenter(double c) const
{
    const double hs = halfSpan();
    // Too narrow for the pair, so it stands in the middle. This also keeps the bounds of
    // std::clamp in order; with a width of 1000 and a half span of 60 they are 60 and 940.
    if (m_screenWidth <= 2 * hs)
        return m_screenWidth / 2;
    return std::clamp(std::isnan(c) ? 0.0 : c, hs, m_screenWidth - hs);
}

double PairBrain::legalHeight(double y) const
{
    return std::clamp(std::isnan(y) ? 0.0 : y, 0.0, std::max(m_bandHeight, 0.0));
}

// Replaces both motions with fresh ones, which drops any targets, start times and walking flags.
void PairBrain::snapPets()
{
    m_center = legalCenter(m_center);
    m_centerY = legalHeight(m_centerY);
    m_me = Motion{};
    m_me.x = m_center + myOffset();
    m_me.y = m_centerY;
    m_them = Motion{};
    m_them.x = m_center + partnerOffset();
    m_them.y = m_centerY;
}

void PairBrain::setGeometry(double screenWidth, double margin, std::optional<double> bandHeight)
{
    // Inputs are bounded before the comparison below, because NaN equals nothing and would make
    // each call look like a change.
    const double w = std::isnan(screenWidth) ? 1.0 : std::max(screenWidth, 1.0);
    const double m = std::isnan(margin) ? 0.0 : std::clamp(margin, 0.0, w / 2);
    const double b0 = bandHeight.value_or(m_bandHeight);
    const double b = std::isnan(b0) ? 0.0 : std::max(b0, 0.0);
    if (w == m_screenWidth && m == m_margin && b == m_bandHeight)
        return;

    // The place is kept as a fraction of the old size, so it must be read before the fields
    // change: a centre of 500 on a width of 1000 becomes 400 on 800.
    const double fx = unit(m_center / m_screenWidth);
    const double fy = m_bandHeight > 0 ? unit(m_centerY / m_bandHeight) : 0.0;
    m_screenWidth = w;
    m_margin = m;
    m_bandHeight = b;
    // halfSpan() reads m_margin, so it is called after the new margin is stored.
    const double hs = halfSpan();
    m_center = w <= 2 * hs ? w / 2 : std::clamp(fx * w, hs, w - hs);
    m_centerY = std::clamp(fy * b, 0.0, b);
    snapPets();
}

// Moves each axis on its own by speed × dt and clears its target on arrival. At 60 points per
// second and a dt of 0.1 the step is 6: a pet 20 points away ends 14 away, one 5 points away lands
// exactly on the target.
void PairBrain::advance(Motion &motion, TimePoint now, double dt) const
{
    // A pet whose start time lies ahead stands still but keeps its target; this is how the
    // follower lags.
    if (motion.isIdle() || now < motion.startAt) {
        motion.walking = false;
        motion.hopping = false;
        return;
    }
    motion.walking = false;
    if (motion.targetX) {
        const double step = m_walkSpeed * dt;
        if (step >= std::abs(*motion.targetX - motion.x)) {
            motion.x = *motion.targetX;
            motion.targetX.reset();
        } else {
            motion.x = moveTowards(motion.x, *motion.targetX, step);
            motion.walking = true;
        }
    }
    motion.hopping = false;
    if (motion.targetY) {
        const double step = m_hopSpeed * dt;
        if (step >= std::abs(*motion.targetY - motion.y)) {
            motion.y = *motion.targetY;
            motion.targetY.reset();
        } else {
            motion.y = moveTowards(motion.y, *motion.targetY, step);
            motion.hopping = true;
        }
    }
}

// The centre takes its final value immediately, and the pet that does not lead sets off
// m_followDelay later.
void PairBrain::startMove(double x, double y, bool mineLeads, TimePoint now)
{
    m_center = legalCenter(x);
    m_centerY = legalHeight(y);
    m_me.targetX = m_center + myOffset();
    m_me.targetY = m_centerY;
    m_them.targetX = m_center + partnerOffset();
    m_them.targetY = m_centerY;
    m_me.startAt = mineLeads ? now : now + m_followDelay;
    m_them.startAt = mineLeads ? now + m_followDelay : now;
}

void PairBrain::scheduleWander(TimePoint now)
{
    m_nextWanderAt = now + uniformReal(m_rng, m_idlePause.lower, m_idlePause.upper);
}

void PairBrain::startWander(TimePoint now)
{
    // Asking for the two screen edges yields the ends of the legal range.
    const double lo = legalCenter(0);
    const double hi = legalCenter(m_screenWidth);
    const double span = hi - lo;
    // No room to walk. A new pause is drawn so that this is not tried again at each update.
    if (!(span > 1)) {
        scheduleWander(now);
        return;
    }
    double target = uniformReal(m_rng, lo, hi);
    // Capped at half the span, a distance that can be reached from anywhere in it: in a range of
    // 60 to 940, a minimum of 600 becomes 440.
    const double minDistance = std::min(m_minWalkDistance, 0.5 * span);
    for (int more = 0; more < 8 && std::abs(target - m_center) < minDistance; ++more)
        target = uniformReal(m_rng, lo, hi);
    // After eight redraws that are still too near, the farther end is taken; it is at least half
    // the span away.
    if (std::abs(target - m_center) < minDistance)
        target = (hi - m_center) < (m_center - lo) ? lo : hi;

    double height = 0;
    if (m_bandHeight > 0 && !(uniformReal(m_rng, 0.0, 1.0) < m_floorChance))
        height = uniformReal(m_rng, 0.0, m_bandHeight);

    startMove(target, height, true, now);
    // Comes after startMove() so that the destination is sent, not the place being left.
    queueSend(true);
}

// There is one slot, so a newer position replaces an unsent one. The immediate flag is inherited,
// which keeps a later drag step from delaying an urgent send.
void PairBrain::queueSend(bool immediate)
{
    if (!isLeader(m_clock->now()))
        return;
    const bool keepImmediate = m_pending && m_pending->immediate;
    m_pending = Pending{position(), immediate || keepImmediate};
}

std::optional<PairPosition> PairBrain::takePairPosition()
{
    if (!m_pending)
        return std::nullopt;
    const TimePoint now = m_clock->now();
    // Too early: the position stays pending for a later call. An immediate one skips this wait but
    // still restarts the interval.
    if (!m_pending->immediate && now - m_lastSentAt < m_sendInterval)
        return std::nullopt;
    const PairPosition out = m_pending->position;
    m_pending.reset();
    m_lastSentAt = now;
    return out;
}

void PairBrain::beginDrag(bool mine)
{
    m_dragging = true;
    m_dragIsMine = mine;
    const Motion &held = mine ? m_me : m_them;
    // Worked back from where the held pet is now, since during a walk m_center is already at the
    // destination and the pair would jump there.
    const double cx = held.x - (mine ? myOffset() : partnerOffset());
    m_center = legalCenter(cx);
    m_centerY = legalHeight(held.y);
    m_me.targetX.reset();
    m_me.targetY.reset();
    m_them.targetX.reset();
    m_them.targetY.reset();
}

// Moves only the centre; update() brings the pets along.
void PairBrain::dragTo(double centerX, double centerY)
{
    if (!m_dragging)
        return;
    m_center = legalCenter(centerX);
    m_centerY = legalHeight(centerY);
    queueSend(false);
}

void PairBrain::endDrag()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    const TimePoint now = m_clock->now();
    // Set before queueSend(), whose leader check could otherwise refuse the final position now
    // that m_dragging is false.
    m_dragLeadershipUntil = now + m_dragGrace;
    // Both pets settle at once here, without the follow delay of startMove().
    m_me.targetX = m_center + myOffset();
    m_me.targetY = m_centerY;
    m_me.startAt = now;
    m_them.targetX = m_center + partnerOffset();
    m_them.targetY = m_centerY;
    m_them.startAt = now;
    scheduleWander(now);
    queueSend(true);
}

void PairBrain::receive(const PairPosition &position)
{
    // A drag here wins; the received position is dropped, not kept for later.
    if (m_dragging)
        return;
    const double cx = legalCenter(unit(position.x) * m_screenWidth);
    const double cy = legalHeight(unit(position.y) * m_bandHeight);
    // With a fraction of 0.5 and a width of 1000, a centre more than 500 points away is jumped to,
    // not walked to. Height plays no part in the choice.
    if (std::abs(cx - m_center) > m_teleportFraction * m_screenWidth) {
        m_center = cx;
        m_centerY = cy;
        snapPets();
    } else {
        startMove(cx, cy, false, m_clock->now());
    }
    // A received move also restarts the pause before this side's next walk.
    scheduleWander(m_clock->now());
}

void PairBrain::setPosition(const PairPosition &position)
{
    m_center = legalCenter(unit(position.x) * m_screenWidth);
    m_centerY = legalHeight(unit(position.y) * m_bandHeight);
    snapPets();
}

void PairBrain::setHearts(bool active)
{
    // Repeating the same value must not restart the countdown.
    if (active == m_heartsActive)
        return;
    m_heartsActive = active;
    m_heartDue = false;
    if (active)
        m_nextHeartAt =
            m_clock->now() + uniformReal(m_rng, m_heartInterval.lower, m_heartInterval.upper);
    else
        m_nextHeartAt = distantFuture;
}

bool PairBrain::takeHeart()
{
    // Hearts do not add up: several that fell due since the last call count as one.
    return std::exchange(m_heartDue, false);
}

PairOutput PairBrain::update()
{
    const TimePoint now = m_clock->now();
    // After a long gap between updates, a pet at 60 points per second moves at most 15 points; a
    // clock that steps back gives 0.
    const double dt = std::clamp(now - m_lastUpdate, 0.0, 0.25);
    m_lastUpdate = now;

    if (m_dragging) {
        // The share of the remaining distance covered in this update: with a delay of 0.5 and a dt
        // of 0.1 it is 0.2, so a lag of 100 points shrinks to 80. The floor of 0.001 avoids
        // dividing by zero, and the cap of 1 prevents overshoot.
        const double k = std::min(dt / std::max(m_followDelay, 0.001), 1.0);
        Motion &held = m_dragIsMine ? m_me : m_them;
        Motion &other = m_dragIsMine ? m_them : m_me;
        held.x = m_center + (m_dragIsMine ? myOffset() : partnerOffset());
        held.y = m_centerY;
        held.walking = false;
        held.hopping = false;
        const double dx = m_center + (m_dragIsMine ? partnerOffset() : myOffset()) - other.x;
        const double dy = m_centerY - other.y;
        // The lag shrinks by a share each time and may never reach zero, so under half a point
        // counts as standing.
        other.walking = std::abs(dx) > 0.5;
        other.hopping = std::abs(dy) > 0.5;
        other.x += k * dx;
        other.y += k * dy;
    } else {
        const bool wasMoving = !m_me.isIdle() || !m_them.isIdle();
        advance(m_me, now, dt);
        advance(m_them, now, dt);
        const bool bothIdle = m_me.isIdle() && m_them.isIdle();
        // The pause runs from the end of a walk, not from its start.
        if (wasMoving && bothIdle)
            scheduleWander(now);
        // One active person is enough for a walk, and an online partner of unknown presence counts
        // as active.
        const bool partnerFree =
            m_partnerOnline && (!m_partnerPresence || *m_partnerPresence == PresenceState::Active);
        if ((m_myPresence == PresenceState::Active || partnerFree) && isLeader(now) && bothIdle &&
            now >= m_nextWanderAt)
            startWander(now);
    }

    if (m_heartsActive && now >= m_nextHeartAt) {
        m_heartDue = true;
        // Counted from now, not from the missed time, so a long gap does not cause a burst.
        m_nextHeartAt = now + uniformReal(m_rng, m_heartInterval.lower, m_heartInterval.upper);
    }
    return output();
}

// Changes nothing, so it can be read between updates without moving the pets.
PairOutput PairBrain::output() const
{
    PairOutput out;
    out.centerX = m_center;
    out.centerY = m_centerY;
    out.mySide = mySide();
    out.myX = m_me.x;
    out.myY = m_me.y;
    out.partnerX = m_them.x;
    out.partnerY = m_them.y;
    out.myWalking = m_me.walking;
    out.myHopping = m_me.hopping;
    out.partnerWalking = m_them.walking;
    out.partnerHopping = m_them.hopping;
    out.isLeader = isLeader();
    out.isMoving = isMoving();
    out.isCuddling = isCuddling();
    out.hasPartner = hasPartner();
    return out;
}

} // namespace pomelet
