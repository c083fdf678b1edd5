// The controller's live connection against the test pairing server: the hello, the welcome's
// timer, recipe and preference decisions, the debounced preference push and saving the pet.
#include "app/controller/AppModel.h"

#include "app/pets/PetAssets.h"
#include "core/net/SessionStore.h"
#include "core/records/PomeletJSON.h"
#include "support/AppModelHarness.h"
#include "support/AppModelProbe.h"
#include "support/FilledRoom.h"
#include "support/StandardErrorCapture.h"
#include "support/TestPairingServer.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace pomelet;
using pomelet::test::AppModelHarness;
using pomelet::test::Fault;
using pomelet::test::Json;
using pomelet::test::StandardErrorCapture;

namespace {

using test::spin;

// Copies differ from the default recipe in their name alone, so a failed comparison in these tests
// means the wrong copy was taken.
Recipe recipeNamed(const std::string &name)
{
    Recipe recipe = Recipe::defaultRecipe();
    recipe.name = name;
    return recipe;
}

// Encodes with the app's own encoder and parses the text again, so a recipe is compared with
// frames and stored copies as parsed values, not as text.
Json recipeJson(const Recipe &recipe)
{
    return Json::parse(PomeletJSON::encodeCompact(recipe.toJson()));
}

// A room of two on the test server; the controller is its first member, resumed from a saved
// session.
class AppModelLiveTest : public ::testing::Test
{
protected:
    // The order matters: the server listens before its base URL is read, and the session is saved
    // before a test makes and starts the controller. Making the controller is left to each test,
    // so that files, settings and faults can be prepared first.
    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        harness.variables["POMELET_SERVER"] = server.baseURL();
        std::optional<test::FilledRoom> room;
        // An ASSERT inside fillRoom returns from that function alone. This macro also ends the
        // set-up, before the optional is dereferenced below while it may still be empty.
        ASSERT_NO_FATAL_FAILURE(test::fillRoom(server.baseURL(), harness.network.get(), room));
        const CreateRoomResponse *created = &room->creator;
        const JoinRoomResponse *joined = &room->joiner;
        me = Session{created->roomID, created->memberID, created->token, server.baseURL()};
        partnerID = joined->memberID;
        store().saveSession(me);
    }

    // Builds a new store over the harness's profile folder on each call, so what a test reads back
    // does not come from the controller's own objects.
    SessionStore store() { return SessionStore(ProfilePaths("default", harness.profiles.path())); }
    QString profileFile(const char *name)
    {
        return harness.profileFolder(QStringLiteral("default")) + QLatin1String(name);
    }
    // Started and through its first welcome.
    void startAndWelcome()
    {
        model->start();
        // Being connected is not enough: the partner and the knowledge that the server syncs
        // preferences come with the welcome. Once all three hold, the welcome's decisions can be
        // checked.
        ASSERT_TRUE(test::waitUntil([&] {
            return model->connection().is<ConnectionState::Connected>() && model->hasPartner() &&
                   AppModelProbe(*model).serverSyncsPrefs();
        }));
    }
    // Picks this member's recorded frames by their "t" field, in recorded order. A frame without
    // the field counts as "" and matches none of the tags asked for. Frames from earlier steps
    // stay in the result until a test calls clearRecords.
    std::vector<Json> sent(const std::string &tag)
    {
        std::vector<Json> frames;
        for (const test::RecordedFrame &frame : server.framesFrom(me.memberID))
            if (frame.json().value("t", "") == tag)
                frames.push_back(frame.json());
        return frames;
    }
    // A welcome built by hand, whose partner and timer are null. Handling it removes the partner
    // and ends a running timer, and tests wait for one of these changes to know that it arrived.
    Json welcomeWith(Json self)
    {
        return Json{{"t", "welcome"},
                    {"member_id", me.memberID},
                    {"partner", nullptr},
                    {"timer", nullptr},
                    {"me", std::move(self)}};
    }

    // Members are destroyed in reverse order, so the controller goes first, while the server and
    // harness still exist. The harness must stand before the server, which is constructed with its
    // clock.
    AppModelHarness harness;
    test::TestPairingServer server{harness.clock};
    Session me;
    std::string partnerID;
    std::unique_ptr<AppModel> model;
};

// ----------------------------------------------------------------------------------------------
// Hello

