/*
 * Paints a picture inside a rounded square that behaves as a button. The setters only store state
 * and call update(); paintEvent later layers the backing, the picture, the selection ring and the
 * focus ring, in that order.
 */
#include "app/windows/StudioThumb.h"

#include "app/windows/AppStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace pomelet {

namespace {

constexpr qreal cornerRadius = 10;

} // namespace

StudioThumb::StudioThumb(int side, QWidget *parent) : QAbstractButton(parent), m_side(side)
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
}

void StudioThumb::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void StudioThumb::setSelected(bool selected)
{
    // An unchanged state returns early and so costs no repaint.
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QSize StudioThumb::sizeHint() const
{
    return QSize(m_side, m_side);
}

void StudioThumb::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF square = rect();
    QPainterPath backing;
    backing.addRoundedRect(square, cornerRadius, cornerRadius);
    const QColor primary = palette().color(QPalette::WindowText);
    painter.fillPath(backing, AppStyle::withOpacity(primary, m_selected ? 0.1 : 0.04));

    if (!m_image.isNull()) {
        // With smoothing off, scaling takes the nearest source pixel and keeps pixel edges hard.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(square, m_image);
    }
    if (m_selected) {
        painter.setPen(QPen(AppStyle::accent(), 2));
        painter.setBrush(Qt::NoBrush);
        // A 2 px pen straddles its path, so the inset of 1 keeps the ring within the outermost 2
        // px; without it the outer half would be clipped.
        const QRectF inside = square.adjusted(1, 1, -1, -1);
        painter.drawRoundedRect(inside, cornerRadius - 1, cornerRadius - 1);
    }
    if (hasFocus()) {
        painter.setPen(QPen(AppStyle::accent(), 1, Qt::DotLine));
        painter.drawRoundedRect(square.adjusted(3, 3, -3, -3), cornerRadius - 3, cornerRadius - 3);
    }
}

} // namespace pomelet
