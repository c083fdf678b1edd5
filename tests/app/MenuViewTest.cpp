// The menu content against a real controller and the test pairing server on loopback: the
// pairing and waiting screens, the banners, the header's toast and the footer.
#include "app/windows/MenuView.h"
#include "app/controller/Updater.h"
#include "app/windows/ErrorBanner.h"
#include "app/windows/MenuFooter.h"
#include "app/windows/MenuHeader.h"
#include "app/windows/MenuWindow.h"
#include "app/windows/PairingView.h"
#include "app/windows/ToastCapsule.h"
#include "app/windows/UpdateBanner.h"
#include "app/windows/WaitingForPartnerView.h"
#include "app/windows/WrappingLabel.h"
#include "core/net/APIClient.h"
#include "support/AppModelHarness.h"
#include "support/AppModelProbe.h"
#include "support/FakeUpdateEngine.h"
#include "support/TestPairingServer.h"
#include "support/WaitUntil.h"

#include "QtPrinters.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace pomelet;

namespace {

// Typing as the user does: key events, so the fields' edit signals fire.
void type(QWidget *field, const QString &text)
{
    // One event per character, with no key code, as the field inserts the event's text. Sent
    // directly to the field, it needs no keyboard focus and has taken effect on return. The text
    // goes in at the cursor, so earlier content stays.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &press);
    }
}

// Return carries no text, so it triggers the field's action and leaves its content alone.
void pressReturn(QWidget *field)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &press);
}

// Counts a signal's emissions.
template <class Sender, class Signal>
std::shared_ptr<int> counter(Sender *sender, Signal signal)
{
    // The count is shared with the connected function, which lives as long as the sender and may
    // outlast the caller's pointer.
    auto count = std::make_shared<int>(0);
    QObject::connect(sender, signal, [count] { ++*count; });
    return count;
}

// Each test gets a server, a started model and a shown menu of its own. Changes to the model show
// in the menu at once; what depends on the server needs a wait.
class MenuViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        // The address exists only once the server listens, and the variables have to be set before
        // the model is made from them.
        harness.variables["POMELET_SERVER"] = server.baseURL();
        model = harness.make();
        model->start();
        menu = std::make_unique<MenuView>(*model);
        menu->show();
    }

    // The cast gives null while another screen is shown, so these two also tell which screen is
    // up. The block is replaced when the state changes, so ask again after such a change instead
    // of keeping the pointer.
    PairingView *pairing() const { return qobject_cast<PairingView *>(menu->stateBlock()); }
    WaitingForPartnerView *waiting() const
    {
        return qobject_cast<WaitingForPartnerView *>(menu->stateBlock());
    }

    // Creates a room through the pairing screen and waits for the waiting screen.
    void createRoom()
    {
        // Works only from the pairing screen; on any other the test fails here instead of clicking
        // through null.
        ASSERT_NE(pairing(), nullptr);
        (pairing()->createButton())->click();
        ASSERT_TRUE(test::waitUntil([&] { return waiting() != nullptr; }));
        ASSERT_TRUE(model->pairingCode().has_value());
    }

    test::TestPairingServer server;
    test::AppModelHarness harness;
    std::unique_ptr<AppModel> model;
    // Declared last and so destroyed first: the menu refers to the model, which must outlive it.
    std::unique_ptr<MenuView> menu;
};

} // namespace

TEST_F(MenuViewTest, isOneColumn340WideStartingOnThePairingScreen)
{
    EXPECT_EQ(menu->width(), 340);
    EXPECT_EQ(menu->state(), MenuState::Unpaired);
    ASSERT_NE(pairing(), nullptr);
    EXPECT_TRUE(menu->errorBanner()->isHidden());
    EXPECT_TRUE(menu->updateBanner()->isHidden()) << "a development build has no updates";
    // No banner: the state block follows the header at the column's spacing, with no gap.
    EXPECT_EQ(pairing()->geometry().top(), menu->header()->geometry().bottom() + 1 + 12);
}

