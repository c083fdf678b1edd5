/*
 * Runs the presence source against two private D-Bus daemons, one acting as the session bus and
 * one as the system bus, with scripted services in place of logind and the screen savers. A test
 * scripts the answers, builds the source, starts it and then sends signals, and what the source
 * reports is collected as words in a shared list. The answers have to be scripted before the
 * start, because the source reads the current state at that point. Where a test expects something,
 * it waits for it; where it expects silence, it first makes round trips on both buses, so that a
 * late report has its chance to arrive.
 */
#include "app/controller/SystemPresenceSource.h"
#include "ScriptedDBusService.h"
#include "app/controller/PresenceMonitor.h"
#include "support/DBusDaemon.h"
#include "support/ManualScheduler.h"
#include "support/StandardErrorCapture.h"
#include "support/WaitUntil.h"

#include <QDBusObjectPath>

#include <algorithm>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace pomelet;
using namespace std::chrono_literals;

namespace {

const QString login1 = QStringLiteral("org.freedesktop.login1");
const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString manager = QStringLiteral("org.freedesktop.login1.Manager");
// GetSession answers with this path, and the lock hint lives on that object. A source that asked
// another object for the hint would not find it.
const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_31");
const QString session = QStringLiteral("org.freedesktop.login1.Session");
// For both screen savers the bus name is also the name of the interface, so one constant serves
// for registering the service and for its calls and signals.
const QString freedesktopSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString freedesktopSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString gnomeSaver = QStringLiteral("org.gnome.ScreenSaver");
const QString gnomeSaverPath = QStringLiteral("/org/gnome/ScreenSaver");

// A fixed value that is easy to recognize: reading 42 ms from the source shows that it hands on
// what this object says.
class FixedIdleTime final : public IdleTime
{
public:
    std::chrono::milliseconds sinceLastInput() override { return 42ms; }
};

// logind on the stand-in system bus: one session, with the given lock hint and sleep state.
void scriptLogind(test::ScriptedDBusService &logind, bool lockedHint, bool preparingForSleep)
{
    // The answer has to be a D-Bus object path and not a plain string, hence the wrapped
    // QDBusObjectPath.
    logind.answer(managerPath, manager, QStringLiteral("GetSession"),
                  {QVariant::fromValue(QDBusObjectPath(sessionPath))});
    // The sleep state is a property of the manager, while the lock hint belongs to the session.
    // They sit on different objects and interfaces, so the source needs separate reads.
    logind.setProperty(managerPath, manager, QStringLiteral("PreparingForSleep"),
                       preparingForSleep);
    logind.setProperty(sessionPath, session, QStringLiteral("LockedHint"), lockedHint);
}

// The two screen savers differ only in path and interface; both answer GetActive with a single
// boolean.
void scriptScreenSaver(test::ScriptedDBusService &saver, const QString &path,
                       const QString &interface, bool active)
{
    saver.answer(path, interface, QStringLiteral("GetActive"), {active});
}

class SystemPresenceSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sessionDaemon.isRunning()) << sessionDaemon.error().toStdString();
        ASSERT_TRUE(systemDaemon.isRunning()) << systemDaemon.error().toStdString();
        // Qt keeps connections by name for the whole process, so the two names must differ.
        // Connecting under a name still in use would give back the existing connection, here one
        // to an earlier test's daemon.
        sessionBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            sessionDaemon.address(), QStringLiteral("presence-session")));
        systemBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            systemDaemon.address(), QStringLiteral("presence-system")));
        ASSERT_TRUE(sessionBus->isConnected());
        ASSERT_TRUE(systemBus->isConnected());
    }

    void TearDown() override
    {
        // The source goes first because it was built on the connections. The test's own handles go
        // next, since Qt closes a connection only once it is disconnected by name and no handle
        // refers to it any more.
        source.reset();
        sessionBus.reset();
        systemBus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("presence-session"));
        QDBusConnection::disconnectFromBus(QStringLiteral("presence-system"));
    }

    // Only builds the source and listens to it. Starting is left to the test, so the listeners are
    // in place before the first report. The source is its own connection context, so the lambdas
    // go away with it.
    void makeSource()
    {
        source = std::make_unique<SystemPresenceSource>(*sessionBus, *systemBus,
                                                        std::make_unique<FixedIdleTime>());
        QObject::connect(source.get(), &PresenceSource::screenLockChanged, source.get(),
                         [this](bool locked) { events.push_back(locked ? "locked" : "unlocked"); });
        QObject::connect(source.get(), &PresenceSource::sleepChanged, source.get(),
                         [this](bool asleep) { events.push_back(asleep ? "asleep" : "awake"); });
    }

    // Both buses are covered, because the source listens on both. If the session bus fails, the
    // system bus isn't tried and the result is false.
    bool roundTrips() { return test::busRoundTrip(*sessionBus) && test::busRoundTrip(*systemBus); }

    // Members are destroyed in reverse order, so the daemons, declared first, outlive the
    // connections and the source.
    test::DBusDaemon sessionDaemon;
    test::DBusDaemon systemDaemon;
    std::unique_ptr<QDBusConnection> sessionBus;
    std::unique_ptr<QDBusConnection> systemBus;
    std::unique_ptr<SystemPresenceSource> source;
    // Reports in the order they arrived. Tests that look at one step at a time clear the list
    // before it.
    std::vector<std::string> events;
};

} // namespace

