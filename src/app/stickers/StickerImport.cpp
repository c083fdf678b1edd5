#include "app/stickers/StickerImport.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace pomelet::StickerImport {

namespace {

constexpr std::int64_t fallbackDelayMs = 100;
constexpr std::int64_t shortestDelayMs = 20; // shorter delays count as the fallback
constexpr double minFps = 1;
constexpr double maxFps = 30;
constexpr double singleFrameFps = 8;

const char *textOf(ImportError::Kind kind)
{
    switch (kind) {
    case ImportError::Kind::Unreadable:
        return "That file isn't a PNG or GIF this app can read.";
    case ImportError::Kind::TooLarge:
        return "The sticker is too large even after shrinking (limit 2 MB).";
    case ImportError::Kind::Unconvertible:
        return "That picture couldn't be turned into a sticker.";
    case ImportError::Kind::TooManyPixels:
        return "That picture is too big to turn into a sticker (limit 32 megapixels).";
    }
    return "";
}

// The delay of every image of a GIF in file order, in hundredths of a second, from the graphic
// control block before it; none for an image without one. Qt's reader reports a delay only
// after decoding, and then keeps the previous one for an image without a control block. Stops
// quietly where the data ends or stops making sense.
std::vector<std::optional<int>> gifDelays(const QByteArray &data)
{
    std::vector<std::optional<int>> delays;
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(data.constData());
    const qsizetype size = data.size();
    if (size < 13 || !(data.startsWith("GIF87a") || data.startsWith("GIF89a")))
        return delays;
    auto colourTableBytes = [](std::uint8_t flags) {
        return (flags & 0x80) ? qsizetype(3) << ((flags & 0x07) + 1) : qsizetype(0);
    };
    qsizetype pos = 13 + colourTableBytes(bytes[10]);
    auto skipSubBlocks = [&] {
        while (pos < size) {
            const std::uint8_t length = bytes[pos++];
            if (length == 0)
                return true;
            pos += length;
        }
        return false;
    };
    std::optional<int> pending;
    while (pos < size) {
        const std::uint8_t introducer = bytes[pos++];
        if (introducer == 0x21) {
            if (pos >= size)
                break;
            const std::uint8_t label = bytes[pos++];
            if (label == 0xF9 && pos + 4 < size && bytes[pos] >= 4)
                pending = bytes[pos + 2] | (bytes[pos + 3] << 8);
            if (!skipSubBlocks())
                break;
        } else if (introducer == 0x2C) {
            if (pos + 10 > size)
                break;
            const std::uint8_t flags = bytes[pos + 8];
            pos += 9 + colourTableBytes(flags) + 1; // descriptor, local table, LZW code size
            delays.push_back(pending);
            pending.reset();
            if (!skipSubBlocks())
                break;
        } else {
            break; // the trailer, or bytes that are no block
        }
    }
    return delays;
}

std::optional<int> roundedSide(int side, double scale)
{
    const double scaled = std::round(double(side) * scale);
    if (!std::isfinite(scaled) || scaled > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return std::max(int(scaled), 1);
}

// A kept frame at most the largest box a side, never smoothed, so that kept frames cost little
// whatever the canvas. Shrunk before premultiplying: picking pixels is the same either way.
QImage keptFrame(const QImage &image)
{
    QImage kept = image;
    const int box = stripBoxSizes.front();
    if (const int longest = std::max(image.width(), image.height()); longest > box) {
        const double scale = double(box) / double(longest);
        // Both sides are below the original ones, so they fit an int.
        kept = image.scaled(roundedSide(image.width(), scale).value_or(1),
                            roundedSide(image.height(), scale).value_or(1), Qt::IgnoreAspectRatio,
                            Qt::FastTransformation);
    }
    kept.setColorSpace(QColorSpace()); // pixels are taken as stored
    kept.convertTo(QImage::Format_RGBA8888_Premultiplied);
    return kept;
}

// The canvas a decoder will allocate: a GIF's logical screen (every frame is drawn on one, and
// Qt's reader reports the first frame's size instead), else the size the reader reports.
QSize canvasSize(const QByteArray &data, const QByteArray &format, const QImageReader &reader)
{
    if (format == "gif" && data.size() >= 10) {
        const auto *bytes = reinterpret_cast<const std::uint8_t *>(data.constData());
        return QSize(bytes[6] | (bytes[7] << 8), bytes[8] | (bytes[9] << 8));
    }
    return reader.size();
}

// Refuses a picture whose decoding alone would cost too much, and holds the decoders that
// honour an allocation limit to the same size.
void boundCost(const QByteArray &data, QImageReader &reader)
{
    reader.setAllocationLimit(int(maxPicturePixels * 4 / (1024 * 1024)) + 1);
    const QSize size = canvasSize(data, reader.format(), reader);
    if (size.isValid() && std::int64_t(size.width()) * size.height() > maxPicturePixels)
        throw ImportError(ImportError::Kind::TooManyPixels);
}

} // namespace

QString ImportError::description() const
{
    return QString::fromUtf8(textOf(m_kind));
}

const char *ImportError::what() const noexcept
{
    return textOf(m_kind);
}

Frames readFrames(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportError(ImportError::Kind::Unreadable);
    QByteArray data = file.readAll();
    file.close();

    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer); // the format comes from the content, never the file name
    reader.setAutoTransform(false);
    if (!reader.canRead())
        throw ImportError(ImportError::Kind::Unreadable);
    boundCost(data, reader);
    const int count = reader.imageCount();
    if (count <= 0)
        throw ImportError(ImportError::Kind::Unreadable);

