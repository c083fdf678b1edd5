// One live message between the partners (through the pairing server), as one JSON object
// per WebSocket frame: the tag "t" names the kind, the other keys carry its fields.
// The alternatives' order is their identity (hashing).
#pragma once

#include "core/records/Clock.h"
#include "core/records/JsonValue.h"
#include "core/records/PairPosition.h"
#include "core/records/Partner.h"
#include "core/records/PokeKind.h"
#include "core/records/Presence.h"
#include "core/records/Recipe.h"
#include "core/records/SelfState.h"
#include "core/records/SyncedPreferences.h"
#include "core/records/TimerAction.h"
#include "core/records/TimerState.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace pomelet {

struct WireMessage
{
    struct Presence
    {
        pomelet::Presence presence;
        bool operator==(const Presence &) const = default;
    };
    struct Recipe
    {
        pomelet::Recipe recipe;
        bool operator==(const Recipe &) const = default;
    };
    struct Poke
    {
        PokeKind kind = PokeKind::Poke;
        bool operator==(const Poke &) const = default;
    };
    struct Sticker
    {
        std::string pack;
        std::string id;
        std::optional<std::string> caption;
        bool operator==(const Sticker &) const = default;
    };
    struct Note
    {
        std::string text;
        bool operator==(const Note &) const = default;
    };
    struct Timer
    {
        TimerAction action = TimerAction::Stop;
        std::optional<std::int64_t> endsAt;   // seconds since 1970
        std::optional<std::int64_t> duration; // seconds
        bool operator==(const Timer &) const = default;
    };
    struct PairPos
    {
        PairPosition position;
        bool operator==(const PairPos &) const = default;
    };
    struct Prefs
    {
        SyncedPreferences prefs;
        std::int64_t updatedAt = 0; // milliseconds since 1970
        bool operator==(const Prefs &) const = default;
    };
    struct Ping
    {
        bool operator==(const Ping &) const = default;
    };
    struct Welcome
    {
        std::string memberID;
        std::optional<pomelet::Partner> partner;
        std::optional<TimerState> timer;
        std::optional<PairPosition> pair;
        std::optional<SelfState> me;
        bool operator==(const Welcome &) const = default;
    };
    struct PartnerJoined
    {
        pomelet::Partner partner;
        bool operator==(const PartnerJoined &) const = default;
    };
    struct PartnerOnline
    {
        bool operator==(const PartnerOnline &) const = default;
    };
    struct PartnerOffline
    {
        bool operator==(const PartnerOffline &) const = default;
    };
    struct PartnerLeft
    {
        bool operator==(const PartnerLeft &) const = default;
    };
    struct CatalogUpdated
    {
        bool operator==(const CatalogUpdated &) const = default;
    };
    struct UpdateAvailable
    {
        std::string version;
        bool operator==(const UpdateAvailable &) const = default;
    };
    struct Pong
    {
        bool operator==(const Pong &) const = default;
    };
    struct Error
    {
        std::string message;
        bool operator==(const Error &) const = default;
    };
    // A kind this program does not know, keeping the tag as received.
    struct Unknown
    {
        std::string tag;
        bool operator==(const Unknown &) const = default;
    };

    using Kind = std::variant<Presence, Recipe, Poke, Sticker, Note, Timer, PairPos, Prefs, Ping,
                              Welcome, PartnerJoined, PartnerOnline, PartnerOffline, PartnerLeft,
                              CatalogUpdated, UpdateAvailable, Pong, Error, Unknown>;

    Kind kind;

    WireMessage() = default;
    template <class Alternative>
    requires std::is_constructible_v<Kind, Alternative &&> &&
        (!std::is_same_v<std::decay_t<Alternative>, WireMessage>)
            WireMessage(Alternative &&alternative)
        : kind(std::forward<Alternative>(alternative))
    {}

    template <class Alternative>
    const Alternative *as() const
    {
        return std::get_if<Alternative>(&kind);
    }

    // The tag: "presence", "partner_joined", …; for an unknown kind, the tag it keeps.
    std::string_view type() const;

    // The frame of an envelope holding only this message: compact JSON, sorted keys.
    // Throws EncodingError for a coordinate that is not finite.
    QByteArray encoded() const;
    std::string encodedString() const;

    // The message of one frame (bytes of UTF-8 JSON); throws DecodingError.
    static WireMessage decode(const QByteArray &bytes);

    // Reads the tag and the kind's own keys of a frame object.
    static WireMessage fromJson(const JsonObject &frame);
    // Writes "t" and the kind's own keys into the frame object.
    void writeKeys(Json &frame) const;

    // A start ending `duration` seconds after the whole seconds of `now`.
    static WireMessage timerStart(std::int64_t duration, TimePoint now);
    static WireMessage timerStop();

    std::size_t hash() const;

    bool operator==(const WireMessage &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::WireMessage>
{
    std::size_t operator()(const pomelet::WireMessage &m) const { return m.hash(); }
};
