// The menu's partner block against a real controller on the test pairing server: the poke
// buttons follow the connection, the note field's limit and send step, the focus timer row.
#include "app/windows/PartnerControls.h"

#include "QtPrinters.h"
#include "TogetherFixture.h"
#include "app/windows/FocusTimerView.h"
#include "app/windows/MenuView.h"
#include "app/windows/NoteField.h"
#include "app/windows/PokeRow.h"
#include "app/windows/StickerPickerView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

using namespace pomelet;
using pomelet::test::Json;

namespace {

// Four emoji joined by three zero-width joiners: 11 UTF-16 units that a reader sees as one
// character. Cutting anywhere inside would break it apart.
const QString family = QStringLiteral("👩‍👩‍👧‍👦");

QString as(int count)
{
    return QString(count, QLatin1Char('a'));
}

// Delivers the key straight to the widget, without needing focus, and returns once it is handled,
// so the effects can be checked on the next line.
void pressReturn(QWidget *widget)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(widget, &press);
}

// Puts the controls on a model that is already paired and connected. What the user does is checked
// twice: in the widgets and the model at once, and in the messages the test server has received,
// which arrive later and have to be waited for.
class PartnerControlsTest : public test::TogetherFixture
{
protected:
    // The controls are built only after pairing has succeeded; a fatal failure in startTogether
    // ends the setup here.
    void SetUp() override
    {
        TogetherFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(startTogether());
        controls = std::make_unique<PartnerControls>(*model);
        controls->show();
    }

    // Finds a button by its object name, where the preset buttons carry their length in seconds:
    // startTimer1500 is the 25-minute one. The result is null if no button has the name.
    QPushButton *timerButton(const char *name) const
    {
        return controls->focusTimer()->findChild<QPushButton *>(QLatin1String(name));
    }
    // Needs the countdown label to exist, so the tests first assert that a timer is running. The
    // same goes for progressValue.
    QString remainingText() const
    {
        return controls->focusTimer()
            ->findChild<QLabel *>(QStringLiteral("timerRemaining"))
            ->text();
    }
    int progressValue() const
    {
        return controls->focusTimer()
            ->findChild<QProgressBar *>(QStringLiteral("timerProgress"))
            ->value();
    }
    bool pokesEnabled() const
    {
        for (PokeKind kind : allPokeKinds)
            if (!controls->pokeRow()->button(kind)->isEnabled())
                return false;
        return true;
    }
    // Not the opposite of pokesEnabled: with some buttons enabled and others not, both return
    // false. Each therefore makes a claim about the whole row.
    bool pokesDisabled() const
    {
        for (PokeKind kind : allPokeKinds)
            if (controls->pokeRow()->button(kind)->isEnabled())
                return false;
        return true;
    }

    std::unique_ptr<PartnerControls> controls;
};

} // namespace

// ----------------------------------------------------------------------------------------------
// Pokes

TEST_F(PartnerControlsTest, thePokeRowReadsPatPokeBoopAndSendsTheKindOfTheButton)
{
    const PokeRow *row = controls->pokeRow();
    EXPECT_EQ(row->button(PokeKind::Pat)->text(), QStringLiteral("Pat"));
    EXPECT_EQ(row->button(PokeKind::Poke)->text(), QStringLiteral("Poke"));
    EXPECT_EQ(row->button(PokeKind::Boop)->text(), QStringLiteral("Boop"));
    // A disabled button ignores click(), so without this the waits below would only time out.
    ASSERT_TRUE(pokesEnabled());

    row->button(PokeKind::Boop)->click();
    // The message travels to the server and has to be waited for, while the toast is set by the
    // time it arrives. The list of sent messages keeps growing, so the second poke is found at
    // index 1.
    ASSERT_TRUE(test::waitUntil([&] { return sent("poke").size() == 1; }));
    EXPECT_EQ(sent("poke")[0].value("kind", ""), "boop");
    EXPECT_EQ(model->toast(), QStringLiteral("Boop! ✨"));
    row->button(PokeKind::Pat)->click();
    ASSERT_TRUE(test::waitUntil([&] { return sent("poke").size() == 2; }));
    EXPECT_EQ(sent("poke")[1].value("kind", ""), "pat");
}

