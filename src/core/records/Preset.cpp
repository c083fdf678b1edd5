/*
 * Reads and writes one preset as JSON, leaving the recipe part to Recipe's own reader and writer.
 */
#include "core/records/Preset.h"

namespace pomelet {

Preset Preset::fromJson(const JsonValue &value)
{
    const JsonObject o = value.asObject();
    Preset preset;
    preset.id = o.requiredString("id");
    preset.name = o.requiredString("name");
    // A null counts as absent and leaves the preset a single, but a wrong type fails.
    if (!o.isAbsent("couple"))
        preset.couple = o.requiredString("couple");
    preset.recipe = o.required<Recipe>("recipe");
    return preset;
}

Json Preset::toJson() const
{
    Json out = Json::object({{"id", id}, {"name", name}, {"recipe", recipe.toJson()}});
    if (couple)
        out["couple"] = *couple;
    return out;
}

} // namespace pomelet
