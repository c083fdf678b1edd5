/*
 * Turns a live message into its JSON frame and back. A tag's place in one table equals the variant
 * index of its alternative; type() and fromJson() rest on that match, while writeKeys() and hash()
 * visit the alternative itself. Incoming bytes pass through decode(), which parses them and hands
 * the object to fromJson(); outgoing messages pass through encoded() and encodedString() to
 * writeKeys(). A tag outside the table is kept in Unknown rather than refused, so the tag survives
 * a round trip but the other keys of its frame do not.
 */
#include "core/records/WireMessage.h"

#include "core/records/PomeletJSON.h"
#include "core/records/WholeSeconds.h"
#include "support/Overloaded.h"

#include <array>
#include <limits>

namespace pomelet {

namespace {

// The tags of the eighteen known kinds, by variant index.
constexpr std::array<std::string_view, 18> tags = {
    "presence",         "recipe",         "poke",
    "sticker",          "note",           "timer",
    "pairpos",          "prefs",          "ping",
    "welcome",          "partner_joined", "partner_online",
    "partner_offline",  "partner_left",   "catalog_updated",
    "update_available", "pong",           "error"};

// Adds without signed overflow, which would be undefined, by pinning the sum to the nearer end of
// the range. Overflow needs both operands to have the same sign, so the sign of b alone tells the
// end: max + 1 stays max, min + (-1) stays min.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t sum;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max()
                     : std::numeric_limits<std::int64_t>::min();
    return sum;
}

// The variant index of an alternative, for switching on a tag's position.
template <class T, class Variant>
struct IndexOf;
template <class T, class... Ts>
struct IndexOf<T, std::variant<Ts...>>
{
    // The && fold stops at the first match, and each mismatch before it adds one to i. For Poke,
    // Presence and Recipe are passed first, so the value is 2.
    static constexpr size_t value = [] {
        size_t i = 0;
        (void)((std::is_same_v<T, Ts> ? false : (++i, true)) && ...);
        return i;
    }();
};
template <class T>
constexpr size_t at = IndexOf<T, WireMessage::Kind>::value;

// The one alternative without a tag is Unknown, which must stay last. These checks compare counts
// and that last position only, so a new kind has to be inserted at the same place in the tag table
// and in Kind.
static_assert(tags.size() + 1 == std::variant_size_v<WireMessage::Kind>);
static_assert(at<WireMessage::Unknown> == tags.size());

} // namespace

// For an unknown kind the view points into this message's own string, so it must not be used after
// the message is changed or destroyed. The other views point at string literals.
std::string_view WireMessage::type() const
{
    // Unknown has to be handled before the lookup, because its index, 18, is one past the table's
    // end.
    if (const auto *unknown = as<Unknown>())
        return unknown->tag;
    return tags[kind.index()];
}

WireMessage WireMessage::fromJson(const JsonObject &o)
{
    const std::string tag = o.requiredString("t");
    size_t index = 0;
    // With no match the index ends at 18, which no case below names, so the default branch takes
    // it. "poke" stops at 2, the value of at<Poke>.
    while (index < tags.size() && tags[index] != tag)
        ++index;

    switch (index) {
    case at<Presence>:
        return Presence{
            {presenceStateFromJson(o.at("state")), o.decodeLenientInt("since").value_or(0)}};
    case at<Recipe>:
        return Recipe{pomelet::Recipe::fromJson(o.at("recipe"))};
    case at<Poke>: {
        // A kind that is absent or has no matching PokeKind still arrives as a plain poke.
        const auto text = o.optionalString("kind");
        return Poke{text ? pokeKindFromRawValue(*text).value_or(PokeKind::Poke) : PokeKind::Poke};
    }
    case at<Sticker>:
        return Sticker{o.requiredString("pack"), o.decodeID("id"), o.optionalString("caption")};
    case at<Note>:
        return Note{o.requiredString("text")};
    case at<Timer>:
        // Both numbers stay optional, so a missing one remains distinct from 0.
        return Timer{timerActionFromJson(o.at("action")), o.decodeLenientInt("ends_at"),
                     o.decodeLenientInt("duration")};
    case at<PairPos>:
        // Each coordinate falls back on its own: a frame with just x = 0.2 gives (0.2, 0.0).
        return PairPos{{o.doubleOr("x", 0.5), o.doubleOr("y", 0.0)}};
    case at<Prefs>: {
        Prefs prefs;
        // Without the key the preferences keep their default-constructed values, and the message
        // is still accepted.
        if (!o.isAbsent("prefs"))
            prefs.prefs = SyncedPreferences::fromJson(o.at("prefs"));
        prefs.updatedAt = o.decodeLenientInt("updated_at").value_or(0);
        return prefs;
    }
    case at<Ping>:
        return Ping{};
    case at<Welcome>: {
        Welcome welcome;
        // A member id that softID() cannot supply becomes an empty string, since the field has no
        // "none" state.
        welcome.memberID = o.softID("member_id").value_or(std::string());
        welcome.partner = o.optionalStrict<pomelet::Partner>("partner");
        welcome.timer = o.optionalStrict<TimerState>("timer");
        welcome.pair = o.optionalSoft<PairPosition>("pair");
        welcome.me = o.optionalSoft<SelfState>("me");
        return welcome;
    }
    case at<PartnerJoined>:
        return PartnerJoined{o.required<pomelet::Partner>("partner")};
    case at<PartnerOnline>:
        return PartnerOnline{};
    case at<PartnerOffline>:
        return PartnerOffline{};
    case at<PartnerLeft>:
        return PartnerLeft{};
    case at<CatalogUpdated>:
        return CatalogUpdated{};
    case at<UpdateAvailable>:
        return UpdateAvailable{o.stringOr("version", std::string())};
    case at<Pong>:
        return Pong{};
    case at<Error>:
        return Error{o.stringOr("error", std::string())};
    default:
        return Unknown{tag};
    }
}

