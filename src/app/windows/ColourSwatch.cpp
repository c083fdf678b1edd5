/*
 * Paints two small fixed-size buttons that show a colour. Both keep the colour in a member, and
 * their setters repaint only when the value really changes. Outlines go through insideEdge and
 * take the palette's text colour, so they stand out on light and dark backgrounds alike.
 */
#include "app/windows/ColourSwatch.h"

#include "app/windows/AppStyle.h"

#include <QPainter>

namespace pomelet {

namespace {

constexpr int swatchSide = 18;
const QSize wellSize(34, 20);

// A circle's outline drawn inside its edge.
QRectF insideEdge(const QRectF &bounds, qreal lineWidth)
{
    // A pen is centred on its path, so moving the path in by half the width keeps the whole line
    // within the bounds: 0.5 for a 1-pixel line.
    const qreal half = lineWidth / 2;
    return bounds.adjusted(half, half, -half, -half);
}

} // namespace

SwatchButton::SwatchButton(const QColor &colour, QWidget *parent)
    : QAbstractButton(parent), m_colour(colour)
{
    setFixedSize(swatchSide, swatchSide);
    setCursor(Qt::PointingHandCursor);
    setToolTip(colour.name(QColor::HexRgb).toUpper());
}

void SwatchButton::setCurrent(bool current)
{
    if (current == m_current)
        return;
    m_current = current;
    update();
}

QSize SwatchButton::sizeHint() const
{
    return QSize(swatchSide, swatchSide);
}

void SwatchButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF circle = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    // The fill goes first and covers the full circle; the outline is then drawn over its edge.
    painter.drawEllipse(circle);
    const QColor primary = palette().color(QPalette::WindowText);
    const qreal lineWidth = m_current ? 2 : 1;
    // The current swatch gets a solid 2-pixel ring, the others a faint 1-pixel one that still
    // marks the edge of a colour close to the background.
    painter.setPen(QPen(m_current ? primary : AppStyle::withOpacity(primary, 0.15), lineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(insideEdge(circle, lineWidth));
    if (hasFocus()) {
        painter.setPen(QPen(AppStyle::accent(), 1, Qt::DotLine));
        // The focus ring lies 4 pixels in, a circle 10 across within 18, and so stays apart from
        // the outer ring.
        painter.drawEllipse(circle.adjusted(4, 4, -4, -4));
    }
}

ColourWell::ColourWell(QWidget *parent) : QAbstractButton(parent)
{
    setFixedSize(wellSize);
    setCursor(Qt::PointingHandCursor);
}

void ColourWell::setColour(const QColor &colour)
{
    // m_colour starts out invalid, so the first valid colour always gets past this check and sets
    // the tooltip.
    if (colour == m_colour)
        return;
    m_colour = colour;
    setToolTip(colour.name(QColor::HexRgb).toUpper());
    update();
}

QSize ColourWell::sizeHint() const
{
    return wellSize;
}

void ColourWell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor primary = palette().color(QPalette::WindowText);
    // The edge gets stronger while the button is held down.
    painter.setPen(QPen(AppStyle::withOpacity(primary, isDown() ? 0.5 : 0.3), 1));
    painter.setBrush(palette().color(QPalette::Button));
    painter.drawRoundedRect(insideEdge(rect(), 1), 5, 5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    // Leaves a 26 by 12 patch of colour inside the 34 by 20 well, with the button background as a
    // frame around it.
    painter.drawRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), 3, 3);
    if (hasFocus()) {
        painter.setPen(QPen(AppStyle::accent(), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // At 2 pixels in, the focus line runs between the outer edge and the colour patch.
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 4, 4);
    }
}

} // namespace pomelet
