// Making the sticker store's downloaded packs match the server's catalog: the diff against the
// installed versions and digests, then per pack to fetch a download and an install, strictly
// one after another, then the deletion of the packs the catalog dropped. Runs on the calling
// thread (the store's job queue) and never throws: each pack's failure is in the report, and
// the other packs go on.
#pragma once

#include "core/records/CatalogEntry.h"
#include "core/stickers/StickerSyncReport.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pomelet {

class APIClient;

namespace CatalogSync {

// Fetches one pack's archive. Called on the sync's thread, it blocks until the archive is on
// disk and returns its path (the sync deletes the file afterwards), or throws why not.
using Download = std::function<std::string(const CatalogEntry &)>;

// Syncs the packs in `directory`; `installed` runs after each pack installed, so that the index
// can show it at once.
StickerSyncReport run(const std::string &directory, const std::vector<CatalogEntry> &catalog,
                      const Download &download, const std::function<void()> &installed);

// The text a report carries for whatever stopped a pack: the user-facing description of a
// StickerCacheError or a download's error, else the exception's own text.
std::string failureText(const std::exception_ptr &failure);

// A download through the REST client, which runs on the client's network thread while the
// sync's thread waits. Once `closing` is set the wait gives up and a late archive is deleted.
Download clientDownload(const APIClient &client, std::shared_ptr<std::atomic<bool>> closing);

} // namespace CatalogSync
} // namespace pomelet
