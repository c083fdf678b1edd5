/*
 * Computes cell rectangles by multiplying a cell's row and column by the frame size; nothing here
 * checks them against the real size of an image.
 */
#include "core/pets/SheetSlicer.h"

#include "core/records/SaturatingMath.h"

#include <algorithm>

namespace pomelet::SheetSlicer {

PixelRect frameRect(std::int64_t row, std::int64_t column, std::int64_t frameWidth,
                    std::int64_t frameHeight)
{
    return {saturatingMul(column, frameWidth), saturatingMul(row, frameHeight), frameWidth,
            frameHeight};
}

std::vector<PixelRect> frameRects(const AnimSpec &entry, std::int64_t frameWidth,
                                  std::int64_t frameHeight)
{
    std::vector<PixelRect> rects;
    // A zero or negative count passes through min unchanged, and the loop then adds nothing.
    const std::int64_t count = std::min(entry.frames, maxFrames);
    for (std::int64_t i = 0; i < count; ++i)
        rects.push_back(frameRect(entry.row, i, frameWidth, frameHeight));
    return rects;
}

std::vector<PixelRect> stripRects(const Sticker &sticker)
{
    std::vector<PixelRect> rects;
    const std::int64_t count = std::min(sticker.frames, maxFrames);
    // A strip is a single row, so y stays 0: with frames 32 wide, frame 2 starts at x 64.
    for (std::int64_t i = 0; i < count; ++i)
        rects.push_back(
            {saturatingMul(i, sticker.frameWidth), 0, sticker.frameWidth, sticker.frameHeight});
    return rects;
}

} // namespace pomelet::SheetSlicer
