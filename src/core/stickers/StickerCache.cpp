#include "core/stickers/StickerCache.h"

#include "core/net/APIClient.h"
#include "core/records/FileReadError.h"
#include "core/records/PlainFileName.h"
#include "core/records/PomeletJSON.h"
#include "core/stickers/CatalogDiff.h"
#include "core/stickers/PackArchive.h"
#include "core/stickers/StickerCacheError.h"
#include "core/stickers/StickerFiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QNetworkAccessManager>
#include <QString>
#include <QStringDecoder>
#include <QUuid>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <limits>
#include <stdexcept>
#include <unistd.h>

namespace pomelet {
namespace {

constexpr const char *manifestName = "pack.json";
constexpr const char *digestName = ".sha256";
constexpr const char *badManifestReason = "zip's pack.json is not a valid manifest";

// A version folder name: an optional sign and ASCII digits, within 64 bits.
std::optional<std::int64_t> versionNumber(const std::string &name)
{
    const char *first = name.data();
    const char *last = name.data() + name.size();
    const char *digits = first != last && (*first == '+' || *first == '-') ? first + 1 : first;
    if (digits == last || !std::all_of(digits, last, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // from_chars reads a minus sign but no plus sign.
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(*first == '+' ? digits : first, last, value);
    if (error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

std::optional<StickerPack> readManifest(const std::string &folder)
{
    const std::optional<std::string> text =
        StickerFiles::readRegularFile(StickerFiles::join(folder, manifestName));
    if (!text)
        return std::nullopt;
    try {
        return PomeletJSON::decode<StickerPack>(*text);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::string lowered(const std::string &text)
{
    return QByteArray::fromStdString(text).toLower().toStdString();
}

QByteArray readArchive(const std::string &path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw FileReadError(path, file.errorString().toStdString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileReadError(path, file.errorString().toStdString());
    return bytes;
}

std::string newStagingName()
{
    return ".staging-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

// The user-facing text of whatever stopped a pack.
std::string failureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const StickerCacheError &e) {
        return e.description();
    } catch (const DownloadError &e) {
        return e.description();
    } catch (const APIError &e) {
        return e.errorDescription();
    } catch (const std::exception &e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

// Deletes the folder when the scope ends, however it ends.
struct RemoveOnExit
{
    std::string path;
    ~RemoveOnExit() { StickerFiles::remove(path); }
};

// One REST download handed from the sync thread to the network thread and back.
struct PendingDownload
{
    std::mutex mutex;
    std::condition_variable ready;
    std::optional<APIResult<std::string, DownloadError>> result;
    bool abandoned = false;
};

} // namespace

StickerCache::StickerCache(std::string directory, std::vector<std::string> bundledPackDirectories,
                           SemVer appVersion)
    : m_directory(std::move(directory)), m_appVersion(std::move(appVersion)),
      m_bundledDirectories(std::move(bundledPackDirectories))
{
    reload();
}

StickerCache::~StickerCache()
{
    m_closing->store(true);
}

std::string StickerCache::packFolder(const std::string &id) const
{
    return StickerFiles::join(m_directory, id);
}

void StickerCache::reload()
{
    std::map<std::string, LoadedPack> fresh;
    for (const std::string &folder : m_bundledDirectories) {
        if (std::optional<StickerPack> manifest = readManifest(folder)) {
            const bool compatible = manifest->isCompatible(m_appVersion);
            const std::string id = manifest->id;
            fresh.insert_or_assign(id, LoadedPack{std::move(*manifest), folder, true, compatible});
        }
    }
    for (const auto &[id, version] : installedVersions()) {
        const std::string folder = StickerFiles::join(packFolder(id), std::to_string(version));
        if (std::optional<StickerPack> manifest = readManifest(folder)) {
            const bool compatible = manifest->isCompatible(m_appVersion);
            fresh.insert_or_assign(id, LoadedPack{std::move(*manifest), folder, false, compatible});
        }
    }
    {
        const std::lock_guard lock(m_lock);
        m_index.swap(fresh);
    }
    // The old index is freed here, outside the lock.
}

std::vector<LoadedPack> StickerCache::packs(bool includeIncompatible) const
{
    struct Ranked
    {
        std::size_t position;
        std::string name; // NFC, UTF-8: byte order is code point order
        const LoadedPack *pack;
    };
    const std::lock_guard lock(m_lock);
    std::map<std::string, std::size_t> positions;
    for (std::size_t i = 0; i < m_catalogOrder.size(); ++i)
        positions.emplace(m_catalogOrder[i], i); // a repeated id keeps its first place
    std::vector<Ranked> ranked;
    for (const auto &[key, pack] : m_index) {
        if (!includeIncompatible && !pack.isCompatible)
            continue;
        const auto found = positions.find(pack.manifest.id);
        const std::size_t position =
            found == positions.end() ? std::numeric_limits<std::size_t>::max() : found->second;
        ranked.push_back({position,
                          QString::fromStdString(pack.manifest.name)
                              .normalized(QString::NormalizationForm_C)
                              .toStdString(),
                          &pack});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) {
        if (a.position != b.position)
            return a.position < b.position;
        return a.name < b.name;
    });
    std::vector<LoadedPack> result;
    result.reserve(ranked.size());
    for (const Ranked &r : ranked)
        result.push_back(*r.pack);
    return result;
}

std::optional<LoadedPack> StickerCache::pack(const std::string &id) const
{
    const std::lock_guard lock(m_lock);
    const auto found = m_index.find(id);
    if (found == m_index.end())
        return std::nullopt;
    return found->second;
}

StickerLookup StickerCache::lookup(const std::string &packID, const std::string &id) const
{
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
    std::map<std::string, std::int64_t> result;
    const std::optional<std::vector<std::string>> names = StickerFiles::list(m_directory);
    if (!names)
        return result;
    for (const std::string &name : *names) {
        // Only names this store can have made; a link in place of a pack folder is not one.
        if (name.front() == '.' || !isPlainFileName(name))
            continue;
        const std::string folder = packFolder(name);
        if (!StickerFiles::isDirectory(folder))
            continue;
        const std::vector<std::string> inner =
            StickerFiles::list(folder).value_or(std::vector<std::string>{});
        std::optional<std::int64_t> best;
        for (const std::string &candidate : inner) {
            const std::optional<std::int64_t> number = versionNumber(candidate);
            if (!number || (best && *number <= *best))
                continue;
            const std::string version = StickerFiles::join(folder, std::to_string(*number));
            if (StickerFiles::isDirectory(version) &&
                StickerFiles::isRegularFile(StickerFiles::join(version, manifestName)))
                best = number;
        }
        if (best)
            result.emplace(name, *best);
    }
    return result;
}

std::map<std::string, std::string> StickerCache::installedChecksums() const
{
    std::map<std::string, std::string> result;
    for (const auto &[id, version] : installedVersions()) {
        const std::string folder = StickerFiles::join(packFolder(id), std::to_string(version));
        const std::optional<std::string> bytes =
            StickerFiles::readRegularFile(StickerFiles::join(folder, digestName));
        if (!bytes)
            continue;
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(QByteArray::fromStdString(*bytes));
        if (utf8.hasError())
            continue;
        result.emplace(id, text.trimmed().toStdString());
    }
    return result;
}

void StickerCache::removeDownloaded(const std::string &pack)
{
    if (!isPlainFileName(pack))
        return;
    StickerFiles::remove(packFolder(pack));
    reload();
}

void StickerCache::sync(std::vector<CatalogEntry> catalog, Download download, QObject *context,
                        std::function<void(StickerSyncReport)> done)
{
    m_syncQueue.run<StickerSyncReport>(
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
    return [client, closing = m_closing](const CatalogEntry &entry) -> std::string {
        QNetworkAccessManager *network = client.network();
        if (!network)
            throw std::runtime_error("no network for the download");
        auto pending = std::make_shared<PendingDownload>();
        QMetaObject::invokeMethod(
            network,
            [client, entry, pending]() {
                client.downloadZip(entry, nullptr,
                                   [pending](APIResult<std::string, DownloadError> result) {
                                       const std::lock_guard lock(pending->mutex);
                                       if (pending->abandoned) {
                                           if (result.ok())
                                               ::unlink(result.value().c_str());
                                           return;
                                       }
                                       pending->result.emplace(std::move(result));
                                       pending->ready.notify_all();
                                   });
            },
            Qt::QueuedConnection);
        std::unique_lock lock(pending->mutex);
        while (!pending->result) {
            if (closing->load()) {
                pending->abandoned = true;
                throw std::runtime_error("the sticker store is closing");
            }
            pending->ready.wait_for(lock, std::chrono::milliseconds(50));
        }
        if (!pending->result->ok())
            throw pending->result->error();
        return pending->result->value();
    };
}

StickerSyncReport StickerCache::syncNow(const std::vector<CatalogEntry> &catalog,
                                        const Download &download)
{
    StickerSyncReport report;
    const CatalogDiff diff =
        CatalogDiff::compute(catalog, installedVersions(), installedChecksums());
    for (const CatalogEntry &entry : diff.toDownload) {
        if (!isPlainFileName(entry.id)) {
            report.failures[entry.id] =
                StickerCacheError::badPack(entry.id, StickerCacheError::unsafeIDReason)
                    .description();
            continue;
        }
        std::string archive;
        try {
            archive = download(entry);
        } catch (...) {
            report.failures[entry.id] = failureText(std::current_exception());
            continue;
        }
        try {
            install(entry, archive);
            report.installed.push_back(entry.id);
        } catch (...) {
            report.failures[entry.id] = failureText(std::current_exception());
        }
        ::unlink(archive.c_str());
    }
    for (const std::string &id : diff.removed) {
        StickerFiles::remove(packFolder(id));
        report.removed.push_back(id);
    }
    std::vector<std::string> order;
    order.reserve(catalog.size());
    for (const CatalogEntry &entry : catalog)
        order.push_back(entry.id);
    {
        const std::lock_guard lock(m_lock);
        m_catalogOrder.swap(order);
    }
    reload();
    return report;
}

void StickerCache::install(const CatalogEntry &entry, const std::string &zipPath)
{
    const std::string &id = entry.id;
    if (!isPlainFileName(id))
        throw StickerCacheError::badPack(id, StickerCacheError::unsafeIDReason);
    if (entry.sha256.empty())
        throw StickerCacheError::missingChecksum(id);
    // Hashed and unpacked from the same bytes, so what was checked is what is installed.
    const QByteArray bytes = readArchive(zipPath);
    const std::string digest = sha256Hex(bytes);
    if (digest != lowered(entry.sha256))
        throw StickerCacheError::checksumMismatch(id, entry.sha256, digest);

    const std::string folder = packFolder(id);
    StickerFiles::makeFolders(folder);
    const RemoveOnExit staging{StickerFiles::join(folder, newStagingName())};
    unzip(bytes, staging.path, id);
    if (!StickerFiles::isRegularFile(StickerFiles::join(staging.path, manifestName)))
        throw StickerCacheError::badPack(id, StickerCacheError::noManifestReason);
    if (!readManifest(staging.path))
        throw StickerCacheError::badPack(id, badManifestReason);
    StickerFiles::writeRegularFile(StickerFiles::join(staging.path, digestName), digest);

    // A version installed under the same number moves aside first and comes back if the new
    // one cannot take its place.
    const std::string versionName = std::to_string(entry.version);
    const std::string target = StickerFiles::join(folder, versionName);
    // Should even the way back fail, the old copy stays aside under a staging name, which the
    // next install of the pack clears.
    const std::string previous = StickerFiles::join(folder, newStagingName());
    const bool replacing = StickerFiles::isDirectory(target);
    if (replacing)
        StickerFiles::rename(target, previous);
    else
        StickerFiles::remove(target);
    try {
        StickerFiles::rename(staging.path, target);
    } catch (...) {
        if (replacing)
            ::rename(previous.c_str(), target.c_str());
        throw;
    }

    for (const std::string &name :
         StickerFiles::list(folder).value_or(std::vector<std::string>{})) {
        if (name != versionName)
            StickerFiles::remove(StickerFiles::join(folder, name));
    }
    reload();
}

void StickerCache::unzip(const QByteArray &archive, const std::string &destination,
                         const std::string &pack)
{
    PackArchive::extract(archive, destination, pack);
}

std::string StickerCache::sha256Hex(const std::string &path)
{
    return sha256Hex(readArchive(path));
}

std::string StickerCache::sha256Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

} // namespace pomelet