TEST_F(PartnerControlsTest, thePokeButtonsAreEnabledOnlyWhileConnectedAndTheRestStaysUsable)
{
    struct Case
    {
        const char *proves;
        ConnectionState state;
        bool enabled;
    };
    // The connected case comes last, so it also shows that the buttons come back after being
    // disabled.
    const Case cases[] = {
        {"connecting disables", ConnectionState::Connecting{}, false},
        {"waiting to reconnect disables", ConnectionState::WaitingToReconnect{1, 1.5}, false},
        {"disconnected disables", ConnectionState::Disconnected{}, false},
        {"unauthorized disables", ConnectionState::Unauthorized{}, false},
        {"connected enables", ConnectionState::Connected{}, true},
    };
    // The probe sets the model's state directly, which reaches states that would be awkward to
    // bring about through the server.
    AppModelProbe probe(*model);
    for (const Case &c : cases) {
        probe.setConnection(c.state);
        for (PokeKind kind : allPokeKinds)
            EXPECT_EQ(controls->pokeRow()->button(kind)->isEnabled(), c.enabled) << c.proves;
        // Notes, timer presets and stickers do not follow the connection, so they have to stay
        // enabled in each of the states.
        EXPECT_TRUE(controls->noteField()->field()->isEnabled()) << c.proves;
        EXPECT_TRUE(timerButton("startTimer1500")->isEnabled()) << c.proves;
        EXPECT_TRUE(controls->stickerPicker()->addButton()->isEnabled()) << c.proves;
    }
}

TEST_F(PartnerControlsTest, aDroppedConnectionDisablesThePokesUntilTheClientIsBack)
{
    server.dropSocket(me.memberID);
    // The client has to notice the drop first. Otherwise the second wait would be met at once by
    // the old connected state and prove nothing about reconnecting.
    ASSERT_TRUE(
        test::waitUntil([&] { return !model->connection().is<ConnectionState::Connected>(); }));
    EXPECT_TRUE(pokesDisabled());
    ASSERT_TRUE(test::waitUntil(
        [&] { return model->connection().is<ConnectionState::Connected>(); }, 10000));
    EXPECT_TRUE(pokesEnabled());
}

// ----------------------------------------------------------------------------------------------
// Note

TEST_F(PartnerControlsTest, theNoteFieldKeepsTheFirst140CharactersWithAJoinedEmojiAtTheEdge)
{
    QLineEdit *field = controls->noteField()->field();
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Leave a note…"));

    // 139 letters and the joined emoji make 140 characters, although they are 150 UTF-16 units.
    // The limit must count what the reader sees: the emoji stays whole and "tail" is cut.
    field->insert(as(139) + family + QStringLiteral("tail"));
    EXPECT_EQ(field->text(), as(139) + family);
    // A full field takes nothing more and leaves the existing text alone.
    field->insert(QStringLiteral("more"));
    EXPECT_EQ(field->text(), as(139) + family);

    field->clear();
    // The limit itself is allowed: 140 letters stay as they are, and of 200 the first 140 are
    // kept.
    field->insert(as(140));
    EXPECT_EQ(field->text(), as(140));
    field->clear();
    field->insert(as(200));
    EXPECT_EQ(field->text(), as(140));
    EXPECT_TRUE(controls->noteField()->sendButton()->isEnabled());
}

TEST_F(PartnerControlsTest, sendingANoteHandsItToThePartnerAndEmptiesTheField)
{
    QLineEdit *field = controls->noteField()->field();
    field->insert(QStringLiteral("  see you at eight  "));
    controls->noteField()->sendButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return sent("note").size() == 1; }));
    // Blanks at both ends are removed before sending, while those between the words stay.
    EXPECT_EQ(sent("note")[0].value("text", ""), "see you at eight");
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(controls->noteField()->sendButton()->isEnabled());
    EXPECT_EQ(model->toast(), QStringLiteral("Note sent"));

    // The second note goes out through the Return key instead of the button, and the joined emoji
    // has to reach the server unbroken.
    field->insert(QStringLiteral("and "));
    field->insert(family);
    pressReturn(field);
    ASSERT_TRUE(test::waitUntil([&] { return sent("note").size() == 2; }));
    EXPECT_EQ(QString::fromStdString(sent("note")[1].value("text", "")),
              QStringLiteral("and ") + family);
    EXPECT_TRUE(field->text().isEmpty());
}

