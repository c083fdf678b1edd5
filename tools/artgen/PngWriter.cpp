/*
 * Turns a canvas into the bytes of a PNG and saves them. encode lays out the header and the pixel
 * rows, compresses the rows, and passes each part through appendChunk, which frames it with a
 * length and a checksum using appendBigEndian and crc32. write hands the finished bytes to
 * QSaveFile, so an existing file is replaced only once the commit succeeds.
 */
#include "artgen/PngWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <array>

namespace pomelet::artgen::PngWriter {

namespace {

std::uint32_t crc32(const QByteArray &bytes)
{
    // Built once, on the first call. Each entry is the result of pushing one byte value through
    // eight shift steps, so the loop below handles a whole byte per lookup.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char byte : bytes)
        c = table[(c ^ std::uint8_t(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void appendBigEndian(QByteArray &out, std::uint32_t value)
{
    // The cast keeps the low eight bits of each shift, so 48 becomes 0, 0, 0, 48.
    out.append(char(value >> 24));
    out.append(char(value >> 16));
    out.append(char(value >> 8));
    out.append(char(value));
}

void appendChunk(QByteArray &out, const char *type, const QByteArray &data)
{
    // The length counts the data alone, but the checksum covers type and data, hence the joined
    // body. An empty chunk such as IEND has length 0 and still a checksum over its four type
    // bytes.
    appendBigEndian(out, std::uint32_t(data.size()));
    QByteArray body(type, 4);
    body.append(data);
    out.append(body);
    appendBigEndian(out, crc32(body));
}

} // namespace

QByteArray encode(const Canvas &canvas)
{
    QByteArray header;
    appendBigEndian(header, std::uint32_t(canvas.width()));
    appendBigEndian(header, std::uint32_t(canvas.height()));
    header.append(char(8)); // bit depth
    header.append(char(6)); // colour type: RGBA
    header.append(char(0)); // deflate
    header.append(char(0)); // adaptive filtering
    header.append(char(0)); // no interlace

    QByteArray raw;
    // Each row takes one filter byte plus four bytes per pixel: 193 for a width of 48.
    raw.reserve((canvas.width() * 4 + 1) * canvas.height());
    for (int y = 0; y < canvas.height(); ++y) {
        raw.append(char(0)); // filter: none
        for (int x = 0; x < canvas.width(); ++x) {
            // Fully transparent pixels are stored as zeros so that hidden colour bytes never
            // differ between runs.
            const Rgba p = canvas.at(x, y);
            const Rgba stored = p.isClear() ? clearPixel : p;
            raw.append(char(stored.r));
            raw.append(char(stored.g));
            raw.append(char(stored.b));
            raw.append(char(stored.a));
        }
    }
    // qCompress writes a zlib stream behind a four-byte length of its own.
    const QByteArray zlib = qCompress(raw, 9).mid(4);

    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    appendChunk(out, "IHDR", header);
    appendChunk(out, "IDAT", zlib);
    appendChunk(out, "IEND", {});
    return out;
}

bool write(const Canvas &canvas, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result needs no check here: QSaveFile remembers a failed write, and commit then returns
    // false.
    file.write(encode(canvas));
    return file.commit();
}

} // namespace pomelet::artgen::PngWriter
