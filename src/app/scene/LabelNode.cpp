/*
 * Lays text out once into an image and paints that image on every draw, so text is shaped again
 * only when it changes. Layout works in points with y down and centres the result on the node's
 * origin; drawing flips it into the scene's y-up space. Empty text leaves no image and empty
 * bounds.
 */
#include "app/scene/LabelNode.h"

#include "app/scene/BandedDraw.h"

#include <QFontDatabase>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace pomelet {

namespace {

constexpr double oversample = 2;

} // namespace

LabelNode::LabelNode(QString text, QFont font, QColor color, double maxWidth)
    : m_text(std::move(text)), m_font(std::move(font)), m_color(color), m_maxWidth(maxWidth)
{
    layout();
}

QFont LabelNode::systemFont(double size, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Qt accepts only pixel sizes above zero, hence the minimum of 1.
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
    m_bounds = QRectF();
    if (m_text.isEmpty())
        return;
    // Lines wrap at word boundaries, and inside a word only when it alone is too wide.
    QString text = m_text;
    // QTextLayout does not break lines at a newline, but does at a line separator, even with
    // wrapping off.
    text.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, m_font);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(m_maxWidth > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                      : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    double width = 0;
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(m_maxWidth > 0 ? m_maxWidth : 1e6);
        line.setPosition(QPointF(0, height));
        height += line.height();
        width = std::max(width, line.naturalTextWidth());
    }
    layout.endLayout();
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine line = layout.lineAt(i);
        line.setPosition(QPointF((width - line.naturalTextWidth()) / 2, line.y()));
    }
    const QSizeF size(std::ceil(width), std::ceil(height));
    m_bounds = QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height());

    // Two pixels per point, and at least one pixel each way so that a zero extent does not give a
    // null image.
    m_image = QImage(QSize(std::max(1, static_cast<int>(size.width() * oversample)),
                           std::max(1, static_cast<int>(size.height() * oversample))),
                     QImage::Format_ARGB32_Premultiplied);
    if (m_image.isNull())
        return;
    m_image.fill(Qt::transparent);
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(oversample, oversample);
    painter.setPen(m_color);
    layout.draw(&painter, QPointF(0, 0));
}

void LabelNode::draw(QPainter &painter) const
{
    if (m_image.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Maps the image's first row to bottom(), the larger y and so the upper edge in the scene;
    // without the flip the text would stand on its head.
    painter.setTransform(QTransform(1, 0, 0, -1, m_bounds.left(), m_bounds.bottom()), true);
    drawImageInBands(painter, QRectF(0, 0, m_bounds.width(), m_bounds.height()), m_image);
}

} // namespace pomelet
