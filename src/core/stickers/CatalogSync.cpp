/*
 * Carries out the difference that CatalogDiff computes: run() fetches and installs the packs in
 * order, then deletes the dropped ones. The download step is a function passed in; the one from
 * clientDownload() posts the request to the network manager's thread and blocks until a result
 * arrives or closing is set. The two threads meet in a shared PendingDownload, whose mutex guards
 * the result and the abandoned flag. What a fetch or an install throws becomes report text through
 * failureText().
 */
#include "core/stickers/CatalogSync.h"

#include "core/net/APIClient.h"
#include "core/records/PlainFileName.h"
#include "core/stickers/CatalogDiff.h"
#include "core/stickers/PackInstaller.h"
#include "core/stickers/StickerCacheError.h"
#include "core/stickers/StickerFiles.h"
#include "core/stickers/StickerIndex.h"

#include <QNetworkAccessManager>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <unistd.h>

namespace pomelet::CatalogSync {
namespace {

// Downloads and installs one entry, recording the outcome in the report; true once installed.
bool fetchAndInstall(const std::string &directory, const CatalogEntry &entry,
                     const Download &download, StickerSyncReport &report)
{
    // Checked before the download, so a refused id costs no transfer and leaves no archive to
    // delete.
    if (!isPlainFileName(entry.id)) {
        report.failures[entry.id] =
            StickerCacheError::badPack(entry.id, StickerCacheError::unsafeIDReason).description();
        return false;
    }
    std::string archive;
    try {
        archive = download(entry);
    } catch (...) {
        report.failures[entry.id] = failureText(std::current_exception());
        return false;
    }
    bool done = false;
    // A failed install is recorded without returning, so the archive is deleted below in either
    // case.
    try {
        PackInstaller::install(directory, entry, archive);
        report.installed.push_back(entry.id);
        done = true;
    } catch (...) {
        report.failures[entry.id] = failureText(std::current_exception());
    }
    ::unlink(archive.c_str());
    return done;
}

// One REST download handed from the sync thread to the network thread and back.
struct PendingDownload
{
    std::mutex mutex;
    std::condition_variable ready;
    std::optional<APIResult<std::string, DownloadError>> result;
    // Set by the waiting side when it gives up; from then on the callback must delete the archive,
    // as nobody will read the result.
    bool abandoned = false;
};

// Starts the download on the network manager's thread; the result lands in `pending`.
void startDownload(const APIClient &client, const CatalogEntry &entry,
                   const std::shared_ptr<PendingDownload> &pending)
{
    // The lambda holds copies because the waiting call may have thrown and returned before it
    // runs. If the network manager is destroyed first, Qt drops the queued call, and the waiter
    // then ends only through closing.
    QMetaObject::invokeMethod(
        client.network(),
        [client, entry, pending]() {
            client.downloadZip(entry, nullptr,
                               [pending](APIResult<std::string, DownloadError> result) {
                                   // Holding the lock makes the handover definite: either the
                                   // result is stored before the waiter gives up, or the callback
                                   // sees the flag and deletes the file.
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
}

} // namespace

std::string failureText(const std::exception_ptr &failure)
{
    // Rethrowing lets the catch clauses sort the failure by type. The specific types must come
    // before std::exception, which would otherwise take any of them derived from it. The pointer
    // must not be null.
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

StickerSyncReport run(const std::string &directory, const std::vector<CatalogEntry> &catalog,
                      const Download &download, const std::function<void()> &installed)
{
    StickerSyncReport report;
    const CatalogDiff diff =
        CatalogDiff::compute(catalog, StickerIndex::installedVersions(directory),
                             StickerIndex::installedChecksums(directory));
    for (const CatalogEntry &entry : diff.toDownload) {
        // The callback may be empty, and calling an empty std::function would throw.
        if (fetchAndInstall(directory, entry, download, report) && installed)
            installed();
    }
    for (const std::string &id : diff.removed) {
        StickerFiles::remove(StickerIndex::packFolder(directory, id));
        report.removed.push_back(id);
    }
    return report;
}

Download clientDownload(const APIClient &client, std::shared_ptr<std::atomic<bool>> closing)
{
    // closing is read without a null check, so it must point to a flag.
    return [client, closing = std::move(closing)](const CatalogEntry &entry) -> std::string {
        if (!client.network())
            throw std::runtime_error("no network for the download");
        auto pending = std::make_shared<PendingDownload>();
        startDownload(client, entry, pending);
        std::unique_lock lock(pending->mutex);
        // The result is tested before closing, so an archive that has already arrived is still
        // returned during shutdown. Waiting releases the lock for the callback, and the 50 ms
        // limit is there because setting closing does not wake this thread.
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

} // namespace pomelet::CatalogSync
