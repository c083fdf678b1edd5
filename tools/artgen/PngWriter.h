// Writes canvases as plain PNG files: 8-bit RGBA, no interlacing, and no chunks besides
// IHDR, IDAT and IEND, so no colour profile or gamma ever travels with the art and the bytes
// depend only on the pixels.
#pragma once

#include "artgen/Raster.h"

#include <QByteArray>
#include <QString>

namespace pomelet::artgen::PngWriter {

QByteArray encode(const Canvas &canvas);
// Creates missing folders; false when the file cannot be written.
bool write(const Canvas &canvas, const QString &path);

} // namespace pomelet::artgen::PngWriter
