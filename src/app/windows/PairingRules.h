// The pairing screen's rule for its "Join" button, kept apart so it can be table-tested.
#pragma once

#include <QString>

namespace pomelet::PairingRules {

inline constexpr int shortestCode = 6;

// Whether a typed code is long enough to offer "Join": spaces and tabs at either end do not
// count, everything between them does; counted in user-perceived characters.
bool isLongEnoughToJoin(const QString &code);

} // namespace pomelet::PairingRules
