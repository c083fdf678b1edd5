/*
 * Checks the list of displays offered for choosing and which entry is selected. Both are computed
 * from the same two inputs, the connected displays and an optional saved key, and have to agree: a
 * selected key must be among the entries. A saved display that is absent therefore gets an entry
 * of its own. Choosing turns the entry's key back into the stored value.
 */
#include "app/windows/DisplayChoices.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace pomelet;
using DisplayChoices::Choice;

namespace {

// The last field marks the main display. Only this one has it, so leaving it out of a case's list
// gives a setup without a main display.
const DisplayInfo laptop{QStringLiteral("output:eDP-1"), QStringLiteral("eDP-1"), true};
const DisplayInfo monitor{QStringLiteral("edid:DEL/U2720Q/123"), QStringLiteral("DP-2"), false};

} // namespace

TEST(DisplayChoices, listsEachDisplayThenASavedOneThatIsNotConnected)
{
    struct Case
    {
        const char *proves;
        std::vector<DisplayInfo> displays;
        std::optional<QString> saved;
        std::vector<Choice> entries;
        // An empty key means that nothing is selected.
        QString selection;
    };
    // An entry pairs the shown text with the key. The main display's text gets a suffix, but its
    // key stays as it is, so the suffix never reaches the stored value.
    const Choice laptopEntry{QStringLiteral("eDP-1 (main)"), laptop.uuid};
    const Choice monitorEntry{QStringLiteral("DP-2"), monitor.uuid};
    const Case cases[] = {
        {"nothing saved selects the main display",
         {laptop, monitor},
         std::nullopt,
         {laptopEntry, monitorEntry},
         laptop.uuid},
        {"a saved connected display is selected and adds nothing",
         {laptop, monitor},
         monitor.uuid,
         {laptopEntry, monitorEntry},
         monitor.uuid},
        {"a saved display that is not connected comes last and is selected",
         {laptop},
         monitor.uuid,
         {laptopEntry, {QStringLiteral("Saved display (not connected)"), monitor.uuid}},
         monitor.uuid},
        {"without a main display and nothing saved nothing is selected",
         {monitor},
         std::nullopt,
         {monitorEntry},
         QString()},
        {"no displays at all still keep the saved one",
         {},
         laptop.uuid,
         {{QStringLiteral("Saved display (not connected)"), laptop.uuid}},
         laptop.uuid},
    };
    // Both functions get the same inputs, so each row also shows that the selection points at one
    // of its entries.
    for (const Case &c : cases) {
        EXPECT_EQ(DisplayChoices::choices(c.displays, c.saved), c.entries) << c.proves;
        EXPECT_EQ(DisplayChoices::selection(c.displays, c.saved), c.selection) << c.proves;
    }
}

TEST(DisplayChoices, choosingAnEntryStoresItsKeyAndTheEmptyKeyStoresNone)
{
    EXPECT_EQ(DisplayChoices::storedFor(monitor.uuid), monitor.uuid);
    // The empty key is the one that stands for no selection, so it is stored as no value at all
    // and not as an empty string.
    EXPECT_EQ(DisplayChoices::storedFor(QString()), std::nullopt);
}
