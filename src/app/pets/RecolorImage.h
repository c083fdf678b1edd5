// The image side of palette recolouring: decoding a sheet file and recolouring a decoded sheet.
// Pixels are taken as stored (no colour-space conversion) and never resampled.
#pragma once

#include "core/records/Palette.h"

#include <QImage>
#include <QString>

#include <optional>

namespace pomelet::Recolor {

// The first image of the file as straight-alpha RGBA8888, or none when it cannot be decoded.
std::optional<QImage> loadImage(const QString &path);

// The image with its key colours replaced by the palette's, premultiplied RGBA8888. Matching
// happens on the straight colour, so translucent key pixels recolour too.
std::optional<QImage> recolor(const QImage &image, const Palette &palette);

} // namespace pomelet::Recolor
