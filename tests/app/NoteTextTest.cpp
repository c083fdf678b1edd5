/*
 * Checks that a note is cut to 140 characters as a reader counts them, and that a text of only
 * blanks can't be sent. Each row of the case table runs through NoteText::limited and prints its
 * proves text on failure. Multi-part emoji sit at the limit, where counting code units would split
 * them.
 */
#include "app/windows/NoteText.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace pomelet;

namespace {

const QString family =
    QStringLiteral("👩‍👩‍👧‍👦"); // seven code points joined by ZWJ
const QString flag = QStringLiteral("🇫🇷");

QString as(int count)
{
    return QString(count, QLatin1Char('a'));
}

} // namespace

TEST(NoteText, limitedKeepsTheFirst140UserPerceivedCharacters)
{
    struct Case
    {
        const char *proves;
        QString text;
        QString expected;
    };
    // family is four surrogate pairs and three joiners, 4 × 2 + 3 = 11 QChars, so 140 of them are
    // 1540 QChars and must still come back whole.
    const Case cases[] = {
        {"an empty text stays empty", QString(), QString()},
        {"exactly 140 stays unchanged", as(140), as(140)},
        {"200 plain characters leave the first 140", as(200), as(140)},
        {"a joined emoji as the 140th character stays whole", as(139) + family, as(139) + family},
        {"a joined emoji as the 140th character is kept, the rest cut", as(139) + family + "b",
         as(139) + family},
        {"a joined emoji just past the edge goes as a whole", as(140) + family, as(140)},
        {"a flag counts once", as(139) + flag + flag, as(139) + flag},
        {"140 joined emoji stay", family.repeated(140), family.repeated(140)},
        {"141 joined emoji lose the last", family.repeated(141), family.repeated(140)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NoteText::limited(c.text), c.expected) << c.proves;
}

TEST(NoteText, canSendNeedsMoreThanSpacesAndTabs)
{
    EXPECT_FALSE(NoteText::canSend(QString()));
    EXPECT_FALSE(NoteText::canSend(QStringLiteral("   \t  ")));
    EXPECT_TRUE(NoteText::canSend(QStringLiteral("  hi ")));
    EXPECT_TRUE(NoteText::canSend(family));
}
