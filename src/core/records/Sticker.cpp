/*
 * Reads a sticker from its manifest entry, writes it back and works out playback values from it.
 * Reading replaces missing values with defaults and normalises the frame and repeat counts, but
 * keeps the frame size, rate and sheet name as given. Those are dealt with at the point of use, in
 * frameRect, cycleDuration and sheetFileName, which therefore also cope with a sticker filled in
 * by hand.
 */
#include "core/records/Sticker.h"

#include "core/records/PlainFileName.h"
#include "core/records/SaturatingMath.h"

#include <algorithm>

namespace pomelet {

namespace {

// [w, h] or [n] of integers; anything else is none.
std::optional<std::pair<std::int64_t, std::int64_t>> frameSize(const JsonObject &o)
{
    const Json *value = o.find("frame");
    if (!value || !value->is_array() || value->empty())
        return std::nullopt;
    try {
        const std::vector<JsonValue> items = JsonValue(*value, o.keyPath("frame")).asArray();
        std::vector<std::int64_t> numbers;
        // One element that asInt refuses voids the whole size, even past the second, and the
        // sticker keeps its 64 by 64 default. The array is known not to be empty, so numbers[0]
        // exists.
        for (const JsonValue &item : items)
            numbers.push_back(item.asInt());
        return std::pair{numbers[0], numbers.size() > 1 ? numbers[1] : numbers[0]};
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

} // namespace

PixelRect Sticker::frameRect(std::int64_t index) const
{
    // A count below 2 gives 0, so the clamp's upper bound never falls under its lower one. With 4
    // frames 64 wide, index 9 becomes column 3 at x = 192.
    const std::int64_t last = frames >= 2 ? frames - 1 : 0;
    const std::int64_t column = std::clamp<std::int64_t>(index, 0, last);
    return {saturatingMul(column, frameWidth), 0, frameWidth, frameHeight};
}

double Sticker::cycleDuration() const
{
    // 12 frames at 8 fps last 1.5 seconds. A NaN rate fails the "above 0" test and so also plays
    // at 8.
    const double count = frames > 1 ? static_cast<double>(frames) : 1.0;
    return count / (fps > 0 ? fps : 8.0);
}

std::optional<std::string> Sticker::sheetFileName() const
{
    if (!isPlainFileName(sheet))
        return std::nullopt;
    return sheet;
}

Sticker Sticker::fromJson(const JsonValue &value)
{
    const JsonObject o = value.asObject();
    Sticker s;
    s.id = o.requiredString("id");
    // The id has to be read first, since it names the default sheet: "wave" gives "wave.png".
    s.sheet = o.optionalString("sheet").value_or(s.id + ".png");
    if (auto size = frameSize(o)) {
        s.frameWidth = size->first;
        s.frameHeight = size->second;
    }
    const std::optional<std::int64_t> frames = o.decodeLenientInt("frames");
    s.frames = frames && *frames >= 2 ? *frames : 1;
    s.fps = o.doubleOr("fps", 8.0);
    const std::optional<std::int64_t> loop = o.decodeLenientInt("loop");
    // A missing count plays once, while 0 or a negative one means without end: -2 is stored as 0.
    s.loop = !loop ? 1 : *loop < 1 ? 0 : *loop;
    s.caption = o.optionalString("caption");
    if (const Json *effect = o.find("effect"))
        s.effect = stickerEffectFromJson(JsonValue(*effect, o.keyPath("effect")));
    s.petReaction = o.optionalString("pet_reaction");
    return s;
}

Json Sticker::toJson() const
{
    // The effect needs the qualified pomelet::toJson, because inside this class the bare name
    // finds the member function.
    Json out = Json::object({{"id", id},
                             {"sheet", sheet},
                             {"frame", Json::array({frameWidth, frameHeight})},
                             {"frames", frames},
                             {"fps", fps},
                             {"loop", loop},
                             {"effect", pomelet::toJson(effect)}});
    if (caption)
        out["caption"] = *caption;
    if (petReaction)
        out["pet_reaction"] = *petReaction;
    return out;
}

} // namespace pomelet
