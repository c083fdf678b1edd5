// Texts that reach the screen from outside (notes, captions) are cut to a sane length before
// they are laid out, so that a huge text cannot stall the frame or cover the desktop.
#pragma once

#include <QString>

namespace pomelet::DisplayText {

inline constexpr int bubbleLimit = 280;
inline constexpr int captionLimit = 120;
inline constexpr int emoteLimit = 24;

// At most `limit` user-perceived characters; a cut text ends in "…".
QString cut(const QString &text, int limit);

} // namespace pomelet::DisplayText
