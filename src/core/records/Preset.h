// One ready-made pet look of the application's presets: a named recipe, possibly part of a
// couple set.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/JsonValue.h"
#include "core/records/Recipe.h"

#include <optional>
#include <string>

namespace pomelet {

struct Preset
{
    std::string id;
    std::string name;
    std::optional<std::string> couple; // the couple set it belongs to; none for a single
    Recipe recipe;

    // Strict: "id" and "name" must be texts, "couple" a text or null, "recipe" present (read
    // by the recipe reader, which never fails).
    static Preset fromJson(const JsonValue &value);
    // "couple" only when present.
    Json toJson() const;

    bool operator==(const Preset &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::Preset>
{
    std::size_t operator()(const pomelet::Preset &p) const
    {
        return pomelet::hashFields(p.id, p.name, p.couple, p.recipe);
    }
};
