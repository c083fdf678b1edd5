/*
 * Runs sticker import from file to PNG strip and checks cell sizes, colours, frame choice, speed
 * and each kind of failure. An import reads the file into shrunken frames with a rate, then fits
 * them into one strip, trying smaller boxes until the PNG is within the byte limit. Some tests
 * call readFrames, strip or fit on their own to get the expected bytes or to feed in a broken
 * frame, while the rest go through prepare. Synchronous calls throw ImportError, and the
 * background variant delivers it as a value in its Outcome.
 */
#include "app/stickers/StickerImport.h"
#include "support/GifWriter.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <cstdint>
#include <memory>
#include <vector>

#include <sys/resource.h>

using namespace pomelet;
using StickerImport::ImportError;

namespace {

QString fixture(const char *name)
{
    return QStringLiteral(POMELET_TEST_DATA_DIR "/stickers/") + QString::fromUtf8(name);
}

// Uses EXPECT because ASSERT can't be used in a function that returns a value. On failure the null
// image goes on to the caller, whose size check then fails as well.
QImage decoded(const QByteArray &png)
{
    QImage image = QImage::fromData(png, "PNG");
    EXPECT_FALSE(image.isNull());
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Frame k of the generated animations is painted in this colour (tools/sticker-fixtures.py).
QRgb frameColour(int k)
{
    // The blue channel turns negative from k = 9 on, and C++ keeps the sign in a remainder: 255 -
    // 279 = -24 stays -24, and adding 256 gives 232. The formula must match the one that painted
    // the fixtures.
    return qRgb((k * 53 + 17) % 256, (k * 97 + 101) % 256, ((255 - k * 31) % 256 + 256) % 256);
}

ImportError::Kind failureOf(const QString &path,
                            qsizetype byteLimit = StickerImport::maxUploadBytes)
{
    try {
        StickerImport::prepare(path, byteLimit);
    } catch (const ImportError &error) {
        return error.kind();
    }
    // The returned kind is only a filler to satisfy the return type. A caller that expects
    // Unreadable would match it, so it is this recorded failure that makes the test fail.
    ADD_FAILURE() << "no error for " << path.toStdString();
    return ImportError::Kind::Unreadable;
}

} // namespace

TEST(StickerImport, stillPictureThatFitsIsItsOwnStrip)
{
    // At 100 × 50 the picture is already inside the 160-pixel box and must not be enlarged. A
    // single frame has no timing of its own, yet still gets a rate of 8.
    const auto prepared = StickerImport::prepare(fixture("still.png"));
    EXPECT_EQ(prepared.frames, 1);
    EXPECT_EQ(prepared.fps, 8.0);
    const QImage strip = decoded(prepared.png);
    const QImage source = QImage(fixture("still.png")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(strip.size(), QSize(100, 50));
    EXPECT_EQ(strip, source);
}

TEST(StickerImport, shrinksLargePictureToTheBoxWithoutSmoothing)
{
    const auto prepared = StickerImport::prepare(fixture("large.png"));
    const QImage strip = decoded(prepared.png);
    const QImage source(fixture("large.png"));
    // The scale is 160 / 512 = 0.3125 on both axes, so 256 becomes 80 and the proportions stay. In
    // the loop, x = 37 lies in block 37 / 10 = 3, whose centre in the source is 3 * 32 + 16 = 112.
    ASSERT_EQ(strip.size(), QSize(160, 80)); // 512 × 256 into 160 × 160
    // Each 32-pixel block becomes a 10-pixel block of exactly its colour: no blended edges.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 160; ++x)
            ASSERT_EQ(strip.pixel(x, y), source.pixel(x / 10 * 32 + 16, y / 10 * 32 + 16))
                << x << "," << y;
}

TEST(StickerImport, keepsTransparencyAndTranslucency)
{
    const QImage strip = decoded(StickerImport::prepare(fixture("transparent.png")).png);
    ASSERT_EQ(strip.size(), QSize(16, 16));
    // Only alpha is compared here, because premultiplied storage keeps no colour for a fully clear
    // pixel.
    EXPECT_EQ(qAlpha(strip.pixel(2, 2)), 0);
    for (const auto &[x, y, alpha] : {std::tuple{12, 2, 64}, {2, 12, 128}, {12, 12, 255}}) {
        const QColor colour = strip.pixelColor(x, y);
        EXPECT_EQ(colour.alpha(), alpha);
        // Premultiplied and back: at most one step of rounding per channel.
        EXPECT_NEAR(colour.red(), 200, 1);
        EXPECT_NEAR(colour.green(), 120, 1);
        EXPECT_NEAR(colour.blue(), 40, 1);
    }
}

// The rate is the number of kept frames divided by the time of all usable source frames, including
// those thinned out, so a shortened animation lasts as long as before. It is then rounded and held
// between 1 and 30.
TEST(StickerImport, thinsFramesAndTimesThemByAllDelays)
{
    struct Case
    {
        const char *file;
        int cell;
        std::vector<int> kept; // source frames in the strip, in order
        double fps;
        const char *why;
    };
    // Lists 0, step, 2 * step and so on below count. For step 2 and count 25 the last entry is 24,
    // which makes 13 frames.
    auto every = [](int step, int count) {
        std::vector<int> kept;
        for (int k = 0; k < count; k += step)
            kept.push_back(k);
        return kept;
    };
    // The counts fit the smallest step that leaves at most 24 cells: 48 frames take step 2, 25
    // take step 2 and keep 13, and 100 take step 5, because step 4 would still leave 25.
    const Case cases[] = {
        {"walk.gif", 16, every(2, 48), 10, "48 × 0.05 s: every second frame, 24 in 2.4 s"},
        {"zero-delay.gif", 8, every(1, 10), 10, "delays 0 and 0.01 s count 0.1 s"},
        {"fast.gif", 8, every(1, 24), 30, "33.3 fps is held at 30"},
        {"slow.gif", 8, every(1, 3), 1, "0.5 fps is raised to 1"},
        {"many-frames.gif", 8, every(5, 100), 5, "100 frames: every fifth, 20 in 4 s"},
        {"odd-delays.gif", 8, every(2, 25), 13,
         "25 frames keep 13 with frame 24 alone; 13 / 1.04 s = 12.5 rounds up"},
        {"corrupt.gif", 8, {0, 1}, 5, "the frames after a broken one and their delays drop"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const auto prepared = StickerImport::prepare(fixture(c.file));
        EXPECT_EQ(prepared.frames, int(c.kept.size()));
        EXPECT_EQ(prepared.fps, c.fps);
        const QImage strip = decoded(prepared.png);
        // Fatal, so that the pixel reads below stay inside the strip.
        ASSERT_EQ(strip.size(), QSize(c.cell * int(c.kept.size()), c.cell));
        for (std::size_t k = 0; k < c.kept.size(); ++k) {
            const int x = int(k) * c.cell;
            // The first and last pixel of each cell are both checked, so a cell that is shifted or
            // that runs into its neighbour shows up.
            EXPECT_EQ(strip.pixel(x, 0), frameColour(c.kept[k])) << "cell " << k;
            EXPECT_EQ(strip.pixel(x + c.cell - 1, c.cell - 1), frameColour(c.kept[k]));
        }
    }
}

TEST(StickerImport, drawsGifFramesOverTheOnesBefore)
{
    // A square on a clear background moving right by 4 pixels; frames leave the one before
    // them in place, as GIF frames without a disposal do.
    const auto prepared = StickerImport::prepare(fixture("sparkle.gif"));
    EXPECT_EQ(prepared.frames, 2);
    EXPECT_EQ(prepared.fps, 4.0); // 2 frames of 0.25 s
    const QImage strip = decoded(prepared.png);
    // Two cells of 12 × 12 side by side, so 12 + x below is pixel x of the second frame. Pixel 7
    // is clear in the first cell and painted in the second, while pixel 3 is painted in both: the
    // first square must remain under the second.
    ASSERT_EQ(strip.size(), QSize(24, 12));
    const QRgb square = qRgb(250, 60, 90);
    EXPECT_EQ(qAlpha(strip.pixel(0, 0)), 0);
    EXPECT_EQ(strip.pixel(3, 5), square);
    EXPECT_EQ(qAlpha(strip.pixel(7, 5)), 0);
    EXPECT_EQ(qAlpha(strip.pixel(12 + 0, 0)), 0);
    EXPECT_EQ(strip.pixel(12 + 3, 5), square);
    EXPECT_EQ(strip.pixel(12 + 7, 5), square);
}

TEST(StickerImport, refusesWhatIsNoPicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Opening for writing and closing at once leaves a file of zero bytes. The list below also has
    // a missing file and a directory, which must end in the same kind of error as damaged data.
    QFile empty(dir.filePath("empty.gif"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    for (const QString &path :
         {fixture("not-an-image.png"), fixture("truncated.png"), dir.filePath("empty.gif"),
          dir.filePath("missing.png"), dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(failureOf(path), ImportError::Kind::Unreadable);
    }
    EXPECT_EQ(ImportError(ImportError::Kind::Unreadable).description(),
              "That file isn't a PNG or GIF this app can read.");
}

TEST(StickerImport, triesSmallerBoxesUntilTheStripFits)
{
    const auto frames = StickerImport::readFrames(fixture("large.png"));
    const auto at160 = StickerImport::strip(frames.images, 160);
    const auto at128 = StickerImport::strip(frames.images, 128);
    ASSERT_TRUE(at160 && at128);
    // The limit of one byte less can lead to the 128 box only if that strip is really smaller, so
    // this is settled first.
    ASSERT_LT(at128->size(), at160->size());

    // A strip of exactly the limit is taken; one byte less moves on to the next box.
    EXPECT_EQ(StickerImport::prepare(fixture("large.png"), at160->size()).png, *at160);
    EXPECT_EQ(StickerImport::prepare(fixture("large.png"), at160->size() - 1).png, *at128);
    EXPECT_EQ(decoded(*at128).size(), QSize(128, 64));
    EXPECT_EQ(decoded(*StickerImport::strip(frames.images, 64)).size(), QSize(64, 32));

    // No box brings the strip down to 100 bytes, so the search runs out and ends in an error
    // instead of an oversized strip.
    EXPECT_EQ(failureOf(fixture("large.png"), 100), ImportError::Kind::TooLarge);
    EXPECT_EQ(ImportError(ImportError::Kind::TooLarge).description(),
              "The sticker is too large even after shrinking (limit 2 MB).");
}

// Noise hardly compresses, which is what pushes the strip over the limit. The generator starts
// from a fixed state and relies on unsigned wraparound, so each run writes the same file and the
// sizes don't vary.
TEST(StickerImport, noisyAnimationShrinksUnderTheUploadLimit)
{
    // 24 frames of 200 × 200 noise in 256 colours: over 2 MiB as 160-pixel cells.
    std::uint32_t state = 12345;
    auto nextByte = [&state] {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of a generator that wraps at a power of two
        // repeat after short periods.
        return std::uint8_t(state >> 24);
    };
    std::vector<test::GifColour> palette;
    for (int i = 0; i < 256; ++i)
        palette.push_back({nextByte(), nextByte(), nextByte()});
    std::vector<test::GifFrame> frames;
    for (int f = 0; f < 24; ++f) {
        test::GifFrame frame;
        for (int i = 0; i < 200 * 200; ++i)
            frame.pixels.push_back(nextByte());
        // GIF delays count hundredths of a second, so 24 frames last 0.96 s and 24 / 0.96 gives
        // the 25 expected below.
        frame.delay = 4;
        frames.push_back(std::move(frame));
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("noise.gif"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(test::gifFile(200, 200, palette, frames));
    // Writes out what is still buffered, before the import opens the file by name.
    file.close();

    const auto read = StickerImport::readFrames(file.fileName());
    const auto at160 = StickerImport::strip(read.images, 160);
    ASSERT_TRUE(at160);
    // Without this the test could pass with the first box and show nothing about shrinking.
    ASSERT_GT(at160->size(), StickerImport::maxUploadBytes);
    const auto prepared = StickerImport::prepare(file.fileName());
    EXPECT_LE(prepared.png.size(), StickerImport::maxUploadBytes);
    EXPECT_EQ(decoded(prepared.png).size(), QSize(128 * 24, 128));
    EXPECT_EQ(prepared.frames, 24);
    EXPECT_EQ(prepared.fps, 25.0);
}

TEST(StickerImport, refusesPicturesTooBigToDecodeBeforeDecodingThem)
{
    for (const QString &path : {fixture("huge-canvas.gif"), fixture("huge-header.png")}) {
        SCOPED_TRACE(path.toStdString());
        // The expected kind is the pixel limit and not Unreadable, so the size has to be judged
        // before any decoding error can decide the outcome.
        EXPECT_EQ(failureOf(path), ImportError::Kind::TooManyPixels);
    }
    EXPECT_EQ(ImportError(ImportError::Kind::TooManyPixels).description(),
              "That picture is too big to turn into a sticker (limit 32 megapixels).");
}

TEST(StickerImport, keepsEveryFrameSmallWhateverTheCanvas)
{
    // 30 one-pixel frames on a canvas of 20000 × 1600, just inside the limit: 128 MB a frame
    // as decoded, so only frames shrunk as they are read keep the import small.
    rusage before{};
    // The figure read here is the process's peak so far and never falls, so the difference at the
    // end is how far the import raised it.
    ASSERT_EQ(::getrusage(RUSAGE_SELF, &before), 0);
    const auto frames = StickerImport::readFrames(fixture("wide-canvas.gif"));
    // 30 frames take step 2 and leave 15. The canvas shrinks by 160 / 20000, so its height of 1600
    // becomes 12.8 and is rounded to 13.
    ASSERT_EQ(frames.images.size(), 15u);
    for (const QImage &image : frames.images)
        EXPECT_EQ(image.size(), QSize(160, 13));
    EXPECT_EQ(frames.fps, 10.0);
    const auto prepared = StickerImport::fit(frames);
    EXPECT_EQ(decoded(prepared.png).size(), QSize(160 * 15, 13));
    rusage after{};
    ASSERT_EQ(::getrusage(RUSAGE_SELF, &after), 0);
    const long grownMiB = (after.ru_maxrss - before.ru_maxrss) / 1024; // kilobytes on Linux
    // Fifteen frames kept at full size would need about 1.9 GB, so the bound leaves room for a few
    // decoded canvases but not for a list of them.
    EXPECT_LT(grownMiB, 400) << "the import's peak grew by " << grownMiB << " MiB";
}

TEST(StickerImport, stripThatCannotBeMadeIsNotCalledTooLarge)
{
    // A null image yields no strip in any box. fit has to tell this from strips that exist but
    // exceed the limit, or the user would be told to blame the size.
    const StickerImport::Frames broken{{QImage()}, 8.0};
    try {
        StickerImport::fit(broken);
        FAIL() << "a strip was made from no picture";
    } catch (const ImportError &error) {
        EXPECT_EQ(error.kind(), ImportError::Kind::Unconvertible);
        EXPECT_EQ(error.description(), "That picture couldn't be turned into a sticker.");
    }
}

TEST(StickerImport, preparesOffTheCallingThreadWithErrorsAsValues)
{
    // The pool's one thread held, so that no job can run before the calls return.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    // Shared ownership, because the pool's job may still be using the semaphores when a failed
    // ASSERT leaves the test early.
    const auto holding = std::make_shared<QSemaphore>();
    const auto release = std::make_shared<QSemaphore>();
    // Runs on every way out, including a failed ASSERT, since otherwise the held thread would wait
    // forever. After a normal run it releases a second time, which only raises a count nobody
    // waits on.
    const auto restore = qScopeGuard([&] {
        release->release();
        pool->setMaxThreadCount(threads);
    });
    pool->start([holding, release] {
        holding->release();
        release->acquire();
    });
    // Waits until the job really occupies the thread, since starting it only queues it. Until then
    // an import could still get the thread first.
    ASSERT_TRUE(holding->tryAcquire(1, 10000));

    auto done = StickerImport::prepareInBackground(fixture("walk.gif"));
    auto failed = StickerImport::prepareInBackground(fixture("not-an-image.png"));
    // With the only pool thread held, a future already finished here would mean the work was done
    // inside the call.
    EXPECT_FALSE(done.isFinished());
    EXPECT_FALSE(failed.isFinished());
    // Attached while unfinished, a continuation runs on the thread that ran the job.
    const auto threadOf = [](const StickerImport::Outcome &) { return QThread::currentThread(); };
    QFuture<QThread *> doneThread = done.then(threadOf);
    QFuture<QThread *> failedThread = failed.then(threadOf);
    release->release();
    // Polled: waitForFinished() would run a job still queued on this thread itself.
    ASSERT_TRUE(pomelet::test::waitUntil(
        [&] { return doneThread.isFinished() && failedThread.isFinished(); }, 20000));
    EXPECT_NE(doneThread.result(), QThread::currentThread());
    EXPECT_NE(failedThread.result(), QThread::currentThread());
    // Kept in named variables because get_if returns a pointer into the variant, which must
    // outlive the checks below.
    const StickerImport::Outcome doneOutcome = done.result();
    const StickerImport::Outcome failedOutcome = failed.result();
    const auto *prepared = std::get_if<StickerImport::Prepared>(&doneOutcome);
    ASSERT_NE(prepared, nullptr);
    EXPECT_EQ(*prepared, StickerImport::prepare(fixture("walk.gif")));
    const auto *error = std::get_if<ImportError>(&failedOutcome);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->kind(), ImportError::Kind::Unreadable);
}
