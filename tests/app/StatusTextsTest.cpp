// The menu header's two lines for every pairing and connection state.
#include "app/controller/StatusTexts.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pomelet;
using namespace pomelet::StatusTexts;

namespace {

// Online and presence are set independently, so a case can pair an offline partner with a leftover
// Focusing state. Passing no presence leaves the field unset, which is a different input from
// Active even though both end in "is around".
Partner partner(bool online, std::optional<PresenceState> presence, std::string name = "Bo")
{
    Partner p;
    p.memberID = "m2";
    p.name = std::move(name);
    p.online = online;
    if (presence)
        p.presence = Presence{*presence, 0};
    return p;
}

const ConnectionState connected = ConnectionState::Connected{};

// Rows are built so that a later rule would give another text if the order changed. The unpaired
// row has an online partner and a live connection, and the offline row carries Focusing, so "Bo is
// offline" appears only if online is looked at before presence.
TEST(StatusTexts, partnerLineTakesTheFirstRuleThatMatches)
{
    struct Case
    {
        const char *proves;
        Pairing pairing;
        std::optional<Partner> partner;
        ConnectionState connection;
        QString line;
    };
    const Case cases[] = {
        {"unpaired, whatever else is known", Pairing::Unpaired, partner(true, std::nullopt),
         connected, "Not paired yet"},
        {"paired without partner", Pairing::Paired, std::nullopt, connected,
         "Waiting for your partner to join…"},
        {"not connected hides the partner's state", Pairing::Paired,
         partner(true, PresenceState::Focusing), ConnectionState::Connecting{},
         "Can't reach the server, so Bo's status is unknown"},
        {"connected, offline", Pairing::Paired, partner(false, PresenceState::Focusing), connected,
         "Bo is offline"},
        {"focusing", Pairing::Paired, partner(true, PresenceState::Focusing), connected,
         "Bo is focusing"},
        {"idle", Pairing::Paired, partner(true, PresenceState::Idle), connected, "Bo is idle"},
        {"away", Pairing::Paired, partner(true, PresenceState::Away), connected, "Bo is away"},
        {"active", Pairing::Paired, partner(true, PresenceState::Active), connected,
         "Bo is around"},
        {"online without presence yet", Pairing::Paired, partner(true, std::nullopt), connected,
         "Bo is around"},
        {"an empty name is shown as it is", Pairing::Paired, partner(true, std::nullopt, ""),
         connected, " is around"},
    };
    for (const Case &c : cases) {
        // Adds the row's text to any failure in this pass, since the expectation alone doesn't say
        // which row failed.
        SCOPED_TRACE(c.proves);
        EXPECT_EQ(partnerStatusLine(c.pairing, c.partner, c.connection), c.line);
    }
}

// The ending must survive along with the ellipsis, so the cut has to fall inside the name and not
// at the end of the finished line.
TEST(StatusTexts, aHugeNameIsCutBeforeItReachesTheHeader)
{
    const QString line = partnerStatusLine(
        Pairing::Paired, partner(false, std::nullopt, std::string(5000, 'n')), connected);
    EXPECT_LT(line.size(), 320);
    EXPECT_TRUE(line.endsWith(QStringLiteral("… is offline")));
}

TEST(StatusTexts, connectionLineRoundsTheAnnouncedDelay)
{
    struct Case
    {
        const char *proves;
        ConnectionState connection;
        // No value means no line at all, which is not the same as a line with empty text.
        std::optional<QString> line;
    };
    using Waiting = ConnectionState::WaitingToReconnect;
    // The 1.5 and 2.5 rows belong together: rounding halves to even would give 2 for both, while
    // the expected texts are 2 and 3. The NaN row needs its own handling in the code under test,
    // because converting NaN to an integer is undefined in C++.
    const Case cases[] = {
        {"disconnected: none", ConnectionState::Disconnected{}, std::nullopt},
        {"connected: none", connected, std::nullopt},
        {"connecting", ConnectionState::Connecting{}, QStringLiteral("Connecting…")},
        {"refused", ConnectionState::Unauthorized{}, QStringLiteral("Signed out")},
        {"1.5 s rounds half away from zero", Waiting{1, 1.5},
         QStringLiteral("Offline, retrying in 2 s")},
        {"0.4 s shows 0", Waiting{1, 0.4}, QStringLiteral("Offline, retrying in 0 s")},
        {"2.5 s rounds up", Waiting{2, 2.5}, QStringLiteral("Offline, retrying in 3 s")},
        {"the cap", Waiting{6, 30}, QStringLiteral("Offline, retrying in 30 s")},
        {"a delay that is no number shows 0", Waiting{1, std::nan("")},
         QStringLiteral("Offline, retrying in 0 s")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.proves);
        EXPECT_EQ(connectionLine(c.connection), c.line);
    }
}

} // namespace
