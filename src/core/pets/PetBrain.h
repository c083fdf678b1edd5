// The behaviour of one pet: which animation it shows and since when, how opaque it is,
// whether it reacts to something and, when it wanders on its own, where it walks. The
// presence and online state give a calm base animation; events play short reactions on top.
// Time comes only from the injected clock and chance only from the injected source, so a
// manual clock and a seeded source replay the same pet.
#pragma once

#include "core/pets/AnimsFile.h"
#include "core/pets/ClosedRange.h"
#include "core/pets/PetAnimation.h"
#include "core/pets/PetEvent.h"
#include "core/pets/PetOutput.h"
#include "core/records/AnyRandom.h"
#include "core/records/Clock.h"
#include "core/records/Presence.h"

#include <array>
#include <cstdint>
#include <optional>

namespace pomelet {

class PetBrain
{
public:
    static constexpr double offlineAlpha = 0.4;

    // The clock must outlive the brain. A brain built without preview is offline (asleep,
    // faded) until told otherwise.
    PetBrain(const Clock &clock, AnyRandom rng, AnimsFile anims, bool preview = false);
    PetBrain(AnyRandom rng, AnimsFile anims, bool preview = false);

    // Tuning. A value that would break its meaning (negative, not finite, an inverted
    // range) is refused and the current one kept; the setters say whether they took it.
    double walkSpeed() const { return m_walkSpeed; }
    bool setWalkSpeed(double pointsPerSecond);
    ClosedRange idlePause() const { return m_idlePause; }
    bool setIdlePause(ClosedRange seconds);
    double minWalkDistance() const { return m_minWalkDistance; }
    bool setMinWalkDistance(double points);
    bool wanders() const { return m_wanders; }
    void setWanders(bool wanders) { m_wanders = wanders; }

    std::optional<PresenceState> presence() const { return m_presence; }
    bool online() const { return m_online; }
    bool preview() const { return m_preview; }
    double minX() const { return m_minX; }
    double maxX() const { return m_maxX; }
    double x() const { return m_x; }
    const AnimsFile &anims() const { return m_anims; }

    double alpha() const { return isOnline() ? 1.0 : offlineAlpha; }
    bool isOnline() const { return m_preview || m_online; }

    void setPartner(std::optional<PresenceState> presence, bool online);
    void setPresence(std::optional<PresenceState> presence);
    void setOnline(bool online);
    void setPreview(bool preview);
    // The two bounds in either order; the pet and its walk target are kept inside.
    void setBounds(double minX, double maxX);
    void setPosition(double x);
    void setAnims(AnimsFile anims);

    void handle(const PetEvent &event);
    // How long a reaction with this animation runs, from the current table.
    double reactionDuration(PetAnimation animation) const;

    PetOutput update();
    PetOutput output() const;

private:
    struct Reaction
    {
        PetAnimation anim;
        TimePoint startedAt;
        TimePoint endsAt;
    };

    void cacheAnimTimings();
    void scheduleIdle(TimePoint now);
    PetAnimation baseRule(PetAnimation old, TimePoint now);
    void refreshBase();
    void startWalk();

    double m_walkSpeed = 40;
    ClosedRange m_idlePause{3, 9};
    double m_minWalkDistance = 60;
    bool m_wanders = true;
    std::optional<PresenceState> m_presence;
    bool m_online = false;
    bool m_preview = false;
    double m_minX = 0;
    double m_maxX = 1000;
    const Clock *m_clock;
    AnyRandom m_rng;
    AnimsFile m_anims;
    double m_x = 0;
    std::int64_t m_direction = 1;
    std::optional<double> m_targetX;
    TimePoint m_nextWalkAt = 0;
    PetAnimation m_baseAnim = PetAnimation::Idle;
    TimePoint m_baseStartedAt = 0;
    std::optional<Reaction> m_reaction;
    TimePoint m_lastUpdate = 0;

    // Looked up once per table: the loop flag and reaction length of each animation.
    std::array<bool, 10> m_loops{};
    std::array<double, 10> m_reactionDurations{};
};

} // namespace pomelet
