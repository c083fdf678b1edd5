/*
 * Builds the resource tree in a fixed order: the shared JSON files, then a sheet for each layer
 * item, then a folder for each sticker pack. Helpers convert the art tables into the records whose
 * toJson() supplies the documents, while the images come straight from the drawing code. The first
 * failure ends the run with its path in `error`, and files written before it stay in place.
 */
#include "artgen/ResourceWriter.h"

#include "artgen/PetArt.h"
#include "artgen/PngWriter.h"
#include "artgen/Presets.h"
#include "artgen/StickerArt.h"

#include "core/pets/AnimsFile.h"
#include "core/records/BaseMeta.h"
#include "core/records/LayerCatalog.h"
#include "core/records/PomeletJSON.h"
#include "core/records/StickerPack.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace pomelet::artgen::ResourceWriter {

namespace {

bool writeJson(const QString &path, const Json &document, QString &error)
{
    // The folder has to exist before the file can be opened. The result is not checked here,
    // because a missing folder makes the open below fail.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    const std::string text = PomeletJSON::encodePretty(document) + "\n";
    // QSaveFile writes to a temporary file and replaces the target on commit(), so a failed or
    // short write leaves an existing file untouched.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit()) {
        error = path;
        return false;
    }
    return true;
}

bool writePng(const QString &path, const Canvas &canvas, QString &error)
{
    if (!PngWriter::write(canvas, path)) {
        error = path;
        return false;
    }
    return true;
}

LayerCatalog catalog()
{
    LayerCatalog out;
    for (const LayerKind kind : allLayerKinds) {
        std::vector<LayerItem> list;
        for (const PetArt::Item &item : PetArt::items(kind))
            list.push_back({item.id, item.name});
        // A new layer kind needs a case here as well as a member in LayerCatalog; without the case
        // its list would be built and then dropped.
        switch (kind) {
        case LayerKind::Bases:
            out.bases = list;
            break;
        case LayerKind::Eyes:
            out.eyes = list;
            break;
        case LayerKind::Mouths:
            out.mouths = list;
            break;
        case LayerKind::Outfits:
            out.outfits = list;
            break;
        case LayerKind::Accessories:
            out.accessories = list;
            break;
        case LayerKind::Held:
            out.held = list;
            break;
        }
    }
    return out;
}

BaseMeta baseMeta(const PetArt::Item &base)
{
    BaseMeta meta{base.id, base.name, {}, {}};
    const auto &rows = PetArt::animRows();
    for (std::size_t row = 0; row < rows.size(); ++row)
        for (int frame = 0; frame < int(rows[row].frames); ++frame) {
            // Offsets depend on the row and frame, not on the base, so bases share the same
            // tables. Pushing in frame order makes the position in each list the frame number.
            const PetArt::Offset head = PetArt::headOffset(int(row), frame);
            const PetArt::Offset body = PetArt::bodyOffset(int(row), frame);
            meta.head[rows[row].name].push_back({head.dx, head.dy});
            meta.body[rows[row].name].push_back({body.dx, body.dy});
        }
    return meta;
}

StickerPack manifest(const StickerArt::Pack &pack)
{
    StickerPack out{pack.id, pack.name, pack.version, std::nullopt, {}};
    // The file name must match the one writeAll() gives the strip, which is also the id plus
    // ".png". value() has no fallback, so each effect string in the pack table has to be one the
    // lookup knows.
    for (const StickerArt::Sticker &s : pack.stickers)
        out.stickers.push_back({s.id, s.id + ".png", StickerArt::frameSize, StickerArt::frameSize,
                                s.frames, s.fps, s.loop, s.caption,
                                stickerEffectFromRawValue(s.effect).value(), s.petReaction});
    return out;
}

} // namespace

bool writeAll(const QString &root, QString &error)
{
    const QDir dir(root);
    if (!writeJson(dir.filePath("pets/anims.json"), AnimsFile::builtIn().toJson(), error) ||
        !writeJson(dir.filePath("pets/catalog.json"), catalog().toJson(), error) ||
        !writeJson(dir.filePath("presets.json"), Presets::file().toJson(), error))
        return false;
    for (const LayerKind kind : allLayerKinds)
        for (const PetArt::Item &item : PetArt::items(kind)) {
            const QString name = QString::fromStdString(item.id);
            // Passing the size means the conversion does not depend on a terminating null.
            const QString folder =
                QString::fromUtf8(directory(kind).data(), qsizetype(directory(kind).size()));
            if (!writePng(dir.filePath("pets/" + folder + "/" + name + ".png"), PetArt::sheet(item),
                          error))
                return false;
            if (kind == LayerKind::Bases && !writeJson(dir.filePath("pets/bases/" + name + ".json"),
                                                       baseMeta(item).toJson(), error))
                return false;
        }
    for (const StickerArt::Pack &pack : StickerArt::packs()) {
        const QString folder = dir.filePath("stickers/" + QString::fromStdString(pack.id));
        // Writing pack.json first also creates the pack's folder, which the cover and strips then
        // go into.
        if (!writeJson(folder + "/pack.json", manifest(pack).toJson(), error) ||
            !writePng(folder + "/cover.png", StickerArt::cover(pack), error))
            return false;
        for (const StickerArt::Sticker &sticker : pack.stickers)
            if (!writePng(folder + "/" + QString::fromStdString(sticker.id) + ".png",
                          StickerArt::strip(sticker), error))
                return false;
    }
    return true;
}

} // namespace pomelet::artgen::ResourceWriter
