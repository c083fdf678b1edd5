/*
 * Turns a JSON catalog into six item lists and back, and fits recipes to what those lists hold.
 * One table ties each list to its two JSON keys, and decoding, encoding and lookup by kind all go
 * through it. Loading reads the whole file, parses it and passes the document to fromJson, while
 * sanitized works on a finished catalog and returns an altered copy of the recipe.
 */
#include "core/records/LayerCatalog.h"

#include "core/records/FileReadError.h"
#include "core/records/PomeletJSON.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace pomelet {

namespace {

struct KindKeys
{
    std::vector<LayerItem> LayerCatalog::*list;
    std::string_view first;
    std::string_view second;
};

// Row order must match the declaration order of LayerKind, because items() uses the enum value as
// an index: LayerKind::Mouths is 2 and must land on the mouths row.
constexpr KindKeys kindKeys[] = {
    {&LayerCatalog::bases, "bases", "base"},
    {&LayerCatalog::eyes, "eyes", "eye"},
    {&LayerCatalog::mouths, "mouths", "mouth"},
    {&LayerCatalog::outfits, "outfits", "outfit"},
    {&LayerCatalog::accessories, "accessories", "accessory"},
    {&LayerCatalog::held, "held", "helds"},
};

// The items under one key, or none when the key is missing or of an unusable shape. An array
// or an all-text object is final, even when it gives no items.
std::optional<std::vector<LayerItem>> itemsUnder(const JsonObject &o, std::string_view key)
{
    const Json *value = o.find(key);
    if (!value)
        return std::nullopt;
    if (value->is_array())
        return decodeLenientElements<LayerItem>(JsonValue(*value, o.keyPath(key)));
    if (!value->is_object())
        return std::nullopt;
    std::vector<LayerItem> items;
    for (auto it = value->begin(); it != value->end(); ++it) {
        // One value that is not text rejects the whole object, so {"cat": "Cat", "dog": 3} gives
        // none rather than a list with just cat.
        if (!it.value().is_string())
            return std::nullopt;
        items.push_back({it.key(), it.value().get<std::string>()});
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const LayerItem &a, const LayerItem &b) { return a.id < b.id; });
    return items;
}

bool lists(const std::vector<LayerItem> &items, const std::string &id)
{
    return std::any_of(items.begin(), items.end(),
                       [&](const LayerItem &item) { return item.id == id; });
}

std::optional<std::string> keptIfListed(const std::optional<std::string> &id,
                                        const std::vector<LayerItem> &items)
{
    if (id && lists(items, *id))
        return id;
    return std::nullopt;
}

Json itemList(const std::vector<LayerItem> &items)
{
    Json out = Json::array();
    for (const LayerItem &item : items)
        out.push_back(item.toJson());
    return out;
}

} // namespace

const std::vector<LayerItem> &LayerCatalog::items(LayerKind kind) const
{
    return this->*kindKeys[static_cast<size_t>(kind)].list;
}

LayerCatalog LayerCatalog::fromJson(const JsonValue &value)
{
    const JsonObject o = value.asObject();
    LayerCatalog catalog;
    for (const KindKeys &kind : kindKeys) {
        auto items = itemsUnder(o, kind.first);
        // The second key is tried when the first gives none. An empty array counts as a result, so
        // "eyes": [] beside "eye": ["round"] leaves the kind empty.
        if (!items)
            items = itemsUnder(o, kind.second);
        catalog.*kind.list = std::move(items).value_or(std::vector<LayerItem>{});
    }
    return catalog;
}

Json LayerCatalog::toJson() const
{
    Json out = Json::object();
    for (const KindKeys &kind : kindKeys)
        out[std::string(kind.first)] = itemList(this->*kind.list);
    return out;
}

LayerCatalog LayerCatalog::load(const QString &path)
{
    const std::string text = readWholeFile(path);
    const Json document = PomeletJSON::parse(text);
    return fromJson(JsonValue(document));
}

Recipe sanitized(const Recipe &recipe, const LayerCatalog &catalog)
{
    Recipe out = recipe;
    // The emptiness test also guards front(), which is undefined on an empty vector.
    if (!catalog.bases.empty() && !lists(catalog.bases, recipe.base))
        out.base = catalog.bases.front().id;
    // These slots have no fallback: an empty catalog list clears them, whereas the base survives
    // one.
    out.eyes = keptIfListed(recipe.eyes, catalog.eyes);
    out.mouth = keptIfListed(recipe.mouth, catalog.mouths);
    out.outfit = keptIfListed(recipe.outfit, catalog.outfits);
    out.held = keptIfListed(recipe.held, catalog.held);
    out.accessory.clear();
    // Accessories keep the recipe's order, and a listed id that is repeated stays repeated.
    for (const std::string &id : recipe.accessory)
        if (lists(catalog.accessories, id))
            out.accessory.push_back(id);
    return out;
}

} // namespace pomelet
