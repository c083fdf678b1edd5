/*
 * Builds four sections of controls and keeps them in step with the controller. A user's action
 * calls a controller setter or operation, and the controller's change signals lead back to the
 * refresh methods, which copy its state into the controls. The actions hang on signals that only
 * the user causes, such as clicked, activated and textEdited, so a refresh that sets a control
 * does not call the setter again. The sections must be built before the first refresh, because the
 * refreshes use their widgets without checking them.
 */
#include "app/windows/SettingsView.h"

#include "app/controller/AppModel.h"
#include "app/controller/Updater.h"
#include "app/overlay/Displays.h"
#include "app/pets/DisplayText.h"
#include "app/windows/AppStyle.h"
#include "app/windows/DisplayChoices.h"
#include "app/windows/ServerEntry.h"
#include "app/windows/WrappingLabel.h"
#include "core/net/ServerConfig.h"
#include "core/records/SemVer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace pomelet {

namespace {

// Changes only the text colour of the label's own palette. Wrapping is on by default here; callers
// that need a single line turn it off afterwards.
QLabel *caption(const QString &text, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(AppStyle::caption());
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QLabel *secondaryCaption(const QString &text, QWidget *parent)
{
    return caption(text, AppStyle::secondary(), parent);
}

// The title is converted with its length, so it needs no terminating zero byte. The cast drops any
// fraction of a point: 120.5 would read as 120.
QString roamBandLabel(RoamBand band)
{
    return QString::fromUtf8(title(band).data(), qsizetype(title(band).size())) +
           QStringLiteral(" — ") + QString::number(qint64(points(band))) + QStringLiteral(" pt");
}

QString petScaleLabel(PetScale scale)
{
    return QString::fromUtf8(title(scale).data(), qsizetype(title(scale).size()));
}

// The object name comes from the visible title, "Server" giving "serverSection", so rewording a
// title also changes the name by which the box is found.
QGroupBox *section(const QString &title, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(title.toLower() + QStringLiteral("Section"));
    return box;
}

} // namespace

SettingsView::SettingsView(AppModel &model, QWidget *parent)
    : QWidget(parent), m_model(model), m_screens(model.environment().overlay.screens)
{
    setWindowTitle(QStringLiteral("Pomelet Settings"));
    auto *layout = new QVBoxLayout(this);
    // As wide as the form and as tall as its content; the user does not resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // In a vertical layout a strut sets a minimum width. Without it the fixed size would shrink to
    // whatever the controls ask for.
    layout->addStrut(formWidth);
    layout->addWidget(serverSection());
    layout->addWidget(generalSection());
    layout->addWidget(petsSection());
    layout->addWidget(roomSection());

    // The slots and refreshes below use the widgets made by the four sections, so this part has to
    // stay after them. readDisplays also fills the display box.
    connectModel();
    readDisplays();
    refreshServer();
    refreshLaunchAtLogin();
    refreshUpdates();
    refreshPets();
    refreshRoom();
}

SettingsView::~SettingsView() = default;

// The guarded pointer becomes null when the box is deleted. That happens through deleteLater, so
// just after a button is clicked the finished box can still be returned.
QMessageBox *SettingsView::leaveConfirmation() const
{
    return m_confirmLeave.data();
}

QWidget *SettingsView::serverSection()
{
    auto *box = section(QStringLiteral("Server"), this);
    auto *form = new QFormLayout(box);

    m_serverField = new QLineEdit(box);
    m_serverField->setObjectName(QStringLiteral("serverField"));
    m_serverField->setPlaceholderText(QString::fromStdString(ServerConfig::defaultBaseURL()));
    // textChanged also fires for setText, so the Save button follows both typing and the reset in
    // showEvent. refreshServer uses widgets created further down, so the field must not be given a
    // text before they exist.
    connect(m_serverField, &QLineEdit::textChanged, this, &SettingsView::refreshServer);
    // textEdited fires for the user's edits only; a text set by the program leaves the error line
    // as it is.
    connect(m_serverField, &QLineEdit::textEdited, this, [this] { m_serverError->hide(); });
    // Return goes straight to saveServer and does not depend on the Save button being enabled.
    connect(m_serverField, &QLineEdit::returnPressed, this, &SettingsView::saveServer);
    form->addRow(QStringLiteral("Server URL"), m_serverField);

    // A refused text may be one long word: it wraps inside it rather than widen the window.
    m_serverError = new WrappingLabel(box);
    m_serverError->setFont(AppStyle::caption());
    m_serverError->setColour(AppStyle::orange());
    m_serverError->setObjectName(QStringLiteral("serverError"));
    m_serverError->hide();
    form->addRow(m_serverError);

    auto *row = new QHBoxLayout;
    m_saveButton = new QPushButton(QStringLiteral("Save"), box);
    m_saveButton->setObjectName(QStringLiteral("saveServer"));
    connect(m_saveButton, &QPushButton::clicked, this, &SettingsView::saveServer);
    row->addWidget(m_saveButton);
    row->addStretch(1);
    // Created empty; refreshServer writes the address in use.
    m_inUse = secondaryCaption(QString(), box);
    m_inUse->setObjectName(QStringLiteral("serverInUse"));
    m_inUse->setWordWrap(false);
    m_inUse->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_inUse);
    form->addRow(row);