TEST_F(PartnerControlsTest, aBlankNoteCannotBeSentAndReturnOnlyClearsIt)
{
    QLineEdit *field = controls->noteField()->field();
    field->insert(QStringLiteral("   \t "));
    EXPECT_FALSE(controls->noteField()->sendButton()->isEnabled());
    pressReturn(field);
    EXPECT_TRUE(field->text().isEmpty());
    // The condition is never true, so this just runs the event loop for 200 ms, time for a wrongly
    // sent note to reach the server.
    test::waitUntil([] { return false; }, 200);
    EXPECT_TRUE(sent("note").empty());
}

TEST_F(PartnerControlsTest, aNoteThatCouldNotGoOutStaysInTheFieldToSendLater)
{
    // Only the model's state changes here; the test does not drop the socket. That is why the note
    // can go out as soon as the state is set back to connected.
    AppModelProbe(*model).setConnection(ConnectionState::WaitingToReconnect{1, 2.0});
    QLineEdit *field = controls->noteField()->field();
    field->insert(QStringLiteral("miss you"));
    pressReturn(field);
    EXPECT_EQ(model->toast(), QStringLiteral("Offline, not sent"));
    // The text is cleared only when the note was sent, so the user can try again without retyping
    // it.
    EXPECT_EQ(field->text(), QStringLiteral("miss you"));

    AppModelProbe(*model).setConnection(ConnectionState::Connected{});
    controls->noteField()->sendButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return sent("note").size() == 1; }));
    EXPECT_EQ(sent("note")[0].value("text", ""), "miss you");
    EXPECT_TRUE(field->text().isEmpty());
}

// ----------------------------------------------------------------------------------------------
// Focus timer

TEST_F(PartnerControlsTest, withoutATimerTheRowOffers25And50MinutesInThatOrder)
{
    const FocusTimerView *view = controls->focusTimer();
    EXPECT_FALSE(view->showsRunningTimer());
    EXPECT_NE(view->findChild<QLabel *>(), nullptr);
    QStringList labels;
    // The search also finds hidden buttons, so they are filtered. isVisibleTo asks whether a
    // button would show inside the controls, whatever the state of the window itself. Comparing
    // lists checks the order as well.
    for (const QPushButton *button : view->findChildren<QPushButton *>())
        if (button->isVisibleTo(controls.get()))
            labels << button->text();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("25 min"), QStringLiteral("50 min")}));
}

TEST_F(PartnerControlsTest, startingShowsTheCountdownAndItsEndFallsBackToThePresets)
{
    // Read before the click, because the end time sent to the partner is compared exactly with
    // this moment plus 1500 seconds.
    const auto start = std::int64_t(harness.clock.now());
    timerButton("startTimer1500")->click();
    ASSERT_TRUE(test::waitUntil([&] { return sent("timer").size() == 1; }));
    EXPECT_EQ(sent("timer")[0].value("duration", 0), 1500);
    EXPECT_EQ(sent("timer")[0].value("ends_at", std::int64_t(0)), start + 1500);
    ASSERT_TRUE(controls->focusTimer()->showsRunningTimer());
    EXPECT_EQ(remainingText(), QStringLiteral("25:00"));
    EXPECT_EQ(progressValue(), 0);

    // 1500 - 1435 leaves 65 seconds, shown as 01:05, and the bar stands at 1435/1500 of its steps,
    // about 96 percent.
    harness.scheduler->advance(std::chrono::seconds(1435));
    EXPECT_EQ(remainingText(), QStringLiteral("01:05"));
    EXPECT_EQ(progressValue(), std::lround(1435.0 / 1500 * FocusTimerView::progressSteps));

    // 1435 + 66 is 1501, one second past the end, and the presets return without a stop being
    // pressed.
    harness.scheduler->advance(std::chrono::seconds(66));
    EXPECT_FALSE(controls->focusTimer()->showsRunningTimer());
    EXPECT_TRUE(timerButton("startTimer3000")->isVisibleTo(controls.get()));
}

