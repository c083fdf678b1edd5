// The settings window against a real controller: the server field and its check, the notes
// that follow the environment and the pairing, the toggles, the display picker with a saved
// display that is not connected and screens that come and go, and leaving the room.
#include "app/windows/SettingsView.h"

#include "app/windows/AppShell.h"
#include "app/windows/WrappingLabel.h"

#include "QtPrinters.h"
#include "TogetherFixture.h"
#include "core/net/ServerConfig.h"
#include "core/records/SemVer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

using namespace pomelet;

namespace {

const QString serverKey = QStringLiteral("serverURL");
const QString displayKey = QStringLiteral("pomelet.default.petDisplay");

// Returns the entries in order, so a test compares the whole list and notices an extra or
// misplaced one.
QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

class SettingsViewTest : public test::TogetherFixture
{
protected:
    // The view is really shown, because showing it reads the stored override. It works on the
    // model passed in, so the tests declare it after the model and it is destroyed first.
    std::unique_ptr<SettingsView> shown(AppModel &of)
    {
        auto view = std::make_unique<SettingsView>(of);
        view->show();
        return view;
    }
    // Finds a widget by type and object name. A missing one is reported by name before the null
    // pointer goes back to the caller.
    template <class T>
    static T *child(const SettingsView &view, const char *name)
    {
        T *found = view.findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static bool visible(const SettingsView &view, const char *name)
    {
        // isVisibleTo asks whether the widget would show along with the window, so the answer
        // depends on hiding inside the window and not on the window itself being on screen.
        return child<QWidget>(view, name)->isVisibleTo(&view);
    }
};

} // namespace

// ----------------------------------------------------------------------------------------------
// Server

TEST_F(SettingsViewTest, anAddressThatIsNotHttpIsRefusedInTheWindowAndTheBannerAndNothingStored)
{
    auto free = unpaired();
    harness.settings->setText(serverKey, QStringLiteral("https://kept.example"));
    auto view = shown(*free);
    QLineEdit *field = child<QLineEdit>(*view, "serverField");
    EXPECT_EQ(field->text(), QStringLiteral("https://kept.example"));
    EXPECT_EQ(field->placeholderText(), QString::fromStdString(ServerConfig::defaultBaseURL()));

    field->setText(QStringLiteral("ftp://x.example"));
    // setText alone emits textChanged but not textEdited, so the test sends the signal that typing
    // would.
    Q_EMIT field->textEdited(field->text());
    child<QPushButton>(*view, "saveServer")->click();
    const QString refused = QStringLiteral("“ftp://x.example” isn't a valid http(s) URL.");
    EXPECT_EQ(free->errorMessage(), refused);
    EXPECT_TRUE(visible(*view, "serverError"));
    EXPECT_EQ(child<WrappingLabel>(*view, "serverError")->text(), refused);
    // The refusal must leave both sides alone: the stored address stays, and the typed text
    // remains in the field for correcting.
    EXPECT_EQ(harness.settings->text(serverKey), QStringLiteral("https://kept.example"));
    EXPECT_EQ(field->text(), QStringLiteral("ftp://x.example"));

    // A huge text is cut in the window as in the banner, and the window keeps its width.
    const int width = view->width();
    field->setText(QStringLiteral("ftp://") + QString(5000, QLatin1Char('x')));
    // Return in the field leads to the same check as the Save button.
    Q_EMIT field->returnPressed();
    // The limit counts the characters kept and the ellipsis comes on top, hence the + 1.
    EXPECT_EQ(free->errorMessage()->size(), AppModel::bannerLimit + 1) << "cut, with an ellipsis";
    EXPECT_EQ(child<WrappingLabel>(*view, "serverError")->text(), *free->errorMessage());
    // A label that grew would widen the window only when the pending layout events run, so they
    // run before the width is compared.
    QApplication::processEvents();
    EXPECT_EQ(view->width(), width);

    // Editing again takes the window's line away; the banner stays until dismissed.
    field->setText(QStringLiteral("ftp://x.example/"));
    // The text is still not an http address, so the line goes because of the edit and not because
    // the address became valid.
    Q_EMIT field->textEdited(field->text());
    EXPECT_FALSE(visible(*view, "serverError"));
}

TEST_F(SettingsViewTest, saveStoresTheTrimmedTextAndStaysEnabledWhileTheFieldDiffers)
{
    // The variable would win over the stored address, and the line about the server in use would
    // name the test server instead.
    harness.variables.erase("POMELET_SERVER");
    auto free = unpaired();
    harness.settings->setText(serverKey, QStringLiteral("https://a.example"));
    auto view = shown(*free);
    QLineEdit *field = child<QLineEdit>(*view, "serverField");
    QPushButton *save = child<QPushButton>(*view, "saveServer");
    EXPECT_FALSE(save->isEnabled());

    // One trailing space is enough to differ from the stored text. Saving trims it for the store
    // but not in the field, so the two still differ afterwards and the button stays enabled.
    field->setText(QStringLiteral("https://a.example "));
    Q_EMIT field->textEdited(field->text());
    EXPECT_TRUE(save->isEnabled());
    save->click();
    EXPECT_EQ(harness.settings->text(serverKey), QStringLiteral("https://a.example"));
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(child<QLabel>(*view, "serverInUse")->text(),
              QStringLiteral("In use: https://a.example"));

    // Only spaces remove the override; the field keeps them and "In use" falls back.
    field->setText(QStringLiteral("   "));
    Q_EMIT field->textEdited(field->text());
    Q_EMIT field->returnPressed();
    // No override means an absent key, not an empty text.
    EXPECT_EQ(harness.settings->text(serverKey), std::nullopt);
    EXPECT_EQ(field->text(), QStringLiteral("   "));
    EXPECT_EQ(child<QLabel>(*view, "serverInUse")->text(),
              QStringLiteral("In use: ") + QString::fromStdString(ServerConfig::defaultBaseURL()));
}

TEST_F(SettingsViewTest, eachShowingReadsTheStoredOverrideAgain)
{
    auto free = unpaired();
    auto view = shown(*free);
    QLineEdit *field = child<QLineEdit>(*view, "serverField");
    // This text is not saved, so it has to give way to the stored address at the next showing.
    field->setText(QStringLiteral("https://half.typed"));
    view->hide();
    harness.settings->setText(serverKey, QStringLiteral("https://b.example"));
    view->show();
    EXPECT_EQ(field->text(), QStringLiteral("https://b.example"));
    // Field and store agree again, so there is nothing to save.
    EXPECT_FALSE(child<QPushButton>(*view, "saveServer")->isEnabled());
}

TEST_F(SettingsViewTest, theNotesFollowTheEnvironmentAndThePairing)
{
    {
        auto free = unpaired(); // POMELET_SERVER names the test server
        auto view = shown(*free);
        EXPECT_TRUE(visible(*view, "overrideNote"));
        EXPECT_EQ(child<QLabel>(*view, "overrideNote")->text(),
                  QStringLiteral("POMELET_SERVER is set and overrides this setting."));
        // The note about a new server and the Leave button depend on the pairing, and this model
        // is unpaired.
        EXPECT_FALSE(visible(*view, "newServerNote"));
        EXPECT_FALSE(visible(*view, "leaveRoom"));
        EXPECT_EQ(child<QLabel>(*view, "status")->text(), QStringLiteral("Not paired yet"));
        EXPECT_EQ(child<QLabel>(*view, "serverInUse")->text(),
                  QStringLiteral("In use: ") + QString::fromStdString(server.baseURL()));
    }
    harness.variables.erase("POMELET_SERVER");
    // The variable is removed before this model is made, so it starts without the override.
    model = harness.make();
    // A fatal failure inside the helper only leaves the helper, so the macro is needed to stop the
    // test here.
    ASSERT_NO_FATAL_FAILURE(startTogether());
    auto view = shown(*model);
    EXPECT_FALSE(visible(*view, "overrideNote"));
    EXPECT_TRUE(visible(*view, "newServerNote"));
    EXPECT_TRUE(visible(*view, "leaveRoom"));
    EXPECT_EQ(child<QLabel>(*view, "status")->text(), QStringLiteral("Bo is offline"));
    EXPECT_EQ(child<QLabel>(*view, "profile")->text(), QStringLiteral("default"));
}

// ----------------------------------------------------------------------------------------------
// General

TEST_F(SettingsViewTest,
       theTogglesBindTheSettingsAndTheUninstalledProgramOffersNeitherLoginNorUpdates)
{
    auto free = unpaired();
    auto view = shown(*free);
    QCheckBox *showPet = child<QCheckBox>(*view, "showPet");
    QCheckBox *taskbar = child<QCheckBox>(*view, "showInTaskbar");
    QCheckBox *login = child<QCheckBox>(*view, "launchAtLogin");
    EXPECT_EQ(showPet->text(), QStringLiteral("Show pet on screen"));
    EXPECT_EQ(taskbar->text(), QStringLiteral("Show in taskbar"));
    EXPECT_TRUE(showPet->isChecked());

    showPet->click();
    EXPECT_FALSE(free->showPet());
    // The setting is stored as the text false, under a key that holds the profile name default.
    EXPECT_EQ(harness.settings->text(QStringLiteral("pomelet.default.showPet")),
              QStringLiteral("false"));
    taskbar->click();
    // The taskbar box is bound to the setting that the model calls showInDock.
    EXPECT_TRUE(free->showInDock());
    // The other direction: a change made in the model reaches the open window.
    free->setShowPet(true);
    EXPECT_TRUE(showPet->isChecked());

    // Nothing here marks the program as installed, so the login box and the update button are
    // present but disabled.
    EXPECT_FALSE(login->isEnabled());
    EXPECT_FALSE(login->isChecked());
    EXPECT_FALSE(child<QPushButton>(*view, "checkForUpdates")->isEnabled());
    EXPECT_EQ(child<QLabel>(*view, "version")->text(),
              QStringLiteral("Version ") + QString::fromStdString(appVersionString()));
}

TEST_F(SettingsViewTest, theInstalledProgramShowsTheLoginItemsOwnStatusAlsoAfterAFailure)
{
    // Set before unpaired builds the model, so that the model starts out as an installed program.
    harness.installation = AppEnvironment::Installation::Installed;
    auto free = unpaired();
    auto view = shown(*free);
    QCheckBox *login = child<QCheckBox>(*view, "launchAtLogin");
    EXPECT_TRUE(login->isEnabled());
    EXPECT_FALSE(login->isChecked());

    login->click();
    // The login item records the requested states in order, so this also shows that one click asks
    // once.
    EXPECT_EQ(harness.loginItem->requests, std::vector<bool>{true});
    EXPECT_TRUE(login->isChecked());

    // A change that fails leaves the item's status showing, and says why in the banner.
    harness.loginItem->failure =
        LoginItemError{LoginItemError::Kind::FileFailed, QStringLiteral("disk full")};
    // The click unticks the box first. The request for false is made and fails, so the box has to
    // go back to ticked, the state the item still has.
    login->click();
    EXPECT_EQ(harness.loginItem->requests, (std::vector<bool>{true, false}));
    EXPECT_TRUE(login->isChecked());
    EXPECT_EQ(free->errorMessage(), QStringLiteral("Launch at login: disk full"));

    // Changed outside: shown again the next time the window opens.
    harness.loginItem->enabled = false;
    view->hide();
    view->show();
    EXPECT_FALSE(login->isChecked());
}

// ----------------------------------------------------------------------------------------------
// Pets

TEST_F(SettingsViewTest, aSavedDisplayThatIsNotConnectedKeepsItsEntryUntilAnotherIsChosen)
{
    // Stored before the model and the window exist, and naming an output that is not among the
    // screens yet.
    harness.settings->setText(displayKey, QStringLiteral("output:HDMI-1"));
    auto free = unpaired();
    auto view = shown(*free);
    QComboBox *display = child<QComboBox>(*view, "display");
    EXPECT_EQ(itemsOf(display), (QStringList{QStringLiteral("eDP-1 (main)"),
                                             QStringLiteral("Saved display (not connected)")}));
    EXPECT_EQ(display->currentIndex(), 1);
    // The saved entry carries the stored identifier as its data, so the selection keeps it while
    // the monitor is away.
    EXPECT_EQ(display->currentData().toString(), QStringLiteral("output:HDMI-1"));

    // The monitor is plugged in: it takes the saved entry's place, still chosen.
    harness.screens.entries.append(test::monitor(
        QStringLiteral("HDMI-1"), QRect(1512, 0, 1920, 1080), QRect(1512, 0, 1920, 1080), false));
    // The new entry takes effect with this call, and the picker is refilled within it: the test
    // compares the items without running the event loop.
    harness.screens.change();
    EXPECT_EQ(itemsOf(display),
              (QStringList{QStringLiteral("eDP-1 (main)"), QStringLiteral("HDMI-1")}));
    EXPECT_EQ(display->currentText(), QStringLiteral("HDMI-1"));

    // Unplugged again: back to the saved entry.
    harness.screens.entries.removeLast();
    harness.screens.change();
    EXPECT_EQ(display->currentText(), QStringLiteral("Saved display (not connected)"));

    // Choosing the laptop stores it and drops the saved entry.
    display->setCurrentIndex(0);
    // setCurrentIndex doesn't emit activated, which Qt keeps for a choice made by the user, so the
    // test sends it.
    Q_EMIT display->activated(0);
    EXPECT_EQ(free->petDisplayUUID(), QStringLiteral("output:eDP-1"));
    EXPECT_EQ(harness.settings->text(displayKey), QStringLiteral("output:eDP-1"));
    // With eDP-1 stored nothing refers to HDMI-1 any more, so the list shrinks from two entries to
    // one.
    EXPECT_EQ(itemsOf(display), QStringList{QStringLiteral("eDP-1 (main)")});
}

TEST_F(SettingsViewTest, withNothingSavedTheMainDisplayIsSelectedAndAScreenAddedShowsAtOnce)
{
    auto free = unpaired();
    auto view = shown(*free);
    QComboBox *display = child<QComboBox>(*view, "display");
    EXPECT_EQ(display->currentText(), QStringLiteral("eDP-1 (main)"));
    harness.screens.entries.append(test::monitor(QStringLiteral("DP-2"), QRect(1512, 0, 2560, 1440),
                                                 QRect(1512, 0, 2560, 1440), false));
    harness.screens.change();
    EXPECT_EQ(itemsOf(display),
              (QStringList{QStringLiteral("eDP-1 (main)"), QStringLiteral("DP-2")}));
    // A screen that is added joins the list but doesn't take over the selection.
    EXPECT_EQ(display->currentText(), QStringLiteral("eDP-1 (main)"));
    // Showing the main display as selected is not a choice: the setting stays without a value
    // until the user picks an entry.
    EXPECT_EQ(free->petDisplayUUID(), std::nullopt);

    display->setCurrentIndex(1);
    Q_EMIT display->activated(1);
    // The stored form is the prefix output: followed by the screen's name.
    EXPECT_EQ(free->petDisplayUUID(), QStringLiteral("output:DP-2"));
}

TEST_F(SettingsViewTest, theRoamingAreaAndPetSizePickersListEveryCaseAndBindTheSettings)
{
    auto free = unpaired();
    auto view = shown(*free);
    QComboBox *band = child<QComboBox>(*view, "roamingArea");
    QComboBox *size = child<QComboBox>(*view, "petSize");
    EXPECT_EQ(itemsOf(band),
              (QStringList{QStringLiteral("Short (bottom strip) — 160 pt"),
                           QStringLiteral("Medium — 320 pt"), QStringLiteral("Tall — 640 pt")}));
    EXPECT_EQ(
        itemsOf(size),
        (QStringList{QStringLiteral("Automatic (fits the screen)"), QStringLiteral("Small (2×)"),
                     QStringLiteral("Medium (3×)"), QStringLiteral("Large (4×)")}));
    // With nothing stored, the pickers start at the medium strip and the automatic size.
    EXPECT_EQ(band->currentIndex(), 1);
    EXPECT_EQ(size->currentIndex(), 0);

    // The indexes follow the lists checked above, so 2 is Tall here and 3 is Large for the size
    // below.
    band->setCurrentIndex(2);
    Q_EMIT band->activated(2);
    EXPECT_EQ(free->roamBand(), RoamBand::Tall);
    size->setCurrentIndex(3);
    Q_EMIT size->activated(3);
    EXPECT_EQ(free->petScale(), PetScale::Large);
    // Set in the model and not in the picker, which has to follow by itself.
    free->setRoamBand(RoamBand::Short);
    EXPECT_EQ(band->currentIndex(), 0);
}

// ----------------------------------------------------------------------------------------------
// Room

TEST_F(SettingsViewTest, leaveRoomOnlyAsksAndCancelKeepsThePairing)
{
    ASSERT_NO_FATAL_FAILURE(startTogether());
    auto view = shown(*model);
    EXPECT_EQ(view->leaveConfirmation(), nullptr);
    // click returns while the question is still open, so the test can look at the box and press
    // its buttons.
    child<QPushButton>(*view, "leaveRoom")->click();
    QMessageBox *box = view->leaveConfirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("Leave this room?"));
    EXPECT_EQ(
        box->informativeText(),
        QStringLiteral("Your pets stop visiting each other. You can pair again with a new code."));
    // Asking alone changes nothing; the pairing depends on the answer.
    EXPECT_TRUE(model->isPaired());

