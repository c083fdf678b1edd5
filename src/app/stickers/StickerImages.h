// The image side of the sticker store: decoded sticker sheets, the frames of one sticker cut
// out of its sheet, and the small first-frame images the picker shows. Two process-wide caches
// keep the picker (which asks for every cell on every redraw) and the showing of a received
// sticker from decoding the same PNG again. Main thread only: the caches have no lock.
#pragma once

#include "core/records/Sticker.h"

#include <QImage>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace pomelet::StickerImages {

// A cache that holds more than its limit when an entry is about to be added is emptied first,
// so it never holds more than limit + 1 entries; there is no ageing per entry.
inline constexpr std::size_t sheetCacheLimit = 64;
inline constexpr std::size_t thumbnailCacheLimit = 256;

// The decoded sheet (premultiplied RGBA8888, pixels as stored), cached by its path; none when
// the file cannot be decoded, which is not remembered, so a later call reads the file again.
std::optional<QImage> sheet(const std::string &sheetPath);

// The sticker's frames, left to right along the sheet's top row: cells reaching past the
// sheet's edge are clipped, cells wholly outside dropped. When no cell is left (a frame size
// of 0 or less) the whole sheet is the one frame. Empty only when the sheet cannot be decoded.
std::vector<QImage> frames(const Sticker &sticker, const std::string &sheetPath);

// The first of frames(), cached by the sheet and the sticker's cell size, so stickers that
// share a sheet but cut it differently each get their own; none without a frame.
std::optional<QImage> thumbnail(const Sticker &sticker, const std::string &sheetPath);

// Empties both caches; called after a catalog sync that installed or removed packs.
void clearCaches();

} // namespace pomelet::StickerImages
