// One choosable item of a layer kind: the id that names its sprite sheet and that recipes
// store, and the name shown to the user.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/JsonValue.h"

#include <string>

namespace pomelet {

struct LayerItem
{
    std::string id;
    std::string name;

    // A bare text (id and name), or an object with a text "id" and an optional text "name"
    // (the id when missing or not text).
    static LayerItem fromJson(const JsonValue &value);
    Json toJson() const;

    bool operator==(const LayerItem &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::LayerItem>
{
    std::size_t operator()(const pomelet::LayerItem &item) const
    {
        return pomelet::hashFields(item.id, item.name);
    }
};
