/*
 * Keeps the usable sticker packs in memory, in step with the disk. A change is a lambda handed to
 * m_queue; it works on the folders there and, unless refused or failed, ends in reloadNow, which
 * reads a fresh index and swaps it in. Readers take copies out under m_lock, so what they hold
 * outlives the next swap. The lambdas may use `this` because destroying m_queue waits for them
 * before the other members go.
 */
#include "core/stickers/StickerCache.h"

#include "core/records/PlainFileName.h"
#include "core/stickers/PackInstaller.h"
#include "core/stickers/StickerFiles.h"

#include <exception>
#include <variant>

namespace pomelet {

// The index is read from the members, since the parameters have been moved from by then; this
// relies on m_index being declared after the three members it needs.
StickerCache::StickerCache(std::string directory, std::vector<std::string> bundledPackDirectories,
                           SemVer appVersion)
    : m_directory(std::move(directory)), m_appVersion(std::move(appVersion)),
      m_bundledDirectories(std::move(bundledPackDirectories)),
      m_index(StickerIndex::read(m_directory, m_bundledDirectories, m_appVersion))
{}

StickerCache::~StickerCache()
{
    // Must be set before the members are destroyed: m_queue's destructor waits for its jobs, and a
    // download waiting for the main thread would hold it up without this flag.
    m_closing->store(true);
}

void StickerCache::reloadNow()
{
    StickerIndex::Packs fresh = StickerIndex::read(m_directory, m_bundledDirectories, m_appVersion);
    {
        const std::lock_guard lock(m_lock);
        m_index.swap(fresh);
    }
    // The old index is freed here, outside the lock.
}

std::vector<LoadedPack> StickerCache::packs(bool includeIncompatible) const
{
    const std::lock_guard lock(m_lock);
    return StickerIndex::ordered(m_index, m_catalogOrder, includeIncompatible);
}

std::optional<LoadedPack> StickerCache::pack(const std::string &id) const
{
    const std::lock_guard lock(m_lock);
    const auto found = m_index.find(id);
    if (found == m_index.end())
        return std::nullopt;
    // The copy is made while the lock is still held; a reference into the map could dangle after
    // the next swap.
    return found->second;
}

StickerLookup StickerCache::lookup(const std::string &packID, const std::string &id) const
{
    // One copy serves the whole lookup, so a reload in between cannot mix two indexes. An
    // incompatible pack is reported as such even if the sticker id is unknown too.
    const std::optional<LoadedPack> p = pack(packID);
    if (!p)
        return {StickerLookup::UnknownPack{}};
    if (!p->isCompatible)
        return {StickerLookup::Incompatible{*p}};
    const std::optional<Sticker> s = p->manifest.sticker(id);
    if (!s)
        return {StickerLookup::UnknownSticker{*p}};
    std::optional<std::string> sheet = p->sheetPath(*s);
    return {StickerLookup::Found{*p, *s, std::move(sheet)}};
}

std::optional<std::string> StickerCache::sheetPath(const std::string &pack,
                                                   const std::string &id) const
{
    return lookup(pack, id).sheetPath();
}

std::map<std::string, std::int64_t> StickerCache::installedVersions() const
{
    return StickerIndex::installedVersions(m_directory);
}

std::map<std::string, std::string> StickerCache::installedChecksums() const
{
    return StickerIndex::installedChecksums(m_directory);
}

void StickerCache::runChange(std::function<void()> change, QObject *context,
                             std::function<void()> done)
{
    // The queue default-makes a result and passes it on, which void does not allow, so
    // std::monostate stands in.
    m_queue.run<std::monostate>(
        [change = std::move(change)]() {
            change();
            return std::monostate{};
        },
        context,
        [done = std::move(done)](std::monostate) {
            // The queue's own test for an empty `done` sees this wrapper, which is never empty, so
            // the caller's function is tested here.
            if (done)
                done();
        });
}

void StickerCache::reload(QObject *context, std::function<void()> done)
{
    runChange([this]() { reloadNow(); }, context, std::move(done));
}

void StickerCache::removeDownloaded(std::string pack, QObject *context, std::function<void()> done)
{
    runChange(
        [this, pack = std::move(pack)]() {
            // An id such as "../other" would lead out of the store. Returning skips the reload as
            // well, yet `done` is still called.
            if (!isPlainFileName(pack))
                return;
            StickerFiles::remove(StickerIndex::packFolder(m_directory, pack));
            reloadNow();
        },
        context, std::move(done));
}

void StickerCache::install(CatalogEntry entry, std::string zipPath, QObject *context,
                           InstallDone done)
{
    m_queue.run<std::optional<std::string>>(
        [this, entry = std::move(entry),
         zipPath = std::move(zipPath)]() -> std::optional<std::string> {
            try {
                PackInstaller::install(m_directory, entry, zipPath);
            } catch (...) {
                // Caught here because the queue turns an escaping exception into a default-made
                // result, and an empty optional would tell the caller that the install succeeded.
                return CatalogSync::failureText(std::current_exception());
            }
            reloadNow();
            return std::nullopt;
        },
        context, std::move(done));
}

void StickerCache::sync(std::vector<CatalogEntry> catalog, Download download, QObject *context,
                        std::function<void(StickerSyncReport)> done)
{
    m_queue.run<StickerSyncReport>(
        [this, catalog = std::move(catalog), download = std::move(download)]() {
            return syncNow(catalog, download);
        },
        context, std::move(done));
}

void StickerCache::sync(std::vector<CatalogEntry> catalog, const APIClient &client,
                        QObject *context, std::function<void(StickerSyncReport)> done)
{
    sync(std::move(catalog), clientDownload(client), context, std::move(done));
}

StickerCache::Download StickerCache::clientDownload(const APIClient &client) const
{
    return CatalogSync::clientDownload(client, m_closing);
}

StickerSyncReport StickerCache::syncNow(const std::vector<CatalogEntry> &catalog,
                                        const Download &download)
{
    StickerSyncReport report =
        CatalogSync::run(m_directory, catalog, download, [this]() { reloadNow(); });
    std::vector<std::string> order;
    order.reserve(catalog.size());
    for (const CatalogEntry &entry : catalog)
        order.push_back(entry.id);
    {
        // Set after the sync, so readers keep the former order while it runs. With a catalog of
        // zoo, ant and an installed bee outside it, packs() then gives zoo, ant, bee.
        const std::lock_guard lock(m_lock);
        m_catalogOrder.swap(order);
    }
    reloadNow();
    return report;
}

void StickerCache::unzip(const QByteArray &archive, const std::string &destination,
                         const std::string &pack)
{
    PackInstaller::unzip(archive, destination, pack);
}

std::string StickerCache::sha256Hex(const std::string &path)
{
    return PackInstaller::sha256Hex(path);
}

std::string StickerCache::sha256Hex(const QByteArray &bytes)
{
    return PackInstaller::sha256Hex(bytes);
}

} // namespace pomelet
