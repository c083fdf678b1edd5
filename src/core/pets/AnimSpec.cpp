/*
 * Computes which frame to show at a given time, and reads and writes animation entries as JSON.
 */
#include "core/pets/AnimSpec.h"

#include "core/pets/PetAnimation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pomelet {

namespace {

double rateOf(double fps)
{
    return fps > 0 ? fps : 1.0; // NaN is not above 0 either
}

} // namespace

double AnimSpec::cycleDuration() const
{
    return static_cast<double>(std::max<std::int64_t>(frames, 1)) / rateOf(fps);
}

double AnimSpec::frameDuration() const
{
    return 1.0 / rateOf(fps);
}

std::int64_t AnimSpec::frameIndex(double elapsed) const
{
    const double t = elapsed >= 0 ? elapsed : 0.0;
    const double position = std::floor(rateOf(fps) * t);
    std::int64_t i = 0;
    // This is 2^63; casting a double that large to int64 would be undefined.
    if (position >= 9223372036854775808.0)
        i = std::numeric_limits<std::int64_t>::max();
    else if (position > 0)
        i = static_cast<std::int64_t>(position);
    const std::int64_t n = std::max<std::int64_t>(frames, 1);
    // With 4 frames at 8 fps, 0.6 s gives position 4: frame 0 when looping, frame 3 when not.
    return loop ? i % n : std::min(i, n - 1);
}

AnimSpec AnimSpec::fromJson(const JsonValue &value)
{
    const JsonObject o = value.asObject();
    AnimSpec entry;
    entry.name = o.optionalString("name").value_or("");
    // A known name supplies a full set of defaults, which the fields read below override one by
    // one. For other names, row -1 marks the row as missing so that AnimsFile can assign one.
    if (auto animation = petAnimationFromRawValue(entry.name))
        entry = defaultSpec(*animation);
    else
        entry.row = -1;
    entry.row = o.decodeLenientInt("row").value_or(entry.row);
    entry.frames = o.decodeLenientInt("frames").value_or(entry.frames);
    entry.fps = o.optionalDouble("fps").value_or(entry.fps);
    entry.loop = o.optionalBool("loop").value_or(entry.loop);
    return entry;
}

Json AnimSpec::toJson() const
{
    return Json::object(
        {{"name", name}, {"row", row}, {"frames", frames}, {"fps", fps}, {"loop", loop}});
}

} // namespace pomelet
