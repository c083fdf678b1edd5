// The controller headless: its construction from stored settings, the bound settings and their
// observers, start-up, the ticker, the pets' display and the clicks on them.
#include "app/controller/AppModel.h"

#include "app/pets/PetAssets.h"
#include "core/net/ServerConfig.h"
#include "core/records/SeededRandom.h"
#include "support/AppModelHarness.h"
#include "support/AppModelProbe.h"
#include "support/FilledRoom.h"
#include "support/StandardErrorCapture.h"
#include "support/TestPairingServer.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>

using namespace pomelet;
using pomelet::test::AppModelHarness;
using pomelet::test::StandardErrorCapture;

namespace {

// Counts the emissions of one of the controller's signals.
class SignalCount
{
public:
    SignalCount(AppModel *model, void (AppModel::*signal)())
        : m_connection(QObject::connect(model, signal, [this] { ++m_count; }))
    {}
    ~SignalCount() { QObject::disconnect(m_connection); }
    SignalCount(const SignalCount &) = delete;
    SignalCount &operator=(const SignalCount &) = delete;
    int count() const { return m_count; }

private:
    int m_count = 0;
    QMetaObject::Connection m_connection;
};

QString key(const char *name)
{
    return QStringLiteral("pomelet.default.") + QLatin1String(name);
}

Partner partnerWith(bool online, std::optional<PresenceState> presence)
{
    Partner p;
    p.memberID = "m-partner";
    p.name = "Bo";
    p.online = online;
    if (presence)
        p.presence = Presence{*presence, 0};
    return p;
}

FocusTimer timerEndingAt(TimePoint end)
{
    FocusTimer timer;
    timer.state = TimerState{std::int64_t(end), 1500, "m-me"};
    return timer;
}

Session sessionOn(const std::string &server, const std::string &member = "m-me",
                  const std::string &token = "t")
{
    return Session{"r-1", member, token, server};
}

// ----------------------------------------------------------------------------------------------
// Construction

TEST(AppModelConstruction, readsEachStoredSettingByItsRule)
{
    struct Case
    {
        const char *proves;
        std::map<QString, QString> stored;
        std::map<std::string, std::string> variables;
        std::optional<std::string> fullName;
        QString name;
        bool showPet;
        std::optional<QString> display;
        RoamBand band;
        PetScale scale;
        bool showInDock;
        std::vector<StickerRef> recents;
        std::int64_t prefsUpdatedAt;
    };
    const std::string gecos = "Ann Example";
    const Case cases[] = {
        {"empty store: the defaults, the first word of the full name",
         {},
         {},
         gecos,
         "Ann",
         true,
         std::nullopt,
         RoamBand::Medium,
         PetScale::Automatic,
         false,
         {},
         0},
        {"every setting stored as written",
         {{key("name"), "Cleo"},
          {key("showPet"), "false"},
          {key("petDisplay"), "output:HDMI-1"},
          {key("roamBand"), "tall"},
          {key("petScale"), "large"},
          {key("showInDock"), "true"},
          {key("recents"), R"([{"pack":"hearts","id":"wave"},{"id":"b","pack":"a"}])"},
          {key("prefsUpdatedAt"), "1766102400123"}},
         {},
         gecos,
         "Cleo",
         false,
         QStringLiteral("output:HDMI-1"),
         RoamBand::Tall,
         PetScale::Large,
         true,
         {{"hearts", "wave"}, {"a", "b"}},
         1766102400123},
        {"raw values are matched exactly, letter case included",
         {{key("roamBand"), "Medium"}, {key("petScale"), "Large"}, {key("showPet"), "False"}},
         {},
         gecos,
         "Ann",
         true,
         std::nullopt,
         RoamBand::Medium,
         PetScale::Automatic,
         false,
         {},
         0},
        {"a band of another name is medium, a scale that names no size automatic",
         {{key("roamBand"), "Short"}, {key("petScale"), "huge"}},
         {},
         gecos,
         "Ann",
         true,
         std::nullopt,
         RoamBand::Medium,
         PetScale::Automatic,
         false,
         {},
         0},
        {"a text that is no boolean shows the pet and hides from the taskbar",
         {{key("showPet"), "yes"}, {key("showInDock"), "1"}},
         {},
         gecos,
         "Ann",
         true,
         std::nullopt,
         RoamBand::Medium,
         PetScale::Automatic,
         false,
         {},
         0},
        {"recents that are not an array of pack/id objects are empty",
         {{key("recents"), R"([{"pack":"a","id":"b"},{"pack":"c"}])"}},
         {},
         gecos,
         "Ann",
         true,
         std::nullopt,
         RoamBand::Medium,
         PetScale::Automatic,
         false,
         {},
         0},
        {"recents that are no JSON at all are empty",
         {{key("recents"), "hearts/wave"}, {key("prefsUpdatedAt"), "12x"}},
         {},
         gecos,
         "Ann",
         true,
         std::nullopt,
         RoamBand::Medium,
         PetScale::Automatic,
         false,
         {},
         0},
        {"a full name of spaces gives Me",
         {},
         {},
         std::string("   "),
         "Me",
         true,
         std::nullopt,
         RoamBand::Medium,
         PetScale::Automatic,
         false,
         {},
         0},
        {"no full name gives Me",
         {},
         {},
         std::nullopt,
         "Me",
         true,
         std::nullopt,
         RoamBand::Medium,
         PetScale::Automatic,
         false,
         {},
         0},
        {"the first word, however the words are spaced",
         {},
         {},
         std::string("  Bo   Lind "),
         "Bo",
         true,
         std::nullopt,
         RoamBand::Medium,
         PetScale::Automatic,
         false,
         {},
         0},
        {"a stored empty name stays empty",
         {{key("name"), ""}},
         {},
         gecos,
         "",
         true,
         std::nullopt,
         RoamBand::Medium,
         PetScale::Automatic,
         false,
         {},
         0},
        {"POMELET_DEV_NAME wins over the stored name",
         {{key("name"), "Cleo"}},
         {{"POMELET_DEV_NAME", "Dev"}},
         gecos,
         "Dev",
         true,
         std::nullopt,
         RoamBand::Medium,
         PetScale::Automatic,
         false,
         {},
         0},
        {"an empty POMELET_DEV_NAME is ignored",
         {{key("name"), "Cleo"}},
         {{"POMELET_DEV_NAME", ""}},
         gecos,
         "Cleo",
         true,
         std::nullopt,
         RoamBand::Medium,
         PetScale::Automatic,
         false,
         {},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.proves);
        AppModelHarness harness;
        harness.settings->values = c.stored;
        harness.variables = c.variables;
        harness.fullName = c.fullName;
        const auto model = harness.make();
        EXPECT_EQ(model->myName(), c.name);
        EXPECT_EQ(model->showPet(), c.showPet);
        EXPECT_EQ(model->petDisplayUUID(), c.display);
        EXPECT_EQ(model->roamBand(), c.band);
        EXPECT_EQ(model->petScale(), c.scale);
        EXPECT_EQ(model->showInDock(), c.showInDock);
        EXPECT_EQ(model->recents(), c.recents);
        EXPECT_EQ(AppModelProbe(*model).prefsUpdatedAt(), c.prefsUpdatedAt);
        // Construction writes nothing back and shows nothing.
        EXPECT_TRUE(harness.settings->writes.isEmpty())
            << harness.settings->writes.join(' ').toStdString();
        EXPECT_EQ(harness.settings->values, c.stored);
        EXPECT_FALSE(model->overlay().isVisible());
    }
}

TEST(AppModelConstruction, startsUnpairedWithTheFirstPresetAndCreatesTheProfileFolder)
{
    AppModelHarness harness;
    harness.arguments = {"pomelet", "--profile", "a/../b"};
    const auto model = harness.make();
    EXPECT_EQ(model->profile(), "a..b");
    EXPECT_EQ(model->paths().root(), harness.profileFolder(QStringLiteral("a..b")));
    EXPECT_TRUE(QFileInfo(model->paths().root()).isDir());
    struct stat info;
    ASSERT_EQ(::stat(model->paths().root().toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const auto &presets = PetAssets::shared().presets().presets;
    ASSERT_FALSE(presets.empty());
    EXPECT_EQ(model->myRecipe(), presets.front().recipe);
    EXPECT_FALSE(AppModelProbe(*model).hasLocalRecipe());
    EXPECT_FALSE(model->session());
    EXPECT_FALSE(model->partner());
    EXPECT_EQ(model->connection(), ConnectionState(ConnectionState::Disconnected{}));
    EXPECT_EQ(model->myPresence(), PresenceState::Active);
    EXPECT_EQ(model->now(), harness.clock.now());
    EXPECT_EQ(AppModelProbe(*model).presenceSince(), harness.clock.now());
    EXPECT_TRUE(model->packs().empty()); // listed by start
}

TEST(AppModelConstruction, aSavedRecipeIsTheOwnPet)
{
    AppModelHarness harness;
    Recipe saved = Recipe::defaultRecipe();
    saved.name = "Saved";
    saved.base = "bunny";
    SessionStore(ProfilePaths("default", harness.profiles.path())).saveRecipe(saved);
    const auto model = harness.make();
    EXPECT_EQ(model->myRecipe(), saved);
    EXPECT_TRUE(AppModelProbe(*model).hasLocalRecipe());
}

TEST(AppModelConstruction, twoProfilesShareOnlyTheServerSetting)
{
    QTemporaryDir folder;
    const QString ini = folder.filePath(QStringLiteral("Pomelet.ini"));
    AppModelHarness alice;
    alice.arguments = {"pomelet", "--profile=alice"};
    alice.settings = nullptr;
    auto aliceEnv = alice.environment();
    aliceEnv.settings = SettingsStore::iniFile(ini);
    AppModel a(aliceEnv);
    a.setMyName(QStringLiteral("Alice"));
    a.setRoamBand(RoamBand::Tall);
    a.setServerURLSetting(QStringLiteral("  http://127.0.0.1:9\n"));

    AppModelHarness bob;
    bob.variables = {{"POMELET_PROFILE", "bob"}};
    auto bobEnv = bob.environment();
    bobEnv.settings = SettingsStore::iniFile(ini);
    AppModel b(bobEnv);
    EXPECT_EQ(b.profile(), "bob");
    EXPECT_EQ(b.myName(), QStringLiteral("Ann"));
    EXPECT_EQ(b.roamBand(), RoamBand::Medium);
    EXPECT_EQ(b.serverURLSetting(), QStringLiteral("http://127.0.0.1:9"));
    EXPECT_EQ(b.effectiveServerURL(), "http://127.0.0.1:9");

    QSettings file(ini, QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("pomelet.alice.name")).toString(), QStringLiteral("Alice"));
    EXPECT_FALSE(file.contains(QStringLiteral("pomelet.bob.name")));
    EXPECT_EQ(file.value(QStringLiteral("serverURL")).toString(),
              QStringLiteral("http://127.0.0.1:9"));
}

// ----------------------------------------------------------------------------------------------
// Bound settings

class AppModelSettingsTest : public ::testing::Test
{
protected:
    AppModelHarness harness;
    std::unique_ptr<AppModel> model = harness.make();
};

TEST_F(AppModelSettingsTest, everyAssignmentRunsItsObserversInOrderThenNotifies)
{
    struct Case
    {
        const char *proves;
        std::function<void(AppModel &)> assign;
        void (AppModel::*changed)();
        QStringList writes;
        std::function<bool(AppModel &)> applied;
    };
    const QString stamp = key("prefsUpdatedAt");
    const Case cases[] = {
        {"name: stored, then stamped",
         [](AppModel &m) { m.setMyName(m.myName()); },
         &AppModel::myNameChanged,
         {key("name"), stamp},
         [](AppModel &) { return true; }},
        {"show-pet: stored, the overlay shown, then stamped",
         [](AppModel &m) { m.setShowPet(true); },
         &AppModel::showPetChanged,
         {key("showPet"), stamp},
         [](AppModel &m) { return m.overlay().isVisible(); }},
        {"show-pet off hides the overlay",
         [](AppModel &m) { m.setShowPet(false); },
         &AppModel::showPetChanged,
         {key("showPet"), stamp},
         [](AppModel &m) { return !m.overlay().isVisible(); }},
        {"display none removes the key",
         [](AppModel &m) { m.setPetDisplayUUID(std::nullopt); },
         &AppModel::petDisplayUUIDChanged,
         {"-" + key("petDisplay")},
         [](AppModel &m) { return !m.overlay().displayUUID(); }},
        {"display: stored and handed to the overlay",
         [](AppModel &m) { m.setPetDisplayUUID(QStringLiteral("output:DP-2")); },
         &AppModel::petDisplayUUIDChanged,
         {key("petDisplay")},
         [](AppModel &m) { return m.overlay().displayUUID() == QStringLiteral("output:DP-2"); }},
        {"scale: stored and applied, not stamped",
         [](AppModel &m) { m.setPetScale(PetScale::Large); },
         &AppModel::petScaleChanged,
         {key("petScale")},
         [](AppModel &m) { return m.overlay().petScale() == PetScale::Large; }},
        {"taskbar: stored, not stamped",
         [](AppModel &m) { m.setShowInDock(false); },
         &AppModel::showInDockChanged,
         {key("showInDock")},
         [](AppModel &) { return true; }},
        {"band: stored, applied to the scene, then stamped",
         [](AppModel &m) { m.setRoamBand(RoamBand::Short); },
         &AppModel::roamBandChanged,
         {key("roamBand"), stamp},
         [](AppModel &m) { return m.overlay().scene().band() == RoamBand::Short; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.proves);
        for (int round = 0; round < 2; ++round) { // the second assigns an equal value
            harness.settings->writes.clear();
            int notified = 0;
            const QMetaObject::Connection connection =
                QObject::connect(model.get(), c.changed, [&] {
                    ++notified;
                    EXPECT_EQ(harness.settings->writes, c.writes); // observers ran first
                    EXPECT_TRUE(c.applied(*model));
                });
            c.assign(*model);
            QObject::disconnect(connection);
            EXPECT_EQ(notified, 1);
            EXPECT_EQ(harness.settings->writes, c.writes);
        }
    }
    EXPECT_EQ(harness.settings->values[key("petScale")], QStringLiteral("large"));
    EXPECT_EQ(harness.settings->values[key("roamBand")], QStringLiteral("short"));
    EXPECT_EQ(harness.settings->values[key("showPet")], QStringLiteral("false"));
}

TEST_F(AppModelSettingsTest, stampsGrowByAtLeastOneAndAreStoredAsDecimalText)
{
    const std::int64_t ms = std::int64_t(harness.clock.now() * 1000);
    model->setMyName(QStringLiteral("A"));
    EXPECT_EQ(AppModelProbe(*model).prefsUpdatedAt(), ms);
    model->setRoamBand(RoamBand::Tall); // the same millisecond
    EXPECT_EQ(AppModelProbe(*model).prefsUpdatedAt(), ms + 1);
    harness.clock.advance(-3600); // the clock set back an hour
    model->setShowPet(false);
    EXPECT_EQ(AppModelProbe(*model).prefsUpdatedAt(), ms + 2);
    EXPECT_EQ(harness.settings->values[key("prefsUpdatedAt")], QString::number(ms + 2));
}

TEST_F(AppModelSettingsTest, aRemovedDisplayReadsAsNoneNextTime)
{
    model->setPetDisplayUUID(QStringLiteral("edid:ABC/1/2"));
    model->setPetDisplayUUID(std::nullopt);
    model.reset();
    const auto again = harness.make();
    EXPECT_FALSE(again->petDisplayUUID());
}

TEST_F(AppModelSettingsTest, theServerSettingIsTrimmedAndAnEmptyOneRemoved)
{
    SignalCount changed(model.get(), &AppModel::serverURLSettingChanged);
    model->setServerURLSetting(QStringLiteral(" \thttp://127.0.0.1:8787/ \n"));
    EXPECT_EQ(harness.settings->values[QStringLiteral("serverURL")],
              QStringLiteral("http://127.0.0.1:8787/"));
    EXPECT_EQ(model->serverURLSetting(), QStringLiteral("http://127.0.0.1:8787/"));
    EXPECT_EQ(model->effectiveServerURL(), "http://127.0.0.1:8787");
    model->setServerURLSetting(QStringLiteral("   "));
    EXPECT_FALSE(harness.settings->values.count(QStringLiteral("serverURL")));
    EXPECT_EQ(model->serverURLSetting(), QString());
    EXPECT_EQ(model->effectiveServerURL(), ServerConfig::defaultBaseURL());
    EXPECT_EQ(changed.count(), 2);
}

TEST(AppModelServer, theEnvironmentOverridesTheSettingAndASessionOverridesBoth)
{
    struct Case
    {
        const char *proves;
        std::optional<std::string> variable;
        bool overridden;
        std::string unpaired;
    };
    const Case cases[] = {
        {"no variable: the setting", std::nullopt, false, "http://127.0.0.1:1"},
        {"the variable wins", std::string("http://127.0.0.1:2"), true, "http://127.0.0.1:2"},
        {"an empty variable counts as none", std::string(""), false, "http://127.0.0.1:1"},
        {"blanks count as set, but are no server", std::string("  "), true, "http://127.0.0.1:1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.proves);
        AppModelHarness harness;
        harness.settings->values[QStringLiteral("serverURL")] =
            QStringLiteral("http://127.0.0.1:1");
        if (c.variable)
            harness.variables["POMELET_SERVER"] = *c.variable;
        const auto model = harness.make();
        EXPECT_EQ(model->serverOverriddenByEnvironment(), c.overridden);
        EXPECT_EQ(model->effectiveServerURL(), c.unpaired);
        AppModelProbe(*model).setSession(sessionOn("http://127.0.0.1:3"));
        EXPECT_EQ(model->effectiveServerURL(), "http://127.0.0.1:3");
    }
}

// ----------------------------------------------------------------------------------------------
// Start-up

// What the overlay had been given at the moment its window first showed.
struct AtFirstShow : QObject
{
    explicit AtFirstShow(AppModel &m) : model(m)
    {
        model.overlay().view().installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !seen) {
            seen = true;
            display = model.overlay().displayUUID();
            band = model.overlay().scene().band();
            scale = model.overlay().petScale();
            petHasFrames = model.overlay().scene().mine().hasFrames();
        }
        return false;
    }
    AppModel &model;
    bool seen = false;
    std::optional<QString> display;
    RoamBand band = RoamBand::Medium;
    PetScale scale = PetScale::Automatic;
    bool petHasFrames = false;
};

TEST(AppModelStart, appliesEverythingBeforeThePetsShowAndLogsItsServerWithoutUserInfo)
{
    AppModelHarness harness;
    harness.settings->values = {
        {key("petDisplay"), "output:DP-2"}, {key("roamBand"), "tall"}, {key("petScale"), "small"}};
    harness.variables["POMELET_SERVER"] = "http://ann:secret@127.0.0.1:8787";
    const auto model = harness.make();
    AtFirstShow probe(*model);
    StandardErrorCapture capture;
    model->start();
    const QString log = capture.logLines();

    EXPECT_TRUE(model->overlay().isVisible());
    ASSERT_TRUE(probe.seen);
    EXPECT_EQ(probe.display, QStringLiteral("output:DP-2"));
    EXPECT_EQ(probe.band, RoamBand::Tall);
    EXPECT_EQ(probe.scale, PetScale::Small);
    EXPECT_TRUE(probe.petHasFrames);
    EXPECT_TRUE(harness.settings->writes.isEmpty());

    const QString folder = harness.profileFolder(QStringLiteral("default")).chopped(1);
    EXPECT_TRUE(log.contains(QStringLiteral("[pomelet] starting: profile default, state ") +
                             folder + QStringLiteral(", server http://127.0.0.1:8787\n")))
        << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("secret")));
    EXPECT_FALSE(log.contains(QStringLiteral("ann@")));
}

TEST(AppModelStart, hiddenPetsStayHiddenAndStartingTwiceInstallsNothingTwice)
{
    AppModelHarness harness;
    harness.settings->values = {{key("showPet"), "false"}};
    auto model = harness.make();
    model->start();
    const std::size_t timers = harness.scheduler->pendingCount(); // the ticker, the presence poll
    EXPECT_EQ(timers, 2u);
    model->start();
    EXPECT_EQ(harness.scheduler->pendingCount(), timers);
    EXPECT_EQ(harness.presence->starts, 1);
    EXPECT_EQ(harness.notifications->authorizationRequests, 1);
    EXPECT_FALSE(model->overlay().isVisible());
    EXPECT_FALSE(model->overlay().scene().pair().hasPartner());
    EXPECT_EQ(model->overlay().scene().pair().myMemberID(), "");
    model.reset(); // the scheduler outlives the controller: nothing of it may stay behind
    EXPECT_EQ(harness.scheduler->pendingCount(), 0u);
}

TEST(AppModelStart, listsTheCompatibleStickerPacks)
{
    AppModelHarness harness;
    const auto model = harness.make();
    SignalCount packs(model.get(), &AppModel::packsChanged);
    model->start();
    EXPECT_EQ(packs.count(), 1);
    EXPECT_EQ(model->packs(), model->stickerCache().packs(false));
    EXPECT_FALSE(model->packs().empty()); // the built-in packs
}

// ----------------------------------------------------------------------------------------------
// Ticker and hearts

class AppModelRunningTest : public ::testing::Test
{
protected:
    void SetUp() override { model->start(); }
    void together(std::optional<PresenceState> presence, bool online = true)
    {
        AppModelProbe probe(*model);
        probe.setSession(sessionOn("http://127.0.0.1:1"));
        probe.setPartner(partnerWith(online, presence));
        probe.setConnection(ConnectionState::Connected{});
        probe.applyPetDisplay();
    }
    bool hearts() { return model->overlay().scene().pair().heartsActive(); }

