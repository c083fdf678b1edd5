/*
 * Starts Xvfb and, if asked, one xcompmgr per screen, and blocks in the constructor until they are
 * usable. The server's announced number is stored first, because the display names and
 * environments for the compositors are built from it. A failure at any stage stops what was
 * started, leaves the number at -1 and keeps the reason in the error text. Compositors are stopped
 * before the server they are connected to.
 */
#include "support/XvfbServer.h"

#include <QElapsedTimer>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace pomelet::test {

namespace {

// Asks politely first and kills after 3 seconds. The pointer is null afterwards, so a second call
// does nothing.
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

// Whether a compositor owns the screen's compositing selection within the timeout.
bool compositorTookSelection(const QString &display, int screen, const QProcess &compositor,
                             int timeoutMs)
{
    const QByteArray name = display.toLocal8Bit();
    // A connection of its own, closed on each way out; a failed one must be disconnected too.
    xcb_connection_t *c = xcb_connect(name.constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    // The selection is named per screen: screen 1 has _NET_WM_CM_S1.
    const QByteArray atomName = "_NET_WM_CM_S" + QByteArray::number(screen);
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(atomName.size()), atomName.constData()), nullptr);
    bool owned = false;
    QElapsedTimer waited;
    waited.start();
    while (atom && !owned && compositor.state() == QProcess::Running &&
           waited.elapsed() < timeoutMs) {
        // Ownership is polled every 20 ms, as a started process may not have claimed the selection
        // yet.
        xcb_get_selection_owner_reply_t *owner =
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
        owned = owner && owner->owner != XCB_NONE;
        std::free(owner);
        if (!owned)
            QThread::msleep(20);
    }
    std::free(atom);
    xcb_disconnect(c);
    return owned;
}

} // namespace

XvfbServer::XvfbServer(bool compositor, QSize size, int screens)
{
    // Xvfb picks a free display itself and writes its number to the pipe, so tests running at
    // the same time never race for one.
    auto server = std::make_unique<QProcess>();
    // Its messages go to a file read only when it fails: a server of several screens may
    // crash in its own clean-up when it ends, which is no news to the test.
    if (m_messages.open())
        server->setStandardErrorFile(m_messages.fileName());
    // Descriptor 1 is standard output, which is read below. Two screens of 1280x800 add "-screen 0
    // 1280x800x24 -screen 1 1280x800x24".
    QStringList arguments{QStringLiteral("-displayfd"), QStringLiteral("1")};
    for (int screen = 0; screen < screens; ++screen)
        arguments << QStringLiteral("-screen") << QString::number(screen)
                  << QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height());
    arguments << QStringLiteral("-nolisten") << QStringLiteral("tcp");
    server->start(QStringLiteral("Xvfb"), arguments);
    if (!server->waitForStarted(5000)) {
        m_error = QStringLiteral("Xvfb does not start: ") + server->errorString();
        return;
    }
    QByteArray announced;
    QElapsedTimer waited;
    waited.start();
    // The number may arrive in pieces; only the newline shows that it is complete.
    while (!announced.contains('\n') && server->state() == QProcess::Running &&
           waited.elapsed() < 10000) {
        server->waitForReadyRead(100);
        announced += server->readAllStandardOutput();
    }
    bool ok = false;
    // "7\n" gives 7, while empty output fails the conversion and takes the error path.
    const int number = announced.trimmed().toInt(&ok);
    if (!ok || server->state() != QProcess::Running) {
        m_error = QStringLiteral("Xvfb announced no display: ") +
                  QString::fromLocal8Bit(m_messages.readAll()).trimmed();
        stop(server);
        return;
    }
    m_server = std::move(server);
    // Must be set before the loop, since environment(screen) and display(screen) read it.
    m_number = number;
    for (int screen = 0; compositor && screen < screens; ++screen) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment(screen));
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start(QStringLiteral("xcompmgr"), {});
        if (!process->waitForStarted(5000))
            m_error = QStringLiteral("xcompmgr does not start");
        else if (!compositorTookSelection(display(screen), screen, *process, 10000))
            m_error =
                QStringLiteral("xcompmgr never took the _NET_WM_CM_S%1 selection").arg(screen);
        // Stored before the error check, so the clean-up below also stops the compositor that has
        // just failed.
        m_compositors.push_back(std::move(process));
        if (!m_error.isEmpty()) {
            while (!m_compositors.empty()) {
                stop(m_compositors.back());
                m_compositors.pop_back();
            }
            stop(m_server);
            m_number = -1;
            return;
        }
    }
}

XvfbServer::~XvfbServer()
{
    for (std::unique_ptr<QProcess> &process : m_compositors)
        stop(process);
    stop(m_server);
}

QProcessEnvironment XvfbServer::environment() const
{
    QProcessEnvironment env = environment(0);
    // Replaces ":N.0" from the call above with ":N", which names no screen.
    env.insert(QStringLiteral("DISPLAY"), display());
    return env;
}

QProcessEnvironment XvfbServer::environment(int screen) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display(screen));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Leaves Qt and other toolkits no Wayland session to connect to instead of this server.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

} // namespace pomelet::test
