/*
 * Decides by update stamps whether local or remote preferences win, and produces stamps that let a
 * new local change win over the one before it.
 */
#include "core/records/PrefsSync.h"

#include "core/records/WholeSeconds.h"

#include <algorithm>
#include <limits>

namespace pomelet::PrefsSync {

Decision decide(std::int64_t localUpdatedAt, const std::optional<SelfState> &remote)
{
    if (!remote)
        return InSync{};
    if (!remote->prefs)
        return Push{};
    const std::int64_t remoteUpdatedAt = remote->prefsUpdatedAt;
    if (localUpdatedAt > remoteUpdatedAt)
        return Push{};
    // Remote is equal or newer here. Empty remote preferences are not adopted even when newer;
    // otherwise local 100 against remote 200 adopts the remote ones with stamp 200.
    if (localUpdatedAt == remoteUpdatedAt || remote->prefs->isEmpty())
        return InSync{};
    return Adopt{*remote->prefs, remoteUpdatedAt};
}

std::int64_t nextLocalStamp(std::int64_t previous, TimePoint now)
{
    const std::int64_t millis = saturatingTruncate(now * 1000.0);
    // Adding 1 to the largest value would overflow, so the stamp stays there.
    if (previous == std::numeric_limits<std::int64_t>::max())
        return previous;
    // Stamps rise even if the clock goes back: previous 5000 with now at 4.0 gives 5001, not 4000.
    return std::max(millis, previous + 1);
}

} // namespace pomelet::PrefsSync
