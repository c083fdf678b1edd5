/*
 * Reads and writes the room status, leaving the partner and code out of the output when they are
 * unset.
 */
#include "core/records/MeResponse.h"

namespace pomelet {

MeResponse MeResponse::fromJson(const JsonValue &value)
{
    const JsonObject o = value.asObject();
    MeResponse r;
    r.roomID = o.decodeID("room_id");
    r.memberID = o.decodeID("member_id");
    r.name = o.stringOr("name", "");
    r.partner = o.optionalSoft<MemberSummary>("partner");
    // An empty code is treated like a missing one, which keeps the field's promise of never being
    // empty.
    if (auto code = o.optionalString("code"); code && !code->empty())
        r.code = std::move(code);
    return r;
}

Json MeResponse::toJson() const
{
    Json out = Json::object({{"room_id", roomID}, {"member_id", memberID}, {"name", name}});
    if (partner)
        out["partner"] = partner->toJson();
    if (code)
        out["code"] = *code;
    return out;
}

} // namespace pomelet
