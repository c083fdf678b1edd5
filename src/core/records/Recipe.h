// A pet's whole look: base body, palette, optional layers, accessories and name. The same
// object is stored in recipe.json, sent live and kept by the server. Its reader never fails:
// any JSON value gives a usable pet, each bad field repaired from the default recipe.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/JsonValue.h"
#include "core/records/Palette.h"

#include <optional>
#include <string>
#include <vector>

namespace pomelet {

struct Recipe
{
    std::string base;
    Palette palette;
    std::optional<std::string> eyes;
    std::optional<std::string> mouth;
    std::optional<std::string> outfit;
    std::vector<std::string> accessory;
    std::optional<std::string> held;
    std::string name;

    // The look of a pet whose owner has not designed one.
    static const Recipe &defaultRecipe();

    static Recipe fromJson(const JsonValue &value);
    // Every key is written; none is null, never left out.
    Json toJson() const;

    bool operator==(const Recipe &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::Recipe>
{
    std::size_t operator()(const pomelet::Recipe &r) const
    {
        return pomelet::hashFields(r.base, r.palette, r.eyes, r.mouth, r.outfit, r.accessory,
                                   r.held, r.name);
    }
};
