/*
 * Writes small PNG sheets into a temporary directory and checks how StickerImages cuts them into
 * frames, makes thumbnails and caches both. Every written pixel carries its position and a version
 * tag, so a test can rewrite a file under the same path and tell from the tag whether an answer
 * came from a cache or from disk. The caches outlive a single test, so the fixture clears them
 * around each one. Within the caching tests the order matters: read first, rewrite the file, then
 * read again.
 */
#include "app/stickers/StickerImages.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace pomelet;

namespace {

// Pixel (x, y) of a written sheet is (x, y, tag): a frame shows where it was cut from, and the
// tag which version of the file was decoded.
void writeSheet(const QString &path, int width, int height, int tag)
{
    // PNG is lossless and alpha is 255 throughout, so the values come back exactly, even after a
    // trip through a premultiplied format. The position repeats only after 256 pixels, more than
    // the width of the sheets used here.
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x % 256, y % 256, tag, 255));
    ASSERT_TRUE(image.save(path, "PNG"));
}

// A missing image gives -1, which no written tag equals, so the caller's comparison fails without
// a null check. The top left pixel is enough because the tag is the same over the whole sheet.
int tagOf(const std::optional<QImage> &image)
{
    return image ? qBlue(image->pixel(0, 0)) : -1;
}

Sticker sticker(std::int64_t frameWidth, std::int64_t frameHeight, std::int64_t frames)
{
    Sticker s;
    s.id = "wave";
    s.sheet = "wave.png";
    s.frameWidth = frameWidth;
    s.frameHeight = frameHeight;
    s.frames = frames;
    return s;
}

// Clears the caches on both sides of a test: before, so that entries left by other code in the
// process can't answer for a file, and after, so that images of the deleted directory don't stay
// behind.
class StickerImagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test writes into a
        // directory that wasn't created.
        ASSERT_TRUE(dir.isValid());
        StickerImages::clearCaches();
    }
    void TearDown() override { StickerImages::clearCaches(); }

    std::string path(const QString &name) const { return dir.filePath(name).toStdString(); }

    QTemporaryDir dir;
};

// Multiplying this by a frame width or index overflows a signed 64-bit integer, which is
// undefined, so the cases using it need the code under test to bound its arithmetic by the sheet's
// size.
constexpr std::int64_t huge = std::numeric_limits<std::int64_t>::max();

} // namespace

TEST_F(StickerImagesTest, cutsCellsAlongTheTopRowClippedToTheSheet)
{
    writeSheet(dir.filePath("sheet.png"), 200, 50, 1);
    const std::string sheet = path("sheet.png");
    // Pairs positions and widths by index, so both lists must have the same length. Every cell
    // starts at y = 0, as frames come from the top row alone.
    auto row = [](std::vector<int> xs, std::vector<int> widths, int height) {
        std::vector<QRect> rects;
        for (std::size_t i = 0; i < xs.size(); ++i)
            rects.emplace_back(xs[i], 0, widths[i], height);
        return rects;
    };
    std::vector<QRect> ones;
    for (int x = 0; x < 200; ++x)
        ones.emplace_back(x, 0, 1, 1);
    struct Case
    {
        Sticker sticker;
        std::vector<QRect> cells;
        const char *why;
    };
    // The sheet is 200 × 50. With 64-pixel cells the fourth starts at 192 and keeps 200 - 192 = 8
    // pixels. With 80-pixel cells the third starts at 160 and keeps 40, and a fourth would start
    // at 240, past the edge, so three come back although four were asked for.
    const Case cases[] = {
        {sticker(64, 40, 4), row({0, 64, 128, 192}, {64, 64, 64, 8}, 40), "last cell clipped to 8"},
        {sticker(80, 40, 4), row({0, 80, 160}, {80, 80, 40}, 40), "the cell at 240 is dropped"},
        {sticker(64, 40, 0), row({0}, {64}, 40), "no frames count as one"},
        {sticker(64, 40, 1), row({0}, {64}, 40), "one frame"},
        {sticker(64, 80, 2), row({0, 64}, {64, 64}, 50), "too tall: clipped to the sheet"},
        {sticker(0, 40, 3), row({0}, {200}, 50), "no width: the whole sheet"},
        {sticker(64, 0, 3), row({0}, {200}, 50), "no height: the whole sheet"},
        {sticker(-8, 40, 3), row({0}, {200}, 50), "negative width: the whole sheet"},
        {sticker(64, 40, huge), row({0, 64, 128, 192}, {64, 64, 64, 8}, 40),
         "a huge count stops at the sheet's edge"},
        {sticker(huge, 40, 3), row({0}, {200}, 40), "a huge width gives one clipped cell"},
        {sticker(1, 1, huge), ones, "one cell per pixel column at most"},
    };
    // QImage's comparison needs equal formats, so the expected sheet and each frame are both
    // brought to ARGB32 before they are compared.
    const QImage source = QImage(dir.filePath("sheet.png")).convertToFormat(QImage::Format_ARGB32);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const std::vector<QImage> frames = StickerImages::frames(c.sticker, sheet);
        // Fatal, because the loop below indexes the expected cells by frame number.
        ASSERT_EQ(frames.size(), c.cells.size());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const QRect &cell = c.cells[i];
            ASSERT_EQ(frames[i].size(), cell.size()) << "frame " << i;
            EXPECT_EQ(frames[i].format(), QImage::Format_RGBA8888_Premultiplied);
            const QImage frame = frames[i].convertToFormat(QImage::Format_ARGB32);
            EXPECT_EQ(frame, source.copy(cell)) << "frame " << i;
        }
    }
}

