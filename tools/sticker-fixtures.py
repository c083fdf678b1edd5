#!/usr/bin/env python3
"""Writes the small PNG and GIF pictures the sticker tests read (tests/data/stickers/).

Deterministic: running it again gives the same files. Standard library only, with its own
PNG and GIF89a writers (one LZW code stream per frame, global colour table only).
"""
import os
import struct
import sys
import zlib


def png(width, height, pixel):
    """pixel(x, y) -> (r, g, b, a); straight alpha, 8 bits per channel."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def png_header_only(width, height):
    """A PNG that declares its size and holds no pixel data at all."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", b"")
            + chunk(b"IEND", b""))


def lzw(indices, min_size):
    clear, end = 1 << min_size, (1 << min_size) + 1
    out, acc, bits = bytearray(), 0, 0
    size, next_code, table = min_size + 1, end + 1, {}

    def emit(code):
        nonlocal acc, bits
        acc |= code << bits
        bits += size
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8

    emit(clear)
    prefix = indices[0]
    for k in indices[1:]:
        if (prefix, k) in table:
            prefix = table[(prefix, k)]
            continue
        emit(prefix)
        if next_code >= (1 << size) and size < 12:
            size += 1
        if next_code >= 4095:
            emit(clear)
            table, next_code, size = {}, end + 1, min_size + 1
        else:
            table[(prefix, k)] = next_code
            next_code += 1
        prefix = k
    emit(prefix)
    if next_code >= (1 << size) and size < 12:
        size += 1
    emit(end)
    if bits:
        out.append(acc & 0xFF)
    return bytes(out)


def gif(width, height, palette, frames, loop=0):
    """frames: dicts with 'pixels' (width * height palette indices), 'delay' (centiseconds, or
    None for a frame without a graphic control block), optional 'transparent' (index) and
    optional 'area' (left, top, width, height; the whole canvas by default)."""
    exponent = 1
    while (1 << exponent) < len(palette):
        exponent += 1
    table = list(palette) + [(0, 0, 0)] * ((1 << exponent) - len(palette))
    data = bytearray(b"GIF89a")
    data += struct.pack("<HHBBB", width, height, 0xF0 | (exponent - 1), 0, 0)
    for colour in table:
        data += bytes(colour)
    data += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01" + struct.pack("<H", loop) + b"\x00"
    min_size = max(2, exponent)
    for frame in frames:
        if frame["delay"] is not None:
            transparent = frame.get("transparent")
            flags = 0x04 | (1 if transparent is not None else 0)
            data += b"\x21\xF9\x04" + struct.pack("<BHB", flags, frame["delay"], transparent or 0)
            data += b"\x00"
        data += b"\x2C" + struct.pack("<HHHHB", *frame.get("area", (0, 0, width, height)), 0)
        data.append(min_size)
        stream = lzw(frame["pixels"], min_size)
        for start in range(0, len(stream), 255):
            block = stream[start:start + 255]
            data.append(len(block))
            data += block
        data.append(0)
    data.append(0x3B)
    return bytes(data)


def frame_colour(k):
    """A colour told apart from every other frame's: frame k of a GIF is painted in it."""
    return ((k * 53 + 17) % 256, (k * 97 + 101) % 256, (255 - k * 31) % 256)


def solid_frames(count, size, delays):
    palette = [(0, 0, 0)] + [frame_colour(k) for k in range(count)]
    frames = [{"pixels": [k + 1] * (size * size), "delay": delays[k]} for k in range(count)]
    return palette, frames


def animated(count, size, delays):
    palette, frames = solid_frames(count, size, delays)
    return gif(size, size, palette, frames)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    files = {}

    # Opaque, 100 x 50: fits the largest box, so the strip must be the picture itself.
    files["still.png"] = png(100, 50, lambda x, y: ((x * 2) % 256, (y * 5) % 256,
                                                       (x * 7 + y * 3) % 256, 255))
    # Four alpha levels in 8 x 8 quadrants (transparent, 64, 128, opaque).
    alphas = [[0, 64], [128, 255]]
    files["transparent.png"] = png(16, 16, lambda x, y: (200, 120, 40, alphas[y // 8][x // 8]))
    # 512 x 256 of 32-pixel blocks: shrinks to 160 x 80, each block to 10 pixels.
    files["large.png"] = png(512, 256, lambda x, y: ((x // 32) * 16, (y // 32) * 32,
                                                        ((x // 32) + (y // 32)) % 2 * 255, 255))
    # A PNG that stops inside its image data.
    files["truncated.png"] = files["still.png"][:90]
    files["not-an-image.png"] = b"This is a text file, not a picture.\n"
    # 40000 x 40000 declared in 57 bytes: refused from its header alone.
    files["huge-header.png"] = png_header_only(40000, 40000)

    files["walk.gif"] = animated(48, 16, [5] * 48)  # step 2: 24 frames, 10 fps
    files["zero-delay.gif"] = animated(10, 8, [0, 1] * 5)  # every delay counts 0.1 s: 10 fps
    files["fast.gif"] = animated(24, 8, [3] * 24)  # 33.3 fps, held at 30
    files["slow.gif"] = animated(3, 8, [200] * 3)  # 0.5 fps, raised to 1
    files["many-frames.gif"] = animated(100, 8, [4] * 100)  # step 5: 20 frames in 4 s, 5 fps
    # 25 frames: step 2 keeps 13, the last group holding only frame 24. The delays, 0 and 1
    # (0.1 s each), 2 (0.02 s), twenty of 3, 12, and a last frame without a control block
    # (0.1 s, not the 0.12 s before it), add up to 1.04 s: 13 / 1.04 = 12.5 rounds to 13 fps.
    files["odd-delays.gif"] = animated(25, 8, [0, 1, 2] + [3] * 20 + [12, None])

    # Transparent background (index 0) around an opaque 4 x 4 square that moves right.
    size = 12
    palette = [(0, 0, 0), (250, 60, 90)]
    frames = []
    for k in range(2):
        pixels = [1 if 4 <= y < 8 and 2 + 4 * k <= x < 6 + 4 * k else 0
                  for y in range(size) for x in range(size)]
        frames.append({"pixels": pixels, "delay": 25, "transparent": 0})
    files["sparkle.gif"] = gif(size, size, palette, frames)

    # Four frames of 0.1, 0.3, 0.5 and 0.7 s; the file stops inside the third frame's image
    # data, so only the first two can be decoded.
    whole = animated(4, 8, [10, 30, 50, 70])
    third = [i for i in range(len(whole)) if whole.startswith(b"\x21\xF9\x04", i)][2]
    files["corrupt.gif"] = whole[:third + 18]

    # A canvas of 30000 x 30000 pixels under 30 one-pixel frames: a few hundred bytes on disk,
    # 3.6 GB for every full-canvas frame once decoded.
    palette, _ = solid_frames(30, 1, [5] * 30)
    frames = [{"pixels": [k + 1], "delay": 5, "area": (k * 900, k * 900, 1, 1)} for k in range(30)]
    files["huge-canvas.gif"] = gif(30000, 30000, palette, frames)
    # 20000 x 1600, just inside the pixel limit: each of 30 decoded frames is 128 MB, so only
    # frames shrunk as they are read keep the import small.
    frames = [{"pixels": [k + 1], "delay": 5, "area": (k * 600, k * 50, 1, 1)} for k in range(30)]
    files["wide-canvas.gif"] = gif(20000, 1600, palette, frames)

    for name, data in sorted(files.items()):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "tests", "data", "stickers"))
