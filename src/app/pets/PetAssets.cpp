/*
 * Reads three tables while constructing and the rest on demand. baseMeta() and sheet() take the
 * same path: look among the loaded entries, then among the remembered misses, then try the file,
 * and record the outcome under the same key. The id check comes before each path built from an id,
 * and a refused id is recorded as a miss like an absent file. The caches are plain members without
 * locks, filled by lookups.
 */
#include "app/pets/PetAssets.h"

#include "app/pets/RecolorImage.h"
#include "app/pets/ResourceLocator.h"
#include "core/records/PlainFileName.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

namespace pomelet {

namespace {

// A missing or broken file gives the fallback; the failure itself is not logged.
template <class T, class Load>
T loadOr(const std::optional<QString> &folder, const QString &path, Load load, T fallback)
{
    // The fallback is built by the caller before this runs, so it is ready whether or not a file
    // is read.
    if (!folder)
        return fallback;
    try {
        return load(*folder + u'/' + path);
    } catch (const std::exception &) {
        return fallback;
    }
}

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

// m_folder is declared first and so initialised first; the three loads after it read it and depend
// on that order.
PetAssets::PetAssets(std::optional<QString> folder)
    : m_folder(std::move(folder)), m_anims(loadOr(m_folder, QStringLiteral("pets/anims.json"),
                                                  AnimsFile::load, AnimsFile::builtIn())),
      m_catalog(loadOr(m_folder, QStringLiteral("pets/catalog.json"), LayerCatalog::load,
                       LayerCatalog{})),
      m_presets(loadOr(m_folder, QStringLiteral("presets.json"), PresetsFile::load, PresetsFile{}))
{}

PetAssets &PetAssets::shared()
{
    static PetAssets assets(ResourceLocator::directory());
    return assets;
}

bool PetAssets::isSafeID(std::string_view id)
{
    // The second test also refuses names that stay inside the folder, such as "a..b".
    return isPlainFileName(id) && id.find("..") == std::string_view::npos;
}

BaseMeta PetAssets::baseMeta(const std::string &id)
{
    if (const auto found = m_baseMetas.find(id); found != m_baseMetas.end())
        return found->second;
    if (const auto found = m_missingBaseMetas.find(id); found != m_missingBaseMetas.end())
        return found->second;
    if (isSafeID(id) && m_folder) {
        try {
            const BaseMeta meta = BaseMeta::load(*m_folder + QStringLiteral("/pets/bases/") +
                                                 fromUtf8(id) + QStringLiteral(".json"));
            m_baseMetas.emplace(id, meta);
            return meta;
        } catch (const std::exception &) {
        }
    }
    // Emptied in one go before the insert, so the map holds at most 256 entries; a forgotten miss
    // costs just one more attempt to read.
    if (m_missingBaseMetas.size() >= missLimit)
        m_missingBaseMetas.clear();
    const BaseMeta fallback{id, id, {}, {}};
    m_missingBaseMetas.emplace(id, fallback);
    return fallback;
}

std::optional<QImage> PetAssets::sheet(LayerKind kind, const std::string &id)
{
    // The key is also the file's path below pets/ without its extension, so equal ids of different
    // kinds do not collide.
    const std::string key = std::string(directory(kind)) + '/' + id;
    if (const auto found = m_rawSheets.find(key); found != m_rawSheets.end())
        return found->second;
    if (m_missingSheets.contains(key))
        return std::nullopt;
    if (isSafeID(id) && m_folder) {
        if (auto image = Recolor::loadImage(*m_folder + QStringLiteral("/pets/") + fromUtf8(key) +
                                            QStringLiteral(".png"))) {
            // Copying a QImage shares its pixels, so the cache and the caller hold one bitmap
            // until either changes it.
            m_rawSheets.emplace(key, *image);
            return image;
        }
    }
    if (m_missingSheets.size() >= missLimit)
        m_missingSheets.clear();
    m_missingSheets.insert(key);
    return std::nullopt;
}

QStringList PetAssets::bundledStickerPackDirectories() const
{
    QStringList packs;
    if (!m_folder)
        return packs;
    const QDir stickers(*m_folder + QStringLiteral("/stickers"));
    // Plain files are listed as well; the pack.json test below drops them, since nothing can lie
    // beneath a file.
    const QStringList entries = stickers.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &entry : entries) {
        const QString folder = stickers.filePath(entry);
        if (QFileInfo(folder + QStringLiteral("/pack.json")).isFile())
            packs << folder;
    }
    return packs;
}

} // namespace pomelet