// A failed decode must not be remembered. All three entry points are asked while the file is
// unusable, so a failure stored by one of them would still be answered after the good file is
// written.
TEST_F(StickerImagesTest, unreadableSheetGivesNothingAndIsTriedAgain)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(POMELET_TEST_DATA_DIR "/stickers/truncated.png"),
                            dir.filePath("broken.png")));
    for (const char *name : {"missing.png", "broken.png"}) {
        SCOPED_TRACE(name);
        const std::string sheet = path(name);
        EXPECT_FALSE(StickerImages::sheet(sheet));
        EXPECT_TRUE(StickerImages::frames(sticker(8, 8, 2), sheet).empty());
        EXPECT_FALSE(StickerImages::thumbnail(sticker(8, 8, 2), sheet));

        QFile::remove(dir.filePath(name));
        writeSheet(dir.filePath(name), 16, 8, 3);
        EXPECT_EQ(StickerImages::frames(sticker(8, 8, 2), sheet).size(), 2u);
        EXPECT_EQ(tagOf(StickerImages::thumbnail(sticker(8, 8, 2), sheet)), 3);
    }
}

TEST_F(StickerImagesTest, decodesEachSheetOnceUntilTheCachesAreCleared)
{
    writeSheet(dir.filePath("sheet.png"), 64, 32, 1);
    const std::string sheet = path("sheet.png");
    EXPECT_EQ(tagOf(StickerImages::sheet(sheet)), 1);
    EXPECT_EQ(tagOf(StickerImages::thumbnail(sticker(32, 32, 2), sheet)), 1);

    // Same path and size, new tag: from here on, 1 can only come from a cache.
    writeSheet(dir.filePath("sheet.png"), 64, 32, 2);
    EXPECT_EQ(tagOf(StickerImages::sheet(sheet)), 1);
    // Frames are cut from the cached sheet, so even the last one, starting at x = 32, still shows
    // the old tag.
    EXPECT_EQ(tagOf(StickerImages::frames(sticker(32, 32, 2), sheet).back()), 1);
    EXPECT_EQ(tagOf(StickerImages::thumbnail(sticker(32, 32, 2), sheet)), 1);

    StickerImages::clearCaches();
    EXPECT_EQ(tagOf(StickerImages::sheet(sheet)), 2);
    EXPECT_EQ(tagOf(StickerImages::thumbnail(sticker(32, 32, 2), sheet)), 2);
}

