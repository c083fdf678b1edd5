// A private D-Bus message bus for the tests: dbus-daemon with a minimal configuration of our
// own (a socket in a temporary folder, no service activation, everyone may own any name), so
// nothing of the desktop the tests run on can answer. Ended when the object goes.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace pomelet::test {

class DBusDaemon
{
public:
    DBusDaemon();
    ~DBusDaemon();
    DBusDaemon(const DBusDaemon &) = delete;
    DBusDaemon &operator=(const DBusDaemon &) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    // Why it did not start.
    const QString &error() const { return m_error; }
    // The bus address for QDBusConnection::connectToBus.
    const QString &address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_daemon;
    QString m_address;
    QString m_error;
};

} // namespace pomelet::test
