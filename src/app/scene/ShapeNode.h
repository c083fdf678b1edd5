// A node that fills and strokes a path given in its own coordinates (y up); the speech
// bubbles' boxes and tails.
#pragma once

#include "app/scene/SceneNode.h"

#include <QColor>
#include <QPainterPath>

namespace pomelet {

class ShapeNode : public SceneNode
{
public:
    ShapeNode(QPainterPath path, QColor fill, QColor stroke, double lineWidth)
        : m_path(std::move(path)), m_fill(fill), m_stroke(stroke), m_lineWidth(lineWidth)
    {}
    static std::shared_ptr<ShapeNode> create(QPainterPath path, QColor fill, QColor stroke,
                                             double lineWidth)
    {
        return std::make_shared<ShapeNode>(std::move(path), fill, stroke, lineWidth);
    }
    static std::shared_ptr<ShapeNode> roundedRect(QSizeF size, double radius, QColor fill,
                                                  QColor stroke, double lineWidth);

    const QPainterPath &path() const { return m_path; }

    QRectF contentRect() const override;
    void draw(QPainter &painter) const override;

private:
    QPainterPath m_path;
    QColor m_fill;
    QColor m_stroke;
    double m_lineWidth;
};

} // namespace pomelet
