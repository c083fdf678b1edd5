/*
 * Draws a picker tab and tells layouts how large it is, both from the same labelFont and paddings,
 * so the text is painted in the font it was measured in. Selection changes the weight of that
 * font, which is why setSelected asks for a new layout as well as a repaint. The click itself is
 * left to QAbstractButton.
 */
#include "app/windows/StickerTabChip.h"

#include "app/windows/AppStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace pomelet {

namespace {

constexpr int iconGap = 4;

} // namespace

StickerTabChip::StickerTabChip(PickerTab tab, const QString &title, const QIcon &icon,
                               QWidget *parent)
    : QAbstractButton(parent), m_tab(std::move(tab))
{
    setText(title);
    setIcon(icon);
    setCursor(Qt::PointingHandCursor);
    // Fixed both ways, so the layout gives the chip its size hint and neither stretches nor
    // squeezes it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StickerTabChip::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    updateGeometry();
    update();
}

QFont StickerTabChip::labelFont() const
{
    QFont font = AppStyle::caption();
    font.setWeight(m_selected ? QFont::DemiBold : QFont::Normal);
    return font;
}

QSize StickerTabChip::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    int width = metrics.horizontalAdvance(text());
    // The icon is a square as high as the text line: at a line height of 14 it adds 14 + 4 = 18
    // pixels.
    if (!icon().isNull())
        width += metrics.height() + iconGap;
    return {width + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding};
}

void StickerTabChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_selected) {
        QPainterPath capsule;
        capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
        painter.fillPath(capsule, AppStyle::withOpacity(AppStyle::accent(), 0.2));
    }
    QRect content =
        rect().adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    const QFont font = labelFont();
    if (!icon().isNull()) {
        const int side = QFontMetrics(font).height();
        icon().paint(&painter, QRect(content.left(), content.top(), side, side));
        // The text starts after the icon and its gap, the same amount that sizeHint added.
        content.setLeft(content.left() + side + iconGap);
    }
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace pomelet