TEST_F(StickerImagesTest, thumbnailIsTheFirstFrameOfEachWayOfCuttingASheet)
{
    writeSheet(dir.filePath("shared.png"), 200, 50, 1);
    const std::string sheet = path("shared.png");
    const auto wide = StickerImages::thumbnail(sticker(64, 40, 3), sheet);
    const auto small = StickerImages::thumbnail(sticker(32, 32, 6), sheet);
    const auto whole = StickerImages::thumbnail(sticker(0, 0, 1), sheet);
    ASSERT_TRUE(wide && small && whole);
    EXPECT_EQ(wide->size(), QSize(64, 40));
    EXPECT_EQ(small->size(), QSize(32, 32));
    EXPECT_EQ(whole->size(), QSize(200, 50));
    EXPECT_EQ(wide->devicePixelRatio(), 1.0);
    EXPECT_EQ(*wide, StickerImages::frames(sticker(64, 40, 3), sheet).front());

    // Another sticker cut the same way shares the thumbnail already made.
    writeSheet(dir.filePath("shared.png"), 200, 50, 2);
    // The twin differs in id and in frame count, 9 against 3, but has the same cell size and
    // sheet. Equal cache keys mean both QImages share the same pixel data, which a second cut with
    // equal pixels would not.
    Sticker twin = sticker(64, 40, 9);
    twin.id = "twin";
    EXPECT_EQ(StickerImages::thumbnail(twin, sheet)->cacheKey(), wide->cacheKey());
}

// The limit is tested before an insert and only exceeding it empties the cache. With a limit of L,
// the entry numbered L finds L entries, which is not over, and is added. Entry L + 1 finds L + 1
// entries, so everything goes and it alone remains.
TEST_F(StickerImagesTest, eachCacheIsEmptiedWhenOverItsLimitBeforeAnInsert)
{
    struct Case
    {
        const char *cache;
        std::size_t limit;
        std::function<std::optional<QImage>(const std::string &)> read;
        std::vector<int> readAnew; // entries that must come from their files after the emptying
    };
    const Case cases[] = {
        {"sheets",
         StickerImages::sheetCacheLimit,
         &StickerImages::sheet,
         {0, 1, int(StickerImages::sheetCacheLimit)}},
        // The last sheets are still in the sheet cache, so only thumbnails of early ones show
        // that the thumbnail cache was emptied.
        {"thumbnails",
         StickerImages::thumbnailCacheLimit,
         [](const std::string &sheet) { return StickerImages::thumbnail(sticker(1, 1, 1), sheet); },
         {0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cache);
        StickerImages::clearCaches();
        const int held = int(c.limit) + 1; // the most a cache holds before it is emptied
        // The cache's name is part of the file name, so the two cases don't write over each
        // other's sheets.
        auto name = [&](int i) { return QString("%1-%2.png").arg(c.cache).arg(i); };
        for (int i = 0; i <= held; ++i)
            writeSheet(dir.filePath(name(i)), 2, 2, 1);
        for (int i = 0; i < held; ++i)
            ASSERT_EQ(tagOf(c.read(path(name(i)))), 1);
        // Every file now has tag 2, which makes each later read tell its source: 1 from a cache, 2
        // from the file.
        for (int i = 0; i <= held; ++i)
            writeSheet(dir.filePath(name(i)), 2, 2, 2);

        EXPECT_EQ(tagOf(c.read(path(name(0)))), 1) << held << " entries are still held";
        EXPECT_EQ(tagOf(c.read(path(name(held)))), 2);
        // A third version separates the two sources again, since this entry was itself read with
        // tag 2. Getting 2 once more shows it came from the cache.
        writeSheet(dir.filePath(name(held)), 2, 2, 3);
        EXPECT_EQ(tagOf(c.read(path(name(held)))), 2) << "the new entry is held after the emptying";
        for (const int i : c.readAnew)
            EXPECT_EQ(tagOf(c.read(path(name(i)))), 2) << "entry " << i << " after the emptying";
    }
}
