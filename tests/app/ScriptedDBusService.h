// A D-Bus service that a test scripts: it owns a name on its own connection to a (private)
// bus, answers calls on every object path from the replies the test set (properties through
// org.freedesktop.DBus.Properties.Get), records every call and sends signals. It answers on
// its own thread, so the code under test may block on a call to it.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QThread>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

namespace pomelet::test {

class ScriptedDBusService
{
public:
    ScriptedDBusService(const QString &address, const QString &serviceName);
    ~ScriptedDBusService();
    ScriptedDBusService(const ScriptedDBusService &) = delete;
    ScriptedDBusService &operator=(const ScriptedDBusService &) = delete;

    bool isRegistered() const { return m_registered; }

    // The reply's arguments to a method; methods without a reply set answer UnknownMethod.
    void answer(const QString &path, const QString &interface, const QString &member,
                const QVariantList &arguments);
    void fail(const QString &path, const QString &interface, const QString &member,
              const QString &errorName, const QString &text);
    void setProperty(const QString &path, const QString &interface, const QString &name,
                     const QVariant &value);
    void sendSignal(const QString &path, const QString &interface, const QString &name,
                    const QVariantList &arguments);

    std::vector<QDBusMessage> calls() const;
    std::vector<QDBusMessage> callsOf(const QString &member) const;

    // Answers a call (on the service's thread).
    QDBusMessage handle(const QDBusMessage &call);

private:
    using Key = std::tuple<QString, QString, QString>;

    QString m_connectionName;
    QThread m_thread;
    std::unique_ptr<QObject> m_object;
    bool m_registered = false;
    mutable std::mutex m_mutex;
    std::map<Key, QDBusMessage> m_replies; // guarded by m_mutex; replies to a blank call
    std::map<Key, QVariant> m_properties;  // guarded by m_mutex
    std::vector<QDBusMessage> m_calls;     // guarded by m_mutex
};

// Sends one call to the bus daemon itself and waits for its answer, then delivers what came
// before it: afterwards every reply to calls made earlier on that connection has been handled.
bool busRoundTrip(const QDBusConnection &bus);

} // namespace pomelet::test
