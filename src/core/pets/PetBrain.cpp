/*
 * Runs one pet as a lasting base animation with a timed reaction laid over it. The presence,
 * online and preview setters recompute the base at once, but walks advance and reactions expire
 * only in update, so it has to be called regularly. The walk target links the two halves: a base
 * other than idle or walk clears it, while a reaction merely pauses the movement. The output is
 * assembled from this state without changing it.
 */
#include "core/pets/PetBrain.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace pomelet {

namespace {

bool isFree(PetAnimation animation)
{
    return animation == PetAnimation::Idle || animation == PetAnimation::Walk;
}

bool isFiniteNonNegative(double value)
{
    return std::isfinite(value) && value >= 0;
}

} // namespace

PetBrain::PetBrain(const Clock &clock, AnyRandom rng, AnimsFile anims, bool preview)
    : m_online(preview), m_preview(preview), m_clock(&clock), m_rng(std::move(rng)),
      m_anims(std::move(anims))
{
    if (preview)
        m_presence = PresenceState::Active;
    cacheAnimTimings();
    const TimePoint now = m_clock->now();
    m_nextWalkAt = now;
    m_baseStartedAt = now;
    // Starts the elapsed time here, so the first update does not count from time zero.
    m_lastUpdate = now;
    // The base starts as idle, so the rule schedules nothing here.
    m_baseAnim = baseRule(m_baseAnim, now);
    // Gives the first walk its pause: with the default range it starts 3 to 9 seconds after
    // construction at the earliest.
    scheduleIdle(now);
}

PetBrain::PetBrain(AnyRandom rng, AnimsFile anims, bool preview)
    : PetBrain(SystemClock::shared(), std::move(rng), std::move(anims), preview)
{}

bool PetBrain::setWalkSpeed(double pointsPerSecond)
{
    if (!isFiniteNonNegative(pointsPerSecond))
        return false;
    m_walkSpeed = pointsPerSecond;
    return true;
}

bool PetBrain::setIdlePause(ClosedRange seconds)
{
    if (!seconds.isValid() || seconds.lower < 0)
        return false;
    m_idlePause = seconds;
    return true;
}

bool PetBrain::setMinWalkDistance(double points)
{
    if (!isFiniteNonNegative(points))
        return false;
    m_minWalkDistance = points;
    return true;
}

void PetBrain::setPartner(std::optional<PresenceState> presence, bool online)
{
    m_presence = presence;
    m_online = online;
    refreshBase();
}

void PetBrain::setPresence(std::optional<PresenceState> presence)
{
    m_presence = presence;
    refreshBase();
}

void PetBrain::setOnline(bool online)
{
    m_online = online;
    refreshBase();
}

void PetBrain::setPreview(bool preview)
{
    m_preview = preview;
    refreshBase();
}

void PetBrain::setBounds(double minX, double maxX)
{
    // A bound that is not a number would poison every position after it.
    if (std::isnan(minX) || std::isnan(maxX))
        return;
    m_minX = std::min(minX, maxX);
    m_maxX = std::max(minX, maxX);
    m_x = std::clamp(m_x, m_minX, m_maxX);
    if (m_targetX)
        m_targetX = std::clamp(*m_targetX, m_minX, m_maxX);
}

void PetBrain::setPosition(double x)
{
    // A clamp would let a value that is not a number through, so that case goes to the left bound.
    m_x = std::isnan(x) ? m_minX : std::clamp(x, m_minX, m_maxX);
    // Placing the pet cancels its walk and starts a fresh pause; a pet already standing keeps the
    // pause it has.
    if (m_targetX) {
        m_targetX.reset();
        scheduleIdle(m_clock->now());
    }
}

void PetBrain::setAnims(AnimsFile anims)
{
    m_anims = std::move(anims);
    // Output and reaction lengths read the cached arrays, so they must be rebuilt with each new
    // table.
    cacheAnimTimings();
}

void PetBrain::cacheAnimTimings()
{
    for (PetAnimation animation : allPetAnimations) {
        const AnimSpec row = m_anims.animSpec(animation);
        const double cycle = row.cycleDuration();
        const auto i = static_cast<size_t>(animation);
        m_loops[i] = row.loop;
        // A looping animation has no end of its own, so as a reaction it runs two cycles but at
        // least 2 seconds: a 0.75 s cycle gives 2 s, a 1.5 s cycle gives 3 s.
        m_reactionDurations[i] = row.loop ? std::max(2 * cycle, 2.0) : cycle;
    }
}

double PetBrain::reactionDuration(PetAnimation animation) const
{
    return m_reactionDurations[static_cast<size_t>(animation)];
}

void PetBrain::handle(const PetEvent &event)
{
    const PetAnimation animation = event.reactionAnimation();
    const TimePoint now = m_clock->now();
    // Replaces a reaction still running. The end is fixed now, so a later change of table does not
    // move it.
    m_reaction = Reaction{animation, now, now + reactionDuration(animation)};
}

void PetBrain::scheduleIdle(TimePoint now)
{
    m_nextWalkAt = now + uniformReal(m_rng, m_idlePause.lower, m_idlePause.upper);
}

