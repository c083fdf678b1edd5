/*
 * Reads and writes a recipe as JSON. Reading starts from a copy of the default recipe and
 * overwrites it field by field, and the writer puts null for an empty layer so that reading it
 * back gives the same look.
 */
#include "core/records/Recipe.h"

namespace pomelet {

namespace {

Json textOrNull(const std::optional<std::string> &text)
{
    return text ? Json(*text) : Json(nullptr);
}

// "eyes" and "mouth": a missing key keeps the default, anything but a string clears it.
std::optional<std::string> presentLayer(const JsonObject &object, std::string_view key,
                                        const std::optional<std::string> &fallback)
{
    const Json *value = object.find(key);
    if (!value)
        return fallback;
    if (value->is_string())
        return value->get<std::string>();
    return std::nullopt;
}

std::vector<std::string> accessories(const JsonObject &object)
{
    const Json *value = object.find("accessory");
    if (!value)
        return {};
    if (value->is_string())
        return {value->get<std::string>()};
    if (!value->is_array())
        return {};
    std::vector<std::string> out;
    // Nulls are skipped, but one other non-string element empties the whole list: ["hat", null,
    // "bow"] gives two accessories and ["hat", 3] none.
    for (const Json &element : *value) {
        if (element.is_string())
            out.push_back(element.get<std::string>());
        else if (!element.is_null())
            return {};
    }
    return out;
}

} // namespace

const Recipe &Recipe::defaultRecipe()
{
    // Built on the first call and kept until the program ends, so the reference stays valid. The
    // values follow the member order of Recipe.
    static const Recipe recipe{
        "cat",    Palette::defaultPalette(), "dot", "smile", std::nullopt, {}, std::nullopt,
        "Pomelet"};
    return recipe;
}

Recipe Recipe::fromJson(const JsonValue &value)
{
    const Recipe &d = defaultRecipe();
    // Returns before asObject(), so that a value of another type gives the default look.
    if (!value.json().is_object())
        return d;
    const JsonObject object = value.asObject();
    Recipe recipe = d;
    // An empty base keeps the default one, while an empty name is accepted below.
    if (auto base = object.optionalString("base"); base && !base->empty())
        recipe.base = std::move(*base);
    if (!object.isAbsent("palette"))
        recipe.palette = Palette::fromJson(object.at("palette"));
    recipe.eyes = presentLayer(object, "eyes", d.eyes);
    recipe.mouth = presentLayer(object, "mouth", d.mouth);
    recipe.outfit = object.optionalString("outfit");
    recipe.accessory = accessories(object);
    recipe.held = object.optionalString("held");
    if (auto name = object.optionalString("name"))
        recipe.name = std::move(*name);
    return recipe;
}

Json Recipe::toJson() const
{
    // Filled key by key: an initializer list would copy every value once more.
    Json out = Json::object();
    out["base"] = base;
    out["palette"] = palette.toJson();
    // Null matters here: fromJson would turn a missing "eyes" or "mouth" back into "dot" or
    // "smile".
    out["eyes"] = textOrNull(eyes);
    out["mouth"] = textOrNull(mouth);
    out["outfit"] = textOrNull(outfit);
    Json &list = out["accessory"] = Json::array();
    for (const std::string &item : accessory)
        list.push_back(item);
    out["held"] = textOrNull(held);
    out["name"] = name;
    return out;
}

} // namespace pomelet
