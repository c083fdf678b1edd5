/*
 * Moves the member's copy between JSON and the struct; a recipe or preferences block that isAbsent
 * reports as absent leaves its optional empty, and toJson writes an empty one as an explicit null.
 */
#include "core/records/SelfState.h"

namespace pomelet {

SelfState SelfState::fromJson(const JsonValue &value)
{
    const JsonObject object = value.asObject();
    SelfState state;
    if (!object.isAbsent("recipe"))
        state.recipe = Recipe::fromJson(object.at("recipe"));
    if (!object.isAbsent("prefs"))
        state.prefs = SyncedPreferences::fromJson(object.at("prefs"));
    // An unreadable stamp ends as 0, the same as no stamp.
    state.prefsUpdatedAt = object.decodeLenientInt("prefs_updated_at").value_or(0);
    return state;
}

Json SelfState::toJson() const
{
    return Json::object({{"recipe", recipe ? recipe->toJson() : Json(nullptr)},
                         {"prefs", prefs ? prefs->toJson() : Json(nullptr)},
                         {"prefs_updated_at", prefsUpdatedAt}});
}

} // namespace pomelet
