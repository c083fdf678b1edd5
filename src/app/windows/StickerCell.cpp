/*
 * Fetches the sticker's thumbnail once, at construction, and paints from that copy. The enter and
 * leave events only switch a flag and ask for a repaint, which draws the tint under the image.
 */
#include "app/windows/StickerCell.h"

#include "app/stickers/StickerImages.h"
#include "app/windows/AppStyle.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pomelet {

namespace {

std::optional<QImage> thumbnailOf(const StickerItem &item)
{
    const std::optional<std::string> path = item.pack.sheetPath(item.sticker);
    if (!path)
        return std::nullopt;
    return StickerImages::thumbnail(item.sticker, *path);
}

// A font is sized in points or in pixels, and the unused one reads as -1, so the one in use is
// enlarged: 10 points become 17.
QFont fallbackFont()
{
    QFont font = AppStyle::body();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 1.7);
    else if (font.pixelSize() > 0)
        font.setPixelSize(int(font.pixelSize() * 1.7));
    return font;
}

} // namespace

// thumbnailOf reads m_item, so m_item must stay declared before m_thumbnail: members are
// initialised in declaration order.
StickerCell::StickerCell(StickerItem item, QWidget *parent)
    : QAbstractButton(parent), m_item(std::move(item)), m_thumbnail(thumbnailOf(m_item))
{
    setObjectName(QString::fromStdString(m_item.id()));
    setFixedSize(side, side);
    setToolTip(QString::fromStdString(m_item.sticker.caption.value_or(m_item.sticker.id)));
    setCursor(Qt::PointingHandCursor);
}

QRectF StickerCell::imageRect(QSize imageSize)
{
    const QRectF frame(padding, padding, imageSide, imageSide);
    // An empty size would divide by zero below.
    if (imageSize.isEmpty())
        return frame;
    // The smaller ratio keeps the whole image inside the frame. A 96 × 48 image scales by 0.5 to
    // 48 × 24 and lands at (3, 15); a 24 × 24 one is doubled.
    const double scale =
        std::min(double(imageSide) / imageSize.width(), double(imageSide) / imageSize.height());
    const QSizeF fitted(imageSize.width() * scale, imageSize.height() * scale);
    return QRectF(frame.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
}

void StickerCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_hovering) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath background;
        background.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        painter.fillPath(background, AppStyle::withOpacity(AppStyle::accent(), 0.15));
    }
    if (m_thumbnail) {
        // Pixel art: nearest neighbour only.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(imageRect(m_thumbnail->size()), *m_thumbnail);
        return;
    }
    // Without a thumbnail the emoji is centred in the same frame.
    painter.setFont(fallbackFont());
    painter.drawText(QRectF(padding, padding, imageSide, imageSide), Qt::AlignCenter,
                     QStringLiteral("💌"));
}

void StickerCell::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovering = true;
    update();
}

void StickerCell::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovering = false;
    update();
}

} // namespace pomelet
