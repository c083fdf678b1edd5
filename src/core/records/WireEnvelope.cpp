/*
 * Turns a received frame into a message plus its sender and stamp, and back. Both decode overloads
 * end in fromJson, which reads the message and the two extras from the same flat object.
 */
#include "core/records/WireEnvelope.h"

#include "core/records/PomeletJSON.h"

#include <array>

namespace pomelet {

namespace {

// Must stay in the order of the Key enum, because keyText uses the enumerator's value as the
// index: Key::Ts is 2 and gives "ts".
constexpr std::array<std::string_view, 25> keyTexts = {
    "t",       "from", "ts",     "state",    "since",   "recipe",    "kind",      "pack",  "id",
    "caption", "text", "action", "duration", "version", "error",     "partner",   "timer", "pair",
    "x",       "y",    "prefs",  "me",       "ends_at", "member_id", "updated_at"};

} // namespace

std::string_view WireEnvelope::keyText(Key key)
{
    return keyTexts[static_cast<size_t>(key)];
}

std::optional<TimePoint> WireEnvelope::date() const
{
    if (!ts)
        return std::nullopt;
    // Dividing as a double keeps the fraction: 1500 becomes 1.5 seconds.
    return static_cast<double>(*ts) / 1000.0;
}

WireEnvelope WireEnvelope::fromJson(const JsonValue &value)
{
    const JsonObject frame = value.asObject();
    WireEnvelope envelope(WireMessage::fromJson(frame));
    envelope.from = frame.softID("from");
    // An integer exactly, else any other number truncated; strings are not stamps.
    if (const Json *ts = frame.find("ts"); ts && ts->is_number())
        envelope.ts = lenientInt(*ts);
    return envelope;
}

Json WireEnvelope::toJson() const
{
    Json frame = Json::object();
    // The message writes its keys first; the sender and stamp then join them in the same object,
    // and just when set.
    message.writeKeys(frame);
    if (from)
        frame["from"] = *from;
    if (ts)
        frame["ts"] = *ts;
    return frame;
}

WireEnvelope WireEnvelope::decode(std::string_view text)
{
    const Json document = PomeletJSON::parse(text);
    return fromJson(JsonValue(document));
}

WireEnvelope WireEnvelope::decode(const QByteArray &bytes)
{
    return decode(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

} // namespace pomelet