    box->button(QMessageBox::Cancel)->click();
    // The box may go away in a later turn of the event loop, so its end is waited for.
    ASSERT_TRUE(test::waitUntil([&] { return view->leaveConfirmation() == nullptr; }));
    EXPECT_TRUE(model->isPaired());
    // The server must not have been told either, which the local pairing alone wouldn't show.
    EXPECT_TRUE(server.requestsTo("/api/leave").empty());
}

TEST_F(SettingsViewTest, leaveInTheConfirmationLeavesTheRoomAndTheSectionFollows)
{
    ASSERT_NO_FATAL_FAILURE(startTogether());
    auto view = shown(*model);
    child<QPushButton>(*view, "leaveRoom")->click();
    ASSERT_NE(view->leaveConfirmation(), nullptr);
    // Cancel can be reached as a standard button of the box, but Leave is looked up by its object
    // name.
    auto *leave =
        view->leaveConfirmation()->findChild<QPushButton *>(QStringLiteral("confirmLeave"));
    ASSERT_NE(leave, nullptr);
    EXPECT_EQ(leave->text(), QStringLiteral("Leave"));
    leave->click();

    // Checked without waiting: the pairing ends here at once, while the request may reach the
    // server later and is waited for below.
    EXPECT_FALSE(model->isPaired());
    ASSERT_TRUE(test::waitUntil([&] { return server.requestsTo("/api/leave").size() == 1; }));
    ASSERT_TRUE(test::waitUntil([&] { return view->leaveConfirmation() == nullptr; }));
    // The window stays open and changes to its unpaired form.
    EXPECT_FALSE(visible(*view, "leaveRoom"));
    EXPECT_FALSE(visible(*view, "newServerNote"));
    EXPECT_EQ(child<QLabel>(*view, "status")->text(), QStringLiteral("Not paired yet"));
}

