// The controller becoming paired and unpaired against the test pairing server: creating and
// joining, resuming at start, the room status and its late answers, a server that rejects the
// session, and leaving.
#include "app/controller/AppModel.h"

#include "core/net/SessionStore.h"
#include "support/AppModelHarness.h"
#include "support/AppModelProbe.h"
#include "support/StandardErrorCapture.h"
#include "support/TestPairingServer.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace pomelet;
using pomelet::test::AppModelHarness;
using pomelet::test::Fault;
using pomelet::test::StandardErrorCapture;

namespace {

using test::spin;

// Drives a controller against a test server and compares what the controller reports, what the
// server recorded and what lies on disk. A test arranges the server and the profile first, faults
// and saved sessions included, and only then starts the controller. Answers arrive through the
// event loop, so an expected change is awaited with waitUntil(), while a check that nothing
// happens spins for longer than the delay it injected.
class AppModelPairingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        harness.variables["POMELET_SERVER"] = server.baseURL();
    }

    // Without a token the client can create and join rooms; leaving as the partner passes
    // partnerToken. The helpers call it as a temporary that is gone before their wait begins, so
    // the answer has to arrive without the client.
    APIClient api(std::optional<std::string> token = std::nullopt)
    {
        return APIClient(server.baseURL(), std::move(token), harness.network.get());
    }
    CreateRoomResponse roomOf(const std::string &name)
    {
        // The callback writes into this local, so the wait has to come before the return.
        std::optional<CreateRoomResponse> created;
        api().createRoom(name, nullptr, [&](APIResult<CreateRoomResponse> r) {
            if (r.ok())
                created = r.value();
        });
        // EXPECT and not ASSERT, because ASSERT needs a function returning void. On a timeout the
        // failure is recorded and the caller goes on with an empty response.
        EXPECT_TRUE(test::waitUntil([&] { return created.has_value(); }));
        return created.value_or(CreateRoomResponse{});
    }
    APIResult<JoinRoomResponse> joinAs(const std::string &code, const std::string &name)
    {
        std::optional<APIResult<JoinRoomResponse>> joined;
        api().joinRoom(code, name, nullptr, [&](APIResult<JoinRoomResponse> r) { joined = r; });
        EXPECT_TRUE(test::waitUntil([&] { return joined.has_value(); }));
        // A join without an answer comes back as an error, so a caller checking ok() fails there
        // as well, not only at the wait above.
        return joined.value_or(APIResult<JoinRoomResponse>(APIError::invalidResponse()));
    }
    // A saved session of a member of a room whose partner is already in.
    Session savedTogether()
    {
        // Ann is the user whose session goes to disk, Bo the partner whose token is kept so that a
        // test can make him leave. Call this before started(), since the session is picked up at
        // start.
        const CreateRoomResponse room = roomOf("Ann");
        const APIResult<JoinRoomResponse> partner = joinAs(room.code, "Bo");
        EXPECT_TRUE(partner.ok());
        partnerToken = partner.ok() ? partner.value().token : std::string();
        const Session session{room.roomID, room.memberID, room.token, server.baseURL()};
        store().saveSession(session);
        return session;
    }
    // Built anew for each call on the harness's profile folder, so a load doesn't go through the
    // controller's own store object.
    SessionStore store() { return SessionStore(ProfilePaths("default", harness.profiles.path())); }
    // The file name is appended directly, so profileFolder() has to end in a slash.
    QString sessionFile()
    {
        return harness.profileFolder(QStringLiteral("default")) + "session.json";
    }
    // Returns right after start(), before the event loop has run, which lets a test act while the
    // first requests are still open. A test that must connect to signals before the start calls
    // harness.make() itself.
    std::unique_ptr<AppModel> started()
    {
        auto model = harness.make();
        model->start();
        return model;
    }
    // Idle alone isn't enough to wait for, as a failed attempt also ends idle; paired alone could
    // be seen before the attempt has finished.
    bool pairedAndIdle(AppModel &model) { return model.isPaired() && !model.isBusy(); }

    // Has to stay above the server, which is constructed with the harness's clock. Members are
    // built in this order and destroyed in reverse.
    AppModelHarness harness;
    test::TestPairingServer server{harness.clock};
    std::string partnerToken;
};

// ----------------------------------------------------------------------------------------------
// Joining and creating

