// The live connection's state: no loop running, an attempt under way, connected (every hello
// message sent), waiting before the next attempt, or refused by the server (the loop ended).
#pragma once

#include "core/records/Hashing.h"
#include "core/records/JsonValue.h"

#include <cstdint>
#include <string_view>
#include <variant>

namespace pomelet {

struct ConnectionState
{
    struct Disconnected
    {
        bool operator==(const Disconnected &) const = default;
    };
    struct Connecting
    {
        bool operator==(const Connecting &) const = default;
    };
    struct Connected
    {
        bool operator==(const Connected &) const = default;
    };
    struct WaitingToReconnect
    {
        std::int64_t attempt = 0; // the back-off counter after this delay was drawn
        double delay = 0;         // seconds
        bool operator==(const WaitingToReconnect &) const = default;
    };
    struct Unauthorized
    {
        bool operator==(const Unauthorized &) const = default;
    };

    using Kind =
        std::variant<Disconnected, Connecting, Connected, WaitingToReconnect, Unauthorized>;

    Kind kind;

    ConnectionState() = default;
    template <class Alternative>
    requires std::is_constructible_v<Kind, Alternative &&> &&
        (!std::is_same_v<std::decay_t<Alternative>, ConnectionState>)
            ConnectionState(Alternative &&alternative)
        : kind(std::forward<Alternative>(alternative))
    {}

    template <class Alternative>
    bool is() const
    {
        return std::holds_alternative<Alternative>(kind);
    }
    const WaitingToReconnect *waiting() const { return std::get_if<WaitingToReconnect>(&kind); }

    // "disconnected", "connecting", "connected", "waitingToReconnect", "unauthorized".
    std::string_view name() const;
    // {"state": name} with "attempt" and "delay" while waiting.
    Json toJson() const;

    bool operator==(const ConnectionState &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::ConnectionState>
{
    std::size_t operator()(const pomelet::ConnectionState &s) const
    {
        const auto *waiting = s.waiting();
        return pomelet::hashFields(s.kind.index(), waiting ? waiting->attempt : 0,
                                   waiting ? waiting->delay : 0.0);
    }
};