TEST_F(AppModelLiveTest, theHelloCarriesThePresenceThenASavedRecipeThenAPendingTimer)
{
    // Made but not started, so there is no connection yet and the hello can be inspected as a
    // plain list.
    model = harness.make();
    AppModelProbe probe(*model);
    // Starting the timer below makes the own presence focusing at once.
    const Json presence = {
        {"t", "presence"}, {"state", "focusing"}, {"since", std::int64_t(harness.clock.now())}};
    const auto tags = [](const std::vector<WireMessage> &hello) {
        std::vector<std::string> out;
        for (const WireMessage &m : hello)
            out.emplace_back(m.type());
        return out;
    };
    // With no recipe saved and no timer started, the hello holds the presence alone.
    EXPECT_EQ(tags(probe.helloMessages()), std::vector<std::string>{"presence"});

    // A saved recipe and a timer started while no client exists.
    const Recipe mine = recipeNamed("Mochi");
    model->saveRecipe(mine);
    // The session is set by hand without starting the connection. The timer started next has
    // nowhere to go and is remembered as needing sync.
    probe.setSession(me);
    model->startTimer(25);
    EXPECT_TRUE(probe.timerNeedsSync());
    // 25 minutes are 25 × 60 = 1500 seconds. The harness clock moves only when a test advances it,
    // so the end can be compared exactly.
    const std::int64_t endsAt = std::int64_t(harness.clock.now()) + 1500;
    const std::vector<WireMessage> hello = probe.helloMessages();
    ASSERT_EQ(tags(hello), (std::vector<std::string>{"presence", "recipe", "timer"}));
    EXPECT_EQ(hello[2], WireMessage(WireMessage::Timer{TimerAction::Start, endsAt, 1500}));

    // The same on the wire; the welcome then keeps the local timer and sends it no second time.
    model->start();
    ASSERT_TRUE(test::waitUntil([&] { return !probe.timerNeedsSync(); }));
    // The cleared flag speaks for the controller's side. The frames are counted on the server's
    // side, so their arrival is waited for separately before the first three are read.
    ASSERT_TRUE(test::waitUntil([&] { return server.framesFrom(me.memberID).size() >= 3; }));
    const auto frames = server.framesFrom(me.memberID);
    EXPECT_EQ(frames[0].json(), presence);
    EXPECT_EQ(frames[1].json(), (Json{{"t", "recipe"}, {"recipe", recipeJson(mine)}}));
    EXPECT_EQ(frames[2].json(),
              (Json{{"t", "timer"}, {"action", "start"}, {"ends_at", endsAt}, {"duration", 1500}}));
    ASSERT_TRUE(model->timer().state);
    EXPECT_EQ(model->timer().state->endsAt, endsAt);
    // A frame that should not come cannot be waited for. The event loop runs for a moment instead,
    // so that a second timer frame would show up in the count.
    spin(100);
    EXPECT_EQ(sent("timer").size(), 1u);
    EXPECT_EQ(server.roomTimer(me.memberID).value("ends_at", std::int64_t(0)), endsAt);

    // A pending timer that has ended meanwhile goes out as a stop.
    model->prepareForQuit();
    // The timer ends 1500 seconds after its start, so after 2000 seconds its end lies 500 seconds
    // in the past.
    harness.clock.advance(2000);
    // Sent after prepareForQuit, the start stays pending. The hello is built from the pending
    // timer and the present time, so it turns the expired start into a stop without end or
    // duration. The timer is the hello's last message, hence back().
    AppModelProbe(*model).send(WireMessage::Timer{TimerAction::Start, endsAt, 1500});
    EXPECT_EQ(probe.helloMessages().back(),
              WireMessage(WireMessage::Timer{TimerAction::Stop, std::nullopt, std::nullopt}));
}

