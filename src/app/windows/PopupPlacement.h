// Where the tray popup goes: next to the tray icon when the tray reports its geometry, else
// next to the cursor; above the anchor when the anchor lies in the lower half of the screen
// (a bottom panel), else below it; centred on the anchor horizontally; always kept inside the
// screen's visible frame. Pure, for a table test.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace pomelet::PopupPlacement {

inline constexpr int gap = 4;

// The popup's top-left corner. An empty icon geometry counts as none.
QPoint topLeft(const std::optional<QRect> &iconGeometry, QPoint cursor, QSize popup,
               const QRect &visibleFrame);

} // namespace pomelet::PopupPlacement