TEST_F(AppModelPairingTest, theDeveloperJoinCodeJoinsWithTheCleanedCodeAndMeForABlankName)
{
    const CreateRoomResponse room = roomOf("Bo");
    std::string messy = room.code;
    for (char &c : messy)
        c = char(std::tolower(c));
    // Disguises the code the way a person might paste it: a room code ABCDEF becomes " abc-def\n".
    // The join request further down has to carry ABCDEF again.
    harness.variables["POMELET_DEV_JOIN_CODE"] =
        " " + messy.substr(0, 3) + "-" + messy.substr(3) + "\n";
    harness.settings->setText(QStringLiteral("pomelet.default.name"), QStringLiteral("  \t "));
    StandardErrorCapture capture;
    auto model = started();
    EXPECT_TRUE(model->isBusy());
    ASSERT_TRUE(test::waitUntil([&] { return pairedAndIdle(*model); }));

    const auto joins = server.requestsTo("/api/rooms/join");
    ASSERT_EQ(joins.size(), 1u);
    // Compared as parsed JSON, so key order and spacing don't matter. The blank name is replaced
    // by "Me" in the request alone: myName() keeps the blanks as they were typed.
    EXPECT_EQ(test::Json::parse(joins[0].body.toStdString()),
              (test::Json{{"code", room.code}, {"name", "Me"}}));
    EXPECT_EQ(model->myName(), QStringLiteral("  \t "));
    EXPECT_EQ(model->session()->serverURL, server.baseURL());
    EXPECT_FALSE(model->pairingCode());
    EXPECT_FALSE(model->errorMessage());

    // The saved file is the session, readable by the user alone.
    EXPECT_EQ(store().loadSession(), model->session());
    // The keyword struct is needed because a function named stat exists too and would hide the
    // type.
    struct stat info
    {};
    ASSERT_EQ(::stat(QFile::encodeName(sessionFile()).constData(), &info), 0);
    // The mask drops the file type bits that st_mode also carries; 0600 leaves read and write for
    // the owner and nothing for group and others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Connected, and the room names the creator as the partner.
    ASSERT_TRUE(test::waitUntil([&] {
        return model->connection().is<ConnectionState::Connected>() && model->hasPartner();
    }));
    EXPECT_EQ(model->partner()->name, "Bo");
    const QString log = capture.logLines();
    EXPECT_TRUE(
        log.contains(QStringLiteral("[pomelet] dev: auto-joining with POMELET_DEV_JOIN_CODE\n")));
    EXPECT_TRUE(log.contains(QString::fromStdString("[pomelet] paired: room " + room.roomID +
                                                    " as " + model->session()->memberID + " on " +
                                                    server.baseURL() + "\n")));
}

TEST_F(AppModelPairingTest, aSavedSessionWinsOverTheJoinCodeAndResumesWithTheRoomStatus)
{
    const CreateRoomResponse room = roomOf("Ann");
    const Session saved{room.roomID, room.memberID, room.token, server.baseURL()};
    store().saveSession(saved);
    // This code would work, as Ann's room still has a free place. An empty list of join requests
    // therefore shows that the saved session took precedence, not that a join failed.
    harness.variables["POMELET_DEV_JOIN_CODE"] = room.code;
    auto model = started();
    // Checked without a wait: the session has to be in place when start() returns, and resuming
    // doesn't count as a pairing attempt, so the model isn't busy.
    EXPECT_EQ(model->session(), saved);
    EXPECT_FALSE(model->isBusy());
    // Waiting for the partner: the room status brings the code back.
    ASSERT_TRUE(test::waitUntil([&] { return model->pairingCode().has_value(); }));
    EXPECT_EQ(*model->pairingCode(), QString::fromStdString(room.code));
    ASSERT_TRUE(
        test::waitUntil([&] { return model->connection().is<ConnectionState::Connected>(); }));
    EXPECT_TRUE(server.requestsTo("/api/rooms/join").empty());
    EXPECT_EQ(server.requestsTo("/ws").at(0).header("authorization"), "Bearer " + room.token);
}

