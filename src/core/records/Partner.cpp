/*
 * Decodes the partner field by field and writes every key, using null for a presence or recipe
 * that is unset.
 */
#include "core/records/Partner.h"

namespace pomelet {

Partner Partner::fromJson(const JsonValue &value)
{
    const JsonObject object = value.asObject();
    Partner partner;
    partner.memberID = object.decodeID("member_id");
    partner.name = object.stringOr("name", std::string());
    partner.online = object.boolOr("online", false);
    partner.presence = object.optionalSoft<Presence>("presence");
    // The recipe reader runs when the key is not absent; otherwise the field stays unset, which
    // differs from holding a default recipe.
    if (!object.isAbsent("recipe"))
        partner.recipe = Recipe::fromJson(object.at("recipe"));
    return partner;
}

Json Partner::toJson() const
{
    return Json::object({{"member_id", memberID},
                         {"name", name},
                         {"online", online},
                         {"presence", presence ? presence->toJson() : Json(nullptr)},
                         {"recipe", recipe ? recipe->toJson() : Json(nullptr)}});
}

} // namespace pomelet