    AppModelHarness harness;
    std::unique_ptr<AppModel> model = harness.make();
};

TEST_F(AppModelRunningTest, theTickerPublishesTheTimeOnlyWhileTheTimerRunsAndOnceAfter)
{
    SignalCount now(model.get(), &AppModel::nowChanged);
    harness.scheduler->advance(std::chrono::seconds(5));
    EXPECT_EQ(now.count(), 0); // no timer: nothing at all

    together(PresenceState::Focusing);
    const TimePoint end = std::floor(harness.clock.now()) + 3;
    AppModelProbe(*model).setTimer(timerEndingAt(end));
    AppModelProbe(*model).updateHearts();
    EXPECT_TRUE(hearts());
    harness.scheduler->advance(std::chrono::seconds(1));
    EXPECT_EQ(now.count(), 1);
    EXPECT_EQ(model->now(), harness.clock.now());
    harness.scheduler->advance(std::chrono::seconds(3)); // the end passes during these ticks
    const int afterEnd = now.count();
    EXPECT_EQ(afterEnd, 3); // two running ticks, then the first after the end
    EXPECT_FALSE(hearts());
    harness.scheduler->advance(std::chrono::seconds(10));
    EXPECT_EQ(now.count(), afterEnd);
    EXPECT_TRUE(model->timer().state); // an ended timer keeps its state
}

TEST(AppModelHearts, riseOnlyWhileTheTimerRunsAndTheOnlinePartnerFocuses)
{
    const TimePoint now = 1766102400.5;
    struct Case
    {
        const char *proves;
        bool running;
        std::optional<Partner> partner;
        bool hearts;
    };
    const Case cases[] = {
        {"both focusing together", true, partnerWith(true, PresenceState::Focusing), true},
        {"the partner idles", true, partnerWith(true, PresenceState::Idle), false},
        {"the partner focuses offline", true, partnerWith(false, PresenceState::Focusing), false},
        {"a partner without presence", true, partnerWith(true, std::nullopt), false},
        {"no partner", true, std::nullopt, false},
        {"no timer", false, partnerWith(true, PresenceState::Focusing), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.proves);
        const FocusTimer timer = c.running ? timerEndingAt(now + 60) : timerEndingAt(now - 1);
        EXPECT_EQ(AppModel::heartsActive(timer, c.partner, now), c.hearts);
    }
}

TEST_F(AppModelRunningTest, heartsIgnoreTheConnectionButThePartnersPetShowsItOffline)
{
    together(PresenceState::Focusing);
    AppModelProbe probe(*model);
    probe.setTimer(timerEndingAt(harness.clock.now() + 600));
    probe.setConnection(ConnectionState::WaitingToReconnect{1, 1.5});
    probe.applyPetDisplay();
    EXPECT_TRUE(hearts());
    const PairBrain &pair = model->overlay().scene().pair();
    EXPECT_EQ(pair.partnerMemberID(), std::optional<std::string>("m-partner"));
    EXPECT_FALSE(pair.partnerOnline());
    EXPECT_FALSE(model->overlay().scene().theirs().brain.online());
    EXPECT_EQ(pair.myMemberID(), "m-me");

    probe.setConnection(ConnectionState::Connected{});
    probe.applyPetDisplay();
    EXPECT_TRUE(pair.partnerOnline());

    probe.setPartner(std::nullopt);
    probe.applyPetDisplay();
    EXPECT_FALSE(pair.hasPartner());
    EXPECT_FALSE(hearts());
}

// ----------------------------------------------------------------------------------------------
// Presence and clicks

TEST_F(AppModelRunningTest, aPresenceChangeWhileUnpairedOnlyUpdatesTheOwnPet)
{
    harness.clock.advance(42.75);
    StandardErrorCapture capture;
    AppModelProbe(*model).presenceChanged(PresenceState::Idle);
    EXPECT_EQ(model->myPresence(), PresenceState::Idle);
    EXPECT_EQ(AppModelProbe(*model).presenceSince(), harness.clock.now());
    EXPECT_EQ(model->overlay().scene().mine().brain.presence(), PresenceState::Idle);
    EXPECT_TRUE(capture.logLines().isEmpty());
}

TEST_F(AppModelRunningTest, aClickShowsThePokeLocallyAndSendsNothingWhileOffline)
{
    together(PresenceState::Active);
    AppModelProbe(*model).setConnection(ConnectionState::Connecting{});
    StandardErrorCapture capture;
    Q_EMIT model->overlay().partnerPetClicked(); // the partner's pet clicked
    PetBrain &theirs = model->overlay().scene().theirs().brain;
    EXPECT_EQ(theirs.update().animation, PetAnimation::Poked);
    EXPECT_FALSE(model->toast());
    EXPECT_TRUE(capture.logLines().isEmpty());

    Q_EMIT model->overlay().ownPetClicked(); // a boop: the partner's pet reacts, one's own waves
    EXPECT_EQ(model->overlay().scene().mine().brain.update().animation, PetAnimation::Wave);
}

// Two members of a room on the test server; the controller holds the first one's live client.
class AppModelSendTest : public AppModelRunningTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        std::optional<test::FilledRoom> room;
        ASSERT_NO_FATAL_FAILURE(test::fillRoom(server.baseURL(), harness.network.get(), room));
        const CreateRoomResponse *created = &room->creator;
        const JoinRoomResponse *joined = &room->joiner;
        me = sessionOn(server.baseURL(), created->memberID, created->token);
        partnerID = joined->memberID;
        AppModelRunningTest::SetUp();
        AppModelProbe probe(*model);
        probe.setSession(me);
        Partner partner = partnerWith(true, PresenceState::Active);
        partner.memberID = partnerID;
        probe.setPartner(partner);
        probe.applyPetDisplay();
    }
    std::vector<std::string> sentTags()
    {
        std::vector<std::string> tags;
        for (const test::RecordedFrame &frame : server.framesFrom(me.memberID))
            tags.push_back(frame.json().value("t", ""));
        return tags;
    }

    test::TestPairingServer server;
    Session me;
    std::string partnerID;
};