TEST_F(MenuViewTest, joinIsOfferedForSixCharactersAndNeverWhileARequestRuns)
{
    // Spaces at the ends don't count but those inside do: "  K7PX2  " is nine characters typed and
    // five counted, while "K7 PX2" counts six and is accepted.
    const struct
    {
        const char *typed;
        bool enabled;
    } cases[] = {{"K7PX2", false}, {"K7PX2M", true}, {"  K7PX2  ", false}, {"K7 PX2", true}};
    for (const auto &c : cases) {
        // Typing adds to what is there, so each case has to start from an empty field.
        pairing()->codeField()->clear();
        type(pairing()->codeField(), QString::fromUtf8(c.typed));
        EXPECT_EQ(pairing()->joinButton()->isEnabled(), c.enabled) << c.typed;
        EXPECT_TRUE(pairing()->createButton()->isEnabled());
        EXPECT_TRUE(pairing()->spinner()->isHidden());
    }

    // The delay keeps the request open long enough to look at the busy screen; without it the
    // reply might replace the screen first.
    server.injectFault("/api/rooms", test::Fault{.delayMs = 400});
    (pairing()->createButton())->click();
    EXPECT_TRUE(model->isBusy());
    EXPECT_FALSE(pairing()->createButton()->isEnabled());
    // The field still holds the last case, which had enabled the button, so only the running
    // request can have disabled it.
    EXPECT_FALSE(pairing()->joinButton()->isEnabled()) << "a six-character code, but busy";
    EXPECT_FALSE(pairing()->spinner()->isHidden());
    EXPECT_TRUE(pairing()->nameField()->isEnabled());
    EXPECT_TRUE(pairing()->codeField()->isEnabled());

    ASSERT_TRUE(test::waitUntil([&] { return waiting() != nullptr; }));
    // One click, one request: nothing was sent twice while the first was open.
    EXPECT_EQ(server.requestsTo("/api/rooms").size(), 1u);
}

TEST_F(MenuViewTest, aFailedRequestEnablesTheButtonsAgainAndKeepsTheTypedCode)
{
    // Long enough to be sent but unknown to the server, so the failure comes from its reply and
    // not from a check in the field.
    type(pairing()->codeField(), QStringLiteral("ZZZZZZ"));
    (pairing()->joinButton())->click();
    // No events have run since the click, so the button has to be disabled by the click itself.
    EXPECT_FALSE(pairing()->joinButton()->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return !model->isBusy(); }));
    ASSERT_NE(pairing(), nullptr);
    EXPECT_TRUE(pairing()->joinButton()->isEnabled());
    EXPECT_TRUE(pairing()->createButton()->isEnabled());
    EXPECT_TRUE(pairing()->spinner()->isHidden());
    EXPECT_EQ(pairing()->codeField()->text(), QStringLiteral("ZZZZZZ"));
    EXPECT_FALSE(menu->errorBanner()->isHidden());
    EXPECT_EQ(menu->errorBanner()->shownText(),
              QStringLiteral("That code doesn't exist or has expired."));
}

TEST_F(MenuViewTest, returnJoinsAShortCodeAsTyped)
{
    // Two characters after trimming, too few for the button; Return has no such limit and leaves
    // the verdict to the server.
    type(pairing()->codeField(), QStringLiteral(" k7"));
    EXPECT_FALSE(pairing()->joinButton()->isEnabled());
    pressReturn(pairing()->codeField());
    // Two waits, because the request reaches the server before its error gets back to the model.
    ASSERT_TRUE(test::waitUntil([&] { return !server.requestsTo("/api/rooms/join").empty(); }));
    ASSERT_TRUE(test::waitUntil([&] { return model->errorMessage().has_value(); }));
    EXPECT_FALSE(menu->errorBanner()->isHidden());
    EXPECT_EQ(pairing()->codeField()->text(), QStringLiteral(" k7"));
}

TEST_F(MenuViewTest, theNameFieldWritesOnlyWhatTheUserTypes)
{
    const auto written = counter(model.get(), &AppModel::myNameChanged);
    model->setMyName(QStringLiteral("Ann"));
    EXPECT_EQ(pairing()->nameField()->text(), QStringLiteral("Ann"));
    // The one emission is setMyName() itself. Filling the field from the model must not pass for
    // typing, or model and field would keep writing to each other.
    EXPECT_EQ(*written, 1) << "the refresh wrote nothing back";
    // Setting the field's text left the cursor at its end, so the typed letters follow "Ann".
    type(pairing()->nameField(), QStringLiteral("ie"));
    EXPECT_EQ(model->myName(), QStringLiteral("Annie"));
}

