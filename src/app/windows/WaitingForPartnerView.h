// The menu's block while paired without a partner: the room code to share with a "Copy"
// button (it reads "Copied" once used, for as long as the block stays), or "Waiting for your
// partner…" while no code is known, and "Leave room".
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace pomelet {

class AppModel;

class WaitingForPartnerView : public QWidget
{
    Q_OBJECT

public:
    // The controller must outlive the view.
    explicit WaitingForPartnerView(AppModel &model, QWidget *parent = nullptr);

    QLabel *codeLabel() const { return m_code; }
    QPushButton *copyButton() const { return m_copy; }
    QLabel *waitingLabel() const { return m_waiting; }
    QToolButton *leaveButton() const { return m_leave; }
    bool isCopied() const { return m_copied; }

private:
    void copy();
    void refresh();
    void refreshCopyButton();

    AppModel &m_model;
    QWidget *m_codePanel = nullptr;
    QLabel *m_code = nullptr;
    QPushButton *m_copy = nullptr;
    QLabel *m_waiting = nullptr;
    QToolButton *m_leave = nullptr;
    bool m_copied = false;
};

} // namespace pomelet