TEST_F(AppModelSendTest, clicksAndPositionsGoOutOnlyWhileConnected)
{
    AppModelProbe probe(*model);
    WebSocketClient &client = probe.attachLiveClient(harness.environment().live(me));
    client.start();
    ASSERT_TRUE(test::waitUntil([&] { return client.state().is<ConnectionState::Connected>(); }));
    probe.setConnection(ConnectionState::Connected{});

    Q_EMIT model->overlay().ownPetClicked();
    Q_EMIT model->overlay().pairPositionReleased(PairPosition{0.25, 0.5});
    ASSERT_TRUE(test::waitUntil([&] { return server.framesFrom(me.memberID).size() >= 3; }));
    const auto frames = server.framesFrom(me.memberID);
    EXPECT_EQ(frames[0].json().value("t", ""), "ping"); // the hello, without a provider
    EXPECT_EQ(frames[1].json(), (test::Json{{"t", "poke"}, {"kind", "boop"}}));
    EXPECT_EQ(frames[2].json(), (test::Json{{"t", "pairpos"}, {"x", 0.25}, {"y", 0.5}}));

    // The controller believes it is offline: nothing goes out and nothing is logged.
    probe.setConnection(ConnectionState::WaitingToReconnect{1, 2});
    StandardErrorCapture capture;
    Q_EMIT model->overlay().partnerPetClicked();
    Q_EMIT model->overlay().pairPositionReleased(PairPosition{0.5, 0.5});
    EXPECT_TRUE(capture.logLines().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(server.framesFrom(me.memberID).size(), 3u);

    // Quitting shuts the connection down without waiting for it.
    ASSERT_TRUE(server.isOnline(me.memberID));
    model->prepareForQuit();
    EXPECT_FALSE(probe.hasLiveClient());
    EXPECT_TRUE(test::waitUntil([&] { return !server.isOnline(me.memberID); }));
}

TEST_F(AppModelSendTest, aRefusedMessageIsLoggedAndATimerMarkedForTheNextHello)
{
    AppModelProbe probe(*model);
    probe.attachLiveClient(harness.environment().live(me)); // never started: not connected
    probe.setConnection(ConnectionState::Connected{});
    StandardErrorCapture capture;
    Q_EMIT model->overlay().partnerPetClicked();
    EXPECT_FALSE(probe.timerNeedsSync());
    probe.send(WireMessage::Timer{TimerAction::Stop, std::nullopt, std::nullopt});
    EXPECT_TRUE(probe.timerNeedsSync());
    EXPECT_EQ(capture.logLines(), QStringLiteral("[pomelet] not connected; dropped poke\n"
                                                 "[pomelet] not connected; dropped timer\n"));
}

TEST_F(AppModelRunningTest, withoutAClientOnlyATimerMessageLeavesAMark)
{
    AppModelProbe probe(*model);
    StandardErrorCapture capture;
    probe.send(WireMessage::Poke{PokeKind::Pat});
    EXPECT_FALSE(probe.timerNeedsSync());
    probe.send(WireMessage::Timer{TimerAction::Start, 1, 1500});
    EXPECT_TRUE(probe.timerNeedsSync());
    EXPECT_TRUE(capture.logLines().isEmpty());
}

} // namespace

