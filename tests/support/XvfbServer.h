// A private X server for the tests and benchmarks that need real X11: Xvfb on a free display
// number of its own choosing with one or more X screens (":N.0", ":N.1", …), optionally with an
// xcompmgr compositor per screen (running only once it owns that screen's compositing
// selection), all ended when the object goes.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QTemporaryFile>

#include <memory>
#include <vector>

namespace pomelet::test {

class XvfbServer
{
public:
    explicit XvfbServer(bool compositor, QSize size = {1920, 1080}, int screens = 1);
    ~XvfbServer();
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;

    bool isRunning() const { return m_number >= 0; }
    // Why it did not start.
    const QString &error() const { return m_error; }
    // ":N".
    QString display() const { return QStringLiteral(":%1").arg(m_number); }
    qint64 serverPid() const { return m_server ? m_server->processId() : 0; }
    // ":N.S".
    QString display(int screen) const { return display() + QStringLiteral(".%1").arg(screen); }
    // The environment for a Qt program on this server (on one screen of it).
    QProcessEnvironment environment() const;
    QProcessEnvironment environment(int screen) const;

private:
    int m_number = -1;
    QString m_error;
    QTemporaryFile m_messages;
    std::unique_ptr<QProcess> m_server;
    std::vector<std::unique_ptr<QProcess>> m_compositors;
};

} // namespace pomelet::test
