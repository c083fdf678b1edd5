// The menu's block while this computer is not paired: the user's name, "Create a room", and a
// code field with "Join". "Join" needs a code of six characters or more (blanks at either end
// do not count); Return in the code field joins whatever was typed. Both pairing buttons are
// off and a spinner shows while a request runs. The typed code lives as long as the block.
#pragma once

#include <QWidget>

class QLineEdit;
class QProgressBar;
class QPushButton;

namespace pomelet {

class AppModel;

class PairingView : public QWidget
{
    Q_OBJECT

public:
    // The controller must outlive the view.
    explicit PairingView(AppModel &model, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    QPushButton *createButton() const { return m_create; }
    QLineEdit *codeField() const { return m_code; }
    QPushButton *joinButton() const { return m_join; }
    QProgressBar *spinner() const { return m_spinner; }

private:
    void join();
    void refreshName();
    void refreshEnabling();

    AppModel &m_model;
    QLineEdit *m_name = nullptr;
    QPushButton *m_create = nullptr;
    QLineEdit *m_code = nullptr;
    QPushButton *m_join = nullptr;
    QProgressBar *m_spinner = nullptr;
};

} // namespace pomelet
