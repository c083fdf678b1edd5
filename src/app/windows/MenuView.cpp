/*
 * Stacks the menu's parts in one fixed-width column and swaps the middle block when the pairing
 * state changes. The header, banners and footer are built once and stay; session and partner
 * changes lead to a check of the state, which replaces the block only if it differs. Footer
 * requests pass through as this view's own signals, and dismissing an error clears it in the
 * controller, whose change signal then hides the banner.
 */
#include "app/windows/MenuView.h"

#include "app/controller/AppModel.h"
#include "app/windows/Divider.h"
#include "app/windows/ErrorBanner.h"
#include "app/windows/MenuFooter.h"
#include "app/windows/MenuHeader.h"
#include "app/windows/PairingView.h"
#include "app/windows/PartnerControls.h"
#include "app/windows/StickerPickerView.h"
#include "app/windows/UpdateBanner.h"
#include "app/windows/WaitingForPartnerView.h"

#include <QEvent>
#include <QVBoxLayout>

namespace pomelet {

MenuView::MenuView(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setFixedWidth(columnWidth);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(14, 14, 14, 14);
    m_column->setSpacing(12);

    m_header = new MenuHeader(m_model, this);
    m_column->addWidget(m_header);
    m_updateBanner = new UpdateBanner(m_model.updater(), this);
    m_column->addWidget(m_updateBanner);
    m_errorBanner = new ErrorBanner(this);
    m_column->addWidget(m_errorBanner);
    connect(m_errorBanner, &ErrorBanner::dismissRequested, &m_model,
            [this] { m_model.setErrorMessage(std::nullopt); });
    connect(&m_model, &AppModel::errorMessageChanged, this, &MenuView::refreshError);
    refreshError();

    // The state block goes here, between the banners and the divider.
    m_column->addWidget(divider(this));
    m_footer = new MenuFooter(m_model, this);
    m_column->addWidget(m_footer);
    connect(m_footer, &MenuFooter::windowRequested, this, &MenuView::windowRequested);
    connect(m_footer, &MenuFooter::quitRequested, this, &MenuView::quitRequested);

    connect(&m_model, &AppModel::sessionChanged, this, &MenuView::refreshState);
    connect(&m_model, &AppModel::partnerChanged, this, &MenuView::refreshState);
    // Runs after the column is filled, because the block's place is found from the error banner.
    // No state is stored yet, so this first call builds a block whatever the state is.
    refreshState();
}

QSize MenuView::sizeHint() const
{
    // Asks for the height at the real width, since a wrapping text needs more lines in 340 than
    // its unconstrained hint may suggest.
    return QSize(columnWidth, m_column->totalHeightForWidth(columnWidth));
}

bool MenuView::event(QEvent *event)
{
    // The base class handles the event first, so the layout is up to date before the parent is
    // told.
    const bool handled = QWidget::event(event);
    // A text that wraps anew changes the height for the fixed width, which the host's layout
    // only asks for again once told.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return handled;
}

void MenuView::refreshError()
{
    const std::optional<QString> &message = m_model.errorMessage();
    m_errorBanner->setVisible(message.has_value());
    if (message)
        m_errorBanner->setText(*message);
}

void MenuView::refreshState()
{
    const MenuState state = menuStateOf(m_model.isPaired(), m_model.hasPartner());
    // Either signal can arrive with the state unchanged. Returning here keeps the current block
    // and what was typed in it, such as half a pairing code.
    if (state == m_state)
        return;
    m_state = state;
    delete m_block;
    m_block = nullptr;
    delete m_waitingPicker;
    m_waitingPicker = nullptr;
    switch (state) {
    case MenuState::Unpaired:
        m_block = new PairingView(m_model, this);
        break;
    case MenuState::Waiting:
        m_block = new WaitingForPartnerView(m_model, this);
        break;
    case MenuState::Together:
        m_block = new PartnerControls(m_model, this);
        break;
    }
    // The place is looked up rather than fixed: with header, update banner and error banner at 0,
    // 1 and 2, the block goes in at 3. A waiting picker then follows at 4 and pushes the divider
    // and footer down.
    if (m_block)
        m_column->insertWidget(m_column->indexOf(m_errorBanner) + 1, m_block);
    if (state == MenuState::Waiting) {
        // Before a partner joins, a sticker chosen here plays on one's own pet.
        m_waitingPicker = new QWidget(this);
        auto *column = new QVBoxLayout(m_waitingPicker);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(m_column->spacing());
        column->addWidget(divider(m_waitingPicker));
        column->addWidget(new StickerPickerView(m_model, m_waitingPicker));
        m_column->insertWidget(m_column->indexOf(m_block) + 1, m_waitingPicker);
    }
}

} // namespace pomelet
