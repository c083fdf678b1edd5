// The menu's content, shown in the tray popup, the plain "Pomelet" window and the "menu"
// development window: one column 340 wide of the header, the update banner, the error banner
// while there is an error, the block that fits the pairing state (rebuilt, and so started
// afresh, only when that state changes), a divider and the footer. It holds no state of its
// own; everything shown is the controller's (and its updater's) published state.
#pragma once

#include "app/windows/MenuState.h"

#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace pomelet {

class AppModel;
class ErrorBanner;
class MenuFooter;
class MenuHeader;
class UpdateBanner;

class MenuView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int columnWidth = 340;

    // The controller must outlive the view.
    explicit MenuView(AppModel &model, QWidget *parent = nullptr);

    // The column's height at its fixed width, so hosts sized by the hint fit the wrapped texts.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    MenuState state() const { return m_state.value_or(MenuState::Unpaired); }
    MenuHeader *header() const { return m_header; }
    UpdateBanner *updateBanner() const { return m_updateBanner; }
    ErrorBanner *errorBanner() const { return m_errorBanner; }
    // The pairing or waiting screen, or the partner controls while together.
    QWidget *stateBlock() const { return m_block; }
    MenuFooter *footer() const { return m_footer; }

Q_SIGNALS:
    // "studio" or "settings" from the footer.
    void windowRequested(const QString &id);
    void quitRequested();

protected:
    bool event(QEvent *event) override;

private:
    void refreshError();
    void refreshState();

    AppModel &m_model;
    MenuHeader *m_header = nullptr;
    UpdateBanner *m_updateBanner = nullptr;
    ErrorBanner *m_errorBanner = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_block = nullptr;
    // While waiting for a partner: a divider and the sticker picker below the block.
    QWidget *m_waitingPicker = nullptr;
    MenuFooter *m_footer = nullptr;
    // The state whose block is shown; none before the first is built.
    std::optional<MenuState> m_state;
};

} // namespace pomelet
