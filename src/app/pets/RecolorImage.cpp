#include "app/pets/RecolorImage.h"

#include "core/pets/Recolor.h"

#include <QColorSpace>
#include <QImageReader>

#include <cstring>

namespace pomelet::Recolor {

namespace {

// In place and on this thread: the image conversion would hand large sheets to a thread pool.
// Pixel art is almost all fully transparent or fully opaque, which stays as it is.
void premultiply(std::uint8_t *pixels, std::size_t count)
{
    for (std::uint8_t *pixel = pixels, *end = pixels + count * 4; pixel != end; pixel += 4) {
        std::uint32_t word;
        std::memcpy(&word, pixel, 4);
        const unsigned alpha = pixel[3];
        if (alpha == 255 || word == 0)
            continue;
        for (int channel = 0; channel < 3; ++channel) {
            // c × alpha / 255 rounded to nearest, exact for every pair, without a division.
            const unsigned t = pixel[channel] * alpha + 128;
            pixel[channel] = std::uint8_t((t + (t >> 8)) >> 8);
        }
    }
}

} // namespace

std::optional<QImage> loadImage(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    image.setColorSpace(QColorSpace());
    image.convertTo(QImage::Format_RGBA8888);
    if (image.isNull())
        return std::nullopt;
    return image;
}

std::optional<QImage> recolor(const QImage &image, const Palette &palette)
{
    if (image.isNull())
        return std::nullopt;
    QImage pixels = image.convertToFormat(QImage::Format_RGBA8888);
    if (pixels.isNull() || !pixels.bits())
        return std::nullopt;
    const auto map = mapping(palette);
    const std::size_t width = std::size_t(pixels.width());
    for (int y = 0; y < pixels.height(); ++y) {
        std::uint8_t *line = pixels.scanLine(y);
        if (y == 0 && pixels.bytesPerLine() == qsizetype(width * 4)) {
            recolor(line, width * std::size_t(pixels.height()), map, false);
            premultiply(line, width * std::size_t(pixels.height()));
            break;
        }
        recolor(line, width, map, false);
        premultiply(line, width);
    }
    if (!pixels.reinterpretAsFormat(QImage::Format_RGBA8888_Premultiplied))
        return std::nullopt;
    return pixels;
}

} // namespace pomelet::Recolor
