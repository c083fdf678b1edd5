// Reading the sticker store from disk: which version of each downloaded pack is installed, the
// digests stored beside them, and the index of every loaded pack built from the built-in pack
// folders and the installed versions. Also the order in which the index is listed. Nothing here
// writes, logs or fails: whatever cannot be read is left out.
//
// Downloaded packs live in the store's directory, one folder per pack id (P) holding the folder
// of its installed version (V, named by the version number in plain decimal), which holds the
// unpacked archive and ".sha256", the digest of the archive it came from.
#pragma once

#include "core/records/SemVer.h"
#include "core/stickers/LoadedPack.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pomelet::StickerIndex {

// Pack id (for a downloaded pack, its folder name) → the loaded pack.
using Packs = std::map<std::string, LoadedPack>;

inline constexpr const char *manifestName = "pack.json";
inline constexpr const char *digestName = ".sha256";

// P(id) and V(id, version). The id must already be one plain file name.
std::string packFolder(const std::string &directory, const std::string &id);
std::string versionFolder(const std::string &directory, const std::string &id,
                          std::int64_t version);

// The folder's pack.json, decoded; none when it is not a readable regular file or no manifest.
std::optional<StickerPack> readManifest(const std::string &folder);

// Pack id → the highest version folder that holds a pack.json. Only names this store can have
// made count: hidden names, names that are not one plain file name and links are skipped.
std::map<std::string, std::int64_t> installedVersions(const std::string &directory);
// Pack id → the stored digest of the installed version, trimmed; packs without a readable
// UTF-8 one are left out.
std::map<std::string, std::string> installedChecksums(const std::string &directory);

// The built-in packs in the given order (a later folder replaces an earlier one of the same
// id), then the installed downloaded packs, which replace built-in ones of the same id.
Packs read(const std::string &directory, const std::vector<std::string> &bundledDirectories,
           const SemVer &appVersion);

// In the catalog order (a repeated id keeps its first place), then by name (code point order of
// the canonical form).
std::vector<LoadedPack> ordered(const Packs &packs, const std::vector<std::string> &catalogOrder,
                                bool includeIncompatible);

} // namespace pomelet::StickerIndex
