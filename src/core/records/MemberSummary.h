// A member of the room as the room-status reply names it.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/JsonValue.h"

#include <string>

namespace pomelet {

struct MemberSummary
{
    std::string memberID;
    std::string name; // empty when the server gives none

    static MemberSummary fromJson(const JsonValue &value);
    Json toJson() const;

    bool operator==(const MemberSummary &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::MemberSummary>
{
    std::size_t operator()(const pomelet::MemberSummary &m) const noexcept
    {
        return pomelet::hashFields(m.memberID, m.name);
    }
};
