// Unpacks a sticker pack's zip archive from memory (the very bytes whose digest was checked)
// into a new folder. The archive is checked whole before anything is written: an entry outside
// the pack (an absolute path, a ".." step), a name that is not UTF-8, a link, a device or a
// pipe, or more entries or bytes than the limits allow refuse the whole archive, and then nothing
// is created. Only folders and regular files (mode 0755 and 0644) are ever written, never
// through a link.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <string>

namespace pomelet::PackArchive {

struct Limits
{
    std::int64_t maxEntries = 4096;
    std::int64_t maxTotalBytes = 64 * 1024 * 1024; // unpacked, counted as read, not as declared
};

// The exit statuses of a refused archive (StickerCacheError::unzipFailed).
constexpr std::int32_t unreadableStatus = 1; // not a zip, damaged, encrypted, unsupported
constexpr std::int32_t unsafeEntryStatus =
    2;                                     // outside the pack, not UTF-8, a link, a device, a pipe
constexpr std::int32_t tooLargeStatus = 3; // over the entry or size limit

// Creates `destination` (which must not exist yet) and unpacks the archive into it. Throws
// StickerCacheError::unzipFailed for a refused archive, std::runtime_error when the file
// system fails (the partly written folder is then left to the caller).
void extract(const QByteArray &archive, const std::string &destination, const std::string &pack,
             const Limits &limits = {});

} // namespace pomelet::PackArchive
