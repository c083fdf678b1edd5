// The "Pomelet Settings" window: one form, 440 wide and as tall as its content, in four
// sections (Server, General, Pets, Room). Every control binds a controller setting or calls a
// controller operation; the view keeps only the server text being typed, the connected
// displays and whether the leave confirmation is open. Each time it is shown the server field
// takes the stored override and the display list is read again; the display list also follows
// every screen change while the window exists.
//
// A server text that is not an http(s) address is refused: nothing is stored, the menu's
// error banner shows why, and so does a line under the field until the text is edited again.
// Controls are found by object name (see the .cpp), so tests reach them without accessors.
#pragma once

#include "app/overlay/DisplayInfo.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;

namespace pomelet {

class AppModel;
class ScreenSource;
class WrappingLabel;

class SettingsView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int formWidth = 440;

    // The controller must outlive the view; the screens are the controller's overlay's.
    explicit SettingsView(AppModel &model, QWidget *parent = nullptr);
    ~SettingsView() override;

    // The open "Leave this room?" confirmation, else null.
    QMessageBox *leaveConfirmation() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *serverSection();
    QWidget *generalSection();
    QWidget *petsSection();
    QWidget *roomSection();
    void connectModel();

    void saveServer();
    void refreshServer();
    void refreshLaunchAtLogin();
    void refreshUpdates();
    void readDisplays();
    void refreshDisplays();
    void refreshPets();
    void refreshRoom();
    void displayChosen(int index);
    void confirmLeave();

    AppModel &m_model;
    const ScreenSource *m_screens;
    std::vector<DisplayInfo> m_displays;

    QLineEdit *m_serverField = nullptr;
    QPushButton *m_saveButton = nullptr;
    QLabel *m_inUse = nullptr;
    WrappingLabel *m_serverError = nullptr;
    QLabel *m_overrideNote = nullptr;
    QLabel *m_newServerNote = nullptr;
    QCheckBox *m_showPet = nullptr;
    QCheckBox *m_launchAtLogin = nullptr;
    QCheckBox *m_showInTaskbar = nullptr;
    QPushButton *m_checkForUpdates = nullptr;
    QComboBox *m_display = nullptr;
    QComboBox *m_roamingArea = nullptr;
    QComboBox *m_petSize = nullptr;
    QLabel *m_profile = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_leave = nullptr;
    QPointer<QMessageBox> m_confirmLeave;
};

} // namespace pomelet