// ----------------------------------------------------------------------------------------------
// The shell

TEST_F(SettingsViewTest, theShellOpensOneSettingsWindowTitledPomeletSettings)
{
    auto free = unpaired();
    // The tray is declared absent, so the test doesn't depend on the desktop having one.
    AppShell shell(*free, TrayShell::Tray::Absent);
    shell.openWindow(QStringLiteral("settings"));
    // The cast gives null for a window of another type, so the next check covers the type as well
    // as the existence.
    auto *window = qobject_cast<SettingsView *>(shell.router().window(QStringLiteral("settings")));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Pomelet Settings"));
    EXPECT_GE(window->width(), SettingsView::formWidth);

    window->close();
    shell.openWindow(QStringLiteral("settings"));
    // The same pointer comes back after closing and opening again, so closing keeps the window and
    // the router hands it out a second time.
    EXPECT_EQ(shell.router().window(QStringLiteral("settings")), window);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SettingsViewTest, theSettingsDevelopmentWindowHoldsTheSettings)
{
    // Set before the model and the shell exist; launch then opens the window that it names.
    harness.variables["POMELET_DEV_OPEN"] = "settings";
    auto free = unpaired();
    AppShell shell(*free, TrayShell::Tray::Absent);
    shell.launch();
    ASSERT_EQ(shell.devWindows().size(), 1u);
    QWidget *window = shell.devWindows().front().get();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Pomelet dev: settings"));
    // The settings sit inside the development window, so they are looked for among its children.
    EXPECT_NE(window->findChild<SettingsView *>(), nullptr);
}
