#include "support/XvfbServer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

namespace pomelet::test {

namespace {

void stop(std::unique_ptr<QProcess> &process)
{
    if (!process)
        return;
    process->terminate();
    if (!process->waitForFinished(3000)) {
        process->kill();
        process->waitForFinished(3000);
    }
    process.reset();
}

} // namespace

XvfbServer::XvfbServer(bool compositor, QSize size)
{
    for (int n = 90; n < 140 && m_number < 0; ++n) {
        if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
            QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            continue;
        auto server = std::make_unique<QProcess>();
        server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server->setStandardOutputFile(QProcess::nullDevice());
        server->start(QStringLiteral("Xvfb"),
                      {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                       QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!server->waitForStarted(5000)) {
            m_error = QStringLiteral("Xvfb does not start: ") + server->errorString();
            return;
        }
        QElapsedTimer waited;
        waited.start();
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
        while (!QFileInfo::exists(socket) && server->state() == QProcess::Running &&
               waited.elapsed() < 10000)
            QThread::msleep(20);
        if (!QFileInfo::exists(socket) || server->state() != QProcess::Running) {
            stop(server); // taken meanwhile, or broken: try the next number
            continue;
        }
        m_server = std::move(server);
        m_number = n;
    }
    if (m_number < 0) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("no free display number for Xvfb");
        return;
    }
    if (compositor) {
        m_compositor = std::make_unique<QProcess>();
        m_compositor->setProcessEnvironment(environment());
        m_compositor->setStandardOutputFile(QProcess::nullDevice());
        m_compositor->setStandardErrorFile(QProcess::nullDevice());
        m_compositor->start(QStringLiteral("xcompmgr"), {});
        if (!m_compositor->waitForStarted(5000)) {
            m_error = QStringLiteral("xcompmgr does not start");
            stop(m_compositor);
            stop(m_server);
            m_number = -1;
            return;
        }
        QThread::msleep(300); // time to take the compositor selection
    }
}

XvfbServer::~XvfbServer()
{
    stop(m_compositor);
    stop(m_server);
}

QProcessEnvironment XvfbServer::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

} // namespace pomelet::test
