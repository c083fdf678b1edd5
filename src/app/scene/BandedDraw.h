// Draws an image into a rectangle as QPainter::drawImage does, in bands of at most 64 device
// rows. Qt's raster engine splits a draw of more rows across its thread pool, waking several
// threads for every scaled, rotated or smoothed image of a frame; the bands give the same
// pixels on the painting thread alone.
#pragma once

#include <QImage>
#include <QRectF>

class QPainter;

namespace pomelet {

void drawImageInBands(QPainter &painter, const QRectF &target, const QImage &image);

} // namespace pomelet
