// The art, presets and sticker packs under resources/: that the generator still makes exactly
// the committed files, and that every file reads through the program's own readers whole.
#include "core/pets/AnimsFile.h"
#include "core/pets/PetAnimation.h"
#include "core/pets/Recolor.h"
#include "core/records/BaseMeta.h"
#include "core/records/FileReadError.h"
#include "core/records/LayerCatalog.h"
#include "core/records/PomeletJSON.h"
#include "core/records/PresetsFile.h"
#include "core/records/SemVer.h"
#include "core/records/StickerPack.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using namespace pomelet;

namespace {

// Built from a path set at compile time, so the tests find the files from any working directory.
const QString resources = QStringLiteral(POMELET_SOURCE_DIR "/resources");

QString path(const QString &relative)
{
    return QDir(resources).filePath(relative);
}

// A file that can't be opened gives an empty array, which decodePng then turns into an image of
// width 0.
QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Parses without the record readers, which may skip entries they can't use. Comparing the counts
// of both shows whether anything was dropped.
Json rawJson(const QString &relative)
{
    return PomeletJSON::parse(bytesOf(path(relative)).toStdString());
}

// The length is passed along because a string_view need not end in a null character.
QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Each byte goes through uint8_t first, since a plain char may be signed and 0x80 would otherwise
// spread ones over the higher bits. The bytes 0, 0, 1, 44 give 256 + 44 = 300. The caller must
// make sure that four bytes are there.
std::uint32_t bigEndian(const QByteArray &b, qsizetype at)
{
    return (std::uint32_t(std::uint8_t(b[at])) << 24) |
           (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint32_t(std::uint8_t(b[at + 3]));
}

// A decoded PNG: straight RGBA bytes, row by row.
struct Image
{
    // A width of 0 marks a file that could not be decoded, and the tests check for it before
    // touching pixels.
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    // Filled even when the pixels are rejected, so a failed image still shows what it contained.
    std::vector<std::string> chunks;

    const std::uint8_t *at(int x, int y) const { return &rgba[(std::size_t(y) * width + x) * 4]; }
    // Any alpha above zero counts as drawn; that the sheets hold only 0 and 255 is checked by a
    // test of its own.
    bool opaqueAt(int x, int y) const { return at(x, y)[3] != 0; }
};

// Reads the one PNG form the art uses (8-bit RGBA, not interlaced) and records the chunk types,
// so that a test can see what else a file carries.
Image decodePng(const QString &file)
{
    const QByteArray b = bytesOf(file);
    Image image;
    // The eight signature bytes of every PNG. The length is given so that the array takes exactly
    // these bytes.
    if (b.size() < 8 || b.left(8) != QByteArray("\x89PNG\r\n\x1a\n", 8))
        return image;
    // The compressed stream may be split over several IDAT chunks at any byte, so the parts are
    // joined before unpacking.
    QByteArray zlib;
    int depth = 0, colourType = 0, interlace = 0;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, hence 12 bytes
    // besides the data. The checksum is stepped over, not compared.
    for (qsizetype at = 8; at + 12 <= b.size();) {
        const std::uint32_t length = bigEndian(b, at);
        const std::string type = b.mid(at + 4, 4).toStdString();
        const QByteArray data = b.mid(at + 8, length);
        image.chunks.push_back(type);
        if (type == "IHDR") {
            image.width = int(bigEndian(data, 0));
            image.height = int(bigEndian(data, 4));
            // In IHDR the two sizes take bytes 0 to 7, followed by bit depth at 8, colour type at
            // 9 and interlacing at 12.
            depth = data[8];
            colourType = data[9];
            interlace = data[12];
        } else if (type == "IDAT") {
            zlib += data;
        }
        at += 12 + qsizetype(length);
    }
    // Colour type 6 is RGBA. Palette, grey or 16-bit images would need other strides, so they come
    // back with width 0.
    if (depth != 8 || colourType != 6 || interlace != 0)
        return {0, 0, {}, image.chunks};
    // Each line is stored with one filter byte in front. A sheet of 384 by 480 pixels has a stride
    // of 1536 and unpacks to 1537 × 480 = 737760 bytes.
    const std::size_t stride = std::size_t(image.width) * 4;
    const std::size_t expected = (stride + 1) * std::size_t(image.height);
    // qUncompress wants the unpacked size as four big-endian bytes before the zlib data, which a
    // PNG doesn't have, so they are put in front here.
    QByteArray sized(4, '\0');
    for (int i = 0; i < 4; ++i)
        sized[i] = char(expected >> (24 - 8 * i));
    const QByteArray raw = qUncompress(sized + zlib);
    if (std::size_t(raw.size()) != expected)
        return {0, 0, {}, image.chunks};
    image.rgba.resize(stride * image.height);
    for (int y = 0; y < image.height; ++y) {
        // The filter is chosen per line. Its byte is not part of the pixels, which is why the data
        // below is read one byte further on.
        const int filter = raw[qsizetype(y * (stride + 1))];
        std::uint8_t *line = &image.rgba[y * stride];
        // Points at the line above after decoding, since filters work on finished values. Lines
        // therefore have to be handled from top to bottom, and the first has none above it.
        const std::uint8_t *prev = y > 0 ? &image.rgba[(y - 1) * stride] : nullptr;
        for (std::size_t x = 0; x < stride; ++x) {
            const int v = std::uint8_t(raw[qsizetype(y * (stride + 1) + 1 + x)]);
            // The same channel of the pixel to the left, four bytes back. It reads from the output
            // line, so bytes must be decoded from left to right. Neighbours outside the image
            // count as 0.
            const int a = x >= 4 ? line[x - 4] : 0;
            const int up = prev ? prev[x] : 0;
            const int c = prev && x >= 4 ? prev[x - 4] : 0;
            int predictor = 0;
            if (filter == 1)
                predictor = a;
            else if (filter == 2)
                predictor = up;
            else if (filter == 3)
                predictor = (a + up) / 2;
            else if (filter == 4) {
                // The Paeth predictor picks the neighbour closest to a + up - c. With a 10, up 20
                // and c 12 the estimate is 18, the distances are 8, 2 and 6, and up is chosen.
                // Ties go to a first, then to up, and that order is part of the format.
                const int p = a + up - c, pa = std::abs(p - a), pb = std::abs(p - up),
                          pc = std::abs(p - c);
                predictor = pa <= pb && pa <= pc ? a : (pb <= pc ? up : c);
            }
            // The sum wraps at 256 as the format demands: 250 + 10 is stored as 4.
            line[x] = std::uint8_t(v + predictor);
        }
    }
    return image;
}

// Paths are relative to the root and sorted, so the lists of two different folders can be compared
// directly. Hidden files are included so that a stray one shows up as a difference.
std::vector<QString> filesUnder(const QString &root)
{
    std::vector<QString> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.push_back(QDir(root).relativeFilePath(it.next()));
    std::sort(files.begin(), files.end());
    return files;
}

// Loaded once, at the first call, and shared by the tests after that. If loading throws, that test
// fails and the next call tries again.
const LayerCatalog &catalog()
{
    static const LayerCatalog c = LayerCatalog::load(path("pets/catalog.json"));
    return c;
}

// Repeated ids are kept, which the uniqueness check depends on.
std::vector<std::string> idsOf(const std::vector<LayerItem> &items)
{
    std::vector<std::string> ids;
    for (const LayerItem &item : items)
        ids.push_back(item.id);
    return ids;
}

Image sheetOf(LayerKind kind, const std::string &id)
{
    return decodePng(path("pets/" + qs(directory(kind)) + "/" + qs(id) + ".png"));
}

// Cells are square, with cell as the side in pixels, and column and row count in cells. The first
// drawn pixel ends the search.
bool cellHasPixels(const Image &sheet, int column, int row, int cell)
{
    for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x)
            if (sheet.opaqueAt(column * cell + x, row * cell + y))
                return true;
    return false;
}

// Compares all four bytes of each pixel, so a change of colour alone already makes two cells
// differ.
bool cellsEqual(const Image &sheet, int a, int b, int row, int cell)
{
    for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x)
            if (std::memcmp(sheet.at(a * cell + x, row * cell + y),
                            sheet.at(b * cell + x, row * cell + y), 4) != 0)
                return false;
    return true;
}

