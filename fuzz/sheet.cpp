// Sheet slicing with hostile manifest numbers: one JSON object read both as a sticker and as a
// pet animation (sizes, counts, rates, rows as the file gives them). Rectangle lists stay
// within the frame cap, timings are never NaN, and the sticker's frames cut from a real sheet
// lie inside it.
#include "FuzzCheck.h"

#include "app/stickers/StickerImages.h"
#include "core/pets/AnimSpec.h"
#include "core/pets/SheetSlicer.h"
#include "core/records/DecodingError.h"
#include "core/records/PomeletJSON.h"
#include "core/records/Sticker.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace pomelet;

namespace {

constexpr int sheetWidth = 96;
constexpr int sheetHeight = 32;
std::string sheetPath;

// A tiny positive rate makes a pass last for ever (infinite), as the formula says; never NaN.
bool isDuration(double seconds)
{
    return !std::isnan(seconds) && seconds > 0;
}

void checkTimings(const Sticker &sticker, const AnimSpec &anim)
{
    FUZZ_CHECK(isDuration(sticker.cycleDuration()));
    FUZZ_CHECK(isDuration(anim.cycleDuration()));
    FUZZ_CHECK(isDuration(anim.frameDuration()));
    for (const double elapsed : {0.0, 0.5, 1e9, -1.0, double(NAN), double(INFINITY)}) {
        const std::int64_t index = anim.frameIndex(elapsed);
        FUZZ_CHECK(index >= 0 && index < std::max<std::int64_t>(anim.frames, 1));
    }
}

void checkRects(const Sticker &sticker, const AnimSpec &anim)
{
    const auto strip = SheetSlicer::stripRects(sticker);
    FUZZ_CHECK(std::int64_t(strip.size()) <= SheetSlicer::maxFrames);
    const auto cells = SheetSlicer::frameRects(anim, sticker.frameWidth, sticker.frameHeight);
    FUZZ_CHECK(std::int64_t(cells.size()) <= SheetSlicer::maxFrames);
    for (const std::int64_t index : {std::int64_t(0), sticker.frames, INT64_MAX, INT64_MIN})
        (void)sticker.frameRect(index); // saturates, never overflows (the sanitizer checks)
}

void checkFrames(const Sticker &sticker)
{
    const std::vector<QImage> frames = StickerImages::frames(sticker, sheetPath);
    FUZZ_CHECK(!frames.empty());
    FUZZ_CHECK(std::int64_t(frames.size()) <= sheetWidth);
    for (const QImage &frame : frames)
        FUZZ_CHECK(!frame.isNull() && frame.width() <= sheetWidth && frame.height() <= sheetHeight);
    const std::optional<QImage> thumbnail = StickerImages::thumbnail(sticker, sheetPath);
    FUZZ_CHECK(thumbnail && thumbnail->size() == frames.front().size());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    static QTemporaryDir temp;
    QImage sheet(sheetWidth, sheetHeight, QImage::Format_RGBA8888);
    sheet.fill(Qt::red);
    sheetPath = temp.filePath(QStringLiteral("sheet.png")).toStdString();
    FUZZ_CHECK(sheet.save(QString::fromStdString(sheetPath), "PNG"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    Json document;
    try {
        document = PomeletJSON::parse(text);
    } catch (const DecodingError &) {
        return 0;
    }
    Sticker sticker;
    try {
        sticker = Sticker::fromJson(JsonValue(document));
    } catch (const DecodingError &) {
        return 0;
    }
    AnimSpec anim;
    try {
        anim = AnimSpec::fromJson(JsonValue(document));
    } catch (const DecodingError &) {
        return 0;
    }
    checkTimings(sticker, anim);
    checkRects(sticker, anim);
    checkFrames(sticker);
    StickerImages::clearCaches();
    return 0;
}
