/*
 * Converts a member to and from JSON; a missing name becomes empty text, which is still written
 * out.
 */
#include "core/records/MemberSummary.h"

namespace pomelet {

MemberSummary MemberSummary::fromJson(const JsonValue &value)
{
    const JsonObject o = value.asObject();
    MemberSummary m;
    m.memberID = o.decodeID("member_id");
    m.name = o.stringOr("name", "");
    return m;
}

Json MemberSummary::toJson() const
{
    return Json::object({{"member_id", memberID}, {"name", name}});
}

} // namespace pomelet
