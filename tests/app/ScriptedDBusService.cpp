/*
 * Runs a fake D-Bus peer on a thread of its own. One virtual object, registered at the root for
 * the whole subtree, receives the messages, and handle looks up the answer by path, interface and
 * member. The test's thread fills the same maps and reads the list of calls, so a mutex guards
 * them. Opening and closing the connection run on the service's thread through blocking calls,
 * which is why that thread must be running for both.
 */
#include "ScriptedDBusService.h"

#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <atomic>

namespace pomelet::test {

namespace {

class Endpoint final : public QDBusVirtualObject
{
public:
    explicit Endpoint(ScriptedDBusService &service) : m_service(service) {}

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        // Returning false tells QtDBus that the message was not handled here; only method calls
        // get an answer.
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        connection.send(m_service.handle(message));
        return true;
    }

private:
    ScriptedDBusService &m_service;
};

// Gives each service its own connection name. Qt keeps connections by name for the whole process,
// so a repeated name would hand back the earlier connection.
std::atomic<int> connectionCount{0};

} // namespace

ScriptedDBusService::ScriptedDBusService(const QString &address, const QString &serviceName)
    : m_connectionName(QStringLiteral("scripted-%1").arg(++connectionCount))
{
    // The thread has to run before the blocking call below, which would otherwise wait for ever.
    m_thread.start();
    m_object = std::make_unique<Endpoint>(*this);
    m_object->moveToThread(&m_thread);
    // Registered from the service's own thread, where QtDBus then delivers its calls.
    QMetaObject::invokeMethod(
        m_object.get(),
        [&] {
            QDBusConnection bus = QDBusConnection::connectToBus(address, m_connectionName);
            // The service name is claimed last, so a client that sees the name finds the object
            // already in place. A failed step skips the rest and leaves m_registered false.
            m_registered = bus.isConnected() &&
                           bus.registerVirtualObject(QStringLiteral("/"),
                                                     static_cast<Endpoint *>(m_object.get()),
                                                     QDBusConnection::SubPath) &&
                           bus.registerService(serviceName);
        },
        Qt::BlockingQueuedConnection);
}

// Closes the connection on the service's thread and then ends that thread, so no call can reach
// handle while the maps and the endpoint are being destroyed.
ScriptedDBusService::~ScriptedDBusService()
{
    QMetaObject::invokeMethod(
        m_object.get(),
        [&] {
            QDBusConnection(m_connectionName)
                .unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
            QDBusConnection::disconnectFromBus(m_connectionName);
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void ScriptedDBusService::answer(const QString &path, const QString &interface,
                                 const QString &member, const QVariantList &arguments)
{
    // A reply to a blank message serves only to store the arguments; handle copies them into a
    // reply to the real call.
    QDBusMessage reply = QDBusMessage().createReply(arguments);
    std::lock_guard lock(m_mutex);
    m_replies[{path, interface, member}] = reply;
}

// Shares the map with answer, so for one method the later of the two calls wins.
void ScriptedDBusService::fail(const QString &path, const QString &interface, const QString &member,
                               const QString &errorName, const QString &text)
{
    QDBusMessage reply = QDBusMessage().createErrorReply(errorName, text);
    std::lock_guard lock(m_mutex);
    m_replies[{path, interface, member}] = reply;
}

// Only changes what Get returns. No PropertiesChanged goes out; a test that needs it calls
// sendSignal.
void ScriptedDBusService::setProperty(const QString &path, const QString &interface,
                                      const QString &name, const QVariant &value)
{
    std::lock_guard lock(m_mutex);
    m_properties[{path, interface, name}] = value;
}

void ScriptedDBusService::sendSignal(const QString &path, const QString &interface,
                                     const QString &name, const QVariantList &arguments)
{
    QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
    signal.setArguments(arguments);
    // Looks up the open connection by name, so the signal has the same sender as the service's
    // replies.
    QDBusConnection(m_connectionName).send(signal);
}

std::vector<QDBusMessage> ScriptedDBusService::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

// Takes no lock itself: calls locks the mutex, which isn't recursive, and returns a copy to
// search.
std::vector<QDBusMessage> ScriptedDBusService::callsOf(const QString &member) const
{
    std::vector<QDBusMessage> matching;
    for (const QDBusMessage &call : calls())
        if (call.member() == member)
            matching.push_back(call);
    return matching;
}

QDBusMessage ScriptedDBusService::handle(const QDBusMessage &call)
{
    std::lock_guard lock(m_mutex);
    // Recorded before the lookup, so calls that end in an error are listed too.
    m_calls.push_back(call);
    const QVariantList args = call.arguments();
    if (call.interface() == QStringLiteral("org.freedesktop.DBus.Properties") &&
        call.member() == QStringLiteral("Get") && args.size() == 2) {
        // Get names the wanted interface and property in its arguments; the message's own
        // interface is the Properties one.
        const auto it = m_properties.find({call.path(), args[0].toString(), args[1].toString()});
        if (it == m_properties.end())
            return call.createErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"),
                QStringLiteral("No such property"));
        // Get returns a D-Bus variant, hence the wrapping.
        return call.createReply(QVariant::fromValue(QDBusVariant(it->second)));
    }
    const auto it = m_replies.find({call.path(), call.interface(), call.member()});
    if (it == m_replies.end())
        return call.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method"));
    // The reply is made from call so that it carries that call's serial and sender, which the
    // caller needs to match it.
    if (it->second.type() == QDBusMessage::ErrorMessage)
        return call.createErrorReply(it->second.errorName(), it->second.errorMessage());
    return call.createReply(it->second.arguments());
}

bool busRoundTrip(const QDBusConnection &bus)
{
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
    QDBusPendingCallWatcher watcher(bus.asyncCall(ping));
    bool done = false;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, [&] { done = true; });
    const bool answered = waitUntil([&] { return done; });
    // Earlier replies reached this connection before the answer, but some may still be queued as
    // events in this thread.
    QCoreApplication::processEvents();
    return answered;
}

} // namespace pomelet::test
