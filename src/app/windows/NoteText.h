// The rules of the menu's note field: how long a note may be while it is typed and when it can
// be sent. Lengths are user-perceived characters (grapheme clusters), so an emoji made of
// several code points counts once and is never cut in half.
#pragma once

#include <QString>

namespace pomelet::NoteText {

inline constexpr int limit = 140;

// The text, or its first `limit` user-perceived characters when it is longer.
QString limited(const QString &text);

// Whether anything but spaces and tabs is left.
bool canSend(const QString &text);

} // namespace pomelet::NoteText