// Adds to the given object without clearing it, so keys already there stay unless this kind writes
// the same name.
void WireMessage::writeKeys(Json &frame) const
{
    frame["t"] = std::string(type());
    // The generic last handler takes the kinds without fields, and Unknown, for which the tag
    // above is all that is written. A new kind with fields needs its own handler here: without one
    // it still compiles, but its fields are left out.
    std::visit(Overloaded{
                   [&](const Presence &m) {
                       frame["state"] = std::string(rawValue(m.presence.state));
                       frame["since"] = m.presence.since;
                   },
                   [&](const Recipe &m) { frame["recipe"] = m.recipe.toJson(); },
                   [&](const Poke &m) { frame["kind"] = std::string(rawValue(m.kind)); },
                   [&](const Sticker &m) {
                       frame["pack"] = m.pack;
                       frame["id"] = m.id;
                       // A missing caption leaves the key out instead of writing null.
                       if (m.caption)
                           frame["caption"] = *m.caption;
                   },
                   [&](const Note &m) { frame["text"] = m.text; },
                   [&](const Timer &m) {
                       frame["action"] = std::string(rawValue(m.action));
                       if (m.endsAt)
                           frame["ends_at"] = *m.endsAt;
                       if (m.duration)
                           frame["duration"] = *m.duration;
                   },
                   [&](const PairPos &m) {
                       frame["x"] = m.position.x;
                       frame["y"] = m.position.y;
                   },
                   [&](const Prefs &m) {
                       frame["prefs"] = m.prefs.toJson();
                       frame["updated_at"] = m.updatedAt;
                   },
                   [&](const Welcome &m) {
                       frame["member_id"] = m.memberID;
                       // A missing partner or timer is written as an explicit null, whereas a
                       // missing pair or me leaves its key out.
                       frame["partner"] = m.partner ? m.partner->toJson() : Json(nullptr);
                       frame["timer"] = m.timer ? m.timer->toJson() : Json(nullptr);
                       if (m.pair)
                           frame["pair"] = m.pair->toJson();
                       if (m.me)
                           frame["me"] = m.me->toJson();
                   },
                   [&](const PartnerJoined &m) { frame["partner"] = m.partner.toJson(); },
                   [&](const UpdateAvailable &m) { frame["version"] = m.version; },
                   [&](const Error &m) { frame["error"] = m.message; },
                   [](const auto &) {},
               },
               kind);
}

std::string WireMessage::encodedString() const
{
    Json frame = Json::object();
    writeKeys(frame);
    return PomeletJSON::encodeCompact(frame);
}

QByteArray WireMessage::encoded() const
{
    const std::string text = encodedString();
    // This constructor copies the bytes, so the result does not depend on the local string.
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

WireMessage WireMessage::decode(const QByteArray &bytes)
{
    const Json document = PomeletJSON::parse(std::string_view(bytes.constData(), bytes.size()));
    return fromJson(JsonValue(document).asObject());
}

// The fraction of the current second is dropped before adding: at 1000.9 s a duration of 60 ends
// at 1060. A huge duration pins the end at the largest int64 instead of wrapping into the past.
WireMessage WireMessage::timerStart(std::int64_t duration, TimePoint now)
{
    return Timer{TimerAction::Start, saturatingAdd(truncatedSeconds(now), duration), duration};
}

// With both numbers empty, the frame holds just "t" and "action".
WireMessage WireMessage::timerStop()
{
    return Timer{TimerAction::Stop, std::nullopt, std::nullopt};
}

// Starting from the variant index keeps kinds with equal content apart, such as a Note and an
// Error with the same text, and gives the kinds without fields differing seeds. A field hashed
// here must also take part in operator==, or equal messages could hash differently.
std::size_t WireMessage::hash() const
{
    std::size_t seed = kind.index();
    const std::size_t payload =
        std::visit(Overloaded{
                       [](const Presence &m) { return hashFields(m.presence); },
                       [](const Recipe &m) { return hashFields(m.recipe); },
                       [](const Poke &m) { return hashFields(m.kind); },
                       [](const Sticker &m) { return hashFields(m.pack, m.id, m.caption); },
                       [](const Note &m) { return hashFields(m.text); },
                       [](const Timer &m) { return hashFields(m.action, m.endsAt, m.duration); },
                       [](const PairPos &m) { return hashFields(m.position); },
                       [](const Prefs &m) { return hashFields(m.prefs, m.updatedAt); },
                       [](const Welcome &m) {
                           return hashFields(m.memberID, m.partner, m.timer, m.pair, m.me);
                       },
                       [](const PartnerJoined &m) { return hashFields(m.partner); },
                       [](const UpdateAvailable &m) { return hashFields(m.version); },
                       [](const Error &m) { return hashFields(m.message); },
                       [](const Unknown &m) { return hashFields(m.tag); },
                       [](const auto &) { return std::size_t(0); },
                   },
                   kind);
    hashCombine(seed, payload);
    return seed;
}

} // namespace pomelet
