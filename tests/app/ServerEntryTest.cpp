/*
 * Feeds typed server addresses to save and compares the outcome, which is either Store with the
 * text to keep or Refuse with the message to show. Trimming comes first in the expected results,
 * so blanks become an empty Store and a refusal quotes the trimmed text. The test looks only at
 * the returned value and touches no settings.
 */
#include "app/windows/ServerEntry.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace pomelet;
using ServerEntry::Refuse;
using ServerEntry::Store;

TEST(ServerEntry, storesATrimmedAddressAsTypedAndRefusesOthersWithTheQuotedText)
{
    struct Case
    {
        // Printed when a case fails, to say which rule broke.
        const char *proves;
        QString typed;
        ServerEntry::Outcome outcome;
    };
    const Case cases[] = {
        {"blanks remove the override", QStringLiteral("  \t "), Store{QString()}},
        {"an empty text removes the override", QString(), Store{QString()}},
        {"an https address is kept as typed, case and slash included",
         QStringLiteral(" HTTPS://Pets.Example/ \n"),
         Store{QStringLiteral("HTTPS://Pets.Example/")}},
        {"http with a port and path", QStringLiteral("http://127.0.0.1:8787/pomelet"),
         Store{QStringLiteral("http://127.0.0.1:8787/pomelet")}},
        {"another scheme is refused", QStringLiteral("ftp://x.example"),
         Refuse{QStringLiteral("“ftp://x.example” isn't a valid http(s) URL.")}},
        {"no host is refused, quoted trimmed", QStringLiteral(" https:// "),
         Refuse{QStringLiteral("“https://” isn't a valid http(s) URL.")}},
        {"plain words are refused", QStringLiteral("pets"),
         Refuse{QStringLiteral("“pets” isn't a valid http(s) URL.")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ServerEntry::save(c.typed), c.outcome) << c.proves;
}
