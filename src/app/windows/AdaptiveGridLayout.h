// A grid that fits as many columns as the width allows, each at least a minimum width and all
// of equal width, filled left to right and then top to bottom; every item keeps its own size
// and sits centred in its cell. Rows are as tall as their tallest item.
#pragma once

#include <QLayout>
#include <QList>

namespace pomelet {

class AdaptiveGridLayout : public QLayout
{
public:
    AdaptiveGridLayout(int minimumColumnWidth, int columnSpacing, int rowSpacing,
                       QWidget *parent = nullptr);
    ~AdaptiveGridLayout() override;

    // How many columns of at least `minimum` wide, `spacing` apart, fit into `width`; at
    // least one.
    static int columnCount(int width, int minimum, int spacing);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Lays the items out in `rect` (when `apply`) and returns the height used.
    int arrange(const QRect &rect, bool apply) const;

    int m_minimumColumnWidth;
    int m_columnSpacing;
    int m_rowSpacing;
    QList<QLayoutItem *> m_items;
};

} // namespace pomelet