TEST_F(SystemPresenceSourceTest, readsTheLockedHintAndTheSleepStateOnceAtStart)
{
    test::ScriptedDBusService logind(systemDaemon.address(), login1);
    test::ScriptedDBusService saver(sessionDaemon.address(), freedesktopSaver);
    ASSERT_TRUE(logind.isRegistered() && saver.isRegistered());
    // Logind starts out locked and going to sleep, while the screen saver says it is not active.
    // Only the first two may show up as reports.
    scriptLogind(logind, true, true);
    scriptScreenSaver(saver, freedesktopSaverPath, freedesktopSaver, false);
    makeSource();

    source->start();
    ASSERT_TRUE(test::waitUntil([&] { return events.size() >= 2; }));
    // Two reports are already there. The round trips leave time for a third, unwanted one before
    // the list is compared.
    ASSERT_TRUE(roundTrips());
    // The lock and the sleep state are read separately and may be reported in either order.
    // Sorting puts "asleep" before "locked" whichever came first.
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"asleep", "locked"}));
    ASSERT_EQ(logind.callsOf(QStringLiteral("GetSession")).size(), 1u);
    // The argument "auto" leaves it to logind to find the caller's session, so the source needs no
    // session id of its own.
    EXPECT_EQ(logind.callsOf(QStringLiteral("GetSession"))[0].arguments(),
              (QVariantList{QStringLiteral("auto")}));
    EXPECT_EQ(source->idleTime(), 42ms);
}

