// The windows' few fonts and colours, in one place: text styles sized relative to the
// application font (so they follow the desktop's font setting), the palette's highlight as the
// accent, its placeholder text colour as the secondary colour, and one fixed orange for warnings.
#pragma once

#include <QColor>
#include <QFont>

namespace pomelet::AppStyle {

QFont body();
// Bold, the size of the body text.
QFont headline();
// One point below the body text.
QFont subheadline();
QFont callout();
// Two points below the body text, never under 7 points.
QFont caption();
// Three points below the body text, never under 7 points.
QFont caption2();
// The system's fixed-width font at the body text's size.
QFont monospaced();

QColor accent();
QColor secondary();
QColor orange();

// The colour at the given opacity (0…1) of its own alpha.
QColor withOpacity(QColor colour, double opacity);

} // namespace pomelet::AppStyle
