// One running Pomelet per user and profile. The first process listens on a local socket named
// after the user id and the profile; a second start of the same profile connects, asks the
// first to open its menu window and is told to exit. A socket file left behind by a crashed
// process refuses connections and is replaced. The check and the listen happen under a lock
// file, so two processes started at once cannot both become the first.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <sys/types.h>

namespace pomelet {

class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Claim { First, Second };

    // The socket of one user's profile: "pomelet-<uid>-<profile>" in $XDG_RUNTIME_DIR when it
    // is set, else the plain name (Qt puts it in the temporary folder). Profiles are safe
    // folder names already; anything else is cleaned the same way, and a profile too long for
    // a socket path is replaced by the start of its SHA-256 in hex.
    static QString socketName(uid_t uid, const QString &profile);
    static QString socketName(const QString &profile);

    explicit SingleInstance(QString socketName, QObject *parent = nullptr);

    // Becomes the first instance, or tells the running one to activate and answers Second.
    // A socket that cannot be listened on is logged and still answers First: the program
    // runs, only without the second-launch hand-over.
    Claim claim();

    const QString &socketName() const { return m_name; }

Q_SIGNALS:
    // A later start of the same profile asked for the menu window.
    void activationRequested();

private:
    bool askRunningInstance();
    void listen();
    void acceptConnections();

    const QString m_name;
    QLocalServer m_server;
};

} // namespace pomelet
