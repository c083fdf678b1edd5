// What to do with the synced preferences when the server's copy of the member arrives:
// adopt the server's, push our own, or nothing. The newer stamp wins; preferences that hold
// no field are never adopted.
#pragma once

#include "core/records/Clock.h"
#include "core/records/Hashing.h"
#include "core/records/SelfState.h"
#include "core/records/SyncedPreferences.h"

#include <cstdint>
#include <optional>
#include <variant>

namespace pomelet::PrefsSync {

// Take the server's preferences and its stamp.
struct Adopt
{
    SyncedPreferences prefs;
    std::int64_t updatedAt = 0;
    bool operator==(const Adopt &) const = default;
};

// Send the local preferences to the server.
struct Push
{
    bool operator==(const Push &) const = default;
};

struct InSync
{
    bool operator==(const InSync &) const = default;
};

using Decision = std::variant<Adopt, Push, InSync>;

Decision decide(std::int64_t localUpdatedAt, const std::optional<SelfState> &remote);

// The stamp of a local change at `now`: its milliseconds, but at least one more than the
// stamp before. It saturates at the 64-bit limit instead of overflowing.
std::int64_t nextLocalStamp(std::int64_t previous, TimePoint now);

} // namespace pomelet::PrefsSync

template <>
struct std::hash<pomelet::PrefsSync::Adopt>
{
    std::size_t operator()(const pomelet::PrefsSync::Adopt &a) const
    {
        return pomelet::hashFields(a.prefs, a.updatedAt);
    }
};

template <>
struct std::hash<pomelet::PrefsSync::Push>
{
    std::size_t operator()(const pomelet::PrefsSync::Push &) const { return 1; }
};

template <>
struct std::hash<pomelet::PrefsSync::InSync>
{
    std::size_t operator()(const pomelet::PrefsSync::InSync &) const { return 2; }
};