TEST_F(SystemPresenceSourceTest, followsTheScreenSaversAndLogind)
{
    test::ScriptedDBusService logind(systemDaemon.address(), login1);
    test::ScriptedDBusService saver(sessionDaemon.address(), freedesktopSaver);
    test::ScriptedDBusService gnome(sessionDaemon.address(), gnomeSaver);
    ASSERT_TRUE(logind.isRegistered() && saver.isRegistered() && gnome.isRegistered());
    scriptLogind(logind, false, false);
    scriptScreenSaver(saver, freedesktopSaverPath, freedesktopSaver, false);
    scriptScreenSaver(gnome, gnomeSaverPath, gnomeSaver, false);
    makeSource();
    source->start();
    // Watching begins before the lock hint is read.
    ASSERT_TRUE(test::waitUntil([&] { return logind.calls().size() >= 3; }));
    ASSERT_TRUE(roundTrips());
    // Everything starts unlocked and awake, so the first reads must not be reported as changes.
    EXPECT_TRUE(events.empty());

    // One signal to send and the single word it must lead to. The service is held by reference, so
    // it can still send although the rows are const.
    struct Signal
    {
        test::ScriptedDBusService &service;
        QString path;
        QString interface;
        QString name;
        QVariantList arguments;
        std::string expected;
    };
    const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
    const QVariantMap hintOn{{QStringLiteral("LockedHint"), true}};
    const QVariantMap hintOff{{QStringLiteral("LockedHint"), false}};
    // The rows come in pairs, on and then off, from the same service. Each row starts from the
    // state the one before it left, so keep the pairs together when adding or moving rows.
    const std::vector<Signal> emitted = {
        {saver, freedesktopSaverPath, freedesktopSaver, "ActiveChanged", {true}, "locked"},
        {saver, freedesktopSaverPath, freedesktopSaver, "ActiveChanged", {false}, "unlocked"},
        {gnome, gnomeSaverPath, gnomeSaver, "ActiveChanged", {true}, "locked"},
        {gnome, gnomeSaverPath, gnomeSaver, "ActiveChanged", {false}, "unlocked"},
        {logind, sessionPath, session, "Lock", {}, "locked"},
        {logind, sessionPath, session, "Unlock", {}, "unlocked"},
        {logind,
         sessionPath,
         properties,
         "PropertiesChanged",
         {session, hintOn, QStringList()},
         "locked"},
        {logind,
         sessionPath,
         properties,
         "PropertiesChanged",
         {session, hintOff, QStringList()},
         "unlocked"},
        {logind, managerPath, manager, "PrepareForSleep", {true}, "asleep"},
        {logind, managerPath, manager, "PrepareForSleep", {false}, "awake"},
    };
    for (const Signal &signal : emitted) {
        SCOPED_TRACE(signal.name.toStdString() + " -> " + signal.expected);
        // Cleared before sending, so that the comparison below sees only this row's reports and
        // fails on a second one.
        events.clear();
        signal.service.sendSignal(signal.path, signal.interface, signal.name, signal.arguments);
        ASSERT_TRUE(test::waitUntil([&] { return !events.empty(); }));
        EXPECT_EQ(events, (std::vector<std::string>{signal.expected}));
    }

    // Another interface's properties, or another sender's sleep, are not logind's session.
    events.clear();
    // The object and the LockedHint entry are the same as in the rows above. Only the interface
    // named in the first argument differs, so the source has to look at that argument too.
    logind.sendSignal(sessionPath, properties, QStringLiteral("PropertiesChanged"),
                      {QStringLiteral("org.example.Other"), hintOn, QStringList()});
    test::ScriptedDBusService impostor(systemDaemon.address(),
                                       QStringLiteral("org.example.Impostor"));
    // Path, interface and signal name are exactly logind's; only the sender is another. It stays
    // unnoticed because the source listens to logind alone.
    impostor.sendSignal(managerPath, manager, QStringLiteral("PrepareForSleep"), {true});
    ASSERT_TRUE(roundTrips());
    // The condition is always false, so the wait runs its full length and gives a late report time
    // to arrive.
    test::waitUntil([] { return false; }, 50);
    EXPECT_TRUE(events.empty());
}

TEST_F(SystemPresenceSourceTest, drivesTheMonitorToAwayAndBack)
{
    test::ScriptedDBusService logind(systemDaemon.address(), login1);
    ASSERT_TRUE(logind.isRegistered());
    scriptLogind(logind, false, false);
    makeSource();
    // Time stands still here, as the test doesn't advance the clock. The state can therefore
    // change only through the signals sent below.
    ManualClock clock;
    test::ManualScheduler scheduler(clock);
    PresenceMonitor monitor(*source, scheduler);
    std::vector<PresenceState> states;
    QObject::connect(&monitor, &PresenceMonitor::stateChanged, &monitor,
                     [&](PresenceState state) { states.push_back(state); });
    monitor.start();
    // The signals may only be sent once the source is watching, or the first one would be lost.
    ASSERT_TRUE(test::waitUntil([&] { return logind.calls().size() >= 3; }));
    ASSERT_TRUE(roundTrips());

    logind.sendSignal(managerPath, manager, QStringLiteral("PrepareForSleep"), {true});
    ASSERT_TRUE(test::waitUntil([&] { return monitor.state() == PresenceState::Away; }));
    logind.sendSignal(managerPath, manager, QStringLiteral("PrepareForSleep"), {false});
    ASSERT_TRUE(test::waitUntil([&] { return monitor.state() == PresenceState::Active; }));
    // The whole list is compared, so starting the monitor must not have reported a state of its
    // own.
    EXPECT_EQ(states, (std::vector<PresenceState>{PresenceState::Away, PresenceState::Active}));
}

