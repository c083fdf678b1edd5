#include "core/records/Presence.h"

#include "core/records/WholeSeconds.h"

namespace pomelet {

std::string_view rawValue(PresenceState state)
{
    switch (state) {
    case PresenceState::Active:
        return "active";
    case PresenceState::Focusing:
        return "focusing";
    case PresenceState::Idle:
        return "idle";
    case PresenceState::Away:
        return "away";
    }
    return "active";
}

std::optional<PresenceState> presenceStateFromRawValue(std::string_view text)
{
    for (const PresenceState state : allPresenceStates)
        if (rawValue(state) == text)
            return state;
    return std::nullopt;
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
    presence.since = object.decodeLenientInt("since").value_or(0);
    return presence;
}

Json Presence::toJson() const
{
    return Json::object({{"state", pomelet::toJson(state)}, {"since", since}});
}

} // namespace pomelet
