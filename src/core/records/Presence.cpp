/*
 * Turns presence states into texts and back through one table, and builds presences from a time
 * point or from JSON. Reading leans towards Active: an unknown state text does not fail but gives
 * that state.
 */
#include "core/records/Presence.h"

#include "core/records/EnumTable.h"
#include "core/records/WholeSeconds.h"

namespace pomelet {

namespace {

constexpr std::array<EnumText<PresenceState>, 4> texts = {{
    {PresenceState::Active, "active"},
    {PresenceState::Focusing, "focusing"},
    {PresenceState::Idle, "idle"},
    {PresenceState::Away, "away"},
}};
// Compilation stops when a state is missing from the table or stands in another order than in
// allPresenceStates.
static_assert(enumValues(texts) == allPresenceStates);

} // namespace

std::string_view rawValue(PresenceState state)
{
    return enumText(texts, state);
}

std::optional<PresenceState> presenceStateFromRawValue(std::string_view text)
{
    return enumFromText(texts, text);
}

PresenceState presenceStateFromJson(const JsonValue &value)
{
    return presenceStateFromRawValue(value.asString()).value_or(PresenceState::Active);
}

Json toJson(PresenceState state)
{
    return std::string(rawValue(state));
}

Presence Presence::at(PresenceState state, TimePoint since)
{
    return {state, truncatedSeconds(since)};
}

Presence Presence::fromJson(const JsonValue &value)
{
    const JsonObject object = value.asObject();
    Presence presence;
    if (auto text = object.optionalString("state"))
        presence.state = presenceStateFromRawValue(*text).value_or(PresenceState::Active);
    // When no number can be read the time is 0, the start of 1970, and the state just read stays.
    presence.since = object.decodeLenientInt("since").value_or(0);
    return presence;
}

Json Presence::toJson() const
{
    return Json::object({{"state", pomelet::toJson(state)}, {"since", since}});
}

} // namespace pomelet
