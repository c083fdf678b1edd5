// The Pet Studio's fixed palette swatches, in the order the colour rows show them. Shuffle
// draws body colours from the first fourteen (the light ones) and accents from all of them.
#pragma once

#include <array>
#include <string_view>

namespace pomelet {

inline constexpr std::array<std::string_view, 18> studioSwatches = {
    "#F4B183", "#FFD6A5", "#FDFFB6", "#CAFFBF", "#B5EAD7", "#9BF6FF",
    "#A0C4FF", "#BDB2FF", "#FFC6FF", "#FFADAD", "#FF9AA2", "#FFF1E0",
    "#F1E3D3", "#E8E8E8", "#C7A27C", "#8B5E3C", "#5B4B8A", "#3D5A80"};

// The light swatches: indices 0 to 13.
inline constexpr std::size_t lightSwatchCount = 14;

} // namespace pomelet
