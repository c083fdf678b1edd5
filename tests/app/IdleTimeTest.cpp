/*
 * Checks how long the user has been idle as read from D-Bus services and from an X server, each on
 * a private instance the test starts itself. In the D-Bus tests a daemon comes up first, then a
 * client connection, then the reader; scripted services join that bus, so which are registered and
 * what they answer decides the reading. The services report in different units and the assertions
 * compare durations, which checks the conversion too. The X11 test lets real time pass on a server
 * without input and compares two readings.
 */
#include "ScriptedDBusService.h"
#include "app/controller/DBusIdleTime.h"
#include "app/controller/X11IdleTime.h"
#include "support/DBusDaemon.h"
#include "support/StandardErrorCapture.h"
#include "support/WaitUntil.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <memory>

// Last: Xlib defines macros (None, Bool) that the test framework's headers use as names.
#include <X11/Xlib.h>

using namespace pomelet;
using namespace std::chrono_literals;

namespace {

const QString mutter = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString mutterPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
const QString saver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString saverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

// Qt keeps connections by name, so the destructor has to drop this one: otherwise the next test
// would get the old connection back instead of one to its own daemon. Two of these must not live
// at once.
struct BusConnection
{
    explicit BusConnection(const QString &address)
        : bus(QDBusConnection::connectToBus(address, QStringLiteral("idle-test")))
    {}
    ~BusConnection() { QDBusConnection::disconnectFromBus(QStringLiteral("idle-test")); }
    QDBusConnection bus;
};

} // namespace

TEST(DBusIdleTime, asksMutterFirstThenTheScreenSaverInSeconds)
{
    test::DBusDaemon daemon;
    ASSERT_TRUE(daemon.isRunning()) << daemon.error().toStdString();
    BusConnection connection(daemon.address());
    DBusIdleTime idle(connection.bus);

    test::ScriptedDBusService screenSaver(daemon.address(), saver);
    ASSERT_TRUE(screenSaver.isRegistered());
    // The answer is an unsigned 32-bit count of seconds, so 301 has to come out as 301 s and not
    // as 301 ms.
    screenSaver.answer(saverPath, saver, QStringLiteral("GetSessionIdleTime"), {uint(301)});
    EXPECT_EQ(idle.sinceLastInput(), 301s);

    // Registered only after the first reading, so the same reader has to notice a service that
    // appears later.
    auto monitor = std::make_unique<test::ScriptedDBusService>(daemon.address(), mutter);
    ASSERT_TRUE(monitor->isRegistered());
    monitor->answer(mutterPath, mutter, QStringLiteral("GetIdletime"), {qulonglong(299999)});
    EXPECT_EQ(idle.sinceLastInput(), 299999ms);
    // Still the one call from the first reading: an answer from the first service ends the search.
    EXPECT_EQ(screenSaver.callsOf(QStringLiteral("GetSessionIdleTime")).size(), 1u);

    // A compositor that does not keep the count (KDE answers NotSupported) hands over.
    monitor->fail(mutterPath, mutter, QStringLiteral("GetIdletime"),
                  QStringLiteral("org.freedesktop.DBus.Error.NotSupported"),
                  QStringLiteral("not here"));
    EXPECT_EQ(idle.sinceLastInput(), 301s);
}

TEST(DBusIdleTime, withoutAnyReaderIsZeroAndLogsEachReaderOnce)
{
    test::DBusDaemon daemon;
    ASSERT_TRUE(daemon.isRunning()) << daemon.error().toStdString();
    BusConnection connection(daemon.address());
    // The capture starts before the reader exists, so nothing it logs can be missed.
    test::StandardErrorCapture capture;
    DBusIdleTime idle(connection.bus);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(idle.sinceLastInput(), 0ms);
    const QString lines = capture.logLines();
    EXPECT_EQ(lines.count(QStringLiteral("[pomelet] presence: no idle time from "
                                         "org.gnome.Mutter.IdleMonitor: ")),
              1)
        << lines.toStdString();
    EXPECT_EQ(lines.count(QStringLiteral("[pomelet] presence: no idle time from "
                                         "org.freedesktop.ScreenSaver: ")),
              1)
        << lines.toStdString();
    // Three readings, two services, two lines in all: repeats are silent and nothing else is
    // logged.
    EXPECT_EQ(lines.count(u'\n'), 2);

    // A name that was never connected gives a disconnected connection, which must read as zero
    // too.
    EXPECT_EQ(DBusIdleTime(QDBusConnection(QStringLiteral("no-such-bus"))).sinceLastInput(), 0ms);
}

TEST(X11IdleTime, countsTheTimeSinceTheServersLastInput)
{
    test::XvfbServer server(false);
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    Display *display = XOpenDisplay(server.display().toLocal8Bit().constData());
    ASSERT_NE(display, nullptr);
    {
        // The inner scope destroys the reader before the display it was given is closed.
        X11IdleTime idle(display);
        const auto first = idle.sinceLastInput();
        // The condition is never true, so this waits the full 200 ms; the bounds below leave room
        // for coarse timers and a slow machine.
        test::waitUntil([] { return false; }, 200);
        const auto second = idle.sinceLastInput();
        EXPECT_GE(second - first, 150ms);
        EXPECT_LT(second - first, 5000ms);
    }
    XCloseDisplay(display);
    EXPECT_EQ(X11IdleTime(nullptr).sinceLastInput(), 0ms);
}
