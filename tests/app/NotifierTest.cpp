/*
 * Runs a Notifier against a bus daemon held by the fixture and looks at what leaves it.
 * startService puts a scripted service on that bus, which answers the calls the notifier makes and
 * records them for the test to read. The remaining paths, where nothing may be sent or nobody
 * answers, are judged by the log lines on standard error. preparedBody is also tested directly,
 * without a service.
 */
#include "app/controller/Notifier.h"
#include "QtPrinters.h"
#include "ScriptedDBusService.h"
#include "support/BuildInfo.h"
#include "support/DBusDaemon.h"
#include "support/StandardErrorCapture.h"
#include "support/WaitUntil.h"

#include <QDBusArgument>
#include <QDBusMetaType>

#include <gtest/gtest.h>

#include <memory>

using namespace pomelet;

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

class NotifierTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(daemon.isRunning()) << daemon.error().toStdString();
        bus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(daemon.address(), QStringLiteral("notifier-test")));
        ASSERT_TRUE(bus->isConnected());
    }
    // Qt keeps the connection under its name, so both the handle and the name have to go. With the
    // name still registered, the next test's connectToBus would get this connection back, tied to
    // a daemon that no longer runs.
    void TearDown() override
    {
        bus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("notifier-test"));
    }

    // A notification service on the bus with the given capabilities.
    std::unique_ptr<test::ScriptedDBusService> startService(const QStringList &capabilities)
    {
        auto server = std::make_unique<test::ScriptedDBusService>(daemon.address(), service);
        server->answer(path, service, QStringLiteral("GetCapabilities"), {capabilities});
        server->answer(path, service, QStringLiteral("GetServerInformation"),
                       {QStringLiteral("Test"), QStringLiteral("Pomelet tests"),
                        QStringLiteral("1.0"), QStringLiteral("1.2")});
        // The uint makes the reply a D-Bus u, the type Notify returns; a plain int would be sent
        // as an i.
        server->answer(path, service, QStringLiteral("Notify"), {uint(7)});
        return server;
    }

    test::DBusDaemon daemon;
    std::unique_ptr<QDBusConnection> bus;
};

// The arguments of a received Notify call as plain values: the hints arrive still marshalled.
QVariantList received(const QDBusMessage &call)
{
    QVariantList arguments = call.arguments();
    // Index 6 holds the hints. A call with another number of arguments is returned as it came, so
    // the comparison fails instead of the index running out of range.
    if (arguments.size() == 8 && arguments[6].canConvert<QDBusArgument>())
        arguments[6] = qdbus_cast<QVariantMap>(arguments[6].value<QDBusArgument>());
    return arguments;
}

QVariantList notifyArguments(const QString &title, const QString &body)
{
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), QString::fromLatin1(BuildInfo::appId)}};
    return {
        QStringLiteral("Pomelet"), uint(0), QString(), title, body, QStringList(), hints, int(-1)};
}

} // namespace

TEST_F(NotifierTest, postsTheExactNotifyCallAndEscapesOnlyForBodyMarkup)
{
    struct Case
    {
        const char *proves;
        QStringList capabilities;
        QString sentBody;
    };
    const QString body = QStringLiteral("Sam <3 says: <b>hi</b> & bye");
    const std::vector<Case> cases = {
        {"a service that reads markup gets the body escaped",
         {QStringLiteral("body"), QStringLiteral("body-markup")},
         QStringLiteral("Sam &lt;3 says: &lt;b&gt;hi&lt;/b&gt; &amp; bye")},
        {"a plain-text service gets the body as it is", {QStringLiteral("body")}, body},
    };
    // Both posts carry the same title and body and must still arrive as two calls, while the
    // service's capabilities and information are asked for once per notifier. The title keeps its
    // angle brackets in either case; only the body depends on body-markup.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.proves);
        auto server = startService(c.capabilities);
        ASSERT_TRUE(server->isRegistered());
        Notifier notifier(AppEnvironment::Installation::Installed, *bus);
        EXPECT_TRUE(notifier.isEnabled());
        notifier.requestAuthorization();
        notifier.post(QStringLiteral("Note from <Sam>"), body);
        notifier.post(QStringLiteral("Note from <Sam>"), body);
        ASSERT_TRUE(
            test::waitUntil([&] { return server->callsOf(QStringLiteral("Notify")).size() == 2; }));
        EXPECT_EQ(server->callsOf(QStringLiteral("GetServerInformation")).size(), 1u);
        EXPECT_EQ(server->callsOf(QStringLiteral("GetCapabilities")).size(), 1u);
        for (const QDBusMessage &call : server->callsOf(QStringLiteral("Notify"))) {
            EXPECT_EQ(call.path(), path);
            EXPECT_EQ(call.interface(), service);
            // The types are checked apart from the values, because QVariant can treat numbers of
            // different integer types as equal.
            EXPECT_EQ(call.signature(), QStringLiteral("susssasa{sv}i"));
            EXPECT_EQ(received(call),
                      notifyArguments(QStringLiteral("Note from <Sam>"), c.sentBody));
        }
        // The notifier and then the server are destroyed at the end of this round, and the next
        // round registers the same service name on the same daemon.
        ASSERT_TRUE(test::busRoundTrip(*bus));
    }
}

