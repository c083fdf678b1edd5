// Two computers' scenes on one clock, wired back to back: what one pair brain releases is
// received by the other after the given latency, as the controllers would do over the
// server. Both are paired with each other and online.
#pragma once

#include "support/SceneFrames.h"

#include <cmath>
#include <deque>
#include <string>
#include <utility>

namespace pomelet::test {

class LinkedScenes
{
public:
    LinkedScenes(ManualClock &clock, const std::string &idA, const std::string &idB,
                 std::uint64_t seed, double latency = 0)
        : clock(clock), a(clock, idA, seed), b(clock, idB, seed + 1000), latency(latency)
    {
        a.setPartner(idB, PresenceState::Active, true);
        b.setPartner(idA, PresenceState::Active, true);
    }

    // The same screen on both sides.
    void setGeometry(double screenWidth, double margin, double bandHeight, double gap = 34)
    {
        for (SceneFrames *s : {&a, &b}) {
            s->pair.setGap(gap);
            s->pair.setGeometry(screenWidth, margin, bandHeight);
        }
    }

    // The clock moves one frame on; positions that have arrived are received; both scenes
    // step; what they release goes on its way.
    std::pair<SceneFrame, SceneFrame> frame()
    {
        clock.advance(SceneFrames::frameSeconds);
        deliver(toA, a);
        deliver(toB, b);
        SceneFrame fa = a.step();
        SceneFrame fb = b.step();
        if (fa.sent)
            toB.push_back({clock.now() + latency, *fa.sent});
        if (fb.sent)
            toA.push_back({clock.now() + latency, *fb.sent});
        return {fa, fb};
    }

    std::pair<SceneFrame, SceneFrame> run(double seconds)
    {
        std::pair<SceneFrame, SceneFrame> last = frame();
        for (long n = std::lround(seconds / SceneFrames::frameSeconds); n > 1; --n)
            last = frame();
        return last;
    }

    struct InFlight
    {
        TimePoint arrivesAt;
        PairPosition position;
    };

    ManualClock &clock;
    SceneFrames a;
    SceneFrames b;
    double latency;
    std::deque<InFlight> toA;
    std::deque<InFlight> toB;
    int receivedByA = 0;
    int receivedByB = 0;

private:
    void deliver(std::deque<InFlight> &queue, SceneFrames &scene)
    {
        while (!queue.empty() && queue.front().arrivesAt <= clock.now()) {
            scene.pair.receive(queue.front().position);
            (&scene == &a ? receivedByA : receivedByB) += 1;
            queue.pop_front();
        }
    }
};

} // namespace pomelet::test