TEST_F(MenuViewTest, anEmptyNamePairsAsMe)
{
    // Clearing the field from code is not typing and doesn't reach the model, so the model's name
    // is emptied separately.
    pairing()->nameField()->clear();
    model->setMyName(QString());
    ASSERT_NO_FATAL_FAILURE(createRoom());
    const auto request = server.requestsTo("/api/rooms");
    ASSERT_EQ(request.size(), 1u);
    // The name is read from the request the server received, so the replacement is checked where
    // it matters to the partner.
    EXPECT_EQ(nlohmann::json::parse(request[0].body.toStdString()).at("name"), "Me");
}

TEST_F(MenuViewTest, theWaitingScreenCopiesTheCodeAndSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(createRoom());
    WaitingForPartnerView *view = waiting();
    EXPECT_EQ(view->codeLabel()->text(), *model->pairingCode());
    // Asked relative to the block, so the answer doesn't depend on whether the windows around it
    // are shown.
    EXPECT_TRUE(view->codeLabel()->isVisibleTo(view));
    EXPECT_FALSE(view->waitingLabel()->isVisibleTo(view));
    EXPECT_EQ(view->copyButton()->text(), QStringLiteral("Copy"));
    (view->copyButton())->click();
    // The harness's clipboard stands in for the system's, so the test neither reads nor overwrites
    // the user's.
    EXPECT_EQ(harness.clipboard->text, *model->pairingCode());
    EXPECT_EQ(view->copyButton()->text(), QStringLiteral("Copied"));
    // The code being told again (a room status) leaves the label as it is.
    Q_EMIT model->pairingCodeChanged();
    EXPECT_EQ(view->copyButton()->text(), QStringLiteral("Copied"));
}

TEST_F(MenuViewTest, leavingReturnsToAFreshPairingScreenAtOnce)
{
    // Something to recognise the old field by: if it came back after leaving, this text would
    // still be in it.
    type(pairing()->codeField(), QStringLiteral("ABC"));
    ASSERT_NO_FATAL_FAILURE(createRoom());
    // The server holds back its answer, so returning to the pairing screen can't be the effect of
    // a reply.
    server.injectFault("/api/leave", test::Fault{.stall = true});
    (waiting()->leaveButton())->click();
    EXPECT_FALSE(model->isPaired());
    ASSERT_NE(pairing(), nullptr) << "back at once, the server not having answered";
    EXPECT_TRUE(pairing()->codeField()->text().isEmpty());

    // A new room can be made although the request to leave the first is still unanswered.
    ASSERT_NO_FATAL_FAILURE(createRoom());
    EXPECT_EQ(waiting()->copyButton()->text(), QStringLiteral("Copy")) << "a fresh block";
}

TEST_F(MenuViewTest, withoutAKnownCodeTheWaitingScreenOnlyWaits)
{
    ASSERT_NO_FATAL_FAILURE(createRoom());
    // Takes the code away while the model stays in its room, so the same waiting screen has to
    // rearrange itself.
    AppModelProbe(*model).setPairingCode(std::nullopt);
    EXPECT_FALSE(waiting()->codeLabel()->isVisibleTo(waiting()));
    EXPECT_FALSE(waiting()->copyButton()->isVisibleTo(waiting()));
    EXPECT_TRUE(waiting()->waitingLabel()->isVisibleTo(waiting()));
    EXPECT_EQ(waiting()->waitingLabel()->text(), QStringLiteral("Waiting for your partner…"));
    // Leaving must stay possible without a code, or the user would be stuck on this screen.
    EXPECT_FALSE(waiting()->leaveButton()->isHidden());
}