namespace {

TEST(AppModelUpdates, theUpdaterStartsOnceTheProfileFolderExists)
{
    AppModelHarness off;
    const auto plain = off.make();
    EXPECT_FALSE(plain->updater().isEnabled());
    EXPECT_FALSE(off.updates->createdWith);

    AppModelHarness on;
    on.enableUpdates();
    const auto model = on.make();
    EXPECT_TRUE(model->updater().isEnabled());
    EXPECT_EQ(on.updates->starts, 1);
    EXPECT_EQ(on.updateFolder, model->paths().root());
    EXPECT_TRUE(QFileInfo(on.updateFolder).isDir());
}

} // namespace

namespace {

TEST(AppModelPresence, startTakesTheMonitorsStateAsItIsAndLaterChangesAreStamped)
{
    AppModelHarness harness;
    harness.presence->idle = std::chrono::minutes(6);
    const auto model = harness.make();
    const TimePoint built = harness.clock.now();
    harness.clock.advance(5);
    model->start();
    EXPECT_TRUE(model->presenceMonitor().isRunning());
    EXPECT_EQ(model->myPresence(), PresenceState::Idle);
    EXPECT_EQ(AppModelProbe(*model).presenceSince(), built);
    EXPECT_EQ(model->overlay().scene().mine().brain.presence(), PresenceState::Idle);

    harness.clock.advance(2);
    harness.presence->lock();
    EXPECT_EQ(model->myPresence(), PresenceState::Away);
    EXPECT_EQ(AppModelProbe(*model).presenceSince(), harness.clock.now());
    EXPECT_EQ(model->overlay().scene().mine().brain.presence(), PresenceState::Away);

    model->prepareForQuit();
    EXPECT_FALSE(model->presenceMonitor().isRunning());
    EXPECT_EQ(harness.presence->stops, 1);
}

TEST(AppModelPresence, theFirstTickOfATimerMakesTheUserFocusingAndTheFirstAfterItEndsNot)
{
    AppModelHarness harness;
    const auto model = harness.make();
    model->start();
    AppModelProbe(*model).setTimer(timerEndingAt(harness.clock.now() + 2));
    harness.scheduler->advance(std::chrono::seconds(1));
    EXPECT_EQ(model->myPresence(), PresenceState::Focusing);
    harness.scheduler->advance(std::chrono::seconds(2));
    EXPECT_EQ(model->myPresence(), PresenceState::Active);
}

TEST(AppModelUpdates, theReminderGoesToTheNotifier)
{
    AppModelHarness harness;
    harness.enableUpdates();
    const auto model = harness.make();
    model->start();
    harness.updates->offerAvailable(QStringLiteral("1.2.0"));
    ASSERT_EQ(harness.notifications->posts.size(), 1u);
    EXPECT_EQ(harness.notifications->posts[0],
              (test::FakeNotificationSink::Post{
                  QStringLiteral("Pomelet 1.2.0 is ready"),
                  QStringLiteral("Open the Pomelet menu to restart into the new version.")}));
}

TEST(AppModelLoginItem, changesTheLoginItemOnlyForTheInstalledProgram)
{
    using Installation = AppEnvironment::Installation;
    struct Case
    {
        const char *proves;
        Installation installation;
        std::optional<LoginItemError> failure;
        std::vector<bool> requests;
        bool enabled;
        std::optional<QString> error;
    };
    const Case cases[] = {
        {"not installed: only the text",
         Installation::NotInstalled,
         std::nullopt,
         {},
         false,
         QStringLiteral("Launch at login needs the installed Pomelet.")},
        {"installed: switched on",
         Installation::Installed,
         std::nullopt,
         {true},
         true,
         std::nullopt},
        {"installed, failing: the reason",
         Installation::Installed,
         LoginItemError{LoginItemError::Kind::FileFailed, QStringLiteral("No space left")},
         {true},
         false,
         QStringLiteral("Launch at login: No space left")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.proves);
        AppModelHarness harness;
        harness.installation = c.installation;
        harness.loginItem->failure = c.failure;
        const auto model = harness.make();
        model->setLaunchAtLogin(true);
        EXPECT_EQ(harness.loginItem->requests, c.requests);
        EXPECT_EQ(model->launchesAtLogin(), c.enabled);
        EXPECT_EQ(model->errorMessage(), c.error);
    }
}

} // namespace