TEST_F(SystemPresenceSourceTest, missingServicesAreLoggedOnceAndCountAsUnlocked)
{
    // Capturing begins before the source exists, so that nothing logged during the start is
    // missed. No service is registered on either bus.
    test::StandardErrorCapture capture;
    makeSource();
    source->start();
    ASSERT_TRUE(roundTrips());
    ASSERT_TRUE(roundTrips());
    source->start(); // already watching: nothing is asked again
    ASSERT_TRUE(roundTrips());
    const QString lines = capture.logLines();
    EXPECT_TRUE(events.empty());
    // Each missing service gets one line of its own. The prefix ends in a colon, and whatever
    // reason follows it is left open.
    for (const char *what :
         {"screen lock from org.freedesktop.ScreenSaver", "screen lock from org.gnome.ScreenSaver",
          "sleep state from logind", "logind session"}) {
        const QString prefix = QStringLiteral("[pomelet] presence: no ") + what + u':';
        EXPECT_EQ(lines.count(prefix), 1) << what << "\n" << lines.toStdString();
    }
    // The total rules out lines beyond these four, including repeats from the second start.
    EXPECT_EQ(lines.count(u'\n'), 4) << lines.toStdString();
}

TEST_F(SystemPresenceSourceTest, aMissingBusIsLoggedAndLeavesTheOtherWatched)
{
    test::ScriptedDBusService logind(systemDaemon.address(), login1);
    ASSERT_TRUE(logind.isRegistered());
    scriptLogind(logind, true, false);
    test::StandardErrorCapture capture;
    // No connection has this name, so Qt gives an unconnected one, as on a system without a
    // session bus. The source also gets no idle time object and must then report zero.
    source = std::make_unique<SystemPresenceSource>(QDBusConnection(QStringLiteral("no-such-bus")),
                                                    *systemBus, nullptr);
    QObject::connect(source.get(), &PresenceSource::screenLockChanged, source.get(),
                     [this](bool locked) { events.push_back(locked ? "locked" : "unlocked"); });
    source->start();
    ASSERT_TRUE(test::waitUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events, (std::vector<std::string>{"locked"}));
    EXPECT_EQ(source->idleTime(), 0ms);
    const QString lines = capture.logLines();
    EXPECT_TRUE(lines.startsWith(QStringLiteral("[pomelet] presence: no session bus (")));
    EXPECT_TRUE(lines.contains(QStringLiteral("); screen lock not watched\n")));
    // One line covers the whole bus: the two screen savers that can't be watched aren't listed one
    // by one.
    EXPECT_EQ(lines.count(u'\n'), 1) << lines.toStdString();
}

TEST_F(SystemPresenceSourceTest, reportsNothingOnceStopped)
{
    test::ScriptedDBusService logind(systemDaemon.address(), login1);
    test::ScriptedDBusService saver(sessionDaemon.address(), freedesktopSaver);
    ASSERT_TRUE(logind.isRegistered() && saver.isRegistered());
    // Every answer says locked, asleep or active, so if one of them got through after the stop, it
    // would show up as a report.
    scriptLogind(logind, true, true);
    scriptScreenSaver(saver, freedesktopSaverPath, freedesktopSaver, true);
    makeSource();
    source->start();
    source->stop(); // the answers to the start-up reads are still on their way
    ASSERT_TRUE(roundTrips());
    ASSERT_TRUE(roundTrips());
    // Signals are tried as well as the late answers: stopping has to end the watching on both
    // buses.
    saver.sendSignal(freedesktopSaverPath, freedesktopSaver, QStringLiteral("ActiveChanged"),
                     {true});
    logind.sendSignal(managerPath, manager, QStringLiteral("PrepareForSleep"), {true});
    logind.sendSignal(sessionPath, session, QStringLiteral("Lock"), {});
    ASSERT_TRUE(roundTrips());
    test::waitUntil([] { return false; }, 50);
    EXPECT_TRUE(events.empty());
}