    m_overrideNote = caption(QStringLiteral("POMELET_SERVER is set and overrides this setting."),
                             AppStyle::orange(), box);
    m_overrideNote->setObjectName(QStringLiteral("overrideNote"));
    form->addRow(m_overrideNote);
    m_newServerNote =
        secondaryCaption(QStringLiteral("A new server applies the next time you pair."), box);
    m_newServerNote->setObjectName(QStringLiteral("newServerNote"));
    form->addRow(m_newServerNote);
    return box;
}

QWidget *SettingsView::generalSection()
{
    auto *box = section(QStringLiteral("General"), this);
    auto *column = new QVBoxLayout(box);

    m_showPet = new QCheckBox(QStringLiteral("Show pet on screen"), box);
    m_showPet->setObjectName(QStringLiteral("showPet"));
    connect(m_showPet, &QCheckBox::clicked, this, [this](bool on) { m_model.setShowPet(on); });
    column->addWidget(m_showPet);

    m_launchAtLogin = new QCheckBox(QStringLiteral("Launch at login"), box);
    m_launchAtLogin->setObjectName(QStringLiteral("launchAtLogin"));
    // The state is read back at once instead of waiting for a signal: if launchesAtLogin still
    // gives the old answer after the request, the tick returns to it.
    connect(m_launchAtLogin, &QCheckBox::clicked, this, [this](bool on) {
        m_model.setLaunchAtLogin(on);
        refreshLaunchAtLogin();
    });
    column->addWidget(m_launchAtLogin);

    m_showInTaskbar = new QCheckBox(QStringLiteral("Show in taskbar"), box);
    m_showInTaskbar->setObjectName(QStringLiteral("showInTaskbar"));
    // The controller's name for this setting is showInDock; refreshPets reads it back under the
    // same name.
    connect(m_showInTaskbar, &QCheckBox::clicked, this,
            [this](bool on) { m_model.setShowInDock(on); });
    column->addWidget(m_showInTaskbar);
    column->addWidget(secondaryCaption(
        QStringLiteral("For when the panel hides the tray icon. Opening Pomelet again from the "
                       "application menu also shows the menu."),
        box));

    auto *row = new QHBoxLayout;
    m_checkForUpdates = new QPushButton(QStringLiteral("Check for Updates…"), box);
    m_checkForUpdates->setObjectName(QStringLiteral("checkForUpdates"));
    connect(m_checkForUpdates, &QPushButton::clicked, this,
            [this] { m_model.updater().checkNow(); });
    row->addWidget(m_checkForUpdates);
    row->addStretch(1);
    auto *version = secondaryCaption(
        QStringLiteral("Version ") + QString::fromStdString(appVersionString()), box);
    version->setObjectName(QStringLiteral("version"));
    version->setWordWrap(false);
    row->addWidget(version);
    column->addLayout(row);
    return box;
}

QWidget *SettingsView::petsSection()
{
    auto *box = section(QStringLiteral("Pets"), this);
    auto *form = new QFormLayout(box);

    m_display = new QComboBox(box);
    m_display->setObjectName(QStringLiteral("display"));
    // activated is not emitted when refreshDisplays rebuilds the list, so a rebuild never stores a
    // display.
    connect(m_display, &QComboBox::activated, this, &SettingsView::displayChosen);
    form->addRow(QStringLiteral("Display"), m_display);

    m_roamingArea = new QComboBox(box);
    m_roamingArea->setObjectName(QStringLiteral("roamingArea"));
    // Items are added in the order of allRoamBands, so an item's index is also its index in that
    // array. The handler below and refreshPets both rely on this; sorting or inserting items would
    // select the wrong band.
    for (RoamBand band : allRoamBands)
        m_roamingArea->addItem(roamBandLabel(band));
    connect(m_roamingArea, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && std::size_t(index) < allRoamBands.size())
            m_model.setRoamBand(allRoamBands[std::size_t(index)]);
    });
    form->addRow(QStringLiteral("Roaming area"), m_roamingArea);

    m_petSize = new QComboBox(box);
    m_petSize->setObjectName(QStringLiteral("petSize"));
    // The same pairing of item index and array index holds for allPetScales.
    for (PetScale scale : allPetScales)
        m_petSize->addItem(petScaleLabel(scale));
    connect(m_petSize, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && std::size_t(index) < allPetScales.size())
            m_model.setPetScale(allPetScales[std::size_t(index)]);
    });
    form->addRow(QStringLiteral("Pet size"), m_petSize);

    form->addRow(secondaryCaption(
        QStringLiteral("All three are local to this computer; your partner keeps her own. "
                       "Automatic keeps the pets about a tenth of the screen tall, so they are "
                       "not huge on a laptop."),
        box));
    return box;
}

