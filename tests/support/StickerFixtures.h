// Sticker packs for tests: manifests, pack archives built with the zip writer, and pack
// folders written straight to disk the way the store lays them out.
#pragma once

#include "core/stickers/StickerSyncReport.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace pomelet::test {

// pack.json of a pack whose stickers are named by `stickers` (sheet "<id>.png").
QByteArray manifestJson(const std::string &id, const std::string &name,
                        const std::vector<std::string> &stickers = {"hi"},
                        const std::optional<std::string> &minAppVersion = std::nullopt);

// A pack archive: pack.json at the root, one small sheet per sticker and a cover; `padding`
// bytes of incompressible filler make it as large as a test needs.
QByteArray packZip(const std::string &id, const std::string &name,
                   const std::vector<std::string> &stickers = {"hi"}, qsizetype padding = 0);

// Writes the file, creating its folders.
void writeFile(const QString &path, const QByteArray &data);

// A pack folder on disk: pack.json with the manifest and, when given, ".sha256".
void writePackFolder(const QString &folder, const QByteArray &manifest,
                     const std::optional<std::string> &digest = std::nullopt);

} // namespace pomelet::test

namespace pomelet {

// Test failure messages show reports as their JSON.
void PrintTo(const StickerSyncReport &report, std::ostream *out);

} // namespace pomelet
