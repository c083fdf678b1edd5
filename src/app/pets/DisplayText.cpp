/*
 * Cuts at grapheme boundaries, so a joined emoji or a letter with its accent is not split.
 */
#include "app/pets/DisplayText.h"

#include <QTextBoundaryFinder>

namespace pomelet::DisplayText {

QString cut(const QString &text, int limit)
{
    // Characters cannot outnumber UTF-16 units, so a text this short needs no scan.
    if (text.size() <= limit)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1) {
        if (++count == limit && finder.position() < text.size())
            return text.left(finder.position()) + QStringLiteral("…");
    }
    return text;
}

} // namespace pomelet::DisplayText
