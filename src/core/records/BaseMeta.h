// How far the head and the body of one base are displaced in each frame of each animation
// (pets/bases/<id>.json), so that the layers drawn on top follow the base's movement. Offsets
// are kept as read; whoever adds them to positions bounds the sum.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/JsonValue.h"
#include "core/records/LayerKind.h"
#include "core/records/PixelOffset.h"

#include <QString>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pomelet {

struct BaseMeta
{
    // Animation name → one offset per frame.
    using OffsetTable = std::map<std::string, std::vector<PixelOffset>, std::less<>>;

    std::string id;
    std::string name;
    OffsetTable head;
    OffsetTable body;

    // Zero for an animation not in the table or a frame outside its list.
    PixelOffset headOffset(std::string_view anim, std::int64_t frame) const;
    PixelOffset bodyOffset(std::string_view anim, std::int64_t frame) const;
    // Eyes, mouths and accessories follow the head; outfits and held items the body; the base
    // itself never moves.
    PixelOffset offset(LayerKind kind, std::string_view anim, std::int64_t frame) const;

    // Never fails inside an object: a bad "id" or "name" is replaced, a table with any bad
    // entry is empty.
    static BaseMeta fromJson(const JsonValue &value);
    Json toJson() const;

    // Reads and decodes a file; throws FileReadError or DecodingError.
    static BaseMeta load(const QString &path);

    bool operator==(const BaseMeta &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::BaseMeta>
{
    std::size_t operator()(const pomelet::BaseMeta &m) const
    {
        std::size_t seed = pomelet::hashFields(m.id, m.name);
        // std::map visits keys in order, so equal tables hash alike.
        for (const auto *table : {&m.head, &m.body}) {
            pomelet::hashCombine(seed, table->size());
            for (const auto &[anim, offsets] : *table)
                pomelet::hashCombine(seed, pomelet::hashFields(anim, offsets));
        }
        return seed;
    }
};