TEST_F(AppModelPairingTest, creatingShowsTheCodeAndASecondPressWhileBusyIsIgnored)
{
    auto model = started();
    model->setMyName(QStringLiteral("  Ann \n"));
    // The three calls follow each other without the event loop running, so the second creation and
    // the join both find the first attempt still open. The request counts below prove that neither
    // was sent or queued for later.
    model->createRoom();
    model->createRoom();
    model->join(QStringLiteral("ABCDEF"));
    ASSERT_TRUE(test::waitUntil([&] { return pairedAndIdle(*model); }));
    EXPECT_EQ(server.requestsTo("/api/rooms").size(), 1u);
    EXPECT_TRUE(server.requestsTo("/api/rooms/join").empty());
    EXPECT_EQ(test::Json::parse(server.requestsTo("/api/rooms")[0].body.toStdString()),
              (test::Json{{"name", "Ann"}}));
    ASSERT_TRUE(model->pairingCode());
    EXPECT_EQ(model->pairingCode()->size(), 6);
    EXPECT_FALSE(model->hasPartner());
    // Joining with the displayed code shows that it is the code of the room on the server and not
    // just any text of six characters.
    EXPECT_TRUE(joinAs(model->pairingCode()->toStdString(), "Bo").ok());
}

TEST_F(AppModelPairingTest, eachFailedPairingShowsItsTextAndStaysUnpaired)
{
    const CreateRoomResponse full = roomOf("Ann");
    ASSERT_TRUE(joinAs(full.code, "Bo").ok());
    // One row is one attempt. A row with a join code joins, one without creates; a row without a
    // fault gets the server's ordinary answer. The last two rows show that a text sent by the
    // server replaces the generic "Server error (500)." form.
    struct Case
    {
        const char *name;
        std::optional<std::string> joinCode; // none: create a room
        std::optional<Fault> fault;
        QString text;
    };
    const std::vector<Case> cases = {
        {"unknown code", "ZZZZZZ", std::nullopt,
         QStringLiteral("That code doesn't exist or has expired.")},
        {"creation refused with 404", std::nullopt, Fault{.status = 404},
         QStringLiteral("That code doesn't exist or has expired.")},
        {"room full", full.code, std::nullopt, QStringLiteral("That room is already full.")},
        {"server error", std::nullopt, Fault{.status = 500}, QStringLiteral("Server error (500).")},
        {"server's own text", std::nullopt,
         Fault{.status = 503, .body = R"({"error":"Down for a moment."})"},
         QStringLiteral("Down for a moment.")},
    };
    // One controller runs through all rows, so each attempt also shows that the failure before it
    // left the model able to try again.
    auto model = started();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fault serves one request and is then used up, which is why the creation after the
        // loop succeeds without clearing anything.
        if (c.fault)
            server.injectFault("/api/rooms", *c.fault);
        if (c.joinCode)
            model->join(QString::fromStdString(*c.joinCode));
        else
            model->createRoom();
        EXPECT_TRUE(model->isBusy());
        ASSERT_TRUE(test::waitUntil([&] { return !model->isBusy(); }));
        EXPECT_EQ(model->errorMessage(), c.text);
        EXPECT_FALSE(model->isPaired());
        EXPECT_FALSE(QFileInfo::exists(sessionFile()));
    }
    // A new attempt clears the banner first.
    model->createRoom();
    EXPECT_FALSE(model->errorMessage());
    ASSERT_TRUE(test::waitUntil([&] { return pairedAndIdle(*model); }));
}

TEST_F(AppModelPairingTest, aSessionThatCannotBeSavedLeavesTheRoomAgainBeforeTheErrorShows)
{
    // Bo holds one place and the controller takes the other, so Cy can join at the end only if the
    // controller's member has been removed from the room.
    const CreateRoomResponse room = roomOf("Bo");
    ASSERT_TRUE(QDir().mkpath(sessionFile())); // a folder where the file belongs
    auto model = started();
    model->join(QString::fromStdString(room.code));
    ASSERT_TRUE(test::waitUntil([&] { return !model->isBusy(); }));
    EXPECT_FALSE(model->isPaired());
    ASSERT_TRUE(model->errorMessage());
    EXPECT_TRUE(model->errorMessage()->contains(QStringLiteral("couldn't")));
    EXPECT_FALSE(model->errorMessage()->contains(QStringLiteral("token")));

    // The member that joined left again: the room takes another partner.
    ASSERT_TRUE(test::waitUntil([&] { return server.requestsTo("/api/leave").size() == 1; }));
    EXPECT_TRUE(joinAs(room.code, "Cy").ok());
    // No socket was opened, so the connection isn't started before the session has been saved.
    EXPECT_TRUE(server.requestsTo("/ws").empty());
}

// ----------------------------------------------------------------------------------------------
// The room status

