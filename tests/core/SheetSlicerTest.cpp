/*
 * Checks the arithmetic that cuts sprite sheets and sticker strips into pixel rectangles and turns
 * those into flipped or unit coordinates. Sizes and counts may be extreme, so the tests also pin
 * that results stop at the 64-bit limits and that no more than maxFrames rectangles are made. Zero
 * or negative counts give an empty list.
 */
#include "core/pets/SheetSlicer.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pomelet;

TEST(SheetSlicer, cellsOfAnAnimationRow)
{
    // The row comes first, then the column: x = 3 * 48 = 144 and y = 2 * 40 = 80.
    EXPECT_EQ(SheetSlicer::frameRect(2, 3, 48, 40), (PixelRect{144, 80, 48, 40}));
    EXPECT_EQ(SheetSlicer::frameRects({"walk", 1, 3, 8.0, true}, 48, 48),
              (std::vector<PixelRect>{{0, 48, 48, 48}, {48, 48, 48, 48}, {96, 48, 48, 48}}));
    EXPECT_TRUE(SheetSlicer::frameRects({"x", 1, 0, 8.0, true}, 48, 48).empty());
    EXPECT_TRUE(SheetSlicer::frameRects({"x", 1, -4, 8.0, true}, 48, 48).empty());
}

TEST(SheetSlicer, hostileSizesSaturateAndCountsAreCapped)
{
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    const std::int64_t min = std::numeric_limits<std::int64_t>::min();
    // The column gives x = -3 * max, which stops at min; the row gives y = max * max, which stops
    // at max.
    EXPECT_EQ(SheetSlicer::frameRect(max, -3, max, max), (PixelRect{min, max, max, max}));
    const auto rects = SheetSlicer::frameRects({"x", 0, max, 8.0, true}, 1, 1);
    ASSERT_EQ(rects.size(), static_cast<size_t>(SheetSlicer::maxFrames));
    EXPECT_EQ(rects.back(), (PixelRect{SheetSlicer::maxFrames - 1, 0, 1, 1}));
}

TEST(SheetSlicer, stickerStrips)
{
    Sticker sticker;
    sticker.frameWidth = 40;
    sticker.frameHeight = 30;
    sticker.frames = 3;
    EXPECT_EQ(SheetSlicer::stripRects(sticker),
              (std::vector<PixelRect>{{0, 0, 40, 30}, {40, 0, 40, 30}, {80, 0, 40, 30}}));
    sticker.frames = 0;
    EXPECT_TRUE(SheetSlicer::stripRects(sticker).empty());
    sticker.frames = -5;
    EXPECT_TRUE(SheetSlicer::stripRects(sticker).empty());
    sticker.frames = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(SheetSlicer::stripRects(sticker).size(), static_cast<size_t>(SheetSlicer::maxFrames));
}

TEST(PixelRect, flippedAndUnitRectangles)
{
    const PixelRect cell{0, 0, 48, 48};
    EXPECT_EQ(cell.flippedY(480), (PixelRect{0, 432, 48, 48}));
    EXPECT_EQ(cell.flippedY(480).flippedY(480), cell);
    // The flip comes first and uses the height as given: y = (480 - 0 - 48) / 480 = 0.9. Just the
    // divisors are raised to 1, so the height of -5 further down gives (-5 - 0 - 1) / 1 = -6.
    const auto unit = cell.unitRect(384, 480);
    EXPECT_DOUBLE_EQ(unit.x, 0.0);
    EXPECT_DOUBLE_EQ(unit.y, 0.9);
    EXPECT_DOUBLE_EQ(unit.width, 0.125);
    EXPECT_DOUBLE_EQ(unit.height, 0.1);
    // Sizes below 1 count as 1.
    EXPECT_EQ((PixelRect{2, 0, 3, 1}.unitRect(0, -5)), (PixelRect::UnitRect{2, -6, 3, 1}));

    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    const std::int64_t min = std::numeric_limits<std::int64_t>::min();
    // The exact y is max - min - max, one above max, so it stops at max. Stopping after the first
    // subtraction would give 0 instead.
    EXPECT_EQ((PixelRect{0, min, 1, max}.flippedY(max)), (PixelRect{0, max, 1, max}));
    EXPECT_EQ((PixelRect{0, max, 1, max}.flippedY(min)), (PixelRect{0, min, 1, max}));
}
