// The layer items the application's art offers, per kind (pets/catalog.json). The reader
// takes either of two keys per kind, a list or an id → name object, and drops items it cannot
// read; only a top level that is not an object fails.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/JsonValue.h"
#include "core/records/LayerItem.h"
#include "core/records/LayerKind.h"
#include "core/records/Recipe.h"

#include <QString>

#include <vector>

namespace pomelet {

struct LayerCatalog
{
    std::vector<LayerItem> bases;
    std::vector<LayerItem> eyes;
    std::vector<LayerItem> mouths;
    std::vector<LayerItem> outfits;
    std::vector<LayerItem> accessories;
    std::vector<LayerItem> held;

    const std::vector<LayerItem> &items(LayerKind kind) const;

    static LayerCatalog fromJson(const JsonValue &value);
    // All six plural keys, each a list of item objects.
    Json toJson() const;

    // Reads and decodes a file; throws FileReadError or DecodingError.
    static LayerCatalog load(const QString &path);

    bool operator==(const LayerCatalog &) const = default;
};

// The recipe with every layer id the catalog does not list dropped; an unknown base becomes
// the catalog's first base (kept when the catalog has none).
Recipe sanitized(const Recipe &recipe, const LayerCatalog &catalog);

} // namespace pomelet

template <>
struct std::hash<pomelet::LayerCatalog>
{
    std::size_t operator()(const pomelet::LayerCatalog &c) const
    {
        return pomelet::hashFields(c.bases, c.eyes, c.mouths, c.outfits, c.accessories, c.held);
    }
};