// Picks the base from preview first, then online, then presence; online with no known presence
// counts as active. It also has side effects: a presence pose drops the walk target, and returning
// from one to free roaming schedules a new pause.
PetAnimation PetBrain::baseRule(PetAnimation old, TimePoint now)
{
    PetAnimation pose = PetAnimation::Idle;
    bool free = false;
    if (m_preview) {
        free = true;
    } else if (m_online) {
        switch (m_presence.value_or(PresenceState::Active)) {
        case PresenceState::Focusing:
            pose = PetAnimation::Focus;
            break;
        case PresenceState::Idle:
            pose = PetAnimation::Sit;
            break;
        case PresenceState::Away:
            pose = PetAnimation::Sleep;
            break;
        case PresenceState::Active:
            free = true;
            break;
        }
    } else {
        pose = PetAnimation::Sleep;
    }
    if (!free) {
        m_targetX.reset();
        return pose;
    }
    // Leaving a presence pose: the next walk waits a fresh pause.
    if (!isFree(old))
        scheduleIdle(now);
    return m_targetX ? PetAnimation::Walk : PetAnimation::Idle;
}

void PetBrain::refreshBase()
{
    const TimePoint now = m_clock->now();
    const PetAnimation old = m_baseAnim;
    const PetAnimation next = baseRule(old, now);
    // An unchanged base keeps its start time, so setting the same presence again does not restart
    // the animation.
    if (next != old) {
        m_baseAnim = next;
        m_baseStartedAt = now;
    }
}

void PetBrain::startWalk()
{
    const double span = m_maxX - m_minX;
    // Bounds a point or less apart leave no room to walk, so the pet waits another pause instead
    // of trying again on every update.
    if (!(span > 1)) {
        scheduleIdle(m_clock->now());
        return;
    }
    double target = uniformReal(m_rng, m_minX, m_maxX);
    // Capped at half the span so that at least one end is far enough from any position: with
    // bounds 0 to 100 and the default 60, the minimum is 50.
    const double minDistance = std::min(m_minWalkDistance, 0.5 * span);
    for (int more = 0; more < 8 && std::abs(target - m_x) < minDistance; ++more)
        target = uniformReal(m_rng, m_minX, m_maxX);
    // After nine draws that were too close, takes the farther end: from 30 within 0 to 100 the pet
    // heads for 100.
    if (std::abs(target - m_x) < minDistance)
        target = (m_maxX - m_x) < (m_x - m_minX) ? m_minX : m_maxX;
    m_targetX = target;
    m_direction = target >= m_x ? 1 : -1;
}

PetOutput PetBrain::update()
{
    const TimePoint now = m_clock->now();
    const double dt = now - m_lastUpdate;
    // Moved on even while a reaction holds the pet still, so the time spent reacting is not walked
    // off in one jump afterwards.
    m_lastUpdate = now;

    if (m_reaction && now >= m_reaction->endsAt) {
        m_reaction.reset();
        // The base animation plays from its beginning after a reaction instead of resuming partway
        // through a cycle.
        m_baseStartedAt = now;
    }

    if (isFree(m_baseAnim)) {
        if (!m_reaction) {
            if (m_targetX) {
                // A clock that runs backwards gives a step of zero, not a walk away from the
                // target.
                const double step = std::max(dt, 0.0) * m_walkSpeed;
                const double distance = *m_targetX - m_x;
                // Lands exactly on the target rather than overshooting: at 40 points per second,
                // 0.1 s allows 4 points, which covers a remaining 3.
                if (step >= std::abs(distance)) {
                    m_x = *m_targetX;
                    m_targetX.reset();
                    scheduleIdle(now);
                } else {
                    m_x += distance > 0 ? step : -step;
                }
            } else if (m_wanders && now >= m_nextWalkAt) {
                startWalk();
            }
        }
        // Brings the animation in line with a walk that has just started or ended above; the first
        // step of a new walk comes with the next update.
        const PetAnimation free = m_targetX ? PetAnimation::Walk : PetAnimation::Idle;
        if (free != m_baseAnim) {
            m_baseAnim = free;
            m_baseStartedAt = now;
        }
    } else {
        m_targetX.reset();
    }
    return output();
}

PetOutput PetBrain::output() const
{
    PetOutput out;
    if (m_reaction) {
        out.animation = m_reaction->anim;
        // A reaction is reported as not looping even if its table row loops, because its end time
        // limits it. The walk target below is still reported, though the pet stands still
        // meanwhile.
        out.loops = false;
        out.animationStartedAt = m_reaction->startedAt;
        out.isWalking = false;
        out.isReacting = true;
    } else {
        out.animation = m_baseAnim;
        out.loops = m_loops[static_cast<size_t>(m_baseAnim)];
        out.animationStartedAt = m_baseStartedAt;
        out.isWalking = m_targetX.has_value();
        out.isReacting = false;
    }
    out.alpha = alpha();
    out.isWandering = isFree(m_baseAnim);
    out.x = m_x;
    out.targetX = m_targetX;
    out.direction = m_direction;
    return out;
}

} // namespace pomelet
