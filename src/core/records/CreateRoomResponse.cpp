/*
 * Converts the reply to and from JSON; all four fields must be present, or reading throws.
 */
#include "core/records/CreateRoomResponse.h"

namespace pomelet {

CreateRoomResponse CreateRoomResponse::fromJson(const JsonValue &value)
{
    const JsonObject o = value.asObject();
    CreateRoomResponse r;
    // An integer id such as 42 is kept as "42" and written back as a string.
    r.roomID = o.decodeID("room_id");
    r.memberID = o.decodeID("member_id");
    r.token = o.requiredString("token");
    r.code = o.requiredString("code");
    return r;
}

Json CreateRoomResponse::toJson() const
{
    return Json::object(
        {{"room_id", roomID}, {"member_id", memberID}, {"token", token}, {"code", code}});
}

} // namespace pomelet
