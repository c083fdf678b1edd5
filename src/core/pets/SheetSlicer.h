// Cutting cells out of sprite sheets: the rectangle of one cell, of every frame of an
// animation, of every frame of a sticker strip. Products saturate instead of overflowing, and
// frame lists stop at maxFrames, so a hostile count cannot make a huge list.
#pragma once

#include "core/pets/AnimSpec.h"
#include "core/pets/PixelRect.h"
#include "core/records/Sticker.h"

#include <cstdint>
#include <vector>

namespace pomelet::SheetSlicer {

inline constexpr std::int64_t maxFrames = 4096;

PixelRect frameRect(std::int64_t row, std::int64_t column, std::int64_t frameWidth,
                    std::int64_t frameHeight);
// One cell per frame of the entry's row, from the left; empty when it has no frames.
std::vector<PixelRect> frameRects(const AnimSpec &entry, std::int64_t frameWidth,
                                  std::int64_t frameHeight);
// One rectangle per frame of a sticker's strip, side by side from the left edge.
std::vector<PixelRect> stripRects(const Sticker &sticker);

} // namespace pomelet::SheetSlicer
