/*
 * Lays its text out afresh for every question about size and for every paint. layOut() does the
 * wrapping, and heightForWidth(), lineCount() and paintEvent() share it, so measured and painted
 * lines agree at the same width and font. A change of text or font asks the parent layout to query
 * the size again, while a change of colour only repaints.
 */
#include "app/windows/WrappingLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace pomelet {

namespace {

// Narrow enough that no text asks the column to grow.
constexpr int preferredWidth = 120;

} // namespace

WrappingLabel::WrappingLabel(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappingLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // A new text may need another height, and even at an unchanged size it has to be repainted, so
    // both calls are needed.
    updateGeometry();
    update();
}

void WrappingLabel::setColour(std::optional<QColor> colour)
{
    m_colour = colour;
    update();
}

int WrappingLabel::layOut(QTextLayout &layout, int width) const
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setFont(font());
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    // Rounded up so that the last line is not clipped: three lines of 15.5 give 46.5, returned as
    // 47.
    return int(std::ceil(height));
}

int WrappingLabel::heightForWidth(int width) const
{
    if (m_text.isEmpty())
        return 0;
    QTextLayout layout(m_text);
    return layOut(layout, width);
}

QSize WrappingLabel::sizeHint() const
{
    // The spare pixel allows for rounding of the advance: a text 80 wide asks for 81, one 300 wide
    // for 120.
    const int width = std::min(preferredWidth, QFontMetrics(font()).horizontalAdvance(m_text) + 1);
    return QSize(width, heightForWidth(width));
}

QSize WrappingLabel::minimumSizeHint() const
{
    return QSize(1, m_text.isEmpty() ? 0 : QFontMetrics(font()).height());
}

int WrappingLabel::lineCount() const
{
    if (m_text.isEmpty())
        return 0;
    QTextLayout layout(m_text);
    layOut(layout, width());
    return layout.lineCount();
}

void WrappingLabel::paintEvent(QPaintEvent *)
{
    QTextLayout layout(m_text);
    layOut(layout, width());
    QPainter painter(this);
    painter.setPen(m_colour.value_or(palette().color(QPalette::WindowText)));
    layout.draw(&painter, QPointF(0, 0));
}

void WrappingLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

} // namespace pomelet
