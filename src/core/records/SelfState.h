// The server's copy of the member, carried in its welcome: the saved recipe, the saved
// preferences and the time stamp (milliseconds) of those preferences.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/JsonValue.h"
#include "core/records/Recipe.h"
#include "core/records/SyncedPreferences.h"

#include <cstdint>
#include <optional>

namespace pomelet {

struct SelfState
{
    std::optional<Recipe> recipe;
    std::optional<SyncedPreferences> prefs;
    std::int64_t prefsUpdatedAt = 0; // milliseconds since 1970; 0 when the server has none

    // Fails only on a value that is not an object.
    static SelfState fromJson(const JsonValue &value);
    // Every key is written; none is null.
    Json toJson() const;

    bool operator==(const SelfState &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::SelfState>
{
    std::size_t operator()(const pomelet::SelfState &s) const
    {
        return pomelet::hashFields(s.recipe, s.prefs, s.prefsUpdatedAt);
    }
};
