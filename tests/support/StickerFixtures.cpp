/*
 * Makes sticker packs for tests, either as a zip in memory or as a folder on disk. Both start from
 * a manifest such as manifestJson() builds, but the folder writer takes its bytes as given, so a
 * test can also store a broken one. Images are short texts rather than real PNG data, so these
 * packs suit code that moves files, not code that decodes them.
 */
#include "StickerFixtures.h"

#include "ZipWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace pomelet::test {

QByteArray manifestJson(const std::string &id, const std::string &name,
                        const std::vector<std::string> &stickers,
                        const std::optional<std::string> &minAppVersion)
{
    // Starts as an array so that a pack without stickers gets [] and not null.
    nlohmann::json list = nlohmann::json::array();
    for (const std::string &sticker : stickers)
        list.push_back({{"id", sticker}, {"frame", {32, 32}}, {"frames", 4}, {"fps", 8}});
    nlohmann::json manifest = {{"id", id}, {"name", name}, {"version", 1}, {"stickers", list}};
    if (minAppVersion)
        manifest["min_app_version"] = *minAppVersion;
    return QByteArray::fromStdString(manifest.dump());
}

QByteArray packZip(const std::string &id, const std::string &name,
                   const std::vector<std::string> &stickers, qsizetype padding)
{
    std::vector<ZipFile> files{{"pack.json", manifestJson(id, name, stickers)},
                               {"cover.png", QByteArray("cover of ") + id.c_str()}};
    for (const std::string &sticker : stickers)
        files.push_back({sticker + ".png", QByteArray("sheet of ") + sticker.c_str()});
    // Random bytes hardly compress, so padding sets a lower bound on the content's bulk; the fixed
    // seed repeats the same filler.
    if (padding > 0) {
        QByteArray filler(padding, Qt::Uninitialized);
        QRandomGenerator random(7);
        for (qsizetype i = 0; i < padding; ++i)
            filler[i] = char(random.bounded(256));
        files.push_back({"filler.bin", filler});
    }
    return zipArchive(files);
}

void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A folder that could not be made shows up here too, as a failed open.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

void writePackFolder(const QString &folder, const QByteArray &manifest,
                     const std::optional<std::string> &digest)
{
    // The digest is stored as passed, not computed, so it may differ from the content on purpose.
    writeFile(folder + "/pack.json", manifest);
    if (digest)
        writeFile(folder + "/.sha256", QByteArray::fromStdString(*digest));
}

} // namespace pomelet::test

namespace pomelet {

// GoogleTest finds this through the argument's namespace, so it stands outside pomelet::test.
void PrintTo(const StickerSyncReport &report, std::ostream *out)
{
    *out << report.toJson().dump();
}

} // namespace pomelet
