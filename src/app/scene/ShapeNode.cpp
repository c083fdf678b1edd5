/*
 * Builds rounded boxes centred on the node's origin and paints paths with an optional outline,
 * whose width contentRect must count just as draw paints it.
 */
#include "app/scene/ShapeNode.h"

#include <QPainter>

namespace pomelet {

std::shared_ptr<ShapeNode> ShapeNode::roundedRect(QSizeF size, double radius, QColor fill,
                                                  QColor stroke, double lineWidth)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()),
                        radius, radius);
    return create(path, fill, stroke, lineWidth);
}

QRectF ShapeNode::contentRect() const
{
    // A stroke is centred on its path, so a 100 by 40 box with a line of 2 covers 102 by 42.
    const double half = m_lineWidth / 2;
    return m_path.boundingRect().adjusted(-half, -half, half, half);
}

void ShapeNode::draw(QPainter &painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(m_fill);
    // A QPen of width 0 would still draw a hairline.
    if (m_lineWidth > 0)
        painter.setPen(QPen(m_stroke, m_lineWidth));
    else
        painter.setPen(Qt::NoPen);
    painter.drawPath(m_path);
}

} // namespace pomelet
