/*
 * Repeats the same draw under a moving clip, one strip of device rows at a time.
 */
#include "app/scene/BandedDraw.h"

#include <QPainter>

#include <cmath>

namespace pomelet {

namespace {

constexpr int bandRows = 64;

} // namespace

void drawImageInBands(QPainter &painter, const QRectF &target, const QImage &image)
{
    const QTransform transform = painter.transform();
    const QRect device = transform.mapRect(target).toAlignedRect();
    if (device.height() <= bandRows) {
        painter.drawImage(target, image);
        return;
    }
    for (int top = device.top(); top <= device.bottom(); top += bandRows) {
        painter.save();
        painter.resetTransform();
        // The clip is set without a transform because bands are counted in device rows; 150 rows
        // take three passes.
        painter.setClipRect(QRect(device.left(), top, device.width(), bandRows), Qt::IntersectClip);
        painter.setTransform(transform);
        painter.drawImage(target, image);
        painter.restore();
    }
}

} // namespace pomelet
