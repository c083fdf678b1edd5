// Installing one downloaded pack archive as its pack's only version in the sticker store's
// directory. The archive is hashed and unpacked from the same bytes in memory, so what was
// checked is what is installed; it is unpacked into a ".staging-<UUID>" folder inside the pack
// folder, gets its ".sha256" there, and only then takes the version folder's name by a rename.
// The store's index is not touched: the caller reloads it.
#pragma once

#include "core/records/CatalogEntry.h"

#include <QByteArray>

#include <string>

namespace pomelet::PackInstaller {

// Throws StickerCacheError, or std::exception for a file-system failure. A failed install
// leaves the version installed before in place; a successful one leaves nothing else in the
// pack folder (older versions, stray files, leftover staging folders go).
void install(const std::string &directory, const CatalogEntry &entry, const std::string &zipPath);

// Unpacks the archive's bytes into the new folder `destination`. Throws
// StickerCacheError::unzipFailed or std::runtime_error.
void unzip(const QByteArray &archive, const std::string &destination, const std::string &pack);

// 64 lower-case hexadecimal digits. The file form throws FileReadError.
std::string sha256Hex(const std::string &path);
std::string sha256Hex(const QByteArray &bytes);

} // namespace pomelet::PackInstaller
