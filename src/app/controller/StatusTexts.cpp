#include "app/controller/StatusTexts.h"

#include "app/pets/DisplayText.h"

#include <algorithm>
#include <cmath>

namespace pomelet::StatusTexts {

namespace {

// A name from the server never crowds out the rest of the line.
constexpr int headerLimit = 300;

const char *presenceWords(const std::optional<Presence> &presence)
{
    switch (presence ? presence->state : PresenceState::Active) {
    case PresenceState::Focusing:
        return " is focusing";
    case PresenceState::Idle:
        return " is idle";
    case PresenceState::Away:
        return " is away";
    case PresenceState::Active:
        break;
    }
    return " is around";
}

// Whole seconds, halves away from zero; the back-off never waits more than half a minute, so
// anything beyond an hour is no delay it announced.
long long roundedSeconds(double delay)
{
    if (!std::isfinite(delay))
        return 0;
    return std::llround(std::clamp(delay, -3600.0, 3600.0));
}

} // namespace

QString partnerStatusLine(Pairing pairing, const std::optional<Partner> &partner,
                          const ConnectionState &connection)
{
    if (pairing == Pairing::Unpaired)
        return QStringLiteral("Not paired yet");
    if (!partner)
        return QStringLiteral("Waiting for your partner to join…");
    const QString name = DisplayText::cut(QString::fromStdString(partner->name), headerLimit);
    if (!connection.is<ConnectionState::Connected>())
        return QStringLiteral("Can't reach the server, so ") + name +
               QStringLiteral("'s status is unknown");
    if (!partner->online)
        return name + QStringLiteral(" is offline");
    return name + QString::fromUtf8(presenceWords(partner->presence));
}

std::optional<QString> connectionLine(const ConnectionState &connection)
{
    if (connection.is<ConnectionState::Connecting>())
        return QStringLiteral("Connecting…");
    if (connection.is<ConnectionState::Unauthorized>())
        return QStringLiteral("Signed out");
    if (const ConnectionState::WaitingToReconnect *waiting = connection.waiting())
        return QStringLiteral("Offline, retrying in %1 s").arg(roundedSeconds(waiting->delay));
    return std::nullopt;
}

} // namespace pomelet::StatusTexts
