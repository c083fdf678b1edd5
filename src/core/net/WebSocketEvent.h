// One element of the live connection's event queue: a change of the connection's state, or
// one received and decoded frame.
#pragma once

#include "core/net/ConnectionState.h"
#include "core/records/WireEnvelope.h"

#include <variant>

namespace pomelet {

struct WebSocketEvent
{
    using Kind = std::variant<ConnectionState, WireEnvelope>;

    Kind kind;

    WebSocketEvent(ConnectionState state) : kind(std::move(state)) {}
    WebSocketEvent(WireEnvelope message) : kind(std::move(message)) {}

    const ConnectionState *state() const { return std::get_if<ConnectionState>(&kind); }
    const WireEnvelope *message() const { return std::get_if<WireEnvelope>(&kind); }

    // {"state": …} as ConnectionState writes it, or {"message": the envelope}.
    Json toJson() const;

    bool operator==(const WebSocketEvent &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::WebSocketEvent>
{
    std::size_t operator()(const pomelet::WebSocketEvent &e) const
    {
        if (const auto *state = e.state())
            return pomelet::hashFields(0, *state);
        return pomelet::hashFields(1, *e.message());
    }
};