TEST_F(AppModelLiveTest, aTimerStartedWhileTheConnectionOpensReachesTheRoom)
{
    // The delay holds the connection in its connecting state long enough for the test to act
    // within it.
    server.injectFault("/ws", Fault{.delayMs = 300});
    model = harness.make();
    model->start();
    ASSERT_TRUE(
        test::waitUntil([&] { return model->connection().is<ConnectionState::Connecting>(); }));
    // Capturing begins after the connection attempt has started, so the exact comparison below
    // covers just what starting the timer logs.
    StandardErrorCapture capture;
    model->startTimer(25);
    // Starting the timer makes this member focus at once; neither goes out yet.
    EXPECT_EQ(capture.logLines(), QStringLiteral("[pomelet] not connected; dropped timer\n"
                                                 "[pomelet] not connected; dropped presence\n"));
    const std::int64_t endsAt = std::int64_t(harness.clock.now()) + 1500;

    // The test does nothing more to send the timer; opening the connection must bring the start to
    // the room by itself.
    ASSERT_TRUE(test::waitUntil([&] { return !server.roomTimer(me.memberID).is_null(); }));
    EXPECT_EQ(server.roomTimer(me.memberID).value("ends_at", std::int64_t(0)), endsAt);
    // One frame in all: the start dropped while connecting is not sent again beside the one that
    // reached the room.
    EXPECT_EQ(sent("timer").size(), 1u);
    EXPECT_FALSE(AppModelProbe(*model).timerNeedsSync());
    ASSERT_TRUE(model->timer().state);
    EXPECT_EQ(model->timer().state->endsAt, endsAt);

    // Stopped the same way: the room's timer ends too.
    server.injectFault("/ws", Fault{.delayMs = 300});
    // The new delay is set before the socket is dropped, so the reconnection attempt runs into it
    // and stays in the connecting state.
    server.dropSocket(me.memberID);
    ASSERT_TRUE(
        test::waitUntil([&] { return model->connection().is<ConnectionState::Connecting>(); }));
    model->stopTimer();
    // The room still holds the running timer at this point. Its turning null shows that the stop
    // given while disconnected was kept until the connection was back.
    ASSERT_TRUE(test::waitUntil([&] { return server.roomTimer(me.memberID).is_null(); }));
    // The records were not cleared in between, so the two frames are the start from the first half
    // and this stop.
    EXPECT_EQ(sent("timer").size(), 2u);
    EXPECT_FALSE(model->timer().state);
}

// ----------------------------------------------------------------------------------------------
// The welcome

