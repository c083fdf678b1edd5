/*
 * Runs a table of typed codes through isLongEnoughToJoin and compares each answer with the
 * expected one, printing the row's reason on failure. Only the length after trimming matters, not
 * which characters are used.
 */
#include "app/windows/PairingRules.h"

#include <gtest/gtest.h>

using namespace pomelet;

TEST(PairingRules, joinNeedsSixCharactersBetweenTheBlanksAtEitherEnd)
{
    struct Case
    {
        const char *code;
        bool joinable;
        const char *proves;
    };
    // The accented row is split into pieces because "e" is a hex digit and would otherwise be read
    // as part of the escape before it. Its five characters are ten code points, so counting code
    // points would wrongly accept it.
    const Case cases[] = {
        {"", false, "nothing typed"},
        {"K7PX2", false, "five characters"},
        {"K7PX2M", true, "six characters"},
        {"k7px2m", true, "the case plays no part"},
        {"  K7PX2 \t", false, "blanks at the ends do not count"},
        {" \tK7PX2M\t ", true, "six characters between blanks"},
        {"K7 X2", false, "a blank in the middle counts, but five in all is too few"},
        {"K7 PX2", true, "a blank in the middle counts"},
        {"K7-PX2", true, "a dash counts"},
        {"\nK7PX2\n", true, "only spaces and tabs are trimmed"},
        {"e\xcc\x81"
         "e\xcc\x81"
         "e\xcc\x81"
         "e\xcc\x81"
         "e\xcc\x81",
         false, "five user-perceived characters made of ten code points"},
        {"\xf0\x9f\x90\xbe\xf0\x9f\x90\xbe\xf0\x9f\x90\xbe\xf0\x9f\x90\xbe\xf0\x9f\x90\xbe"
         "\xf0\x9f\x90\xbe",
         true, "six characters outside the basic plane"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PairingRules::isLongEnoughToJoin(QString::fromUtf8(c.code)), c.joinable)
            << c.proves;
}
