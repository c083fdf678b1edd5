// One animation of a pet's sprite sheet: its sheet row, how many frames it has, how fast it
// plays and whether it repeats. Values are kept as read; the timing functions bound them.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/JsonValue.h"

#include <cstdint>
#include <string>

namespace pomelet {

struct AnimSpec
{
    std::string name;
    std::int64_t row = 0;
    std::int64_t frames = 1;
    double fps = 4.0;
    bool loop = true;

    bool operator==(const AnimSpec &) const = default;

    // A frame count below 1 counts as 1; a rate that is not above 0 as one frame per second.
    double cycleDuration() const;
    double frameDuration() const;
    // The frame to show `elapsed` seconds after the start: wrapping when looping, else held
    // on the last frame. Negative or NaN times give frame 0.
    std::int64_t frameIndex(double elapsed) const;

    // Lenient: only a value that is not an object fails. Missing fields take the built-in
    // values of the animation named by "name" (or row -1, 1 frame, 4 fps, looping).
    static AnimSpec fromJson(const JsonValue &value);
    Json toJson() const;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::AnimSpec>
{
    std::size_t operator()(const pomelet::AnimSpec &s) const
    {
        // 0.0 and -0.0 compare equal, so they must hash alike.
        const double fps = s.fps == 0.0 ? 0.0 : s.fps;
        return pomelet::hashFields(s.name, s.row, s.frames, fps, s.loop);
    }
};
