// The one store of the pet art read from the resource folder: the animation table, the layer
// catalog and the presets, loaded once; base metadata and raw layer sheets, loaded on first
// request and kept. Every asset has a fallback, so a pet shows even without any resources.
// Main thread only.
#pragma once

#include "core/pets/AnimsFile.h"
#include "core/records/BaseMeta.h"
#include "core/records/LayerCatalog.h"
#include "core/records/PresetsFile.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace pomelet {

class PetAssets
{
public:
    // Assets of the given resource folder; none gives the built-in fallbacks only.
    explicit PetAssets(std::optional<QString> folder);

    // The store of ResourceLocator::directory(), created on first use.
    static PetAssets &shared();

    const std::optional<QString> &folder() const { return m_folder; }
    const AnimsFile &anims() const { return m_anims; }
    const LayerCatalog &catalog() const { return m_catalog; }
    const PresetsFile &presets() const { return m_presets; }

    // pets/bases/<id>.json, else a metadata named after the id with no offsets.
    BaseMeta baseMeta(const std::string &id);
    // pets/<kind>/<id>.png as straight-alpha RGBA8888, or none. Misses are remembered too.
    std::optional<QImage> sheet(LayerKind kind, const std::string &id);
    // Drops the loaded sheets (a few megabytes); the next request reads its file again.
    void releaseSheets() { m_rawSheets.clear(); }

    // Whether an id may become a file name: one path component of ASCII letters, digits, ".",
    // "_" and "-", neither "." nor containing "..".
    static bool isSafeID(std::string_view id);

    // The folders under stickers/ that hold a pack.json, in the order the folder lists them.
    QStringList bundledStickerPackDirectories() const;

    // Remembered misses are forgotten once this many have piled up: ids come from the partner's
    // recipe too, and a stream of made-up ones must not grow the store without end. Loaded
    // entries are bounded by the files that exist.
    static constexpr std::size_t missLimit = 256;

private:
    std::optional<QString> m_folder;
    AnimsFile m_anims;
    LayerCatalog m_catalog;
    PresetsFile m_presets;
    std::unordered_map<std::string, BaseMeta> m_baseMetas;
    std::unordered_map<std::string, BaseMeta> m_missingBaseMetas;
    std::unordered_map<std::string, QImage> m_rawSheets;
    std::unordered_set<std::string> m_missingSheets;
};

} // namespace pomelet
