// The credentials that pairing yields: the room, this member, the member's bearer token and
// the server that issued them. Stored in session.json; read strictly (every key required, each
// of exactly its JSON type), unlike the server's own records.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/JsonValue.h"

#include <string>

namespace pomelet {

struct Session
{
    std::string roomID;
    std::string memberID;
    std::string token;
    std::string serverURL; // the absolute address, text kept as written

    // Fails with DecodingError for a missing key, a value that is not a string, or a
    // server_url that is not an absolute URL.
    static Session fromJson(const JsonValue &value);
    Json toJson() const;

    bool operator==(const Session &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::Session>
{
    std::size_t operator()(const pomelet::Session &s) const
    {
        return pomelet::hashFields(s.roomID, s.memberID, s.token, s.serverURL);
    }
};
