/*
 * Builds one large PNG that shows the generated art after layering and recolouring. render() walks
 * down the image with a running y, section by section, and asks a Composer for finished pets. The
 * Composer reads layer sheets from disk, caches them in key colours, recolours a copy for each
 * look and stacks the layers using the offsets stored with the base. Canvas is the working format
 * and QImage is used for file access and painting, with load() and toImage() converting between
 * them. The PNG and JSON files under the resources folder must be written before render() is
 * called. Failures inside travel as exceptions and become an error text at the end of render().
 */
#include "artgen/ContactSheet.h"

#include "artgen/Colours.h"
#include "artgen/PetArt.h"
#include "artgen/Presets.h"
#include "artgen/StickerArt.h"

#include "core/pets/Recolor.h"
#include "core/records/BaseMeta.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <map>
#include <stdexcept>

namespace pomelet::artgen::ContactSheet {

namespace {

// Reads an image file into a Canvas. A missing or unreadable file throws, and render() turns that
// into its error text.
Canvas load(const QString &path)
{
    QImage image(path);
    if (image.isNull())
        throw std::runtime_error("cannot decode " + path.toStdString());
    // This format stores each pixel as the four bytes r, g, b, a in that order on every platform,
    // which the indexing by 4 * x below relies on.
    image = image.convertToFormat(QImage::Format_RGBA8888);
    Canvas out(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            out.set(x, y, {line[4 * x], line[4 * x + 1], line[4 * x + 2], line[4 * x + 3]});
    }
    return out;
}

// Copies a Canvas into a QImage, enlarged by a whole factor if one is given. The channel order
// must mirror the one in load().
QImage toImage(const Canvas &canvas, int scale = 1)
{
    const Canvas big = scale == 1 ? canvas : canvas.scaled(scale);
    QImage image(big.width(), big.height(), QImage::Format_RGBA8888);
    for (int y = 0; y < big.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < big.width(); ++x) {
            const Rgba p = big.at(x, y);
            line[4 * x] = p.r;
            line[4 * x + 1] = p.g;
            line[4 * x + 2] = p.b;
            line[4 * x + 3] = p.a;
        }
    }
    return image;
}

// Takes the sheet by value, so the caller's copy keeps its key colours and can be recoloured again
// with another palette.
Canvas recolour(Canvas sheet, const Palette &palette)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(sheet.pixels().size() * 4);
    for (const Rgba &p : sheet.pixels())
        bytes.insert(bytes.end(), {p.r, p.g, p.b, p.a});
    Recolor::recolorInPlace(bytes, palette);
    // Pixels are stored row by row, so index i is column i % width of row i / width. With a width
    // of 10, i = 23 is x 3, y 2, and its bytes are 92 to 95.
    for (int i = 0; i < sheet.width() * sheet.height(); ++i)
        sheet.set(i % sheet.width(), i / sheet.width(),
                  {bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]});
    return sheet;
}

// Turns recipes into finished pets. One instance serves the whole contact sheet, so a layer shared
// by many looks is decoded once.
class Composer
{
public:
    explicit Composer(const QString &root) : m_root(root) {}

