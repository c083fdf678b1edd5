// Which frame the Pet Studio's preview shows at a moment: looping animations run on from the
// moment they were chosen; one-shot ones play once, hold their last frame for its own duration
// plus a pause, and start over.
#pragma once

#include "core/pets/AnimSpec.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace pomelet::PreviewFrame {

// The pause after a one-shot animation's last frame before it plays again, in seconds.
inline constexpr double oneShotPause = 0.8;

// The frame index of the animation `elapsed` seconds after it was chosen.
std::int64_t index(const AnimSpec &anim, double elapsed);

// The position in a frame list of `count` images to show for a frame index: the index itself,
// else the list's last image (a list that fell back to another animation's shorter one holds
// instead of blinking); none for an empty list.
std::optional<std::size_t> shown(std::int64_t index, std::size_t count);

} // namespace pomelet::PreviewFrame