TEST_F(MenuViewTest, theErrorBannerWrapsIsBoundedAndCloses)
{
    // 33 characters 40 times and then 500 more make 1820, far beyond what the banner shows.
    const QString longMessage = QStringLiteral("The server could not be reached. ").repeated(40) +
                                QString(500, QLatin1Char('x'));
    model->setErrorMessage(longMessage);
    ErrorBanner *banner = menu->errorBanner();
    ASSERT_FALSE(banner->isHidden());
    // The new text changes the layout, and the geometry read below is right only after the pending
    // events have run.
    QApplication::processEvents();
    EXPECT_EQ(menu->width(), 340) << "the column keeps its width";
    // The column keeps 14 pixels free at its side, so the banner may reach 340 - 14 = 326 at most.
    EXPECT_LE(banner->geometry().right(), menu->width() - 14);
    auto *text = banner->findChild<WrappingLabel *>();
    ASSERT_NE(text, nullptr);
    EXPECT_GT(text->lineCount(), 3);
    EXPECT_EQ(banner->shownText().size(), ErrorBanner::shownLimit + 1) << "cut, with an ellipsis";
    // The controller keeps its first 300 characters; the tooltip holds all it keeps.
    ASSERT_TRUE(model->errorMessage().has_value());
    EXPECT_EQ(banner->toolTip(), *model->errorMessage());
    // However long the message, the menu has to stay low enough to fit on a screen.
    EXPECT_LE(menu->sizeHint().height(), 1000);
    // The close button stays at the top right.
    EXPECT_LE(banner->closeButton()->geometry().top(), RoundedPanel::inset + 1);
    // right() is the last pixel inside, one less than left plus width; the other pixel subtracted
    // is tolerance.
    EXPECT_GE(banner->closeButton()->geometry().right(), banner->width() - RoundedPanel::inset - 2);

    (banner->closeButton())->click();
    // The button clears the message in the model and the banner follows from that, so the two
    // can't disagree.
    EXPECT_FALSE(model->errorMessage().has_value());
    EXPECT_TRUE(banner->isHidden());
    // Closing dismisses only that message: the next one shows again, and a short one is shown
    // whole without an ellipsis.
    model->setErrorMessage(QStringLiteral("Couldn't save your pet: disk full"));
    EXPECT_FALSE(banner->isHidden());
    EXPECT_EQ(banner->shownText(), QStringLiteral("Couldn't save your pet: disk full"));
}

TEST_F(MenuViewTest, theToastShowsAtTheRightAndFadesAway)
{
    ToastCapsule *toast = menu->header()->toast();
    EXPECT_TRUE(toast->isHidden());
    AppModelProbe(*model).setToast(QStringLiteral("Sent!"));
    EXPECT_FALSE(toast->isHidden());
    EXPECT_EQ(toast->text(), QStringLiteral("Sent!"));
    EXPECT_GT(toast->geometry().left(), menu->header()->width() / 2);
    // A toast that arrives while another shows replaces its text at once, without waiting for a
    // fade.
    AppModelProbe(*model).setToast(QStringLiteral("Offline, not sent"));
    EXPECT_EQ(toast->text(), QStringLiteral("Offline, not sent"));
    // Clearing the toast only starts the fade. The capsule stays visible until that is over, hence
    // the wait.
    AppModelProbe(*model).setToast(std::nullopt);
    EXPECT_FALSE(toast->isHidden()) << "fading out";
    EXPECT_TRUE(test::waitUntil([&] { return toast->isHidden(); }, 2000));
}

TEST_F(MenuViewTest, theHeaderShowsTheConnectionLineOnlyWhileThereIsOne)
{
    EXPECT_EQ(menu->header()->statusLine()->text(), model->partnerStatusLine());
    EXPECT_TRUE(menu->header()->connectionLine()->isHidden());
    // The probe sets the state without a network, so the line can be checked before and after
    // without racing a real connection.
    AppModelProbe(*model).setConnection(ConnectionState{ConnectionState::Connecting{}});
    // Checked first because the comparison below reads the value, which must not be done on an
    // empty one.
    ASSERT_TRUE(model->connectionLine().has_value());
    EXPECT_FALSE(menu->header()->connectionLine()->isHidden());
    EXPECT_EQ(menu->header()->connectionLine()->text(), *model->connectionLine());
    AppModelProbe(*model).setConnection(ConnectionState{ConnectionState::Connected{}});
    EXPECT_TRUE(menu->header()->connectionLine()->isHidden());
}

TEST_F(MenuViewTest, theFooterSwitchFollowsShowPetAndWritesOnlyOnClicks)
{
    QCheckBox *toggle = menu->footer()->showPetSwitch();
    EXPECT_EQ(toggle->text(), QStringLiteral("Show pet on screen"));
    EXPECT_TRUE(toggle->isChecked());
    // Counting starts after the menu has taken over the first value, so only later changes are
    // seen.
    const auto written = counter(model.get(), &AppModel::showPetChanged);
    model->setShowPet(false);
    EXPECT_FALSE(toggle->isChecked());
    // Setting the switch from the model is no click and must not be written back; the click below
    // is what changes the model.
    EXPECT_EQ(*written, 1) << "the refresh wrote nothing back";
    (toggle)->click();
    EXPECT_TRUE(model->showPet());
}