    // Builds the complete animation sheet of one look, with one row per animation and one column
    // per frame. Columns past an animation's frame count are left untouched.
    Canvas compose(const Recipe &look)
    {
        // The list runs from back to front and later layers overwrite earlier ones. Clothes must
        // come before face and accessories, and the held item goes last so that nothing covers it.
        // Optional parts that are not set add no layer.
        std::vector<std::pair<LayerKind, std::string>> layers = {{LayerKind::Bases, look.base}};
        if (look.outfit)
            layers.push_back({LayerKind::Outfits, *look.outfit});
        if (look.eyes)
            layers.push_back({LayerKind::Eyes, *look.eyes});
        if (look.mouth)
            layers.push_back({LayerKind::Mouths, *look.mouth});
        for (const std::string &a : look.accessory)
            layers.push_back({LayerKind::Accessories, a});
        if (look.held)
            layers.push_back({LayerKind::Held, *look.held});

        // The offsets belong to the base, because its body and head movement decides where the
        // other layers go in each frame.
        const BaseMeta meta = BaseMeta::load(
            QDir(m_root).filePath("pets/bases/" + QString::fromStdString(look.base) + ".json"));
        const int cell = PetArt::cellSize;
        const auto &rows = PetArt::animRows();
        Canvas out(PetArt::columns * cell, int(rows.size()) * cell);
        for (const auto &[kind, id] : layers) {
            // Recolouring happens before stacking and once per layer, not once per frame.
            const Canvas sheet = recolour(sheetFor(kind, id), look.palette);
            for (int row = 0; row < int(rows.size()); ++row)
                for (int frame = 0; frame < int(rows[row].frames); ++frame) {
                    const PixelOffset o = meta.offset(kind, rows[row].name, frame);
                    for (int y = 0; y < cell; ++y)
                        for (int x = 0; x < cell; ++x) {
                            const int tx = x + int(o.dx), ty = y + int(o.dy);
                            const Rgba p = sheet.at(frame * cell + x, row * cell + y);
                            // Clear pixels are skipped so that the layers below show through.
                            // Pixels moved outside their own cell are dropped, since they would
                            // otherwise land in the neighbouring frame or row.
                            if (p.isClear() || tx < 0 || ty < 0 || tx >= cell || ty >= cell)
                                continue;
                            out.set(frame * cell + tx, row * cell + ty, p);
                        }
                }
        }
        return out;
    }

    // Cuts one cell out of the full sheet. It composes all frames first, so several frames of the
    // same look are cheaper to take from one compose() call.
    Canvas frame(const Recipe &look, int row, int column)
    {
        const Canvas all = compose(look);
        const int cell = PetArt::cellSize;
        Canvas out(cell, cell);
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x)
                out.set(x, y, all.at(column * cell + x, row * cell + y));
        return out;
    }

private:
    // Looks a sheet up by directory and id and loads it on first use. When loading throws, nothing
    // has been inserted. The returned reference stays valid while other sheets are added, because
    // std::map does not move its elements.
    const Canvas &sheetFor(LayerKind kind, const std::string &id)
    {
        // The length is passed explicitly, so the directory name needs no terminating zero.
        const QString key =
            QString::fromUtf8(directory(kind).data(), qsizetype(directory(kind).size())) + "/" +
            QString::fromStdString(id);
        auto found = m_sheets.find(key);
        if (found == m_sheets.end())
            found =
                m_sheets.emplace(key, load(QDir(m_root).filePath("pets/" + key + ".png"))).first;
        return found->second;
    }

    QString m_root;
    std::map<QString, Canvas> m_sheets;
};

const QColor background(0xF3, 0xEF, 0xF6);
const QColor cellTint(0xE6, 0xE0, 0xEE);
const QColor textColour(0x3A, 0x28, 0x38);

// Here y is the text baseline, while label() takes the top of its box. Callers therefore add 12
// after a title before they place anything below it.
void title(QPainter &painter, int x, int y, const QString &text)
{
    QFont font = painter.font();
    font.setPixelSize(18);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(textColour);
    painter.drawText(x, y, text);
}

void label(QPainter &painter, int x, int y, int width, const QString &text)
{
    // Size and weight are both set again because title() and label() share one painter and each
    // leaves its font behind.
    QFont font = painter.font();
    font.setPixelSize(12);
    font.setBold(false);
    painter.setFont(font);
    painter.setPen(textColour);
    painter.drawText(QRect(x, y, width, 16), Qt::AlignHCenter | Qt::AlignTop, text);
}

// Tints the cells where row plus column is even, like a chessboard, so that frame borders are
// visible. A single cell is 0 + 0 and so is tinted.
void cells(QPainter &painter, int x, int y, int columns, int rows, int size)
{
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if ((r + c) % 2 == 0)
                painter.fillRect(x + c * size, y + r * size, size, size, cellTint);
}

} // namespace

