/*
 * Decides whether a pairing code is long enough by trimming its ends and counting the graphemes
 * that remain.
 */
#include "app/windows/PairingRules.h"

#include <QTextBoundaryFinder>

namespace pomelet::PairingRules {

namespace {

bool isSpaceOrTab(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QString trimmedOfSpacesAndTabs(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpaceOrTab(text[start]))
        ++start;
    // If the text is all blanks, start has already met end, so this loop does not run and the
    // result is empty.
    while (end > start && isSpaceOrTab(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

int graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace

bool isLongEnoughToJoin(const QString &code)
{
    // " K7PX2 " counts 5 and fails, while "K7 PX2" counts 6 and passes because its inner space
    // stays.
    return graphemeCount(trimmedOfSpacesAndTabs(code)) >= shortestCode;
}

} // namespace pomelet::PairingRules