QWidget *SettingsView::roomSection()
{
    auto *box = section(QStringLiteral("Room"), this);
    auto *form = new QFormLayout(box);
    // The profile is read once, here; no refresh updates this label, unlike the status below it.
    m_profile = new QLabel(QString::fromStdString(m_model.profile()), box);
    m_profile->setObjectName(QStringLiteral("profile"));
    m_profile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QStringLiteral("Profile"), m_profile);
    m_status = new QLabel(box);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    form->addRow(QStringLiteral("Status"), m_status);

    m_leave = new QPushButton(QStringLiteral("Leave room…"), box);
    m_leave->setObjectName(QStringLiteral("leaveRoom"));
    connect(m_leave, &QPushButton::clicked, this, &SettingsView::confirmLeave);
    auto *row = new QHBoxLayout;
    row->addWidget(m_leave);
    row->addStretch(1);
    form->addRow(row);
    return box;
}

// Each signal leads to the refresh that shows its setting. The view is the receiver of every
// connection, so they all end when it is destroyed.
void SettingsView::connectModel()
{
    connect(&m_model, &AppModel::serverURLSettingChanged, this, &SettingsView::refreshServer);
    // A session change touches two sections: the server address in use and the pairing note, then
    // the status and the Leave button.
    connect(&m_model, &AppModel::sessionChanged, this, [this] {
        refreshServer();
        refreshRoom();
    });
    connect(&m_model, &AppModel::partnerChanged, this, &SettingsView::refreshRoom);
    connect(&m_model, &AppModel::connectionChanged, this, &SettingsView::refreshRoom);
    connect(&m_model, &AppModel::showPetChanged, this, &SettingsView::refreshPets);
    connect(&m_model, &AppModel::showInDockChanged, this, &SettingsView::refreshPets);
    // A new choice only needs the list rebuilt from the displays already read; a screen change
    // goes through readDisplays, which asks the source again.
    connect(&m_model, &AppModel::petDisplayUUIDChanged, this, &SettingsView::refreshDisplays);
    connect(&m_model, &AppModel::roamBandChanged, this, &SettingsView::refreshPets);
    connect(&m_model, &AppModel::petScaleChanged, this, &SettingsView::refreshPets);
    connect(&m_model, &AppModel::launchAtLoginChanged, this, &SettingsView::refreshLaunchAtLogin);
    // The environment may have no screen source; the display list is then built from no connected
    // displays.
    if (m_screens)
        connect(m_screens, &ScreenSource::changed, this, &SettingsView::readDisplays);
}

void SettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimised window is
    // restored. Returning here keeps a half-typed server text, which the lines below would replace
    // with the stored one.
    if (event->spontaneous())
        return;
    m_serverField->setText(m_model.serverURLSetting());
    m_serverError->hide();
    readDisplays();
    // setText emits nothing when the text is unchanged, so the server section is refreshed
    // explicitly.
    refreshServer();
    refreshLaunchAtLogin();
    // No signal is connected for the updater's state, so it is read only at construction and at
    // each showing.
    refreshUpdates();
}

// The stored text is the trimmed one from the outcome. On a refusal the controller's setting is
// left alone and the field keeps what was typed, so the user can correct it.
void SettingsView::saveServer()
{
    const ServerEntry::Outcome outcome = ServerEntry::save(m_serverField->text());
    if (const auto *refused = std::get_if<ServerEntry::Refuse>(&outcome)) {
        // The line under the field gets a text cut to the banner's limit, while the controller is
        // handed the full message.
        m_serverError->setText(DisplayText::cut(refused->message, AppModel::bannerLimit));
        m_serverError->show();
        m_model.setErrorMessage(refused->message);
        return;
    }
    m_serverError->hide();
    // Outcome has just two alternatives and Refuse has returned above, so this get cannot throw.
    m_model.setServerURLSetting(std::get<ServerEntry::Store>(outcome).text);
}

