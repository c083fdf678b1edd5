// Names one sticker by its pack and its id within that pack, as the recent stickers list them.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/JsonValue.h"

#include <string>

namespace pomelet {

struct StickerRef
{
    std::string pack;
    std::string id;

    // Both keys must hold strings.
    static StickerRef fromJson(const JsonValue &value);
    Json toJson() const;

    bool operator==(const StickerRef &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::StickerRef>
{
    std::size_t operator()(const pomelet::StickerRef &s) const
    {
        return pomelet::hashFields(s.pack, s.id);
    }
};
