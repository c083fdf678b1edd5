// The on-disk store of sticker packs: the built-in packs that come with the application and the
// packs downloaded from the server's catalog, with the in-memory index the program reads. The
// folder layout and the reading are in StickerIndex, one install in PackInstaller, the catalog
// sync in CatalogSync; this type owns the index and orders every change.
//
// Every change of the installed packs or of the index (reload, install, removal of a downloaded
// pack, sync) is a job of the store's own serial queue: the jobs run off the asking thread, one
// at a time in the order asked for, so two changes never interleave and an index read from disk
// is never swapped in after a later change's. A job, once asked for, runs to its end; its
// outcome comes back on the asking thread's event loop unless `context`, when given, is gone by
// then. A job asked for while a sync runs waits for it.
//
// Reads are synchronous and may come from any thread. The index and the catalog order are the
// only state shared with the jobs; one lock guards them and is held only for in-memory work.
// A job builds a new index without the lock and swaps it in whole, so readers see the old or
// the new one, never a mix. Pack ids become folder names only after they were checked to be one
// plain file name. Nothing here logs.
#pragma once

#include "core/records/CatalogEntry.h"
#include "core/records/SemVer.h"
#include "core/stickers/CatalogSync.h"
#include "core/stickers/LoadedPack.h"
#include "core/stickers/SerialQueue.h"
#include "core/stickers/StickerIndex.h"
#include "core/stickers/StickerLookup.h"
#include "core/stickers/StickerSyncReport.h"

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QObject;

namespace pomelet {

class APIClient;

class StickerCache
{
public:
    using Download = CatalogSync::Download;
    // Receives none when the pack was installed, else the text a sync report would carry.
    using InstallDone = std::function<void(std::optional<std::string> failure)>;

    // Loads the index at once, on the calling thread. Creates no folder: a missing directory
    // means no downloaded packs.
    StickerCache(std::string directory, std::vector<std::string> bundledPackDirectories,
                 SemVer appVersion);
    // Waits for the jobs asked for; a download waiting for the main thread gives up.
    ~StickerCache();

    StickerCache(const StickerCache &) = delete;
    StickerCache &operator=(const StickerCache &) = delete;

    const std::string &directory() const { return m_directory; }
    const SemVer &appVersion() const { return m_appVersion; }

    // Reads.

    // In the catalog order of this run's last sync, then by name (code point order of the
    // canonical form); before the first sync all by name.
    std::vector<LoadedPack> packs(bool includeIncompatible = false) const;
    std::optional<LoadedPack> pack(const std::string &id) const;
    StickerLookup lookup(const std::string &pack, const std::string &id) const;
    std::optional<std::string> sheetPath(const std::string &pack, const std::string &id) const;

    // Read from disk on each call. Pack id → the highest version folder that holds a pack.json.
    std::map<std::string, std::int64_t> installedVersions() const;
    // Pack id → the stored digest of the installed version, trimmed; packs without a readable
    // one are left out.
    std::map<std::string, std::string> installedChecksums() const;

    // Changes, each one job of the queue.

    // Rebuilds the index from disk. Never fails: unreadable packs are left out.
    void reload(QObject *context, std::function<void()> done);

    // Deletes the pack's folder with all its versions, then reloads; a built-in pack of the
    // same id is visible again afterwards. An id that is not one plain file name changes
    // nothing. Never fails: a folder that cannot be deleted stays as it is.
    void removeDownloaded(std::string pack, QObject *context, std::function<void()> done);

    // Installs the downloaded archive as the pack's only version and reloads. The archive stays
    // the caller's. A failed install leaves the version installed before in place.
    void install(CatalogEntry entry, std::string zipPath, QObject *context, InstallDone done);

    // One sync of the downloaded packs against the catalog; `done` receives its report. Never
    // fails: each pack's failure is in the report. The index shows each installed pack at once
    // and the catalog's order once the sync ends.
    void sync(std::vector<CatalogEntry> catalog, Download download, QObject *context,
              std::function<void(StickerSyncReport)> done);
    // The same, downloading through the REST client (on the client's network thread).
    void sync(std::vector<CatalogEntry> catalog, const APIClient &client, QObject *context,
              std::function<void(StickerSyncReport)> done);
    // The download function of `sync` with a REST client.
    Download clientDownload(const APIClient &client) const;

    // Unpacks the archive's bytes into the new folder `destination`. Throws
    // StickerCacheError::unzipFailed or std::runtime_error.
    static void unzip(const QByteArray &archive, const std::string &destination,
                      const std::string &pack);

    // 64 lower-case hexadecimal digits. The file form throws FileReadError.
    static std::string sha256Hex(const std::string &path);
    static std::string sha256Hex(const QByteArray &bytes);

private:
    // On the queue's thread only.
    void reloadNow();
    StickerSyncReport syncNow(const std::vector<CatalogEntry> &catalog, const Download &download);
    void runChange(std::function<void()> change, QObject *context, std::function<void()> done);

    const std::string m_directory;
    const SemVer m_appVersion;
    const std::vector<std::string> m_bundledDirectories;

    mutable std::mutex m_lock;
    StickerIndex::Packs m_index;             // under m_lock
    std::vector<std::string> m_catalogOrder; // under m_lock

    std::shared_ptr<std::atomic<bool>> m_closing = std::make_shared<std::atomic<bool>>(false);
    // Declared last, so that it is destroyed first and waits while the rest is still alive.
    SerialQueue m_queue;
};

} // namespace pomelet
