/*
 * Reads and writes one catalog entry; only a value that is not an object, or an "id" or "url" that
 * is missing or not a string, makes reading fail.
 */
#include "core/records/CatalogEntry.h"

namespace pomelet {

CatalogEntry CatalogEntry::fromJson(const JsonValue &value)
{
    const JsonObject o = value.asObject();
    CatalogEntry e;
    e.id = o.requiredString("id");
    e.name = o.stringOr("name", e.id);
    // 3, 3.9 and "3" all give 3; a missing or unreadable version counts as 0.
    e.version = o.decodeLenientInt("version").value_or(0);
    e.sha256 = o.stringOr("sha256", "");
    for (char &c : e.sha256)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    e.url = o.requiredString("url");
    e.auth = o.boolOr("auth", false);
    return e;
}

Json CatalogEntry::toJson() const
{
    return Json::object({{"id", id},
                         {"name", name},
                         {"version", version},
                         {"sha256", sha256},
                         {"url", url},
                         {"auth", auth}});
}

} // namespace pomelet