bool render(const QString &resources, const QString &output, QString &error)
{
    try {
        Composer composer(resources);
        const auto &presets = Presets::file().presets;
        const auto &rows = PetArt::animRows();
        const int cell = PetArt::cellSize;
        // The first preset is the reference look for the later sections, so the preset list must
        // not be empty.
        const Recipe classic = presets.front().recipe;

        const int width = 2040;
        const int presetScale = 3, sheetScale = 2, itemScale = 2;
        const int presetBlock = cell * presetScale + 24;
        const int perLine = 5;
        const int sheetW = PetArt::columns * cell, sheetH = int(rows.size()) * cell;
        const int stickerRows = 2 * int(StickerArt::packs().size());
        // Reserves room for two lines of presets, the large classic sheet, two lines of preset
        // sheets, six layer kinds and two lines per sticker pack. Painting beyond this height is
        // lost; unused height is cropped before saving.
        const int height = 40 + 2 * (presetBlock + 20) + 40 + sheetH * sheetScale + 40 +
                           2 * (sheetH + 30) + 40 + 6 * (cell * itemScale + 22) + 40 +
                           stickerRows * (StickerArt::frameSize + 24) + 40;

        QImage sheet(width, height, QImage::Format_RGBA8888);
        sheet.fill(background);
        QPainter painter(&sheet);
        int y = 28;

        title(painter, 16, y, "Presets (idle, frame 0)");
        y += 12;
        for (std::size_t i = 0; i < presets.size(); ++i) {
            // Ten presets per line: index 12 goes to column 2 of the second line.
            const int x = 16 + int(i % 10) * (presetBlock + 16);
            const int py = y + int(i / 10) * (presetBlock + 20);
            cells(painter, x, py, 1, 1, cell * presetScale);
            painter.drawImage(x, py, toImage(composer.frame(presets[i].recipe, 0, 0), presetScale));
            QString name = QString::fromStdString(presets[i].name);
            if (presets[i].couple)
                name += " ♥";
            label(painter, x, py + cell * presetScale + 4, cell * presetScale, name);
        }
        // Rounds up to whole lines, so 12 presets take (12 + 9) / 10 = 2 lines.
        y += int((presets.size() + 9) / 10) * (presetBlock + 20) + 30;

        title(painter, 16, y,
              "Every animation of the classic look (rows: idle walk sit sleep "
              "focus happy poked sad wave cuddle)");
        y += 12;
        cells(painter, 16, y, PetArt::columns, int(rows.size()), cell * sheetScale);
        painter.drawImage(16, y, toImage(composer.compose(classic), sheetScale));
        for (std::size_t r = 0; r < rows.size(); ++r)
            label(painter, 16 + sheetW * sheetScale + 8, y + int(r) * cell * sheetScale + 40, 80,
                  QString::fromStdString(rows[r].name));
        y += sheetH * sheetScale + 40;

        title(painter, 16, y, "Every animation of every preset");
        y += 12;
        // Starts at 1 because the first preset has just been shown in full. The two lines of five
        // reserved here hold ten more presets.
        for (std::size_t i = 1; i < presets.size(); ++i) {
            const int slot = int(i - 1);
            const int x = 16 + (slot % perLine) * (sheetW + 12);
            const int py = y + (slot / perLine) * (sheetH + 30);
            cells(painter, x, py, PetArt::columns, int(rows.size()), cell);
            painter.drawImage(x, py, toImage(composer.compose(presets[i].recipe)));
            label(painter, x, py + sheetH + 4, sheetW, QString::fromStdString(presets[i].name));
        }
        y += 2 * (sheetH + 30) + 30;

        title(painter, 16, y, "Every layer item on the classic cat (idle, frame 0)");
        y += 12;
        for (const LayerKind kind : allLayerKinds) {
            int x = 16;
            label(painter, x, y + 40, 90,
                  QString::fromUtf8(directory(kind).data(), qsizetype(directory(kind).size())));
            x += 100;
            for (const PetArt::Item &item : PetArt::items(kind)) {
                // Each item is tried on a fresh copy of the classic look with just one slot
                // replaced, so differences between pictures come from that item.
                Recipe look = classic;
                switch (kind) {
                case LayerKind::Bases:
                    look.base = item.id;
                    break;
                case LayerKind::Eyes:
                    look.eyes = item.id;
                    break;
                case LayerKind::Mouths:
                    look.mouth = item.id;
                    break;
                case LayerKind::Outfits:
                    look.outfit = item.id;
                    break;
                case LayerKind::Accessories:
                    look.accessory = {item.id};
                    break;
                case LayerKind::Held:
                    look.held = item.id;
                    break;
                }
                for (int f = 0; f < 3; ++f) {
                    // Each item is shown three times: row 0 is idle, row 5 is happy and row 3 is
                    // sleep. The happy picture uses frame 2, at the top of the jump, where a layer
                    // that follows the body badly is easy to spot.
                    static const int row[] = {0, 5, 3};
                    cells(painter, x, y, 1, 1, cell * itemScale);
                    painter.drawImage(
                        x, y, toImage(composer.frame(look, row[f], f == 1 ? 2 : 0), itemScale));
                    x += cell * itemScale + 2;
                }
                // x has already moved past the three cells, so the label steps back by the same
                // distance to centre under them.
                label(painter, x - 3 * (cell * itemScale + 2), y + cell * itemScale + 2,
                      3 * cell * itemScale, QString::fromStdString(item.name));
                x += 14;
            }
            y += cell * itemScale + 22;
        }
        y += 30;

        title(painter, 16, y, "Sticker packs (cover, then every sticker: all frames)");
        y += 12;
        for (const StickerArt::Pack &pack : StickerArt::packs()) {
            const QString folder =
                QDir(resources).filePath("stickers/" + QString::fromStdString(pack.id));
            int x = 16;
            const int f = StickerArt::frameSize;
            cells(painter, x, y, 1, 1, f);
            painter.drawImage(x, y, toImage(load(folder + "/cover.png")));
            label(painter, x, y + f + 2, f, QString::fromStdString(pack.name));
            x += f + 24;
            int line = 0;
            for (const StickerArt::Sticker &sticker : pack.stickers) {
                const Canvas strip =
                    load(folder + "/" + QString::fromStdString(sticker.id) + ".png");
                const int w = strip.width();
                // Starts a new line when the strip would cross the right margin, at 2040 - 16 =
                // 2024. Wrapped lines begin to the right of the cover, not under it.
                if (x + w > width - 16) {
                    x = 16 + f + 24;
                    ++line;
                }
                const int py = y + line * (f + 24);
                // The tint follows the declared frame count and the picture follows the real file
                // width, so a mismatch between the two is visible.
                cells(painter, x, py, sticker.frames, 1, f);
                painter.drawImage(x, py, toImage(strip));
                label(painter, x, py + f + 2, w,
                      QString::fromStdString(
                          sticker.id + " · " + sticker.effect +
                          (sticker.petReaction ? " · " + *sticker.petReaction : "")));
                x += w + 16;
            }
            y += (line + 1) * (f + 24) + 8;
        }
        // Painting has to finish before the image under the painter is copied and saved.
        painter.end();
        // Saving does not create folders. A failure here is not checked directly, but it makes the
        // save below fail.
        QDir().mkpath(QFileInfo(output).absolutePath());
        // Crops to the height really used. The limit matters because QImage::copy fills any area
        // beyond the source with blank pixels.
        if (!sheet.copy(0, 0, width, std::min(height, y + 20)).save(output, "PNG")) {
            error = "cannot write " + output;
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
        return false;
    }
}

} // namespace pomelet::artgen::ContactSheet
