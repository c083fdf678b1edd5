/*
 * Renders a text once into an image centred on the node's origin and then draws that image on
 * every frame. Changing the text repeats the layout and the rendering; an empty text leaves empty
 * bounds and no image, which draw() skips.
 */
#include "app/overlay/LabelNode.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace pomelet {

namespace {

// Image pixels per unit of the node's size in each direction, which keeps the text sharp when it
// is drawn enlarged.
constexpr double oversample = 2;
constexpr int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap;

} // namespace

LabelNode::LabelNode(QString text, QFont font, QColor color, double maxWidth)
    : m_text(std::move(text)), m_font(std::move(font)), m_color(color), m_maxWidth(maxWidth)
{
    layout();
}

QFont LabelNode::systemFont(double size, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Qt rejects a pixel size of zero, which a size such as 0.3 would round to.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setWeight(weight);
    return font;
}

void LabelNode::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    layout();
}

void LabelNode::layout()
{
    contentChanged();
    m_image = QImage();
    if (m_text.isEmpty()) {
        m_bounds = QRectF();
        return;
    }
    const QFontMetricsF metrics(m_font);
    // A limit of zero or less means no wrapping: the text gets a width it will hardly reach, and
    // only its own line breaks count.
    const double width = m_maxWidth > 0 ? m_maxWidth : 100000.0;
    const QRectF laid =
        metrics.boundingRect(QRectF(0, 0, width, 100000.0), flags | Qt::AlignTop, m_text);
    // Rounded up so that no glyph edge is cut off. A text of 101.2 by 19.5 gives bounds of 102 by
    // 20 starting at (-51, -10), and an image of 204 by 40 pixels.
    const QSizeF size(std::ceil(laid.width()), std::ceil(laid.height()));
    m_bounds = QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height());

    m_image = QImage(QSize(static_cast<int>(size.width() * oversample),
                           static_cast<int>(size.height() * oversample)),
                     QImage::Format_ARGB32_Premultiplied);
    // If the image could not be allocated, the bounds stay valid and draw() paints nothing.
    if (m_image.isNull())
        return;
    m_image.fill(Qt::transparent);
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(oversample, oversample);
    painter.setFont(m_font);
    painter.setPen(m_color);
    painter.drawText(QRectF(QPointF(0, 0), size), flags, m_text);
}

void LabelNode::draw(QPainter &painter) const
{
    if (m_image.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The scene's y axis points up but image rows run down, so the image is flipped: with bounds
    // 20 high, its first row lands at y 10 and its last at y -10.
    painter.setTransform(QTransform(1, 0, 0, -1, m_bounds.left(), m_bounds.bottom()), true);
    painter.drawImage(QRectF(0, 0, m_bounds.width(), m_bounds.height()), m_image);
}

} // namespace pomelet
