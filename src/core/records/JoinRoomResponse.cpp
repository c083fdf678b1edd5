/*
 * Converts the join reply to and from JSON; a missing field makes reading throw.
 */
#include "core/records/JoinRoomResponse.h"

namespace pomelet {

JoinRoomResponse JoinRoomResponse::fromJson(const JsonValue &value)
{
    const JsonObject o = value.asObject();
    JoinRoomResponse r;
    // Integer ids are accepted too and kept as decimal text.
    r.roomID = o.decodeID("room_id");
    r.memberID = o.decodeID("member_id");
    r.token = o.requiredString("token");
    return r;
}

Json JoinRoomResponse::toJson() const
{
    return Json::object({{"room_id", roomID}, {"member_id", memberID}, {"token", token}});
}

} // namespace pomelet
