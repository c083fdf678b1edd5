/*
 * Turns elapsed time into a frame index, wrapping it for one-shot animations, and fits that index
 * to the images at hand.
 */
#include "app/windows/PreviewFrame.h"

#include <algorithm>
#include <cmath>

namespace pomelet::PreviewFrame {

std::int64_t index(const AnimSpec &anim, double elapsed)
{
    if (anim.loop)
        return anim.frameIndex(elapsed);
    const double cycle = anim.cycleDuration() + oneShotPause;
    // With a cycle of 1.2 s plus the pause, 2.5 s wraps to 0.5 s.
    return anim.frameIndex(std::fmod(elapsed, cycle));
}

std::optional<std::size_t> shown(std::int64_t index, std::size_t count)
{
    if (count == 0)
        return std::nullopt;
    if (index < 0)
        return 0;
    // Index 7 in a list of 4 gives 3.
    return std::min(static_cast<std::size_t>(index), count - 1);
}

} // namespace pomelet::PreviewFrame
