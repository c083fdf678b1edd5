/*
 * Mirrors the updater's pending update in a row of icon, message and button. Each pendingChanged
 * signal runs refresh(), which reads the state anew instead of keeping a copy; a click goes
 * straight to the updater's install().
 */
#include "app/windows/UpdateBanner.h"

#include "app/controller/Updater.h"
#include "app/windows/AppStyle.h"
#include "app/windows/SymbolLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace pomelet {

UpdateBanner::UpdateBanner(Updater &updater, QWidget *parent)
    : RoundedPanel(AppStyle::withOpacity(AppStyle::accent(), 0.12), parent), m_updater(updater)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(inset, inset, inset, inset);
    row->addWidget(symbolLabel(QStringLiteral("arrow.down.circle.fill"), AppStyle::accent(), this));
    m_message = new QLabel(this);
    m_message->setFont(AppStyle::callout());
    row->addWidget(m_message);
    row->addStretch(1);
    m_button = new QPushButton(this);
    m_button->setFont(AppStyle::caption());
    row->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, [this] { m_updater.install(); });
    connect(&m_updater, &Updater::pendingChanged, this, &UpdateBanner::refresh);
    // The signal reports only later changes, so an update already pending at construction needs
    // this first call.
    refresh();
}

void UpdateBanner::refresh()
{
    const std::optional<Updater::Pending> &pending = m_updater.pending();
    setVisible(pending.has_value());
    // While hidden, the texts keep their last values; they are rewritten before they matter again.
    if (!pending)
        return;
    // A pending version of "1.2" reads "Pomelet 1.2 is ready".
    m_message->setText(QStringLiteral("Pomelet ") + pending->version + QStringLiteral(" is ready"));
    m_button->setText(pending->readyToInstall ? QStringLiteral("Restart to update")
                                              : QStringLiteral("Update…"));
}

} // namespace pomelet
