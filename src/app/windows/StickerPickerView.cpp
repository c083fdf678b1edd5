/*
 * Builds the sticker panel once, then refills its tab row and grid from the model when the model
 * signals a change. A chip's click goes through selectTab, which stores the tab, marks the chips
 * and rebuilds the grid; a cell's click sends its sticker through the model. Changed recents wait
 * behind m_gridStale while the pointer is over the grid, until the pointer leaves or the panel is
 * hidden. The rows must be built before the first rebuild, which uses the layouts and labels they
 * create.
 */
#include "app/windows/StickerPickerView.h"

#include "app/controller/AppModel.h"
#include "app/windows/AppStyle.h"
#include "app/windows/BusyIndicator.h"
#include "app/windows/Icons.h"
#include "app/windows/StickerCell.h"
#include "app/windows/StickerTabChip.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace pomelet {

namespace {

QScrollArea *plainScrollArea(QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    return area;
}

template <class Widget>
void discard(std::vector<Widget *> &widgets)
{
    // Later: the clicked cell or chip may be the one whose click led here.
    for (Widget *widget : widgets) {
        // Deletion waits for the event loop, so hiding takes the old widget off the screen and out
        // of the layout's sums at once, before its replacement goes into the same place.
        widget->hide();
        widget->deleteLater();
    }
    // The pointers are dropped now, so the rebuild counts from zero and no later call reaches a
    // widget that awaits deletion.
    widgets.clear();
}

} // namespace

StickerPickerView::StickerPickerView(AppModel &model, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(tabsRow());
    column->addWidget(grid());
    column->addWidget(addRow());

    // A pack supplies both a chip's title and a grid's stickers, so both are made anew. The chosen
    // tab is kept; if its pack is gone, the grid shows the empty text.
    connect(&m_model, &AppModel::packsChanged, this, [this] {
        rebuildTabs();
        rebuildGrid();
    });
    connect(&m_model, &AppModel::recentsChanged, this, &StickerPickerView::recentsChanged);
    connect(&m_model, &AppModel::uploadingChanged, this, &StickerPickerView::refreshUploading);
    rebuildTabs();
    rebuildGrid();
    // Run once by hand, so a panel made during an upload starts with the button disabled and the
    // spinner shown.
    refreshUploading();
}

QWidget *StickerPickerView::tabsRow()
{
    auto *area = plainScrollArea(this);
    area->setObjectName(QStringLiteral("stickerTabs"));
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *row = new QWidget(area);
    m_tabRow = new QHBoxLayout(row);
    m_tabRow->setContentsMargins(0, 0, 0, 0);
    m_tabRow->setSpacing(4);
    // The stretch stays last and keeps the chips to the left; rebuildTabs inserts in front of it.
    m_tabRow->addStretch(1);
    area->setWidget(row);
    // Measured in the selected chip's font with the chip's own padding, so the row is as high as a
    // selected chip's size hint.
    QFont font = AppStyle::caption();
    font.setWeight(QFont::DemiBold);
    area->setFixedHeight(QFontMetrics(font).height() + 2 * StickerTabChip::verticalPadding);
    return area;
}

QWidget *StickerPickerView::grid()
{
    m_gridArea = plainScrollArea(this);
    m_gridArea->setObjectName(QStringLiteral("stickerGrid"));
    m_gridArea->setFixedHeight(gridHeight);
    m_gridArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_gridArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The filter sits on the viewport, which covers the visible grid. Moving from it on to a cell
    // inside it sends it no Leave, so the pointer counts as inside over cells and gaps alike.
    m_gridArea->viewport()->installEventFilter(this);

    auto *content = new QWidget(m_gridArea);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_gridLayout = new QGridLayout;
    m_gridLayout->setHorizontalSpacing(cellSpacing);
    m_gridLayout->setVerticalSpacing(cellSpacing);
    // The columns keep their width even when empty, so the cells of a short row stand where those
    // of a full row would.
    for (int i = 0; i < columns; ++i)
        m_gridLayout->setColumnMinimumWidth(i, StickerCell::side);
    column->addLayout(m_gridLayout);
    column->setAlignment(m_gridLayout, Qt::AlignHCenter | Qt::AlignTop);

    m_empty = new QLabel(content);
    m_empty->setObjectName(QStringLiteral("stickerEmptyText"));
    m_empty->setFont(AppStyle::caption());
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(emptyTextHeight);
    m_empty->setWordWrap(true);
    QPalette palette = m_empty->palette();
    palette.setColor(QPalette::WindowText, AppStyle::secondary());
    m_empty->setPalette(palette);
    column->addWidget(m_empty);
    column->addStretch(1);
    m_gridArea->setWidget(content);
    return m_gridArea;
}

