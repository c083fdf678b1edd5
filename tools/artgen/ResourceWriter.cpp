#include "artgen/ResourceWriter.h"

#include "artgen/PetArt.h"
#include "artgen/PngWriter.h"
#include "artgen/Presets.h"
#include "artgen/StickerArt.h"

#include "core/records/PomeletJSON.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace pomelet::artgen::ResourceWriter {

namespace {

Json optionalText(const std::optional<std::string> &text)
{
    return text ? Json(*text) : Json(nullptr);
}

bool writeJson(const QString &path, const Json &document, QString &error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    const std::string text = PomeletJSON::encodePretty(document) + "\n";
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

Json animsDocument()
{
    Json anims = Json::array();
    const auto &rows = PetArt::animRows();
    for (std::size_t row = 0; row < rows.size(); ++row)
        anims.push_back({{"name", rows[row].name},
                         {"row", row},
                         {"frames", rows[row].frames},
                         {"fps", rows[row].fps},
                         {"loop", rows[row].loop}});
    return {{"frame", {PetArt::cellSize, PetArt::cellSize}},
            {"columns", PetArt::columns},
            {"anims", anims}};
}

Json catalogDocument()
{
    Json catalog = Json::object();
    for (const PetArt::Kind kind : PetArt::allKinds) {
        Json list = Json::array();
        for (const PetArt::Item &item : PetArt::items(kind))
            list.push_back({{"id", item.id}, {"name", item.name}});
        catalog[PetArt::folder(kind)] = list;
    }
    return catalog;
}

Json baseDocument(const PetArt::Item &base)
{
    Json head = Json::object();
    Json body = Json::object();
    const auto &rows = PetArt::animRows();
    for (std::size_t row = 0; row < rows.size(); ++row) {
        Json h = Json::array();
        Json b = Json::array();
        for (int frame = 0; frame < rows[row].frames; ++frame) {
            const PetArt::Offset ho = PetArt::headOffset(int(row), frame);
            const PetArt::Offset bo = PetArt::bodyOffset(int(row), frame);
            h.push_back({ho.dx, ho.dy});
            b.push_back({bo.dx, bo.dy});
        }
        head[rows[row].name] = h;
        body[rows[row].name] = b;
    }
    return {{"id", base.id}, {"name", base.name}, {"head", head}, {"body", body}};
}

Json presetsDocument()
{
    Json presets = Json::array();
    for (const Presets::Preset &preset : Presets::presets()) {
        const Presets::Look &look = preset.look;
        Json recipe = {
            {"base", look.base},
            {"palette",
             {{"body", look.body},
              {"belly", look.belly},
              {"accent", look.accent},
              {"blush", look.blush}}},
            {"eyes", optionalText(look.eyes)},
            {"mouth", optionalText(look.mouth)},
            {"outfit", optionalText(look.outfit)},
            {"accessory", look.accessory},
            {"held", optionalText(look.held)},
            {"name", look.name},
        };
        Json entry = {{"id", preset.id}, {"name", preset.name}, {"recipe", recipe}};
        if (preset.couple)
            entry["couple"] = *preset.couple;
        presets.push_back(entry);
    }
    Json couples = Json::array();
    for (const Presets::Couple &couple : Presets::couples())
        couples.push_back({{"id", couple.id}, {"name", couple.name}, {"members", couple.members}});
    return {{"presets", presets}, {"couples", couples}};
}

Json packDocument(const StickerArt::Pack &pack)
{
    Json stickers = Json::array();
    for (const StickerArt::Sticker &sticker : pack.stickers) {
        Json entry = {{"id", sticker.id},
                      {"sheet", sticker.id + ".png"},
                      {"frame", {StickerArt::frameSize, StickerArt::frameSize}},
                      {"frames", sticker.frames},
                      {"fps", sticker.fps},
                      {"loop", sticker.loop},
                      {"effect", sticker.effect}};
        if (sticker.caption)
            entry["caption"] = *sticker.caption;
        if (sticker.petReaction)
            entry["pet_reaction"] = *sticker.petReaction;
        stickers.push_back(entry);
    }
    return {
        {"id", pack.id}, {"name", pack.name}, {"version", pack.version}, {"stickers", stickers}};
}

} // namespace

bool writeAll(const QString &root, QString &error)
{
    const QDir dir(root);
    if (!writeJson(dir.filePath("pets/anims.json"), animsDocument(), error) ||
        !writeJson(dir.filePath("pets/catalog.json"), catalogDocument(), error) ||
        !writeJson(dir.filePath("presets.json"), presetsDocument(), error))
        return false;
    for (const PetArt::Kind kind : PetArt::allKinds)
        for (const PetArt::Item &item : PetArt::items(kind)) {
            const QString name = QString::fromStdString(item.id);
            const QString folder = QString::fromUtf8(PetArt::folder(kind));
            if (!writePng(dir.filePath("pets/" + folder + "/" + name + ".png"), PetArt::sheet(item),
                          error))
                return false;
            if (kind == PetArt::Kind::Bases &&
                !writeJson(dir.filePath("pets/bases/" + name + ".json"), baseDocument(item), error))
                return false;
        }
    for (const StickerArt::Pack &pack : StickerArt::packs()) {
        const QString folder = dir.filePath("stickers/" + QString::fromStdString(pack.id));
        if (!writeJson(folder + "/pack.json", packDocument(pack), error) ||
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
