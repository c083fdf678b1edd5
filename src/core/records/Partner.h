// The other member as the server and the live messages describe them: id, name, whether
// they are connected, their last presence and their pet.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/JsonValue.h"
#include "core/records/Presence.h"
#include "core/records/Recipe.h"

#include <optional>
#include <string>

namespace pomelet {

struct Partner
{
    std::string memberID;
    std::string name;
    bool online = false;
    std::optional<Presence> presence;
    std::optional<Recipe> recipe;

    // Fails without a usable "member_id"; every other field falls back softly.
    static Partner fromJson(const JsonValue &value);
    // Every key is written; none is null.
    Json toJson() const;

    bool operator==(const Partner &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::Partner>
{
    std::size_t operator()(const pomelet::Partner &p) const
    {
        return pomelet::hashFields(p.memberID, p.name, p.online, p.presence, p.recipe);
    }
};
