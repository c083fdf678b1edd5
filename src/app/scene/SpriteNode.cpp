#include "app/scene/SpriteNode.h"

#include "app/scene/BandedDraw.h"

#include <QPainter>

namespace pomelet {

QImage SpriteNode::makeTexture(const QImage &image)
{
    if (image.isNull() || image.format() == QImage::Format_ARGB32_Premultiplied)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void SpriteNode::setTexture(const QImage &texture)
{
    if (texture.cacheKey() == m_texture.cacheKey())
        return;
    m_texture = texture;
    contentChanged();
}

void SpriteNode::setSize(QSizeF size)
{
    if (size == m_size)
        return;
    m_size = size;
    contentChanged();
}

void SpriteNode::setAnchorPoint(QPointF anchor)
{
    if (anchor == m_anchor)
        return;
    m_anchor = anchor;
    contentChanged();
}

QRectF SpriteNode::contentRect() const
{
    return {-m_anchor.x() * m_size.width(), -m_anchor.y() * m_size.height(), m_size.width(),
            m_size.height()};
}

void SpriteNode::draw(QPainter &painter) const
{
    if (m_texture.isNull() || m_size.isEmpty())
        return;
    const QRectF r = contentRect();
    // Image rows run downwards; the scene's y runs upwards.
    painter.setTransform(QTransform(1, 0, 0, -1, r.left(), r.bottom()), true);
    const QTransform &device = painter.transform();
    if (device.type() <= QTransform::TxScale && device.m11() < 0) {
        // Qt's fast path for scaled images takes no mirrored one; the general path costs
        // twenty times more. A mirrored copy drawn mirrored back gives the same pixels.
        painter.setTransform(QTransform(-1, 0, 0, 1, r.width(), 0), true);
        drawImageInBands(painter, QRectF(0, 0, r.width(), r.height()), mirroredTexture());
        return;
    }
    drawImageInBands(painter, QRectF(0, 0, r.width(), r.height()), m_texture);
}

const QImage &SpriteNode::mirroredTexture() const
{
    if (m_mirroredKey != m_texture.cacheKey()) {
        m_mirrored = m_texture.mirrored(true, false);
        m_mirroredKey = m_texture.cacheKey();
    }
    return m_mirrored;
}

} // namespace pomelet