// Looks only at red, green and blue. Callers must test the alpha themselves, or a transparent
// pixel with a key colour would count.
bool isKey(const std::uint8_t *p)
{
    for (const RGBColor &key : {Recolor::bodyKey, Recolor::bodyShadeKey, Recolor::bellyKey,
                                Recolor::accentKey, Recolor::accentShadeKey, Recolor::blushKey})
        if (p[0] == key.r && p[1] == key.g && p[2] == key.b)
            return true;
    return false;
}

} // namespace

TEST(BuiltInResources, generatorReproducesTheCommittedFilesByteForByte)
{
    // The generator writes into a temporary folder, so a run never changes the committed files.
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess generator;
    generator.start(QStringLiteral(POMELET_BINARY_DIR "/pomelet-artgen"),
                    {QStringLiteral("write"), out.path()});
    // Also false when the program could not be started at all, so a missing binary ends the test
    // here.
    ASSERT_TRUE(generator.waitForFinished(60000)) << "pomelet-artgen did not run";
    ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();

    const std::vector<QString> committed = filesUnder(resources);
    const std::vector<QString> generated = filesUnder(out.path());
    // The file lists have to match before any content is compared, which catches both a file the
    // generator no longer makes and a new one that was not committed.
    ASSERT_EQ(committed, generated);
    for (const QString &file : committed)
        EXPECT_EQ(bytesOf(path(file)), bytesOf(QDir(out.path()).filePath(file)))
            << file.toStdString() << " differs from a fresh run of pomelet-artgen";
}

