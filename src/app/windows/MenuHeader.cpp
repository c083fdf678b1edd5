/*
 * Lays out the text lines at the left and the toast at the right, then keeps them in step with the
 * controller. Changes of session, partner, connection or clock rewrite both text lines together,
 * and toast changes go straight to the capsule. Both paths also run once at the end of
 * construction, because signals sent earlier were not heard.
 */
#include "app/windows/MenuHeader.h"

#include "app/controller/AppModel.h"
#include "app/pets/DisplayText.h"
#include "app/windows/AppStyle.h"
#include "app/windows/ToastCapsule.h"
#include "app/windows/WrappingLabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace pomelet {

namespace {

// Partner names and server texts reach these lines.
constexpr int shownLimit = 300;

} // namespace

MenuHeader::MenuHeader(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("Pomelet"), this);
    title->setFont(AppStyle::headline());
    lines->addWidget(title);
    m_status = new WrappingLabel(this);
    m_status->setFont(AppStyle::subheadline());
    m_status->setColour(AppStyle::secondary());
    lines->addWidget(m_status);
    m_connection = new WrappingLabel(this);
    m_connection->setFont(AppStyle::caption());
    m_connection->setColour(AppStyle::orange());
    lines->addWidget(m_connection);
    // A taller toast column leaves the lines at the top.
    lines->addStretch(1);
    row->addLayout(lines, 1);

    m_toast = new ToastCapsule(this);
    // Qt lays out by boxes, not baselines: lower the capsule so its text sits on the title's.
    const int drop = QFontMetrics(title->font()).ascent() - QFontMetrics(m_toast->font()).ascent() -
                     m_toast->contentsMargins().top();
    row->addSpacing(8);
    auto *toastColumn = new QVBoxLayout;
    // With a title ascent of 15, a toast ascent of 11 and a top margin of 2, the drop is 2. A
    // capsule whose text already sits lower gives a negative drop, which is held at 0.
    toastColumn->setContentsMargins(0, std::max(0, drop), 0, 0);
    toastColumn->addWidget(m_toast, 0, Qt::AlignRight | Qt::AlignTop);
    toastColumn->addStretch(1);
    row->addLayout(toastColumn);

    // The clock is included so that a status whose wording depends on the time does not go stale
    // between other changes.
    for (auto changed : {&AppModel::sessionChanged, &AppModel::partnerChanged,
                         &AppModel::connectionChanged, &AppModel::nowChanged})
        connect(&m_model, changed, this, &MenuHeader::refreshLines);
    connect(&m_model, &AppModel::toastChanged, this,
            [this] { m_toast->showToast(m_model.toast()); });
    refreshLines();
    m_toast->showToast(m_model.toast());
}

void MenuHeader::refreshLines()
{
    const QString status = m_model.partnerStatusLine();
    // Only the shown line is shortened; the tooltip carries the whole status.
    m_status->setText(DisplayText::cut(status, shownLimit));
    m_status->setToolTip(status);
    const std::optional<QString> connection = m_model.connectionLine();
    // Without a connection line the label is hidden, so it takes no room in the column, and its
    // old text is cleared.
    m_connection->setVisible(connection.has_value());
    m_connection->setText(connection ? DisplayText::cut(*connection, shownLimit) : QString());
}

} // namespace pomelet
