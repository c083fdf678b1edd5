#include "app/scene/SpriteNode.h"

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
    painter.drawImage(QRectF(0, 0, r.width(), r.height()), m_texture);
}

} // namespace pomelet