TEST_F(MenuViewTest, theFooterAsksForWindowsAndQuit)
{
    QStringList windows;
    // The footer only asks: windows are requested by id through a signal, and the test notes the
    // ids in click order without opening anything.
    QObject::connect(menu.get(), &MenuView::windowRequested,
                     [&](const QString &id) { windows << id; });
    const auto quit = counter(menu.get(), &MenuView::quitRequested);
    (menu->footer()->studioButton())->click();
    (menu->footer()->settingsButton())->click();
    EXPECT_EQ(windows, QStringList({QStringLiteral("studio"), QStringLiteral("settings")}));
    EXPECT_EQ(menu->footer()->studioButton()->text(), QStringLiteral("Pet Studio"));
    EXPECT_EQ(menu->footer()->settingsButton()->text(), QStringLiteral("Settings"));
    EXPECT_EQ(menu->footer()->quitButton()->text(), QStringLiteral("Quit"));
    (menu->footer()->quitButton())->click();
    EXPECT_EQ(*quit, 1);
}

TEST(UpdateBanner, labelsTheOfferAndInstallsIt)
{
    // The record is shared between the test and the fake engine: offers go in through it, and what
    // the banner's button caused is read from it.
    auto record = std::make_shared<test::FakeUpdateEngine::Record>();
    Updater::Conditions conditions;
    conditions.build = Updater::Conditions::Build::Installed;
    // Any valid Ed25519 key in base64: the fake engine checks nothing.
    conditions.settings = {
        "https://updates.example/feed.json",
        "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=", "/opt/pomelet/bin/pomelet"};
    // Together with the installed build and the settings above, this gives the updater what it
    // needs to create an engine at all.
    conditions.isWritable = [](const std::string &) { return true; };
    Updater updater(conditions, test::FakeUpdateEngine::factory(record));
    // Set once the updater has made the engine and attached itself; the offers below reach it this
    // way.
    ASSERT_NE(record->delegate, nullptr);
    UpdateBanner banner(updater);
    EXPECT_TRUE(banner.isHidden()) << "nothing on offer takes no room";

    record->offerAvailable(QStringLiteral("1.4.0"));
    EXPECT_FALSE(banner.isHidden());
    EXPECT_EQ(banner.message()->text(), QStringLiteral("Pomelet 1.4.0 is ready"));
    EXPECT_EQ(banner.button()->text(), QStringLiteral("Update…"));
    (banner.button())->click();
    // While an update is only on offer the button asks the engine for a check on the user's
    // behalf; nothing is installed yet.
    EXPECT_EQ(record->userChecks, 1);

    // The same banner changes both its text and what its button does: once the download is there,
    // a click installs.
    record->offerDownloaded(QStringLiteral("1.4.1"));
    EXPECT_EQ(banner.message()->text(), QStringLiteral("Pomelet 1.4.1 is ready"));
    EXPECT_EQ(banner.button()->text(), QStringLiteral("Restart to update"));
    (banner.button())->click();
    EXPECT_EQ(record->installNowRuns, 1);
}

TEST_F(MenuViewTest, itsWindowFollowsTheColumnsHeightAsBlocksComeAndGo)
{
    // A second view of the same model, placed in a window of its own; the fixture's view stays as
    // it is.
    auto *content = new MenuView(*model);
    MenuWindow window(content);
    window.present();
    // The height without a banner, to which the window must return exactly at the end.
    const int plain = window.height();
    EXPECT_EQ(window.width(), MenuView::columnWidth);

    // 6 times 33 gives 198 characters, enough to wrap over several lines at this width.
    model->setErrorMessage(QStringLiteral("The server could not be reached. ").repeated(6));
    ErrorBanner *banner = content->errorBanner();
    // The wrapped banner, never cut vertically, in a window as tall as the column.
    EXPECT_TRUE(test::waitUntil(
        [&] {
            return window.height() == content->sizeHint().height() &&
                   banner->height() >= banner->heightForWidth(banner->width());
        },
        2000))
        << window.height() << " " << banner->height();
    EXPECT_GT(window.height(), plain);

    model->setErrorMessage(std::nullopt);
    // A window that only grew would stay tall after the message has gone, with empty space below
    // the column.
    ASSERT_TRUE(test::waitUntil([&] { return window.height() == plain; }, 2000));
}
