// What a member is doing (active, focusing, idle, away) and since when, as the partners
// report it to each other.
#pragma once

#include "core/records/Clock.h"
#include "core/records/Hashing.h"
#include "core/records/JsonValue.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pomelet {

enum class PresenceState { Active, Focusing, Idle, Away };

inline constexpr std::array<PresenceState, 4> allPresenceStates = {
    PresenceState::Active, PresenceState::Focusing, PresenceState::Idle, PresenceState::Away};

std::string_view rawValue(PresenceState state);
// Exact, case-sensitive match of the raw texts; none for any other text.
std::optional<PresenceState> presenceStateFromRawValue(std::string_view text);
// Fails on a value that is not a string; an unknown string reads as active.
PresenceState presenceStateFromJson(const JsonValue &value);
Json toJson(PresenceState state);

struct Presence
{
    PresenceState state = PresenceState::Active;
    std::int64_t since = 0; // seconds since 1970

    // The time point's whole seconds, truncated toward zero; times beyond the 64-bit range
    // saturate and a time that is not a number gives 0.
    static Presence at(PresenceState state, TimePoint since);

    static Presence fromJson(const JsonValue &value);
    Json toJson() const;

    bool operator==(const Presence &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::PresenceState>
{
    std::size_t operator()(pomelet::PresenceState state) const
    {
        return std::hash<std::string_view>{}(pomelet::rawValue(state));
    }
};

template <>
struct std::hash<pomelet::Presence>
{
    std::size_t operator()(const pomelet::Presence &p) const
    {
        return pomelet::hashFields(p.state, p.since);
    }
};
