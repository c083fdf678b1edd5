// The menu's sticker panel: a row of tabs (Recents, then one per installed pack in the
// controller's order), a scrolling grid of five 54-point columns for the chosen tab, and
// "Add sticker…", which uploads a PNG or GIF to the couple's pack (disabled, with a small
// spinner, while an upload runs). A click on a cell hands its sticker to the controller. The
// only state of its own is the chosen tab: Recents at first, the first pack when the picker is
// shown without any recent sticker, and otherwise whatever the user picks.
//
// Sending from Recents moves that sticker to the front of the recents. So that the cells do not
// change places under the pointer, the Recents grid takes the new order once the pointer has
// left the grid (or the picker is hidden); everything else shows at once.
#pragma once

#include "app/windows/StickerPickerItems.h"

#include <QWidget>

#include <vector>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;

namespace pomelet {

class AppModel;
class BusyIndicator;
class StickerCell;
class StickerTabChip;

class StickerPickerView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int columns = 5;
    static constexpr int cellSpacing = 6;
    static constexpr int gridHeight = 124;
    static constexpr int emptyTextHeight = 60;

    // The controller must outlive the picker.
    explicit StickerPickerView(AppModel &model, QWidget *parent = nullptr);

    const PickerTab &tab() const { return m_tab; }
    // The user's choice of a tab, as a click on its chip does.
    void selectTab(const PickerTab &tab);

    const std::vector<StickerTabChip *> &tabChips() const { return m_chips; }
    const std::vector<StickerCell *> &cells() const { return m_cells; }
    // The empty tab's text; hidden while the tab has stickers.
    QLabel *emptyLabel() const { return m_empty; }
    QToolButton *addButton() const { return m_add; }
    BusyIndicator *uploadIndicator() const { return m_busy; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *tabsRow();
    QWidget *grid();
    QWidget *addRow();
    void rebuildTabs();
    void rebuildGrid();
    void recentsChanged();
    void refreshUploading();

    AppModel &m_model;
    PickerTab m_tab;
    std::vector<StickerTabChip *> m_chips;
    std::vector<StickerCell *> m_cells;
    QHBoxLayout *m_tabRow = nullptr;
    QScrollArea *m_gridArea = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    QLabel *m_empty = nullptr;
    QToolButton *m_add = nullptr;
    BusyIndicator *m_busy = nullptr;
    bool m_pointerInGrid = false;
    // The Recents grid waits for the pointer to leave before it takes the new order.
    bool m_gridStale = false;
};

} // namespace pomelet
