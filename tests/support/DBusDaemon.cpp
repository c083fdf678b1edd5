/*
 * Starts a dbus-daemon on a configuration written to a temporary folder and learns its address
 * from its first line of output. The constructor does not throw on failure: it stores a reason and
 * returns with the address empty, which is what isRunning() tests. The destructor ends the
 * process.
 */
#include "support/DBusDaemon.h"

#include <QFile>

namespace pomelet::test {

namespace {

// With unix:dir the daemon picks the socket's name inside the folder itself, so the address cannot
// be worked out beforehand and has to be read back.
QString configuration(const QString &folder)
{
    return QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                          "Configuration 1.0//EN\"\n"
                          " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                          "<busconfig>\n"
                          "  <type>session</type>\n"
                          "  <listen>unix:dir=%1</listen>\n"
                          "  <auth>EXTERNAL</auth>\n"
                          "  <policy context=\"default\">\n"
                          "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                          "    <allow eavesdrop=\"true\"/>\n"
                          "    <allow own=\"*\"/>\n"
                          "  </policy>\n"
                          "</busconfig>\n")
        .arg(folder);
}

} // namespace

DBusDaemon::DBusDaemon()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    const QString configPath = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly) ||
        config.write(configuration(m_dir.path()).toUtf8()) < 0) {
        m_error = QStringLiteral("cannot write the bus configuration");
        return;
    }
    // Flushes the buffered text to disk; the daemon could otherwise read an incomplete file.
    config.close();
    m_daemon = std::make_unique<QProcess>();
    // Running as root, it warns that it cannot raise its file limit; nothing the tests need.
    m_daemon->setStandardErrorFile(QProcess::nullDevice());
    // Staying in the foreground keeps the daemon this object's direct child, so that terminate()
    // and kill() reach it.
    m_daemon->start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
                     QStringLiteral("--nopidfile"), QStringLiteral("--print-address")});
    if (!m_daemon->waitForStarted(5000)) {
        m_error = QStringLiteral("dbus-daemon does not start: ") + m_daemon->errorString();
        return;
    }
    // The empty body is intended: each wait gathers more output until a whole line is there. It
    // gives up when 10 seconds bring nothing new or the daemon exits, and the read below then
    // usually finds no line.
    while (!m_daemon->canReadLine() && m_daemon->waitForReadyRead(10000)) {
    }
    const QString line = QString::fromUtf8(m_daemon->readLine()).trimmed();
    if (line.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon printed no address");
        return;
    }
    m_address = line;
}

DBusDaemon::~DBusDaemon()
{
    // Null when the constructor gave up before creating the process.
    if (!m_daemon)
        return;
    m_daemon->terminate();
    // Asks politely first and forces the end after 3 seconds. Waiting here also means the daemon
    // is normally gone before m_dir, destroyed after this body, deletes the socket's folder.
    if (!m_daemon->waitForFinished(3000)) {
        m_daemon->kill();
        m_daemon->waitForFinished(3000);
    }
}

} // namespace pomelet::test