    const std::vector<std::optional<int>> delays =
        reader.format() == "gif" ? gifDelays(data) : std::vector<std::optional<int>>();
    auto delayMs = [&](int index) {
        if (std::size_t(index) >= delays.size() || !delays[std::size_t(index)])
            return fallbackDelayMs;
        const std::int64_t ms = std::int64_t(*delays[std::size_t(index)]) * 10;
        return ms < shortestDelayMs ? fallbackDelayMs : ms;
    };

    const int step = std::max(1, (count + maxFrames - 1) / maxFrames);
    const int lastKept = (count - 1) / step * step;
    Frames frames;
    std::int64_t totalMs = 0;
    // GIF frames are drawn over the ones before them, so every image up to the last kept one
    // is decoded in order; after a failed image none of the later ones can be read.
    for (int index = 0; index <= lastKept; ++index) {
        const QImage image = reader.read();
        if (image.isNull())
            break;
        if (index % step != 0)
            continue;
        frames.images.push_back(keptFrame(image));
        for (int member = index; member < std::min(index + step, count); ++member)
            totalMs += delayMs(member);
    }
    if (frames.images.empty())
        throw ImportError(ImportError::Kind::Unreadable);

    const std::size_t kept = frames.images.size();
    if (kept > 1 && totalMs > 0) {
        const double rate = double(kept) * 1000.0 / double(totalMs);
        frames.fps = std::round(std::clamp(rate, minFps, maxFps));
    } else {
        frames.fps = singleFrameFps;
    }
    return frames;
}

std::optional<QByteArray> strip(const std::vector<QImage> &frames, int box)
{
    if (frames.empty() || frames.front().isNull() || box < 1)
        return std::nullopt;
    const int width = frames.front().width();
    const int height = frames.front().height();
    const double scale = std::min(double(box) / double(std::max(width, height)), 1.0);
    const auto cellWidth = roundedSide(width, scale);
    const auto cellHeight = roundedSide(height, scale);
    if (!cellWidth || !cellHeight)
        return std::nullopt;
    const std::int64_t stripWidth = std::int64_t(*cellWidth) * std::int64_t(frames.size());
    if (stripWidth > std::numeric_limits<int>::max())
        return std::nullopt;

    QImage image(int(stripWidth), *cellHeight, QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        for (std::size_t k = 0; k < frames.size(); ++k) {
            if (frames[k].isNull())
                return std::nullopt;
            painter.drawImage(QRect(int(k) * *cellWidth, 0, *cellWidth, *cellHeight), frames[k]);
        }
    }

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return std::nullopt;
    return png;
}

Prepared fit(const Frames &frames, qsizetype byteLimit)
{
    bool madeAny = false;
    for (const int box : stripBoxSizes) {
        auto png = strip(frames.images, box);
        if (!png)
            continue;
        madeAny = true;
        if (png->size() <= byteLimit)
            return Prepared{std::move(*png), int(frames.images.size()), frames.fps};
    }
    throw ImportError(madeAny ? ImportError::Kind::TooLarge : ImportError::Kind::Unconvertible);
}

Prepared prepare(const QString &path, qsizetype byteLimit)
{
    return fit(readFrames(path), byteLimit);
}

QFuture<Outcome> prepareInBackground(const QString &path)
{
    return QtConcurrent::run([path]() -> Outcome {
        try {
            return prepare(path);
        } catch (const ImportError &error) {
            return error;
        } catch (...) { // out of memory while drawing or encoding
            return ImportError(ImportError::Kind::Unconvertible);
        }
    });
}

} // namespace pomelet::StickerImport