TEST_F(PartnerControlsTest, stopEndsTheTimerForBoth)
{
    timerButton("startTimer3000")->click();
    ASSERT_TRUE(controls->focusTimer()->showsRunningTimer());
    EXPECT_EQ(remainingText(), QStringLiteral("50:00"));
    timerButton("stopTimer")->click();
    EXPECT_FALSE(controls->focusTimer()->showsRunningTimer());
    // Starting sent the first message, so the stop is the second. It carries no end time.
    ASSERT_TRUE(test::waitUntil([&] { return sent("timer").size() == 2; }));
    EXPECT_EQ(sent("timer")[1].value("action", ""), "stop");
    EXPECT_FALSE(sent("timer")[1].contains("ends_at"));
}

TEST_F(PartnerControlsTest, aTimerThePartnerStartsShowsAndAStaleOneShowsThePresets)
{
    const auto now = std::int64_t(harness.clock.now());
    AppModelProbe probe(*model);
    // The timer ends in 65 seconds out of 600, so 535 have passed and the bar stands at 535/600,
    // about 89 percent.
    probe.setTimer(FocusTimer{TimerState{now + 65, 600, partnerID}});
    ASSERT_TRUE(controls->focusTimer()->showsRunningTimer());
    EXPECT_EQ(remainingText(), QStringLiteral("01:05"));
    EXPECT_EQ(progressValue(), std::lround(535.0 / 600 * FocusTimerView::progressSteps));

    // This one ended five seconds ago, as can happen when news of a timer comes late; it must not
    // show a countdown.
    probe.setTimer(FocusTimer{TimerState{now - 5, 600, partnerID}});
    EXPECT_FALSE(controls->focusTimer()->showsRunningTimer());
}

// ----------------------------------------------------------------------------------------------
// In the menu

TEST_F(PartnerControlsTest,
       theMenuShowsThePartnerControlsWhileTogetherAndDropsThemWhenThePartnerGoes)
{
    // The menu builds its own partner block on the same model, separate from the fixture's
    // controls.
    MenuView menu(*model);
    auto *block = qobject_cast<PartnerControls *>(menu.stateBlock());
    ASSERT_NE(block, nullptr);
    block->noteField()->field()->insert(QStringLiteral("half typed"));

    AppModelProbe probe(*model);
    // A copy, taken before the partner is cleared, so that the same one can be put back later.
    const std::optional<Partner> partner = model->partner();
    probe.setPartner(std::nullopt);
    EXPECT_EQ(qobject_cast<PartnerControls *>(menu.stateBlock()), nullptr);
    // Waiting: the picker stays, below the waiting screen.
    ASSERT_EQ(menu.findChildren<StickerPickerView *>().size(), 1);
    EXPECT_FALSE(menu.findChildren<StickerPickerView *>().front()->isAncestorOf(menu.stateBlock()));
    probe.setPartner(partner);
    // The block has to be fetched again, as the earlier pointer belongs to the block that was
    // dropped. The empty note field shows that the half-typed text did not survive.
    block = qobject_cast<PartnerControls *>(menu.stateBlock());
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(block->noteField()->field()->text().isEmpty());
    // Exactly one picker, and it is the block's own: the one from the waiting screen must not be
    // left behind.
    EXPECT_EQ(menu.findChildren<StickerPickerView *>(),
              QList<StickerPickerView *>{block->stickerPicker()});

    // Not paired: no picker at all.
    probe.setPartner(std::nullopt);
    probe.setSession(std::nullopt);
    EXPECT_TRUE(menu.findChildren<StickerPickerView *>().isEmpty());
}
