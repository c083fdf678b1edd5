/*
 * Converts a couple set to and from JSON, all or nothing: a single bad member fails the whole set.
 */
#include "core/records/CoupleSet.h"

namespace pomelet {

CoupleSet CoupleSet::fromJson(const JsonValue &value)
{
    const JsonObject o = value.asObject();
    CoupleSet set;
    set.id = o.requiredString("id");
    set.name = o.requiredString("name");
    // A failure here names the element, such as members[2].
    for (const JsonValue &member : o.at("members").asArray())
        set.members.push_back(member.asString());
    return set;
}

Json CoupleSet::toJson() const
{
    return Json::object({{"id", id}, {"name", name}, {"members", members}});
}

} // namespace pomelet
