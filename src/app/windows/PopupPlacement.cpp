/*
 * Computes the popup's corner by centring it on the anchor, choosing the side by the anchor's half
 * of the screen, and then clamping each axis into the frame.
 */
#include "app/windows/PopupPlacement.h"

#include <algorithm>

namespace pomelet::PopupPlacement {

namespace {

// With start 1800, length 300 and an area from 0 to 1920, the result is 1620.
int clampedInto(int start, int length, int areaStart, int areaLength)
{
    // A popup larger than the area keeps its start edge visible.
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

} // namespace

QPoint topLeft(const std::optional<QRect> &iconGeometry, QPoint cursor, QSize popup,
               const QRect &visibleFrame)
{
    const QRect anchor =
        iconGeometry && !iconGeometry->isEmpty() ? *iconGeometry : QRect(cursor, QSize(1, 1));
    const int x = anchor.center().x() - popup.width() / 2;
    const bool lowerHalf = anchor.center().y() > visibleFrame.center().y();
    // QRect's bottom is its last row, hence the extra 1: an icon in rows 0 to 23 puts the popup at
    // 28. Above an icon at 1050, a popup 400 high starts at 646.
    const int y = lowerHalf ? anchor.top() - gap - popup.height() : anchor.bottom() + 1 + gap;
    return {clampedInto(x, popup.width(), visibleFrame.left(), visibleFrame.width()),
            clampedInto(y, popup.height(), visibleFrame.top(), visibleFrame.height())};
}

} // namespace pomelet::PopupPlacement
