// The menu's header: the title "Pomelet", the partner's status, the connection line while
// there is one (orange), and the toast at the right, its text on the title's baseline.
#pragma once

#include <QWidget>

namespace pomelet {

class AppModel;
class ToastCapsule;
class WrappingLabel;

class MenuHeader : public QWidget
{
    Q_OBJECT

public:
    // The controller must outlive the header.
    explicit MenuHeader(AppModel &model, QWidget *parent = nullptr);

    WrappingLabel *statusLine() const { return m_status; }
    WrappingLabel *connectionLine() const { return m_connection; }
    ToastCapsule *toast() const { return m_toast; }

private:
    void refreshLines();

    AppModel &m_model;
    WrappingLabel *m_status = nullptr;
    WrappingLabel *m_connection = nullptr;
    ToastCapsule *m_toast = nullptr;
};

} // namespace pomelet