TEST_F(AppModelPairingTest, aRoomStatusAnsweredAfterLeavingChangesNothing)
{
    savedTogether();
    // The answer is held for 300 ms and the spin lasts 500 ms, so it arrives within the test. It
    // would name Bo as the partner, which is what hasPartner() would then show.
    server.injectFault("/api/me", Fault{.delayMs = 300});
    auto model = started();
    model->leaveRoom();
    EXPECT_FALSE(model->isPaired());
    spin(500);
    EXPECT_EQ(server.requestsTo("/api/me").size(), 1u);
    EXPECT_FALSE(model->hasPartner());
    EXPECT_FALSE(model->pairingCode());
    EXPECT_FALSE(model->isPaired());
}

TEST_F(AppModelPairingTest, aRoomStatusAskedBeforeThePartnerLeftDoesNotBringThePartnerBack)
{
    savedTogether();
    server.injectFault("/api/me", Fault{.delayMs = 600}); // the first answer names the partner
    auto model = started();
    ASSERT_TRUE(test::waitUntil([&] { return model->hasPartner(); })); // from the welcome

    std::optional<APIResult<APIClient::Done>> left;
    // Bo leaves while the first status answer is still held back. The model has to drop him and
    // ask for the status a second time; the 800 ms spin then outlasts the 600 ms delay, so the
    // outdated answer arrives last.
    api(partnerToken).leave(nullptr, [&](APIResult<APIClient::Done> r) { left = r; });
    ASSERT_TRUE(test::waitUntil([&] { return left && !model->hasPartner(); }));
    ASSERT_TRUE(test::waitUntil([&] { return server.requestsTo("/api/me").size() == 2; }));
    spin(800);
    EXPECT_FALSE(model->hasPartner());
    EXPECT_TRUE(model->isPaired());
}

// ----------------------------------------------------------------------------------------------
// A rejected session

TEST_F(AppModelPairingTest, aRejectedSessionUnpairsWithoutTellingTheServer)
{
    struct Case
    {
        const char *name;
        const char *path;
    };
    // Both rounds share one server, so records and faults are cleared to keep the first round out
    // of the second's counts. The session is saved anew because unpairing deleted the file.
    for (const Case c : {Case{"upgrade", "/ws"}, Case{"room status", "/api/me"}}) {
        SCOPED_TRACE(c.name);
        server.clearRecords();
        server.clearFaults();
        savedTogether();
        server.injectFault(c.path, Fault{.status = 401, .times = -1});
        // Declared before the model so that it outlives it: the slot connected below writes into
        // this vector.
        std::vector<ConnectionState> states;
        StandardErrorCapture capture;
        auto model = harness.make();
        // Connected before start() so that short-lived states are recorded too. Unauthorized is
        // one of them, since the model has already reached Disconnected when the checks run.
        QObject::connect(model.get(), &AppModel::connectionChanged,
                         [&] { states.push_back(model->connection()); });
        model->start();
        ASSERT_TRUE(test::waitUntil([&] { return !model->isPaired(); }));
        EXPECT_EQ(
            model->errorMessage(),
            QStringLiteral("This computer is no longer paired. Create or join a room again."));
        EXPECT_FALSE(QFileInfo::exists(sessionFile()));
        EXPECT_TRUE(model->connection().is<ConnectionState::Disconnected>());
        EXPECT_FALSE(AppModelProbe(*model).hasLiveClient());
        // In the room status round the socket may or may not have been tried before the 401
        // arrived, so zero and one are both accepted. What matters is that the number doesn't grow
        // afterwards, which would mean reconnecting with a rejected token.
        const std::size_t upgrades = server.requestsTo("/ws").size();
        EXPECT_LE(upgrades, 1u);
        spin(100);
        EXPECT_EQ(server.requestsTo("/ws").size(), upgrades);
        EXPECT_TRUE(server.requestsTo("/api/leave").empty());
        if (std::string(c.path) == "/ws") {
            EXPECT_TRUE(std::any_of(states.begin(), states.end(), [](const ConnectionState &s) {
                return s.is<ConnectionState::Unauthorized>();
            }));
        }
        EXPECT_TRUE(capture.logLines().contains(
            QStringLiteral("[pomelet] session rejected by the server; unpairing\n")));
    }
}

TEST_F(AppModelPairingTest, aRejectionArrivingAfterANewPairingKeepsTheNewOne)
{
    savedTogether();
    // The 401 belongs to the old session and is held for 300 ms, while a new room is created. The
    // 400 ms spin after that pairing outlasts it, so a rejection applied to the wrong session
    // would show as an unpaired model or a banner.
    server.injectFault("/api/me", Fault{.status = 401, .delayMs = 300});
    auto model = started();
    model->leaveRoom();
    model->createRoom();
    ASSERT_TRUE(test::waitUntil([&] { return pairedAndIdle(*model); }));
    spin(400);
    EXPECT_TRUE(model->isPaired());
    EXPECT_FALSE(model->errorMessage());
}

