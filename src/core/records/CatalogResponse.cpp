/*
 * Converts the catalog between its record and a JSON object holding the entries under "packs".
 */
#include "core/records/CatalogResponse.h"

namespace pomelet {

CatalogResponse CatalogResponse::fromJson(const JsonValue &value)
{
    const JsonObject o = value.asObject();
    // A missing or non-array "packs" gives an empty catalog instead of a failure.
    return {o.lenientList<CatalogEntry>("packs").value_or(std::vector<CatalogEntry>{})};
}

Json CatalogResponse::toJson() const
{
    Json list = Json::array();
    for (const CatalogEntry &entry : packs)
        list.push_back(entry.toJson());
    return Json::object({{"packs", std::move(list)}});
}

} // namespace pomelet