TEST(BuiltInResources, everyJsonFileReadsWholeThroughTheProgramsReaders)
{
    EXPECT_EQ(AnimsFile::load(path("pets/anims.json")), AnimsFile::builtIn());

    const Json rawCatalog = rawJson("pets/catalog.json");
    const std::pair<LayerKind, std::size_t> minimum[] = {
        {LayerKind::Bases, 4},   {LayerKind::Eyes, 4},        {LayerKind::Mouths, 4},
        {LayerKind::Outfits, 3}, {LayerKind::Accessories, 4}, {LayerKind::Held, 3}};
    for (const auto &[kind, least] : minimum) {
        const auto &items = catalog().items(kind);
        const std::string key(directory(kind));
        // Equal counts mean that the catalog reader dropped none of the listed items.
        EXPECT_EQ(items.size(), rawCatalog.at(key).size()) << key;
        EXPECT_GE(items.size(), least) << key;
        const std::vector<std::string> ids = idsOf(items);
        // A set swallows duplicates, so a smaller size than the list means that an id is used
        // twice.
        EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size()) << key;
    }
    // The default look's layers exist, so a new pet is drawn from real art.
    EXPECT_EQ(sanitized(Recipe::defaultRecipe(), catalog()), Recipe::defaultRecipe());

    for (const LayerItem &base : catalog().bases) {
        const BaseMeta meta = BaseMeta::load(path("pets/bases/" + qs(base.id) + ".json"));
        EXPECT_EQ(meta.id, base.id);
        for (const AnimSpec &anim : AnimsFile::builtIn().anims()) {
            // Missing offsets would go unnoticed in use, because BaseMeta answers with zero for an
            // unknown animation. The assertion also keeps the at calls below from throwing.
            ASSERT_TRUE(meta.head.contains(anim.name)) << base.id << " " << anim.name;
            ASSERT_TRUE(meta.body.contains(anim.name)) << base.id << " " << anim.name;
            // One offset per frame; a shorter list would leave the last frames at offset zero and
            // make the face jump.
            EXPECT_EQ(std::int64_t(meta.head.at(anim.name).size()), anim.frames);
            EXPECT_EQ(std::int64_t(meta.body.at(anim.name).size()), anim.frames);
        }
    }

    const PresetsFile presets = PresetsFile::load(path("presets.json"));
    const Json rawPresets = rawJson("presets.json");
    EXPECT_EQ(presets.presets.size(), rawPresets.at("presets").size());
    EXPECT_EQ(presets.couples.size(), rawPresets.at("couples").size());
    EXPECT_GE(presets.presets.size(), 6u);
    EXPECT_GE(presets.couples.size(), 2u);
    // The first preset is the default look, so the order of the presets file matters.
    EXPECT_EQ(presets.presets.front().recipe, Recipe::defaultRecipe());
    for (const Preset &preset : presets.presets)
        EXPECT_EQ(sanitized(preset.recipe, catalog()), preset.recipe) << preset.id;
    for (const CoupleSet &couple : presets.couples) {
        const std::vector<Preset> members = presets.members(couple);
        // Fewer presets than listed ids would mean that an id of the couple matches no preset.
        EXPECT_EQ(members.size(), couple.members.size()) << couple.id;
        EXPECT_GE(members.size(), 2u) << couple.id;
        for (const Preset &member : members)
            EXPECT_EQ(member.couple, couple.id) << member.id;
    }
}

