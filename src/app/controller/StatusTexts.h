// The two status lines of the menu header: how the partner is doing and how the live
// connection is doing.
#pragma once

#include "core/net/ConnectionState.h"
#include "core/records/Partner.h"

#include <QString>

#include <optional>

namespace pomelet::StatusTexts {

enum class Pairing { Unpaired, Paired };

// "Not paired yet", "Waiting for your partner to join…", "<name> is around", …; the partner's
// name is shown as the server gave it (possibly empty).
QString partnerStatusLine(Pairing pairing, const std::optional<Partner> &partner,
                          const ConnectionState &connection);

// "Connecting…", "Signed out", "Offline, retrying in N s"; none while connected or idle.
std::optional<QString> connectionLine(const ConnectionState &connection);

} // namespace pomelet::StatusTexts
