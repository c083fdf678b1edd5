// A node that draws text centred on its position: one font, one colour, centred lines,
// wrapped at word boundaries to a maximum width when one is given. The text is laid out and
// rasterised once per change, so drawing it every frame costs one image blit.
#pragma once

#include "app/scene/SceneNode.h"

#include <QColor>
#include <QFont>
#include <QImage>

namespace pomelet {

class LabelNode : public SceneNode
{
public:
    LabelNode(QString text, QFont font, QColor color, double maxWidth = 0);
    static std::shared_ptr<LabelNode> create(QString text, QFont font, QColor color,
                                             double maxWidth = 0)
    {
        return std::make_shared<LabelNode>(std::move(text), std::move(font), color, maxWidth);
    }

    // The system font at a pixel size and weight.
    static QFont systemFont(double size, QFont::Weight weight = QFont::Normal);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    // The laid-out text's size in points.
    QSizeF textSize() const { return m_bounds.size(); }

    QRectF contentRect() const override { return m_bounds; }
    void draw(QPainter &painter) const override;

private:
    void layout();

    QString m_text;
    QFont m_font;
    QColor m_color;
    double m_maxWidth;
    QRectF m_bounds;
    QImage m_image; // at twice the resolution, so that growing labels stay crisp
};

} // namespace pomelet
