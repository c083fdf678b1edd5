// A live message with what the server adds when it passes one on: the sender's member id and
// a time stamp. The client never writes either.
#pragma once

#include "core/records/Clock.h"
#include "core/records/Hashing.h"
#include "core/records/JsonValue.h"
#include "core/records/WireMessage.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pomelet {

struct WireEnvelope
{
    // The keys a frame may hold.
    enum class Key {
        T,
        From,
        Ts,
        State,
        Since,
        Recipe,
        Kind,
        Pack,
        Id,
        Caption,
        Text,
        Action,
        Duration,
        Version,
        Error,
        Partner,
        Timer,
        Pair,
        X,
        Y,
        Prefs,
        Me,
        EndsAt,
        MemberID,
        UpdatedAt
    };
    static std::string_view keyText(Key key);

    WireMessage message;
    std::optional<std::string> from;
    std::optional<std::int64_t> ts; // milliseconds since 1970

    WireEnvelope() = default;
    explicit WireEnvelope(WireMessage message, std::optional<std::string> from = std::nullopt,
                          std::optional<std::int64_t> ts = std::nullopt)
        : message(std::move(message)), from(std::move(from)), ts(ts)
    {}

    // ts as a point in time, the milliseconds kept as a fraction.
    std::optional<TimePoint> date() const;

    // One frame, as UTF-8 bytes or as text. Throws DecodingError.
    static WireEnvelope decode(const QByteArray &bytes);
    static WireEnvelope decode(std::string_view text);
    static WireEnvelope decode(const char *text) { return decode(std::string_view(text)); }

    static WireEnvelope fromJson(const JsonValue &value);
    Json toJson() const;

    bool operator==(const WireEnvelope &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::WireEnvelope>
{
    std::size_t operator()(const pomelet::WireEnvelope &e) const
    {
        return pomelet::hashFields(e.message, e.from, e.ts);
    }
};
