/*
 * Builds palettes from hex texts or JSON and writes them back as hex, with one shared default
 * palette filling the slots that cannot be read. Both readers decide slot by slot, so one bad
 * colour leaves the other three intact.
 */
#include "core/records/Palette.h"

namespace pomelet {

namespace {

RGBColor colorOr(std::string_view text, const RGBColor &fallback)
{
    return RGBColor::fromHex(text).value_or(fallback);
}

RGBColor slot(const JsonObject &object, std::string_view key, const RGBColor &fallback)
{
    if (auto text = object.optionalString(key))
        return colorOr(*text, fallback);
    return fallback;
}

} // namespace

const Palette &Palette::defaultPalette()
{
    // Built once, on the first call, so later calls return a reference to the same object.
    static const Palette palette{{244, 177, 131}, {255, 241, 224}, {139, 94, 60}, {255, 154, 162}};
    return palette;
}

Palette Palette::fromHexTexts(std::string_view body, std::string_view belly,
                              std::string_view accent, std::string_view blush)
{
    const Palette &d = defaultPalette();
    return {colorOr(body, d.body), colorOr(belly, d.belly), colorOr(accent, d.accent),
            colorOr(blush, d.blush)};
}

Palette Palette::fromJson(const JsonValue &value)
{
    const Palette &d = defaultPalette();
    // Checked before asObject so that a list or a null gives the full default palette instead of
    // reaching the object reader.
    if (!value.json().is_object())
        return d;
    const JsonObject object = value.asObject();
    return {slot(object, "body", d.body), slot(object, "belly", d.belly),
            slot(object, "accent", d.accent), slot(object, "blush", d.blush)};
}

Json Palette::toJson() const
{
    Json out = Json::object();
    out["body"] = body.hex();
    out["belly"] = belly.hex();
    out["accent"] = accent.hex();
    out["blush"] = blush.hex();
    return out;
}

} // namespace pomelet
