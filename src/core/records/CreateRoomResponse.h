// The server's reply to creating a room: the new pairing credentials and the code to share.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/JsonValue.h"

#include <string>

namespace pomelet {

struct CreateRoomResponse
{
    std::string roomID;
    std::string memberID;
    std::string token;
    std::string code;

    static CreateRoomResponse fromJson(const JsonValue &value);
    Json toJson() const;

    bool operator==(const CreateRoomResponse &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::CreateRoomResponse>
{
    std::size_t operator()(const pomelet::CreateRoomResponse &r) const noexcept
    {
        return pomelet::hashFields(r.roomID, r.memberID, r.token, r.code);
    }
};
