// A node that draws one texture (an image) stretched to its size around an anchor point,
// never smoothed, so pixel art stays sharp at any whole-number scale.
#pragma once

#include "app/scene/SceneNode.h"

#include <QImage>
#include <QSizeF>

namespace pomelet {

class SpriteNode : public SceneNode
{
public:
    SpriteNode() = default;
    explicit SpriteNode(QSizeF size) : m_size(size) {}
    static std::shared_ptr<SpriteNode> create(QSizeF size = {})
    {
        return std::make_shared<SpriteNode>(size);
    }

    // A texture as the painter draws it fastest; every frame image goes through this once.
    static QImage makeTexture(const QImage &image);

    const QImage &texture() const { return m_texture; }
    // Writes only when the texture really changes.
    void setTexture(const QImage &texture);
    QSizeF size() const { return m_size; }
    void setSize(QSizeF size);
    // (0, 0) bottom-left … (1, 1) top-right; (0.5, 0.5) by default.
    QPointF anchorPoint() const { return m_anchor; }
    void setAnchorPoint(QPointF anchor);

    QRectF contentRect() const override;
    void draw(QPainter &painter) const override;

private:
    // The texture mirrored left to right, kept while the texture stays.
    const QImage &mirroredTexture() const;

    QImage m_texture;
    mutable QImage m_mirrored;
    mutable qint64 m_mirroredKey = 0;
    QSizeF m_size;
    QPointF m_anchor{0.5, 0.5};
};

} // namespace pomelet
