// Sticker import of a picture the user picked (PNG, GIF or anything Qt reads), from a file. It
// fails only with an ImportError; it keeps 1 to 24 frames, each at most the largest box a
// side, at a rate of 1 to 30; and a strip it makes holds that many cells.
#include "FuzzCheck.h"

#include "app/stickers/StickerImport.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace pomelet;

namespace {

QTemporaryDir *folder = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    static QTemporaryDir temp;
    folder = &temp;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = folder->filePath(QStringLiteral("picture"));
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    file.close();

    StickerImport::Frames frames;
    try {
        frames = StickerImport::readFrames(path);
    } catch (const StickerImport::ImportError &) {
        return 0;
    }
    const int box = StickerImport::stripBoxSizes.front();
    FUZZ_CHECK(!frames.images.empty() && frames.images.size() <= StickerImport::maxFrames);
    for (const QImage &image : frames.images) {
        FUZZ_CHECK(!image.isNull() && image.width() <= box && image.height() <= box);
        FUZZ_CHECK(image.format() == QImage::Format_RGBA8888_Premultiplied);
    }
    FUZZ_CHECK(frames.fps >= 1 && frames.fps <= 30);
    try {
        const StickerImport::Prepared prepared = StickerImport::fit(frames);
        FUZZ_CHECK(prepared.frames == int(frames.images.size()));
        const QImage strip = QImage::fromData(prepared.png, "PNG");
        FUZZ_CHECK(!strip.isNull() && strip.width() % prepared.frames == 0);
        FUZZ_CHECK(strip.width() / prepared.frames <= box && strip.height() <= box);
    } catch (const StickerImport::ImportError &) {
    }
    return 0;
}