TEST(BuiltInResources, stickerPacksAreAnimatedAndUseEveryEffect)
{
    std::vector<QString> packs;
    for (const QString &entry : QDir(path("stickers")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        packs.push_back(entry);
    ASSERT_GE(packs.size(), 2u);
    for (const QString &folder : packs) {
        const QString dir = path("stickers/" + folder);
        const StickerPack pack =
            PomeletJSON::decode<StickerPack>(bytesOf(dir + "/pack.json").toStdString());
        // The folder name and the pack's own id must agree.
        EXPECT_EQ(qs(pack.id), folder);
        EXPECT_EQ(pack.stickers.size(),
                  rawJson("stickers/" + folder + "/pack.json").at("stickers").size());
        EXPECT_GE(pack.stickers.size(), 6u);
        EXPECT_TRUE(pack.isCompatible(SemVer::current()));

        std::set<StickerEffect> effects;
        std::set<std::string> reactions;
        for (const Sticker &sticker : pack.stickers) {
            effects.insert(sticker.effect);
            // Stops here if there is no reaction, because the next lines dereference the optional.
            ASSERT_TRUE(sticker.petReaction) << sticker.id;
            EXPECT_TRUE(petAnimationFromRawValue(*sticker.petReaction)) << *sticker.petReaction;
            reactions.insert(*sticker.petReaction);
            EXPECT_GT(sticker.frames, 1) << sticker.id;
            const Image strip = decodePng(dir + "/" + qs(sticker.sheet));
            // The frames lie side by side in a single row, so six frames of 32 pixels need a strip
            // 192 pixels wide.
            EXPECT_EQ(strip.width, sticker.frames * sticker.frameWidth) << sticker.id;
            EXPECT_EQ(strip.height, sticker.frameHeight) << sticker.id;
            for (int f = 0; f < int(sticker.frames); ++f) {
                EXPECT_TRUE(cellHasPixels(strip, f, 0, int(sticker.frameWidth))) << sticker.id;
                // Frame 0 has none before it. Each later frame must differ from its neighbour, or
                // the animation would seem to stall.
                if (f > 0) {
                    EXPECT_FALSE(cellsEqual(strip, f - 1, f, 0, int(sticker.frameWidth)))
                        << sticker.id << " frame " << f << " repeats the one before";
                }
            }
        }
        // The set holds each effect once, so matching the number of all effects means that the
        // pack uses every one.
        EXPECT_EQ(effects.size(), allStickerEffects.size()) << folder.toStdString();
        EXPECT_GE(reactions.size(), 3u) << folder.toStdString();
        const Image cover = decodePng(dir + "/cover.png");
        EXPECT_GT(cover.width, 0) << folder.toStdString();
    }
}

TEST(BuiltInResources, pngFilesArePlainRgbaWithoutColourChunks)
{
    int checked = 0;
    for (const QString &file : filesUnder(resources)) {
        if (!file.endsWith(".png"))
            continue;
        const Image image = decodePng(path(file));
        EXPECT_GT(image.width, 0) << file.toStdString() << " is not 8-bit RGBA";
        // Chunks such as gAMA or iCCP can make a viewer show other colours than the stored bytes,
        // so only the three needed ones are allowed.
        for (const std::string &chunk : image.chunks)
            EXPECT_TRUE(chunk == "IHDR" || chunk == "IDAT" || chunk == "IEND")
                << file.toStdString() << " carries " << chunk;
        ++checked;
    }
    // Without a lower limit the test would also pass when the folder is empty and the loop checks
    // nothing.
    EXPECT_GT(checked, 30);
}

TEST(BuiltInResources, everyCatalogItemHasASheetWithEveryFrameDrawn)
{
    const AnimsFile &anims = AnimsFile::builtIn();
    const int cell = int(anims.frameWidth());
    for (const LayerKind kind : allLayerKinds)
        for (const LayerItem &item : catalog().items(kind)) {
            const Image sheet = sheetOf(kind, item.id);
            const std::string what = std::string(directory(kind)) + "/" + item.id;
            // The size is asserted before any pixel is read, because the cell helpers index
            // without a bounds check.
            ASSERT_EQ(sheet.width, anims.columns() * cell) << what;
            ASSERT_EQ(sheet.height, std::int64_t(anims.anims().size()) * cell) << what;
            // Tests both directions: idle has four frames, so columns 0 to 3 must hold pixels and
            // columns 4 to 7 must be empty.
            for (const AnimSpec &anim : anims.anims())
                for (int column = 0; column < anims.columns(); ++column)
                    EXPECT_EQ(cellHasPixels(sheet, column, int(anim.row), cell),
                              column < anim.frames)
                        << what << " " << anim.name << " frame " << column;
            // Steps from pixel to pixel and looks at the alpha byte, the fourth of each. Only
            // fully clear or fully solid pixels are allowed.
            for (std::size_t i = 0; i < sheet.rgba.size(); i += 4)
                ASSERT_TRUE(sheet.rgba[i + 3] == 0 || sheet.rgba[i + 3] == 255)
                    << what << " has a translucent pixel";
        }
}

TEST(BuiltInResources, basesMoveInEveryAnimationAndCarryTheKeyColours)
{
    const AnimsFile &anims = AnimsFile::builtIn();
    const int cell = int(anims.frameWidth());
    for (const LayerItem &base : catalog().bases) {
        const Image sheet = sheetOf(LayerKind::Bases, base.id);
        ASSERT_GT(sheet.width, 0) << base.id;
        for (const AnimSpec &anim : anims.anims()) {
            // One frame that differs from frame 0 is enough, so repeated poses within an animation
            // are fine.
            bool moves = false;
            for (int f = 1; f < anim.frames; ++f)
                moves = moves || !cellsEqual(sheet, 0, f, int(anim.row), cell);
            EXPECT_TRUE(moves) << base.id << " stands still in " << anim.name;
        }
        // The shade of the accent is not demanded here, although isKey knows it as a key colour
        // too.
        for (const RGBColor &key : {Recolor::bodyKey, Recolor::bodyShadeKey, Recolor::bellyKey,
                                    Recolor::accentKey, Recolor::blushKey}) {
            // The loop condition ends the scan at the first match. The pixel must be solid, so a
            // key colour hidden under zero alpha doesn't count.
            bool found = false;
            for (std::size_t i = 0; i < sheet.rgba.size() && !found; i += 4)
                found = sheet.rgba[i] == key.r && sheet.rgba[i + 1] == key.g &&
                        sheet.rgba[i + 2] == key.b && sheet.rgba[i + 3] == 255;
            EXPECT_TRUE(found) << base.id << " lacks key " << key.hex();
        }
    }
}

TEST(BuiltInResources, defaultLookComposesWithItsFaceOnTheHead)
{
    // Layered the way the renderer stacks a pet: base, then eyes and mouth moved by the
    // base's head offsets, every layer recoloured with the default palette.
    const Recipe &look = Recipe::defaultRecipe();
    const AnimsFile &anims = AnimsFile::builtIn();
    const int cell = int(anims.frameWidth());
    const BaseMeta meta = BaseMeta::load(path("pets/bases/" + qs(look.base) + ".json"));
    Image base = sheetOf(LayerKind::Bases, look.base);
    const Image eyes = sheetOf(LayerKind::Eyes, *look.eyes);
    const Image mouth = sheetOf(LayerKind::Mouths, *look.mouth);
    // An undecoded image has no pixel bytes, so the checks have to stop here before anything is
    // indexed.
    ASSERT_GT(base.width, 0);
    ASSERT_GT(eyes.width, 0);
    ASSERT_GT(mouth.width, 0);
    // Only the base is recoloured, and in place, which is why it is not const. Of the eyes and
    // mouth only the alpha is used below.
    Recolor::recolorInPlace(base.rgba, look.palette);
    const RGBColor body = look.palette.body;

    for (const AnimSpec &anim : anims.anims())
        for (int f = 0; f < anim.frames; ++f) {
            // The top left corner of the frame's cell. The layer sheets share this layout, so the
            // same corner serves the base, the eyes and the mouth.
            const int x0 = f * cell, y0 = int(anim.row) * cell;
            const std::string what = anim.name + " frame " + std::to_string(f);
            bool bodyColour = false;
            for (int y = 0; y < cell; ++y)
                for (int x = 0; x < cell; ++x) {
                    const std::uint8_t *p = base.at(x0 + x, y0 + y);
                    // Transparent pixels are left out, as their colour is never seen. A solid
                    // pixel that still has a key colour would show the placeholder in the finished
                    // pet.
                    ASSERT_FALSE(p[3] && isKey(p)) << what << " keeps a key colour";
                    // At least one solid pixel per frame must have the palette's body colour,
                    // which shows that recolouring took place and did not merely remove the keys.
                    bodyColour =
                        bodyColour || (p[3] && p[0] == body.r && p[1] == body.g && p[2] == body.b);
                }
            EXPECT_TRUE(bodyColour) << what;
            for (const Image *layer : {&eyes, &mouth}) {
                const PixelOffset o =
                    meta.offset(layer == &eyes ? LayerKind::Eyes : LayerKind::Mouths, anim.name, f);
                int drawn = 0;
                for (int y = 0; y < cell; ++y)
                    for (int x = 0; x < cell; ++x) {
                        if (!layer->opaqueAt(x0 + x, y0 + y))
                            continue;
                        // Moves the pixel within its cell: with an offset of (1, -2), a pixel at
                        // (20, 15) lands on (21, 13).
                        const int tx = x + int(o.dx), ty = y + int(o.dy);
                        // Checked against the cell and not the sheet, as a pixel pushed over the
                        // edge would otherwise be compared with the neighbouring frame. It asserts
                        // so that the lookup below stays in range.
                        ASSERT_TRUE(tx >= 0 && ty >= 0 && tx < cell && ty < cell) << what;
                        EXPECT_TRUE(base.opaqueAt(x0 + tx, y0 + ty))
                            << what << ": a face pixel lands off the pet";
                        ++drawn;
                    }
                // A face layer with an empty cell would pass the checks above without testing a
                // single pixel.
                EXPECT_GT(drawn, 0) << what;
            }
        }
}

TEST(BuiltInResources, outfitsFollowTheBodyInEveryFrame)
{
    // Clothes are drawn where the body rests and moved by the base's body offsets; nearly all
    // of them must then cover the base (only outline pixels may hang over its edge).
    const AnimsFile &anims = AnimsFile::builtIn();
    const int cell = int(anims.frameWidth());
    for (const LayerItem &base : catalog().bases) {
        const BaseMeta meta = BaseMeta::load(path("pets/bases/" + qs(base.id) + ".json"));
        const Image body = sheetOf(LayerKind::Bases, base.id);
        for (const LayerItem &outfit : catalog().outfits) {
            const Image cloth = sheetOf(LayerKind::Outfits, outfit.id);
            for (const AnimSpec &anim : anims.anims())
                for (int f = 0; f < anim.frames; ++f) {
                    // The offset belongs to the base, not the outfit, so every outfit is tried on
                    // every base.
                    const PixelOffset o = meta.offset(LayerKind::Outfits, anim.name, f);
                    const int x0 = f * cell, y0 = int(anim.row) * cell;
                    int on = 0, off = 0;
                    for (int y = 0; y < cell; ++y)
                        for (int x = 0; x < cell; ++x) {
                            if (!cloth.opaqueAt(x0 + x, y0 + y))
                                continue;
                            const int tx = x + int(o.dx), ty = y + int(o.dy);
                            // The bounds come first, and the short circuit keeps opaqueAt from
                            // being called for a pixel outside the cell. Such a pixel counts as
                            // off the body.
                            const bool inside = tx >= 0 && ty >= 0 && tx < cell && ty < cell &&
                                                body.opaqueAt(x0 + tx, y0 + ty);
                            (inside ? on : off) += 1;
                        }
                    // Needed beside the ratio below, which an empty cell would meet with 0 of 0.
                    EXPECT_GT(on, 0) << base.id << " " << outfit.id << " " << anim.name;
                    // At most a tenth of the pixels may lie off the body, written as a product to
                    // avoid rounding: of 200 pixels, 20 pass and 21 fail.
                    EXPECT_LE(off * 10, on + off)
                        << base.id << " " << outfit.id << " " << anim.name << " frame " << f << ": "
                        << off << " of " << on + off << " pixels off the body";
                }
        }
    }
}
