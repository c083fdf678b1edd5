/*
 * Builds the form for someone without a room: a name, a button that creates a room, and a code
 * field with its join button. Name edits go to the controller as they are typed, and creating or
 * joining calls it directly. Its busy flag and the typed code together decide which buttons work
 * and whether the spinner shows, so one method sets all three.
 */
#include "app/windows/PairingView.h"

#include "app/controller/AppModel.h"
#include "app/windows/AppStyle.h"
#include "app/windows/Icons.h"
#include "app/windows/PairingRules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace pomelet {

namespace {

// The bordered-prominent style: the accent as the button's colour.
void makeProminent(QPushButton &button)
{
    QPalette palette = button.palette();
    palette.setColor(QPalette::Button, AppStyle::accent());
    // Highlighted text is the palette's colour for text on a selection, so it is used on the
    // accent in place of the normal button text.
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::HighlightedText));
    button.setPalette(palette);
}

} // namespace

PairingView::PairingView(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *intro = new QLabel(
        QStringLiteral("Pair with your partner so your pets can visit each other's screens."),
        this);
    intro->setWordWrap(true);
    intro->setFont(AppStyle::callout());
    QPalette secondary = intro->palette();
    secondary.setColor(QPalette::WindowText, AppStyle::secondary());
    intro->setPalette(secondary);
    column->addWidget(intro);

    m_name = new QLineEdit(this);
    m_name->setPlaceholderText(QStringLiteral("Your name"));
    column->addWidget(m_name);
    // The textEdited signal is raised by the user's typing but not by setText, so a name written
    // back by refreshName is not sent to the controller again.
    connect(m_name, &QLineEdit::textEdited, &m_model, &AppModel::setMyName);
    connect(&m_model, &AppModel::myNameChanged, this, &PairingView::refreshName);
    refreshName();

    m_create = new QPushButton(Icons::symbol(QStringLiteral("plus.circle.fill")),
                               QStringLiteral("Create a room"), this);
    makeProminent(*m_create);
    column->addWidget(m_create);
    connect(m_create, &QPushButton::clicked, &m_model, [this] { m_model.createRoom(); });

    auto *joinRow = new QHBoxLayout;
    m_code = new QLineEdit(this);
    m_code->setPlaceholderText(QStringLiteral("Code, e.g. K7PX2M"));
    m_code->setFont(AppStyle::monospaced());
    m_join = new QPushButton(QStringLiteral("Join"), this);
    joinRow->addWidget(m_code, 1);
    joinRow->addWidget(m_join);
    column->addLayout(joinRow);
    // Here textChanged is used, so the join button also follows a code set by the program.
    connect(m_code, &QLineEdit::textChanged, this, &PairingView::refreshEnabling);
    // Return joins whatever was typed; the controller ignores it while a request runs.
    connect(m_code, &QLineEdit::returnPressed, this, &PairingView::join);
    connect(m_join, &QPushButton::clicked, this, &PairingView::join);

    m_spinner = new QProgressBar(this);
    // Equal minimum and maximum put the bar in its busy mode, which moves without showing a
    // percentage.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setMaximumSize(60, 8);
    column->addWidget(m_spinner);
    connect(&m_model, &AppModel::busyChanged, this, &PairingView::refreshEnabling);
    // Called once all three widgets it touches exist; it also gives the empty form its first
    // state, with Join disabled.
    refreshEnabling();
}

void PairingView::join()
{
    // The text goes over exactly as typed; trimming for the length check affects only the button.
    m_model.join(m_code->text());
}

void PairingView::refreshName()
{
    // Only a change from elsewhere is written back, so typing keeps the cursor where it is.
    if (m_name->text() != m_model.myName())
        m_name->setText(m_model.myName());
}

void PairingView::refreshEnabling()
{
    const bool busy = m_model.isBusy();
    m_create->setEnabled(!busy);
    // Both conditions are needed: a long enough code does not enable Join during a request, and
    // when the request ends the code is measured again.
    m_join->setEnabled(!busy && PairingRules::isLongEnoughToJoin(m_code->text()));
    m_spinner->setVisible(busy);
}

} // namespace pomelet