QWidget *StickerPickerView::addRow()
{
    auto *widget = new QWidget(this);
    auto *row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    m_add = new QToolButton(widget);
    m_add->setObjectName(QStringLiteral("addSticker"));
    m_add->setText(QStringLiteral("Add sticker…"));
    m_add->setIcon(Icons::symbol(QStringLiteral("plus")));
    m_add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_add->setAutoRaise(true);
    m_add->setFont(AppStyle::caption());
    connect(m_add, &QToolButton::clicked, this, [this] { m_model.importSticker(); });
    row->addWidget(m_add);
    m_busy = new BusyIndicator(widget);
    m_busy->setObjectName(QStringLiteral("uploadIndicator"));
    row->addWidget(m_busy);
    row->addStretch(1);
    return widget;
}

// Rebuilds the grid even when the tab is the one already chosen; showEvent relies on this to
// refresh a stale grid.
void StickerPickerView::selectTab(const PickerTab &tab)
{
    m_tab = tab;
    for (StickerTabChip *chip : m_chips)
        chip->setSelected(chip->tab() == m_tab);
    rebuildGrid();
}

void StickerPickerView::rebuildTabs()
{
    discard(m_chips);
    const auto add = [this](PickerTab tab, const QString &title, const QIcon &icon) {
        auto *chip = new StickerTabChip(tab, title, icon, m_tabRow->parentWidget());
        chip->setSelected(tab == m_tab);
        connect(chip, &StickerTabChip::clicked, this, [this, tab] { selectTab(tab); });
        // discard emptied m_chips, so its size is the next free place. After a rebuild the new
        // chips go in at 0, 1, 2 and so on, and hidden old ones still in the layout slide to the
        // right until they are deleted.
        m_tabRow->insertWidget(int(m_chips.size()), chip);
        m_chips.push_back(chip);
    };
    add(PickerTab::recents(), QStringLiteral("Recents"), Icons::symbol(QStringLiteral("clock")));
    for (const LoadedPack &pack : m_model.packs())
        add(PickerTab::pack(pack.id()), QString::fromStdString(pack.manifest.name), QIcon());
}

void StickerPickerView::rebuildGrid()
{
    discard(m_cells);
    // Cleared here because the items are read fresh just below, so a rebuild for whatever reason
    // also settles a waiting change of the recents.
    m_gridStale = false;
    const std::vector<StickerItem> items =
        StickerPickerItems::items(m_tab, m_model.recentStickers(), m_model.packs());
    QWidget *content = m_gridArea->widget();
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto *cell = new StickerCell(items[i], content);
        // Each click handler holds its own copy of the item, since the list ends with this call.
        connect(cell, &StickerCell::clicked, this,
                [this, item = items[i]] { m_model.sendSticker(item.pack, item.sticker); });
        // Row by row from the left: with 5 columns, item 6 goes to row 6 / 5 = 1, column 6 % 5 =
        // 1.
        m_gridLayout->addWidget(cell, int(i) / columns, int(i) % columns);
        m_cells.push_back(cell);
    }
    m_empty->setText(StickerPickerItems::emptyText(m_tab));
    m_empty->setVisible(items.empty());
}

void StickerPickerView::recentsChanged()
{
    // A pack's cells do not depend on the recents, and going back to Recents rebuilds the grid
    // through selectTab, so nothing needs marking here.
    if (m_tab.kind != PickerTab::Kind::Recents)
        return;
    if (m_pointerInGrid)
        m_gridStale = true;
    else
        rebuildGrid();
}

void StickerPickerView::refreshUploading()
{
    const bool uploading = m_model.isUploading();
    m_add->setEnabled(!uploading);
    m_busy->setVisible(uploading);
}

void StickerPickerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const PickerTab shown =
        StickerPickerItems::tabOnShow(m_tab, !m_model.recents().empty(), m_model.packs());
    // With the same tab and a fresh grid, showing the panel costs no rebuild.
    if (shown != m_tab || m_gridStale)
        selectTab(shown);
}

void StickerPickerView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Hiding ends the pointer's stay whether or not a Leave arrives. Left true, the flag would
    // hold back later changes of the recents.
    m_pointerInGrid = false;
    if (m_gridStale)
        rebuildGrid();
}

bool StickerPickerView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_gridArea->viewport()) {
        if (event->type() == QEvent::Enter) {
            m_pointerInGrid = true;
        } else if (event->type() == QEvent::Leave) {
            m_pointerInGrid = false;
            if (m_gridStale)
                rebuildGrid();
        }
    }
    // The events are only observed; the viewport still gets them.
    return QWidget::eventFilter(watched, event);
}

} // namespace pomelet
