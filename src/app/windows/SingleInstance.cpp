/*
 * Decides at start which process serves a profile and lets later starts reach it. claim asks
 * whoever listens on the socket and, if nobody takes the message, listens itself;
 * acceptConnections then turns each received activate line into activationRequested. claim blocks,
 * with a limit on each wait, while accepting needs a running event loop.
 */
#include "app/windows/SingleInstance.h"

#include "core/records/Profile.h"
#include "support/Log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <unistd.h>

namespace pomelet {

namespace {

// Sender and receiver share this text; the newline matters because the receiver waits for a
// complete line.
const QByteArray activateLine = QByteArrayLiteral("activate\n");
constexpr int connectTimeoutMs = 1000;
constexpr int lockTimeoutMs = 3000;
constexpr qsizetype maxSocketPath = 107;

// An absolute name gets its lock beside the socket, a plain one in the temporary folder, so
// processes using the same name meet at the same lock.
QString lockPathFor(const QString &name)
{
    if (QFileInfo(name).isAbsolute())
        return name + QStringLiteral(".lock");
    return QDir(QDir::tempPath()).filePath(name + QStringLiteral(".lock"));
}

} // namespace

QString SingleInstance::socketName(uid_t uid, const QString &profile)
{
    std::string clean = Profile::sanitize(profile.toStdString());
    if (clean.empty())
        clean = Profile::defaultName;
    QString profilePart = QString::fromStdString(clean);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const bool inRuntime =
        !runtime.isEmpty() && QFileInfo(runtime).isAbsolute() && QFileInfo(runtime).isDir();
    const QString folder = inRuntime ? runtime : QDir::tempPath();
    // A Unix socket path holds at most 107 bytes; a long profile is shortened to its digest.
    if (folder.toUtf8().size() + profilePart.size() + 32 > maxSocketPath) {
        // The 32 covers a slash, "pomelet-", a user id of up to ten digits and a dash, 20 bytes in
        // all, with room to spare. In a 14-byte folder a 61-character profile gives exactly 107
        // and stays; one of 62 is replaced by 16 hex digits.
        profilePart = QString::fromLatin1(
            QCryptographicHash::hash(profilePart.toUtf8(), QCryptographicHash::Sha256)
                .toHex()
                .left(16));
    }
    const QString name = QStringLiteral("pomelet-%1-%2").arg(uid).arg(profilePart);
    return inRuntime ? QDir(runtime).filePath(name) : name;
}

QString SingleInstance::socketName(const QString &profile)
{
    return socketName(getuid(), profile);
}

SingleInstance::SingleInstance(QString socketName, QObject *parent)
    : QObject(parent), m_name(std::move(socketName))
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
}

SingleInstance::Claim SingleInstance::claim()
{
    QLockFile lock(lockPathFor(m_name));
    lock.setStaleLockTime(lockTimeoutMs * 2);
    // A lock not obtained in three seconds does not stop the start: the question is asked anyway.
    // Returning Second releases a held lock through its destructor.
    const bool locked = lock.tryLock(lockTimeoutMs);
    if (askRunningInstance())
        return Claim::Second;
    listen();
    if (locked)
        lock.unlock();
    return Claim::First;
}

bool SingleInstance::askRunningInstance()
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(connectTimeoutMs))
        return false;
    socket.write(activateLine);
    const bool sent = socket.waitForBytesWritten(connectTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(connectTimeoutMs);
    return sent;
}

void SingleInstance::listen()
{
    // Nobody answered: whatever socket file is there was left by a process that is gone.
    QLocalServer::removeServer(m_name);
    if (!m_server.listen(m_name)) {
        Log::error("single instance: cannot listen on " + m_name.toStdString() + ": " +
                   m_server.errorString().toStdString());
    }
}

void SingleInstance::acceptConnections()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto readLines = [this, socket] {
            while (socket->canReadLine()) {
                if (socket->readLine(64) == activateLine)
                    Q_EMIT activationRequested();
            }
            // More than 64 bytes without a line end is no activate request, so the connection is
            // dropped instead of buffering on.
            if (socket->bytesAvailable() > 64)
                socket->abort();
        };
        connect(socket, &QLocalSocket::readyRead, this, readLines);
        // Data may have arrived before readyRead was connected, so it is read once directly.
        readLines();
    }
}

} // namespace pomelet
