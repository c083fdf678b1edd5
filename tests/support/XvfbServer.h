// A private X server for the tests and benchmarks that need real X11: Xvfb on a free display
// number of its own choosing, optionally with the xcompmgr compositor (running only once it
// owns the compositing selection), both ended when the object goes.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>

#include <memory>

namespace pomelet::test {

class XvfbServer
{
public:
    explicit XvfbServer(bool compositor, QSize size = {1920, 1080});
    ~XvfbServer();
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;

    bool isRunning() const { return m_number >= 0; }
    // Why it did not start.
    const QString &error() const { return m_error; }
    // ":N".
    QString display() const { return QStringLiteral(":%1").arg(m_number); }
    qint64 serverPid() const { return m_server ? m_server->processId() : 0; }
    // The environment for a Qt program on this server.
    QProcessEnvironment environment() const;

private:
    int m_number = -1;
    QString m_error;
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_compositor;
};

} // namespace pomelet::test
