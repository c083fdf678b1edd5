// The server's reply to joining a room with a code: the pairing credentials.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/JsonValue.h"

#include <string>

namespace pomelet {

struct JoinRoomResponse
{
    std::string roomID;
    std::string memberID;
    std::string token;

    static JoinRoomResponse fromJson(const JsonValue &value);
    Json toJson() const;

    bool operator==(const JoinRoomResponse &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::JoinRoomResponse>
{
    std::size_t operator()(const pomelet::JoinRoomResponse &r) const noexcept
    {
        return pomelet::hashFields(r.roomID, r.memberID, r.token);
    }
};
