// One tab of the sticker picker: a plain button with a title (and a symbol for Recents) in the
// caption font, semibold and on an accent-tinted capsule while it is the selected tab.
#pragma once

#include "app/windows/StickerPickerItems.h"

#include <QAbstractButton>
#include <QIcon>

namespace pomelet {

class StickerTabChip : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int horizontalPadding = 8;
    static constexpr int verticalPadding = 4;

    StickerTabChip(PickerTab tab, const QString &title, const QIcon &icon,
                   QWidget *parent = nullptr);

    const PickerTab &tab() const { return m_tab; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;

    PickerTab m_tab;
    bool m_selected = false;
};

} // namespace pomelet
