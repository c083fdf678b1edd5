// The menu's one-line note to the partner: a field limited to 140 user-perceived characters
// and a send button, enabled while the text holds more than spaces and tabs. Return or the
// button hands the text to the controller. The field is emptied afterwards, except when a
// partner is there but the connection is down: the note was not sent then, and the text stays
// so it can be sent once the connection is back.
#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace pomelet {

class AppModel;

class NoteField : public QWidget
{
    Q_OBJECT

public:
    // The controller must outlive the field.
    explicit NoteField(AppModel &model, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QPushButton *sendButton() const { return m_send; }

private:
    void textChanged(const QString &text);
    void send();

    AppModel &m_model;
    QLineEdit *m_field = nullptr;
    QPushButton *m_send = nullptr;
};

} // namespace pomelet
