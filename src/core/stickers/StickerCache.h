// The on-disk store of sticker packs: the built-in packs that come with the application and the
// packs downloaded from the server's catalog, with the in-memory index the program reads, and
// the catalog sync that installs and removes the downloaded ones.
//
// Downloaded packs live in `directory`, one folder per pack id holding the folder of its one
// installed version (named by the version number), which holds the unpacked archive and
// ".sha256", the digest of the archive it came from. A ".staging-" folder exists beside it only
// while an install runs.
//
// The index and the catalog order are the only state shared between the main thread and the
// sync job; one lock guards them and is held only for in-memory work. A reload builds a new
// index without the lock and swaps it in whole, so readers see the old or the new one, never a
// mix. Syncs run one at a time on the store's own queue, off the main thread, and each one runs
// to its end once asked for. Pack ids become folder names only after they were checked to be
// one plain file name. Nothing here logs.
#pragma once

#include "core/records/CatalogEntry.h"
#include "core/records/SemVer.h"
#include "core/stickers/LoadedPack.h"
#include "core/stickers/SerialQueue.h"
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
    // Fetches one pack's archive. Called on the sync job's thread, it blocks until the archive
    // is on disk and returns its path (the sync deletes the file afterwards), or throws why not.
    using Download = std::function<std::string(const CatalogEntry &)>;

    // Loads the index at once. Creates no folder: a missing directory means no downloaded packs.
    StickerCache(std::string directory, std::vector<std::string> bundledPackDirectories,
                 SemVer appVersion);
    // Waits for the sync that runs; a download waiting for the main thread gives up.
    ~StickerCache();

    StickerCache(const StickerCache &) = delete;
    StickerCache &operator=(const StickerCache &) = delete;

    const std::string &directory() const { return m_directory; }
    const SemVer &appVersion() const { return m_appVersion; }

    // Rebuilds the index from disk. Never fails: unreadable packs are left out.
    void reload();

    // In the catalog order of this run's last sync, then by name (code point order of the
    // canonical form); before the first sync all by name.
    std::vector<LoadedPack> packs(bool includeIncompatible = false) const;
    std::optional<LoadedPack> pack(const std::string &id) const;
    StickerLookup lookup(const std::string &pack, const std::string &id) const;
    std::optional<std::string> sheetPath(const std::string &pack, const std::string &id) const;

    // Pack id → the highest version folder that holds a pack.json.
    std::map<std::string, std::int64_t> installedVersions() const;
    // Pack id → the stored digest of the installed version, trimmed; packs without a readable
    // one are left out.
    std::map<std::string, std::string> installedChecksums() const;

    // Deletes the pack's folder with all its versions, then reloads. Outside the sync queue.
    void removeDownloaded(const std::string &pack);

    // Queues one sync of the downloaded packs against the catalog; `done` receives its report
    // on the calling thread (unless `context`, when given, is gone by then). Never fails: each
    // pack's failure is in the report.
    void sync(std::vector<CatalogEntry> catalog, Download download, QObject *context,
              std::function<void(StickerSyncReport)> done);
    // The same, downloading through the REST client (on the client's network thread).
    void sync(std::vector<CatalogEntry> catalog, const APIClient &client, QObject *context,
              std::function<void(StickerSyncReport)> done);
    // The download function of `sync` with a REST client.
    Download clientDownload(const APIClient &client) const;

    // Installs the downloaded archive as the pack's only version and reloads. Throws
    // StickerCacheError, or std::exception for a file-system failure; a failed install leaves
    // the version installed before in place.
    void install(const CatalogEntry &entry, const std::string &zipPath);

    // Unpacks the archive's bytes into the new folder `destination`. Throws
    // StickerCacheError::unzipFailed or std::runtime_error.
    static void unzip(const QByteArray &archive, const std::string &destination,
                      const std::string &pack);

    // 64 lower-case hexadecimal digits. The file form throws FileReadError.
    static std::string sha256Hex(const std::string &path);
    static std::string sha256Hex(const QByteArray &bytes);

private:
    StickerSyncReport syncNow(const std::vector<CatalogEntry> &catalog, const Download &download);
    std::string packFolder(const std::string &id) const;

    const std::string m_directory;
    const SemVer m_appVersion;
    const std::vector<std::string> m_bundledDirectories;

    mutable std::mutex m_lock;
    std::map<std::string, LoadedPack> m_index; // under m_lock
    std::vector<std::string> m_catalogOrder;   // under m_lock

    std::shared_ptr<std::atomic<bool>> m_closing = std::make_shared<std::atomic<bool>>(false);
    // Declared last, so that it is destroyed first and waits while the rest is still alive.
    SerialQueue m_syncQueue;
};

} // namespace pomelet
