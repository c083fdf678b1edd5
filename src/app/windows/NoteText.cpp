/*
 * Measures notes by walking grapheme boundaries and checks them for anything besides blanks.
 */
#include "app/windows/NoteText.h"

#include <QTextBoundaryFinder>

namespace pomelet::NoteText {

QString limited(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (count < limit && finder.toNextBoundary() != -1)
        ++count;
    // With 139 characters the count stops short; with 141 the finder rests after the 140th, where
    // the text is cut.
    if (count < limit || finder.position() < 0)
        return text;
    return text.left(finder.position());
}

bool canSend(const QString &text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return true;
    }
    return false;
}

} // namespace pomelet::NoteText
