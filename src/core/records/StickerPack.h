// A sticker pack's manifest (pack.json at the root of the pack folder): its name, version,
// the oldest application version it works with, and its stickers in manifest order.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/JsonValue.h"
#include "core/records/SemVer.h"
#include "core/records/Sticker.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pomelet {

struct StickerPack
{
    std::string id;
    std::string name;
    std::int64_t version = 0;
    std::optional<std::string> minAppVersion;
    std::vector<Sticker> stickers;

    // A minimum that is missing or does not parse never excludes a version.
    bool isCompatible(const SemVer &appVersion) const;
    // The first sticker of that id.
    std::optional<Sticker> sticker(std::string_view id) const;

    // Fails only when the value is not an object or its "id" is missing or not text; stickers
    // that cannot be read are dropped one by one.
    static StickerPack fromJson(const JsonValue &value);
    // "min_app_version" only when present.
    Json toJson() const;

    bool operator==(const StickerPack &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::StickerPack>
{
    std::size_t operator()(const pomelet::StickerPack &p) const
    {
        return pomelet::hashFields(p.id, p.name, p.version, p.minAppVersion, p.stickers);
    }
};
