/*
 * Reads a layer item from bare text or an object, and writes it as an object in either case.
 */
#include "core/records/LayerItem.h"

namespace pomelet {

LayerItem LayerItem::fromJson(const JsonValue &value)
{
    if (value.json().is_string()) {
        const std::string text = value.asString();
        return {text, text};
    }
    const JsonObject o = value.asObject();
    std::string id = o.requiredString("id");
    // The id serves as the fallback name here, so this must run before id is moved from.
    std::string name = o.stringOr("name", id);
    return {std::move(id), std::move(name)};
}

Json LayerItem::toJson() const
{
    return Json::object({{"id", id}, {"name", name}});
}

} // namespace pomelet
