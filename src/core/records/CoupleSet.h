// A group of presets meant for the two partners, listed by preset id in display order.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/JsonValue.h"

#include <string>
#include <vector>

namespace pomelet {

struct CoupleSet
{
    std::string id;
    std::string name;
    std::vector<std::string> members;

    // Strict: texts for "id" and "name", an array of texts for "members".
    static CoupleSet fromJson(const JsonValue &value);
    Json toJson() const;

    bool operator==(const CoupleSet &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::CoupleSet>
{
    std::size_t operator()(const pomelet::CoupleSet &c) const
    {
        return pomelet::hashFields(c.id, c.name, c.members);
    }
};
