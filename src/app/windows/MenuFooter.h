// The menu's footer: the "Show pet on screen" switch bound to the controller, and the row of
// buttons that ask for the Pet Studio, the settings window or quitting.
#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QToolButton;

namespace pomelet {

class AppModel;

class MenuFooter : public QWidget
{
    Q_OBJECT

public:
    // The controller must outlive the footer.
    explicit MenuFooter(AppModel &model, QWidget *parent = nullptr);

    QCheckBox *showPetSwitch() const { return m_showPet; }
    QToolButton *studioButton() const { return m_studio; }
    QToolButton *settingsButton() const { return m_settings; }
    QToolButton *quitButton() const { return m_quit; }

Q_SIGNALS:
    // "studio" or "settings".
    void windowRequested(const QString &id);
    void quitRequested();

private:
    AppModel &m_model;
    QCheckBox *m_showPet = nullptr;
    QToolButton *m_studio = nullptr;
    QToolButton *m_settings = nullptr;
    QToolButton *m_quit = nullptr;
};

} // namespace pomelet