TEST_F(AppModelLiveTest, theWelcomeAdoptsPushesOrKeepsTheRecipe)
{
    const Recipe local = recipeNamed("Local");
    const Recipe onServer = recipeNamed("Server");
    struct Case
    {
        const char *name;
        std::optional<Recipe> file;   // recipe.json before the start
        std::optional<Recipe> stored; // the server's copy
        Recipe shown;
        bool saved;          // recipe.json afterwards
        std::size_t recipes; // "recipe" frames sent
    };
    // Without a file the server's copy wins and is written to disk. With neither copy, the first
    // preset (or the default recipe if there are no presets) is shown and sent but not saved. With
    // a file, the local recipe wins over the server's and is sent once.
    const std::vector<Case> cases = {
        {"adopt", std::nullopt, onServer, onServer, true, 0},
        {"push", std::nullopt, std::nullopt,
         PetAssets::shared().presets().presets.empty()
             ? Recipe::defaultRecipe()
             : PetAssets::shared().presets().presets[0].recipe,
         false, 1},
        {"keep the local one", local, onServer, local, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one profile folder. The file written by the "adopt" case would otherwise
        // turn the "push" case into one with a local recipe.
        QFile::remove(profileFile("recipe.json"));
        if (c.file)
            store().saveRecipe(*c.file);
        // Set before the controller starts, because the welcome reports what is stored at that
        // time.
        server.setStoredState(me.memberID, c.stored ? recipeJson(*c.stored) : Json(nullptr),
                              nullptr, 0);
        server.clearRecords();
        StandardErrorCapture capture;
        model = harness.make();
        startAndWelcome();
        // Leaves time for a second recipe frame, which would break the exact count below.
        spin(100);
        EXPECT_EQ(model->myRecipe(), c.shown);
        EXPECT_EQ(QFileInfo::exists(profileFile("recipe.json")), c.saved);
        EXPECT_EQ(store().loadRecipe(), c.saved ? std::optional(c.shown) : std::nullopt);
        const std::vector<Json> recipes = sent("recipe");
        ASSERT_EQ(recipes.size(), c.recipes);
        if (!recipes.empty()) {
            EXPECT_EQ(recipes[0]["recipe"], recipeJson(c.shown));
        }
        EXPECT_EQ(capture.logLines().contains(QStringLiteral("recipe restored from the server")),
                  std::string(c.name) == "adopt");
        // The controller must be gone before the next case changes the file and the server's copy
        // beneath it.
        model.reset();
    }
}

TEST_F(AppModelLiveTest, theWelcomeAdoptsPushesOrKeepsThePreferences)
{
    Json recents = Json::array();
    // Twenty entries, s0 to s19, are more than the controller keeps. After adopting them it holds
    // the first 12, so the last one is s11.
    for (int i = 0; i < 20; ++i)
        recents.push_back({{"pack", "p"}, {"id", "s" + std::to_string(i)}});
    const Json remote = {
        {"name", "Zed"}, {"bandHeight", "tall"}, {"showPet", false}, {"stickerRecents", recents}};
    const std::int64_t serverStamp = 1766000000000;
    struct Case
    {
        const char *name;
        std::int64_t local;
        Json prefs;
        std::int64_t stamp;
        std::optional<std::int64_t> pushed; // the stamp of the "prefs" sent, none: none sent
    };
    // The clock counts seconds while preference stamps count milliseconds.
    const std::int64_t now = std::int64_t(harness.clock.now()) * 1000;
    // The larger stamp wins: one below the server's adopts, one above pushes, and an equal one
    // does neither. Where the server has no preferences and the local stamp is 0, the local copy
    // is stamped with the present time before it is pushed.
    const std::vector<Case> cases = {
        {"push when the server has none, stamping first", 0, nullptr, 0, now},
        {"adopt the newer copy", serverStamp - 1, remote, serverStamp, std::nullopt},
        {"push the newer local copy", serverStamp + 1, remote, serverStamp, serverStamp + 1},
        {"in sync", serverStamp, remote, serverStamp, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Written straight into the settings before the controller is made, so they are its
        // starting state. The name "Ann" marks the local copy, "Zed" the server's.
        harness.settings->setInteger(QStringLiteral("pomelet.default.prefsUpdatedAt"), c.local);
        harness.settings->setText(QStringLiteral("pomelet.default.name"), QStringLiteral("Ann"));
        server.setStoredState(me.memberID, nullptr, c.prefs, c.stamp);
        server.clearRecords();
        model = harness.make();
        startAndWelcome();
        spin(100);
        const std::vector<Json> prefs = sent("prefs");
        if (c.pushed) {
            ASSERT_EQ(prefs.size(), 1u);
            EXPECT_EQ(prefs[0]["updated_at"], *c.pushed);
            EXPECT_EQ(prefs[0]["prefs"]["name"], "Ann");
        } else {
            EXPECT_TRUE(prefs.empty());
        }
        const bool adopted = std::string(c.name) == "adopt the newer copy";
        EXPECT_EQ(model->myName(), adopted ? QStringLiteral("Zed") : QStringLiteral("Ann"));
        EXPECT_EQ(model->roamBand(), adopted ? RoamBand::Tall : RoamBand::Medium);
        EXPECT_EQ(model->showPet(), !adopted);
        EXPECT_EQ(model->recents().size(), adopted ? 12u : 0u);
        // A push leaves the pushed stamp, which in the first case replaces the 0. Adopting takes
        // over the server's stamp, so the next welcome finds both sides equal. Otherwise the local
        // stamp stays as it was.
        EXPECT_EQ(AppModelProbe(*model).prefsUpdatedAt(),
                  c.pushed ? *c.pushed : (adopted ? serverStamp : c.local));
        if (adopted) {
            EXPECT_EQ(harness.settings->text(QStringLiteral("pomelet.default.name")),
                      QStringLiteral("Zed"));
            EXPECT_EQ(harness.settings->integer(QStringLiteral("pomelet.default.prefsUpdatedAt")),
                      serverStamp);
            EXPECT_EQ(model->recents().back(), (StickerRef{"p", "s11"}));
            // Adopting schedules no push either.
            harness.scheduler->advance(std::chrono::seconds(2));
            // The two seconds just passed are longer than the 1500-millisecond delay of a push, so
            // a scheduled one would be due and could reach the server here.
            spin(50);
            EXPECT_TRUE(sent("prefs").empty());
        }
        model.reset();
        // Adopting writes these three keys to the settings, which outlive the controller. Left in
        // place, they would give the next case a tall band, a hidden pet and 12 recents. The name
        // and the stamp are set anew at the top of each case.
        harness.settings->remove(QStringLiteral("pomelet.default.showPet"));
        harness.settings->remove(QStringLiteral("pomelet.default.roamBand"));
        harness.settings->remove(QStringLiteral("pomelet.default.recents"));
    }
}

TEST_F(AppModelLiveTest, aBurstOfChangesIsPushedOnce1500MillisecondsAfterTheLastWithGrowingStamps)
{
    model = harness.make();
    startAndWelcome();
    ASSERT_TRUE(test::waitUntil([&] { return sent("prefs").size() == 1; })); // the welcome's push
    // Cleared only after the welcome's own push has arrived, so that it is not counted as part of
    // the burst.
    server.clearRecords();
    AppModelProbe probe(*model);

    std::vector<std::int64_t> stamps;
    model->setMyName(QStringLiteral("Ann"));
    stamps.push_back(probe.prefsUpdatedAt());
    model->setRoamBand(RoamBand::Tall); // the same millisecond: one more
    stamps.push_back(probe.prefsUpdatedAt());
    harness.scheduler->advance(std::chrono::milliseconds(500));
    model->setShowPet(false);
    stamps.push_back(probe.prefsUpdatedAt());
    harness.scheduler->advance(std::chrono::milliseconds(500));
    model->setRoamBand(RoamBand::Short);
    stamps.push_back(probe.prefsUpdatedAt());
    EXPECT_EQ(stamps[1], stamps[0] + 1);
    EXPECT_GT(stamps[2], stamps[1]);
    // Both changes take the clock's time, and the clock moved by 500 milliseconds between them, so
    // no extra step is added here.
    EXPECT_EQ(stamps[3], stamps[2] + 500);

    // Each change restarts the delay. The last one comes 1000 milliseconds after the first, so the
    // push is due at 2500. This step stops at 2499, when a delay counted from the first change
    // would long have run out.
    harness.scheduler->advance(std::chrono::milliseconds(1499));
    spin(100);
    EXPECT_TRUE(sent("prefs").empty());
    harness.scheduler->advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(test::waitUntil([&] { return !sent("prefs").empty(); }));
    spin(50);
    const std::vector<Json> prefs = sent("prefs");
    ASSERT_EQ(prefs.size(), 1u);
    // The frame carries the state after the last change: the band is "short", not the "tall" set
    // on the way, and the stamp is the last one. Empty recents go out as an empty array.
    EXPECT_EQ(prefs[0], (Json{{"t", "prefs"},
                              {"updated_at", stamps[3]},
                              {"prefs",
                               {{"name", "Ann"},
                                {"bandHeight", "short"},
                                {"showPet", false},
                                {"stickerRecents", Json::array()}}}}));
    EXPECT_EQ(server.storedPrefsUpdatedAt(me.memberID), stamps[3]);

    // A change after the clock went back an hour still gets a newer stamp.
    harness.clock.advance(-3600);
    model->setShowPet(true);
    // The clock is now 3,600,000 milliseconds behind, so the stamp is the last one plus 1. With
    // the clock's time instead, the server's copy would count as newer and the next welcome would
    // undo the change.
    EXPECT_EQ(probe.prefsUpdatedAt(), stamps[3] + 1);
}

TEST_F(AppModelLiveTest, beforeAWelcomeWithStoredStateChangesAreStampedButNotSent)
{
    model = harness.make();
    model->start();
    AppModelProbe probe(*model);
    // The event loop has not run since start(), so the name changes before any welcome can be
    // handled.
    model->setMyName(QStringLiteral("Early"));
    const std::int64_t stamp = probe.prefsUpdatedAt();
    EXPECT_GT(stamp, 0);
    EXPECT_FALSE(probe.serverSyncsPrefs());
    // Lets the push delay run out while the controller does not yet know that the server syncs
    // preferences.
    harness.scheduler->advance(std::chrono::seconds(2));
    // The welcome then finds the server's copy older and pushes this one.
    ASSERT_TRUE(test::waitUntil([&] { return !sent("prefs").empty(); }));
    // The stamp is the one given at the change. The welcome stamps a copy anew only when it has
    // none yet.
    EXPECT_EQ(sent("prefs")[0]["updated_at"], stamp);
    EXPECT_EQ(sent("prefs")[0]["prefs"]["name"], "Early");
}

// ----------------------------------------------------------------------------------------------
// Saving the pet

TEST_F(AppModelLiveTest, aSavedPetIsStoredSentAndCarriedByTheHello)
{
    model = harness.make();
    startAndWelcome();
    const Recipe mine = recipeNamed("Mochi");
    model->saveRecipe(mine);
    EXPECT_EQ(model->myRecipe(), mine);
    EXPECT_EQ(store().loadRecipe(), mine);
    EXPECT_FALSE(model->errorMessage());
    // Waits for this very recipe to be stored, because the welcome has already pushed a preset and
    // a recipe frame alone would prove nothing.
    ASSERT_TRUE(
        test::waitUntil([&] { return server.storedRecipe(me.memberID) == recipeJson(mine); }));
    EXPECT_TRUE(AppModelProbe(*model).hasLocalRecipe());
    EXPECT_EQ(AppModelProbe(*model).helloMessages().at(1), WireMessage(WireMessage::Recipe{mine}));
}

TEST_F(AppModelLiveTest, aPetThatCannotBeSavedIsShownAndSentAndKeptAgainstTheNextWelcome)
{
    // A file cannot be written where a folder of that name stands, so the save fails without any
    // change of permissions.
    ASSERT_TRUE(QDir().mkpath(profileFile("recipe.json"))); // a folder where the file belongs
    model = harness.make();
    startAndWelcome();
    const Recipe edited = recipeNamed("Edited");
    model->saveRecipe(edited);
    ASSERT_TRUE(model->errorMessage());
    EXPECT_TRUE(model->errorMessage()->startsWith(QStringLiteral("Couldn't save your pet: ")));
    EXPECT_EQ(model->myRecipe(), edited);
    // With no saved recipe, a welcome normally adopts the server's copy, as in the "adopt" case
    // above. The steps below show that an edit which could not be saved holds this off.
    EXPECT_FALSE(AppModelProbe(*model).hasLocalRecipe());
    ASSERT_TRUE(
        test::waitUntil([&] { return server.storedRecipe(me.memberID) == recipeJson(edited); }));

    // A welcome with the server's older copy leaves the edited look in place.
    server.sendMessage(me.memberID, welcomeWith({{"prefs_updated_at", 0},
                                                 {"recipe", recipeJson(recipeNamed("Old"))}}));
    ASSERT_TRUE(test::waitUntil([&] { return !model->hasPartner(); })); // the welcome arrived
    EXPECT_EQ(model->myRecipe(), edited);
    // The unsaved edit also takes the recipe's place in the hello, right after the presence, so a
    // reconnection would send it again.
    EXPECT_EQ(AppModelProbe(*model).helloMessages().at(1),
              WireMessage(WireMessage::Recipe{edited}));
}

// ----------------------------------------------------------------------------------------------
// The timer's time

TEST_F(AppModelLiveTest, everyAssignmentOfTheTimerRefreshesTheTime)
{
    model = harness.make();
    startAndWelcome();
    model->startTimer(25);
    // now() is a stored time that does not follow the clock by itself, so equality shows that
    // starting the timer refreshed it.
    EXPECT_EQ(model->now(), harness.clock.now());
    EXPECT_EQ(model->myPresence(), PresenceState::Focusing);

    // The clock moves on with no tick between (a sleeping computer); a welcome without a timer
    // ends it and shows the time of that moment.
    harness.clock.advance(1600);
    // 1600 seconds have passed, more than the timer's 1500. Without a refresh, now() would still
    // show the moment of the start.
    server.sendMessage(me.memberID, welcomeWith({{"prefs_updated_at", 0}}));
    ASSERT_TRUE(test::waitUntil([&] { return !model->timer().state; }));
    EXPECT_EQ(model->now(), harness.clock.now());

    // Leaving clears the timer and refreshes the time as well.
    model->startTimer(25);
    harness.clock.advance(1600);
    // The checks follow without waiting: leaving must clear the timer and return the presence to
    // active before the call returns.
    model->leaveRoom();
    EXPECT_FALSE(model->timer().state);
    EXPECT_EQ(model->now(), harness.clock.now());
    EXPECT_EQ(model->myPresence(), PresenceState::Active);
}

} // namespace
