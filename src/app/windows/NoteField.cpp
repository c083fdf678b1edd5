/*
 * Passes what is typed through the note rules and hands it to the controller. Each text change
 * either shortens the field or updates the send button, and Return and the button share one send
 * path.
 */
#include "app/windows/NoteField.h"

#include "app/controller/AppModel.h"
#include "app/windows/Icons.h"
#include "app/windows/NoteText.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace pomelet {

NoteField::NoteField(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("noteField"));
    m_field->setPlaceholderText(QStringLiteral("Leave a note…"));
    m_field->setClearButtonEnabled(false);
    row->addWidget(m_field, 1);
    m_send = new QPushButton(Icons::symbol(QStringLiteral("paperplane.fill")), QString(), this);
    m_send->setObjectName(QStringLiteral("sendNote"));
    m_send->setToolTip(QStringLiteral("Send"));
    m_send->setEnabled(false);
    row->addWidget(m_send);

    connect(m_field, &QLineEdit::textChanged, this, &NoteField::textChanged);
    connect(m_field, &QLineEdit::returnPressed, this, &NoteField::send);
    connect(m_send, &QPushButton::clicked, this, &NoteField::send);
}

void NoteField::textChanged(const QString &text)
{
    const QString limited = NoteText::limited(text);
    // Setting the shortened text raises textChanged again; that inner call updates the button, so
    // this one must stop.
    if (limited != text) {
        m_field->setText(limited); // comes back here once, already within the limit
        return;
    }
    m_send->setEnabled(NoteText::canSend(text));
}

void NoteField::send()
{
    const QString text = m_field->text();
    // Taken before sending, so the answer describes the connection the note was handed to.
    const bool wouldBeDropped =
        m_model.hasPartner() && !m_model.connection().is<ConnectionState::Connected>();
    m_model.sendNote(text);
    if (wouldBeDropped && NoteText::canSend(text))
        return;
    // Clearing also disables the button through textChanged. Return can get here with only blanks,
    // which are cleared even while disconnected.
    m_field->clear();
}

} // namespace pomelet
