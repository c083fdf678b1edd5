// The application's ready-made looks (presets.json): presets and the couple sets that group
// them. Presets and couple sets that cannot be read are dropped one by one.
#pragma once

#include "core/records/CoupleSet.h"
#include "core/records/Hashing.h"
#include "core/records/JsonValue.h"
#include "core/records/Preset.h"

#include <QString>

#include <optional>
#include <string_view>
#include <vector>

namespace pomelet {

struct PresetsFile
{
    std::vector<Preset> presets;
    std::vector<CoupleSet> couples;

    // The first preset of that id.
    std::optional<Preset> preset(std::string_view id) const;
    // The set's members in its order, each the first preset of that id; unknown ids skipped.
    std::vector<Preset> members(const CoupleSet &set) const;
    // The presets that belong to no couple set, in file order.
    std::vector<Preset> singles() const;

    static PresetsFile fromJson(const JsonValue &value);
    Json toJson() const;

    // Reads and decodes a file; throws FileReadError or DecodingError.
    static PresetsFile load(const QString &path);

    bool operator==(const PresetsFile &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::PresetsFile>
{
    std::size_t operator()(const pomelet::PresetsFile &f) const
    {
        return pomelet::hashFields(f.presets, f.couples);
    }
};
