// The member's room status: its own ids and name, the partner once one has joined, and the
// room code while it is still of use.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/JsonValue.h"
#include "core/records/MemberSummary.h"

#include <optional>
#include <string>

namespace pomelet {

struct MeResponse
{
    std::string roomID;
    std::string memberID;
    std::string name;
    std::optional<MemberSummary> partner;
    std::optional<std::string> code; // never empty

    static MeResponse fromJson(const JsonValue &value);
    Json toJson() const;

    bool operator==(const MeResponse &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::MeResponse>
{
    std::size_t operator()(const pomelet::MeResponse &r) const noexcept
    {
        return pomelet::hashFields(r.roomID, r.memberID, r.name, r.partner, r.code);
    }
};
