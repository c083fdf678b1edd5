#include "core/stickers/PackInstaller.h"

#include "core/records/FileReadError.h"
#include "core/records/PlainFileName.h"
#include "core/stickers/PackArchive.h"
#include "core/stickers/StickerCacheError.h"
#include "core/stickers/StickerFiles.h"
#include "core/stickers/StickerIndex.h"

#include <QCryptographicHash>
#include <QFile>
#include <QString>
#include <QUuid>

#include <cstdio>
#include <vector>

namespace pomelet::PackInstaller {
namespace {

constexpr const char *badManifestReason = "zip's pack.json is not a valid manifest";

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

// Deletes the folder when the scope ends, however it ends.
struct RemoveOnExit
{
    std::string path;
    ~RemoveOnExit() { StickerFiles::remove(path); }
};

// The unpacked, checked pack with its digest, in a staging folder of the pack folder.
void stage(const QByteArray &bytes, const std::string &digest, const std::string &staging,
           const std::string &id)
{
    unzip(bytes, staging, id);
    if (!StickerFiles::isRegularFile(StickerFiles::join(staging, StickerIndex::manifestName)))
        throw StickerCacheError::badPack(id, StickerCacheError::noManifestReason);
    if (!StickerIndex::readManifest(staging))
        throw StickerCacheError::badPack(id, badManifestReason);
    StickerFiles::writeRegularFile(StickerFiles::join(staging, StickerIndex::digestName), digest);
}

// Moves the staged folder to the version folder's name. A version installed under the same
// number moves aside first and comes back if the new one cannot take its place.
void putInPlace(const std::string &staging, const std::string &packFolder,
                const std::string &target)
{
    // Should even the way back fail, the old copy stays aside under a staging name, which the
    // next install of the pack clears.
    const std::string previous = StickerFiles::join(packFolder, newStagingName());
    const bool replacing = StickerFiles::isDirectory(target);
    if (replacing)
        StickerFiles::rename(target, previous);
    else
        StickerFiles::remove(target);
    try {
        StickerFiles::rename(staging, target);
    } catch (...) {
        if (replacing)
            std::rename(previous.c_str(), target.c_str());
        throw;
    }
}

} // namespace

void install(const std::string &directory, const CatalogEntry &entry, const std::string &zipPath)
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

    const std::string folder = StickerIndex::packFolder(directory, id);
    StickerFiles::makeFolders(folder);
    {
        const RemoveOnExit staging{StickerFiles::join(folder, newStagingName())};
        stage(bytes, digest, staging.path, id);
        putInPlace(staging.path, folder, StickerIndex::versionFolder(directory, id, entry.version));
    }

    const std::string versionName = std::to_string(entry.version);
    for (const std::string &name :
         StickerFiles::list(folder).value_or(std::vector<std::string>{})) {
        if (name != versionName)
            StickerFiles::remove(StickerFiles::join(folder, name));
    }
}

void unzip(const QByteArray &archive, const std::string &destination, const std::string &pack)
{
    PackArchive::extract(archive, destination, pack);
}

std::string sha256Hex(const std::string &path)
{
    return sha256Hex(readArchive(path));
}

std::string sha256Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

} // namespace pomelet::PackInstaller