void SettingsView::refreshServer()
{
    // Runs on every change of the field. With nothing stored and an empty field Save is disabled;
    // typing "h" enables it, and clearing a stored address enables it too, since saving a blank
    // text removes the override.
    m_saveButton->setEnabled(m_serverField->text() != m_model.serverURLSetting());
    m_inUse->setText(QStringLiteral("In use: ") +
                     QString::fromStdString(m_model.effectiveServerURL()));
    m_overrideNote->setVisible(m_model.serverOverriddenByEnvironment());
    m_newServerNote->setVisible(m_model.isPaired());
}

// Outside an installed copy the box is both disabled and unticked, and the controller is not asked
// for its login state.
void SettingsView::refreshLaunchAtLogin()
{
    const bool installed =
        m_model.environment().installation == AppEnvironment::Installation::Installed;
    m_launchAtLogin->setEnabled(installed);
    m_launchAtLogin->setChecked(installed && m_model.launchesAtLogin());
}

void SettingsView::refreshUpdates()
{
    m_checkForUpdates->setEnabled(m_model.updater().isEnabled());
}

void SettingsView::readDisplays()
{
    m_displays = m_screens ? Displays::connected(*m_screens) : std::vector<DisplayInfo>();
    refreshDisplays();
}

// Rebuilds the whole list, since the entries depend on both the connected displays and the stored
// choice. Each item carries its uuid as data, which displayChosen reads back.
void SettingsView::refreshDisplays()
{
    const auto entries = DisplayChoices::choices(m_displays, m_model.petDisplayUUID());
    const QString selected = DisplayChoices::selection(m_displays, m_model.petDisplayUUID());
    m_display->clear();
    for (const DisplayChoices::Choice &entry : entries) {
        m_display->addItem(entry.label, entry.uuid);
        // The entry just added is the last one, hence count minus one. If no entry matches, the
        // box stays on the first, which it selects by itself when filled from empty.
        if (entry.uuid == selected)
            m_display->setCurrentIndex(m_display->count() - 1);
    }
}

// Serves several signals, so one changed setting rewrites all four controls. The position in the
// array is the item index: the third band gives 2.
void SettingsView::refreshPets()
{
    m_showPet->setChecked(m_model.showPet());
    m_showInTaskbar->setChecked(m_model.showInDock());
    const auto band = std::find(allRoamBands.begin(), allRoamBands.end(), m_model.roamBand());
    m_roamingArea->setCurrentIndex(int(band - allRoamBands.begin()));
    const auto scale = std::find(allPetScales.begin(), allPetScales.end(), m_model.petScale());
    m_petSize->setCurrentIndex(int(scale - allPetScales.begin()));
}

void SettingsView::refreshRoom()
{
    m_status->setText(m_model.partnerStatusLine());
    m_leave->setVisible(m_model.isPaired());
    // refreshServer sets this note as well; it is repeated here because partner and connection
    // changes reach only this method.
    m_newServerNote->setVisible(m_model.isPaired());
}

// Stores what storedFor makes of the item's uuid, not the uuid as shown. A negative index means no
// item.
void SettingsView::displayChosen(int index)
{
    if (index < 0)
        return;
    m_model.setPetDisplayUUID(DisplayChoices::storedFor(m_display->itemData(index).toString()));
}

void SettingsView::confirmLeave()
{
    // One confirmation at a time: while a box exists, another click on the button does nothing.
    if (m_confirmLeave)
        return;
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Leave this room?"),
                                QStringLiteral("Leave this room?"), QMessageBox::Cancel, this);
    box->setObjectName(QStringLiteral("leaveConfirmation"));
    box->setInformativeText(
        QStringLiteral("Your pets stop visiting each other. You can pair again with a new code."));
    QPushButton *leave = box->addButton(QStringLiteral("Leave"), QMessageBox::DestructiveRole);
    leave->setObjectName(QStringLiteral("confirmLeave"));
    // Cancel is the default button, so pressing Return does not leave the room.
    box->setDefaultButton(QMessageBox::Cancel);
    // Deleting the finished box also clears m_confirmLeave, without which the check above would
    // block every later confirmation.
    connect(box, &QMessageBox::finished, box, &QObject::deleteLater);
    // Only a click on the Leave button itself acts; Cancel and closing the box change nothing.
    connect(box, &QMessageBox::buttonClicked, this, [this, leave](QAbstractButton *button) {
        if (button == leave)
            m_model.leaveRoom();
    });
    m_confirmLeave = box;
    // open returns at once and the answer arrives through the signals, so they are connected
    // before it.
    box->open();
}

} // namespace pomelet
