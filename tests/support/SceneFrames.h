// One computer's pets as the sprite scene drives them, without drawing: both pet brains (not
// wandering on their own), the pair brain, and a frame step in the scene's order: both pets
// step, their reacting flags go to the pair brain, the pair brain steps, a released pair
// position is taken, a due heart is taken.
#pragma once

#include "core/pets/AnimsFile.h"
#include "core/pets/PairBrain.h"
#include "core/pets/PetBrain.h"
#include "core/records/AnyRandom.h"
#include "core/records/Clock.h"
#include "core/records/SeededRandom.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pomelet::test {

struct SceneFrame
{
    PetOutput mine;
    PetOutput theirs;
    PairOutput pair;
    std::optional<PairPosition> sent;
    bool heart = false;
};

class SceneFrames
{
public:
    static constexpr double frameSeconds = 1.0 / 30;

    SceneFrames(ManualClock &clock, std::string myMemberID, AnyRandom pairRandom,
                AnyRandom petRandom = AnyRandom(SeededRandom(7)))
        : clock(clock), mine(clock, petRandom, AnimsFile::builtIn()),
          theirs(clock, petRandom, AnimsFile::builtIn()),
          pair(std::move(myMemberID), clock, std::move(pairRandom))
    {
        mine.setWanders(false);
        theirs.setWanders(false);
        mine.setPartner(PresenceState::Active, true);
    }

    SceneFrames(ManualClock &clock, std::string myMemberID, std::uint64_t seed)
        : SceneFrames(clock, std::move(myMemberID), AnyRandom(SeededRandom(seed)),
                      AnyRandom(SeededRandom(seed ^ 0x5eed)))
    {}

    // The scene's calls for a partner (both brains hear of it) and for its own presence.
    void setPartner(const std::string &partnerID, std::optional<PresenceState> presence,
                    bool online)
    {
        if (pair.partnerMemberID() != partnerID)
            pair.setMembers(pair.myMemberID(), partnerID);
        pair.setPartner(presence, online);
        theirs.setPartner(presence, online);
    }
    void setMyPresence(PresenceState presence)
    {
        pair.setMyPresence(presence);
        mine.setPartner(presence, true);
    }

    // One frame at the clock's current time.
    SceneFrame step()
    {
        SceneFrame frame;
        frame.mine = mine.update();
        frame.theirs = theirs.update();
        pair.setReacting(frame.mine.isReacting, frame.theirs.isReacting);
        frame.pair = pair.update();
        frame.sent = pair.takePairPosition();
        frame.heart = pair.takeHeart();
        if (frame.sent)
            sent.push_back(*frame.sent);
        hearts += frame.heart ? 1 : 0;
        return frame;
    }

    // The clock moves one frame on, then the frame runs.
    SceneFrame frame()
    {
        clock.advance(frameSeconds);
        return step();
    }

    // Whole frames for that many seconds (at least one); the last frame's result.
    SceneFrame run(double seconds)
    {
        SceneFrame last = frame();
        for (long n = std::lround(seconds / frameSeconds); n > 1; --n)
            last = frame();
        return last;
    }

    ManualClock &clock;
    PetBrain mine;
    PetBrain theirs;
    PairBrain pair;
    std::vector<PairPosition> sent;
    int hearts = 0;
};

} // namespace pomelet::test