// ----------------------------------------------------------------------------------------------
// Leaving

TEST_F(AppModelPairingTest, leavingTellsTheServerAndForgetsAtOnce)
{
    savedTogether();
    auto model = started();
    ASSERT_TRUE(
        test::waitUntil([&] { return model->connection().is<ConnectionState::Connected>(); }));
    // Copied before leaving, because the session is gone from the model afterwards and the request
    // still has to be checked for this token.
    const std::string token = model->session()->token;
    model->leaveRoom();
    // These checks run before the event loop does, so the local state has to be cleared inside
    // leaveRoom() and not when the server answers.
    EXPECT_FALSE(model->isPaired());
    EXPECT_FALSE(model->hasPartner());
    EXPECT_FALSE(QFileInfo::exists(sessionFile()));
    EXPECT_TRUE(model->connection().is<ConnectionState::Disconnected>());
    ASSERT_TRUE(test::waitUntil([&] { return server.requestsTo("/api/leave").size() == 1; }));
    EXPECT_EQ(server.requestsTo("/api/leave")[0].header("authorization"), "Bearer " + token);
    EXPECT_FALSE(model->errorMessage());
}

TEST_F(AppModelPairingTest, leavingWhileTheServerIsUnreachableStillUnpairs)
{
    std::string address;
    {
        // Listens just long enough to obtain a well-formed address; at the end of the block the
        // server is destroyed and nothing answers there any more.
        test::TestPairingServer gone;
        ASSERT_TRUE(gone.listen());
        address = gone.baseURL();
    }
    store().saveSession(Session{"r-1", "m-1", "t-1", address});
    auto model = started();
    EXPECT_TRUE(model->isPaired());
    model->leaveRoom();
    EXPECT_FALSE(model->isPaired());
    EXPECT_FALSE(QFileInfo::exists(sessionFile()));
    spin(200);
    EXPECT_FALSE(model->errorMessage());
    EXPECT_FALSE(model->isPaired());
}

TEST_F(AppModelPairingTest, aSessionFileThatCannotBeRemovedIsLogged)
{
    savedTogether();
    auto model = started();
    ASSERT_TRUE(QFile::remove(sessionFile()));
    // Swapped in after the start, so the session was still loaded from a proper file. A folder
    // that isn't empty can't be deleted by a plain file or folder removal, which makes the removal
    // fail.
    ASSERT_TRUE(QDir().mkpath(sessionFile() + "/kept"));
    // Started only now, so that the error is the first line captured and startsWith() can be used.
    StandardErrorCapture capture;
    model->leaveRoom();
    EXPECT_FALSE(model->isPaired());
    const QString log = capture.logLines();
    EXPECT_TRUE(log.startsWith(QStringLiteral("[pomelet] error: session: ")));
    EXPECT_TRUE(log.contains(QStringLiteral("couldn't remove the session")));
}

TEST_F(AppModelPairingTest, stoppingTheTimerWhileUnpairedSendsNothingIntoTheNextRoom)
{
    auto model = started();
    AppModelProbe probe(*model);
    model->startTimer(25); // no session: nothing
    EXPECT_FALSE(model->timer().state);
    // startTimer() sets nothing without a session, so the probe plants the state. Stopping has to
    // clear it and must not leave a sync pending, which would otherwise go out in the next room.
    probe.setTimer(FocusTimer{TimerState{std::int64_t(harness.clock.now()) + 60, 1500, "m-old"}});
    model->stopTimer();
    EXPECT_FALSE(model->timer().state);
    EXPECT_FALSE(probe.timerNeedsSync());

    const CreateRoomResponse room = roomOf("Bo");
    model->join(QString::fromStdString(room.code));
    ASSERT_TRUE(
        test::waitUntil([&] { return model->connection().is<ConnectionState::Connected>(); }));
    // Waits for a first frame from this member, so that the loop below doesn't pass on an empty
    // list.
    ASSERT_TRUE(
        test::waitUntil([&] { return !server.framesFrom(model->session()->memberID).empty(); }));
    for (const test::RecordedFrame &frame : server.framesFrom(model->session()->memberID))
        EXPECT_NE(frame.json().value("t", ""), "timer");
}

} // namespace
