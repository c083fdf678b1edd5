// One sticker button of the picker: the sticker's first frame fitted into 48 × 48 without
// smoothing (or "💌" when its sheet cannot be read), padded to a 54-point cell on a rounded
// rectangle tinted with the accent while the pointer is over it. Its tooltip is the caption,
// else the sticker's id.
#pragma once

#include "app/windows/StickerPickerItems.h"

#include <QAbstractButton>
#include <QImage>

#include <optional>

namespace pomelet {

class StickerCell : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int imageSide = 48;
    static constexpr int padding = 3;
    static constexpr int side = imageSide + 2 * padding;
    static constexpr int cornerRadius = 8;

    // The thumbnail comes from the sticker image cache.
    explicit StickerCell(StickerItem item, QWidget *parent = nullptr);

    const StickerItem &item() const { return m_item; }
    bool hasThumbnail() const { return m_thumbnail.has_value(); }
    bool isHovering() const { return m_hovering; }

    QSize sizeHint() const override { return {side, side}; }

    // Where an image of this size is drawn: fitted into the 48 × 48 frame, centred.
    static QRectF imageRect(QSize imageSize);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    StickerItem m_item;
    std::optional<QImage> m_thumbnail;
    bool m_hovering = false;
};

} // namespace pomelet
