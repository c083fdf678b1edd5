/*
 * Assembles the file front to back: header, canvas size, colour table and loop block, then for
 * each frame an optional delay block, an image descriptor and the compressed pixels. The code size
 * written before a frame's data is the one given to lzw(), since a decoder derives its clear and
 * end codes from it. Pixel counts and index ranges are not checked here, so callers must pass
 * frames that fit the canvas and palette.
 */
#include "support/GifWriter.h"

#include <algorithm>
#include <unordered_map>

namespace pomelet::test {

namespace {

// Low byte first, keeping only 16 bits: 300 becomes 0x2C 0x01.
void put16(QByteArray &out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// Variable-width LZW as GIF decoders expect it: codes packed from the low bit, the width
// growing once the next free code needs another bit, a clear code when the table is full.
QByteArray lzw(const std::vector<std::uint8_t> &indices, int minSize)
{
    const int clear = 1 << minSize;
    const int end = clear + 1;
    QByteArray out;
    std::uint32_t accumulator = 0;
    int bits = 0;
    int size = minSize + 1;
    int next = end + 1;
    std::unordered_map<std::uint32_t, int> table;
    auto emit = [&](int code) {
        accumulator |= std::uint32_t(code) << bits;
        bits += size;
        while (bits >= 8) {
            out.append(char(accumulator & 0xFF));
            accumulator >>= 8;
            bits -= 8;
        }
    };
    // Called after a code goes out but before the next entry is added, because the decoder's table
    // runs one entry behind. With minSize 2 the first entry is 6: the third code still takes 3
    // bits, then next is 8 and the width becomes 4.
    auto grow = [&] {
        if (next >= (1 << size) && size < 12)
            ++size;
    };

    emit(clear);
    int prefix = indices.empty() ? 0 : indices.front();
    for (std::size_t i = 1; i < indices.size(); ++i) {
        const std::uint32_t key = std::uint32_t(prefix) << 8 | indices[i];
        if (const auto found = table.find(key); found != table.end()) {
            prefix = found->second;
            continue;
        }
        emit(prefix);
        grow();
        // The clear code goes out at the old width; only then do both sides start again with the
        // short one.
        if (next >= 4095) {
            emit(clear);
            table.clear();
            next = end + 1;
            size = minSize + 1;
        } else {
            table.emplace(key, next++);
        }
        prefix = indices[i];
    }
    emit(prefix);
    grow();
    emit(end);
    if (bits > 0)
        out.append(char(accumulator & 0xFF));
    return out;
}

} // namespace

QByteArray gifFile(int width, int height, const std::vector<GifColour> &palette,
                   const std::vector<GifFrame> &frames)
{
    // Five colours give exponent 3, so eight entries are written, the last three black.
    int exponent = 1;
    while ((std::size_t(1) << exponent) < palette.size() && exponent < 8)
        ++exponent;
    QByteArray out("GIF89a");
    put16(out, width);
    put16(out, height);
    out.append(char(0xF0 | (exponent - 1)));
    out.append(char(0));
    out.append(char(0));
    for (int i = 0; i < (1 << exponent); ++i) {
        const GifColour colour = std::size_t(i) < palette.size() ? palette[i] : GifColour{};
        for (const std::uint8_t channel : colour)
            out.append(char(channel));
    }
    // The length is explicit because the literal holds zero bytes.
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19); // loop for ever

    const int minSize = std::max(2, exponent);
    for (const GifFrame &frame : frames) {
        if (frame.delay) {
            out.append("\x21\xF9\x04\x04", 4);
            put16(out, *frame.delay);
            out.append("\x00\x00", 2);
        }
        out.append(char(0x2C));
        put16(out, 0);
        put16(out, 0);
        put16(out, width);
        put16(out, height);
        out.append(char(0));
        out.append(char(minSize));
        const QByteArray stream = lzw(frame.pixels, minSize);
        // A block's length must fit one byte: 300 bytes go out as 255 and 45, then a zero ends the
        // frame's data.
        for (qsizetype start = 0; start < stream.size(); start += 255) {
            const QByteArray block = stream.mid(start, 255);
            out.append(char(block.size()));
            out.append(block);
        }
        out.append(char(0));
    }
    out.append(char(0x3B));
    return out;
}

} // namespace pomelet::test
