// A sticker pack present on disk: its manifest, the folder that holds its pack.json (a built-in
// pack folder or the installed version folder of a downloaded pack), and whether the running
// application may show it.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/StickerPack.h"

#include <optional>
#include <string>

namespace pomelet {

struct LoadedPack
{
    StickerPack manifest;
    std::string directory;
    bool isBundled = false;
    bool isCompatible = true;

    const std::string &id() const { return manifest.id; }
    // The path of cover.png in the pack folder, whether or not the file exists.
    std::string coverPath() const;
    // The path of the sticker's sheet in the pack folder; none when the sheet does not name a
    // plain file of the folder.
    std::optional<std::string> sheetPath(const Sticker &sticker) const;

    bool operator==(const LoadedPack &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::LoadedPack>
{
    std::size_t operator()(const pomelet::LoadedPack &p) const
    {
        return pomelet::hashFields(p.manifest, p.directory, p.isBundled, p.isCompatible);
    }
};
