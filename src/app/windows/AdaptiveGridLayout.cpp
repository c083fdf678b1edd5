/*
 * Arranges items in equal columns whose number follows from the available width. heightForWidth
 * and setGeometry share arrange, the first only measuring and the second also placing the items,
 * so the height reported for a width is the height the rows then take. Items passed to addItem
 * belong to the layout until takeAt hands them back, and both calls invalidate the layout so that
 * Qt asks for sizes again.
 */
#include "app/windows/AdaptiveGridLayout.h"

#include <QWidget>

#include <algorithm>

namespace pomelet {

AdaptiveGridLayout::AdaptiveGridLayout(int minimumColumnWidth, int columnSpacing, int rowSpacing,
                                       QWidget *parent)
    : QLayout(parent), m_minimumColumnWidth(std::max(1, minimumColumnWidth)),
      m_columnSpacing(std::max(0, columnSpacing)), m_rowSpacing(std::max(0, rowSpacing))
{
    setContentsMargins(0, 0, 0, 0);
}

AdaptiveGridLayout::~AdaptiveGridLayout()
{
    // takeAt returns null once the list is empty, which ends the loop. Only the layout items are
    // deleted here; widgets they wrap belong to their parent widget.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

int AdaptiveGridLayout::columnCount(int width, int minimum, int spacing)
{
    minimum = std::max(1, minimum);
    spacing = std::max(0, spacing);
    // Narrow, zero and negative widths all give one column, so arrange can divide by the result.
    if (width <= minimum)
        return 1;
    // n columns have n - 1 gaps, so one spacing is added to the width before dividing. With
    // minimum 100 and spacing 10, width 320 gives 330 / 110 = 3 columns, while 319 gives 2.
    return std::max(1, (width + spacing) / (minimum + spacing));
}

void AdaptiveGridLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

int AdaptiveGridLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *AdaptiveGridLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem *AdaptiveGridLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations AdaptiveGridLayout::expandingDirections() const
{
    return Qt::Horizontal;
}

bool AdaptiveGridLayout::hasHeightForWidth() const
{
    return true;
}

int AdaptiveGridLayout::heightForWidth(int width) const
{
    // The height of 0 does no harm, as arrange reads only the position and width of the area.
    return arrange(QRect(0, 0, width, 0), false);
}

// One cell: the height that goes with a width comes from heightForWidth.
QSize AdaptiveGridLayout::minimumSize() const
{
    QSize cell(m_minimumColumnWidth, 0);
    // An item whose own minimum is wider than the column minimum raises the result, but the column
    // count still follows from m_minimumColumnWidth alone.
    for (const QLayoutItem *item : m_items)
        cell = cell.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return cell + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize AdaptiveGridLayout::sizeHint() const
{
    return minimumSize();
}

void AdaptiveGridLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int AdaptiveGridLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int columns = columnCount(area.width(), m_minimumColumnWidth, m_columnSpacing);
    // The lower bound matters when a single column is wider than the area; with more columns the
    // division already yields at least the minimum.
    const int columnWidth =
        std::max(m_minimumColumnWidth, (area.width() - (columns - 1) * m_columnSpacing) / columns);
    // The columns together are centred when the last one leaves a few pixels over.
    const int used = columns * columnWidth + (columns - 1) * m_columnSpacing;
    // With minimum 100 and spacing 10, width 352 gives three columns of 110 that use 350, so the
    // grid starts 1 pixel in. An overflowing single column stays at the left edge.
    const int left = area.x() + std::max(0, (area.width() - used) / 2);
    int y = area.y();
    for (qsizetype first = 0; first < m_items.size(); first += columns) {
        const qsizetype last = std::min<qsizetype>(first + columns, m_items.size());
        int rowHeight = 0;
        for (qsizetype i = first; i < last; ++i)
            rowHeight = std::max(rowHeight, m_items[i]->sizeHint().height());
        if (apply) {
            for (qsizetype i = first; i < last; ++i) {
                // Only the width can shrink here, since rowHeight is already the largest hint
                // height in the row.
                const QSize hint = m_items[i]->sizeHint().boundedTo(QSize(columnWidth, rowHeight));
                const int x = left + int(i - first) * (columnWidth + m_columnSpacing);
                m_items[i]->setGeometry(QRect(x + (columnWidth - hint.width()) / 2,
                                              y + (rowHeight - hint.height()) / 2, hint.width(),
                                              hint.height()));
            }
        }
        // Spacing goes between rows, not after the last one, so an empty layout is as high as its
        // margins.
        y += rowHeight + (last < m_items.size() ? m_rowSpacing : 0);
    }
    const QMargins m = contentsMargins();
    return y - area.y() + m.top() + m.bottom();
}

} // namespace pomelet