TEST_F(NotifierTest, bodiesAreCutOnCharacterBoundaries)
{
    const QString accented = QStringLiteral("e\u0301"); // one character of two code units
    QString longBody;
    // 600 accented letters are 1200 code units. The limit is 500 characters including the
    // ellipsis, so 499 letters of two units each remain in front of it.
    for (int i = 0; i < 600; ++i)
        longBody += accented;
    QString expected;
    for (int i = 0; i < 499; ++i)
        expected += accented;
    expected += QChar(0x2026);
    EXPECT_EQ(Notifier::preparedBody(longBody, false), expected);

    const QString exact = QString(500, u'&');
    EXPECT_EQ(Notifier::preparedBody(exact, false), exact);
    // The cut comes first, so an escape is never split.
    const QString escaped = Notifier::preparedBody(QString(501, u'&'), true);
    // 499 escaped ampersands are 499 × 5 = 2495 code units, so the limit of 500 holds for the text
    // before escaping, not for what is sent.
    EXPECT_EQ(escaped, QStringLiteral("&amp;").repeated(499) + QChar(0x2026));
}

TEST_F(NotifierTest, outsideTheInstalledBuildOnlyLogs)
{
    auto server = startService({QStringLiteral("body-markup")});
    ASSERT_TRUE(server->isRegistered());
    test::StandardErrorCapture capture;
    Notifier notifier(AppEnvironment::Installation::NotInstalled, *bus);
    EXPECT_FALSE(notifier.isEnabled());
    notifier.requestAuthorization();
    notifier.post(QStringLiteral("Focus time"), QStringLiteral("Sam started a focus session"));
    notifier.post(QStringLiteral("Note from Sam"), QStringLiteral("hi\n[pomelet] forged"));
    ASSERT_TRUE(test::busRoundTrip(*bus));
    // The line break in the body is logged as a backslash and an n. Written raw, it would start a
    // second line that looks like one of the application's own.
    EXPECT_EQ(capture.logLines(),
              QStringLiteral("[pomelet] notifications disabled (not running from the installed "
                             "Pomelet)\n"
                             "[pomelet] notification (not shown): Focus time: Sam started a focus "
                             "session\n"
                             "[pomelet] notification (not shown): Note from Sam: hi\\n[pomelet] "
                             "forged\n"));
    EXPECT_TRUE(server->calls().empty());
}

TEST_F(NotifierTest, aMissingServiceIsLoggedAsAnError)
{
    test::StandardErrorCapture capture;
    Notifier notifier(AppEnvironment::Installation::Installed, *bus);
    notifier.requestAuthorization();
    notifier.post(QStringLiteral("Focus time"), QStringLiteral("Sam started a focus session"));
    // The failures come back as replies over the bus. The expected log also shows that a failed
    // capabilities lookup does not stop the notification itself from being sent.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(test::busRoundTrip(*bus));
    const QString lines = capture.logLines();
    const QString missing = QStringLiteral(
        "The name org.freedesktop.Notifications was not provided by any .service files\n");
    EXPECT_EQ(lines, QStringLiteral("[pomelet] error: notification authorization: ") + missing +
                         QStringLiteral("[pomelet] error: notification capabilities: ") + missing +
                         QStringLiteral("[pomelet] error: notification: ") + missing);
}
