// The desktop's presence signals over D-Bus. On the session bus: the screen savers of
// freedesktop and GNOME (ActiveChanged; an active screen saver counts as locked, since a
// blanked screen is one nobody looks at). On the system bus: logind's own session (Lock,
// Unlock and LockedHint) and the manager's PrepareForSleep. A missing bus or service is
// logged once at start and then counts as unlocked and awake. Replies that arrive after
// stop() are dropped. The buses are handed in so that tests can use private daemons.
#pragma once

#include "app/controller/IdleTime.h"
#include "app/controller/PresenceSource.h"

#include <QDBusConnection>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <vector>

class QDBusPendingCall;
class QDBusPendingCallWatcher;

namespace pomelet {

class SystemPresenceSource final : public PresenceSource
{
    Q_OBJECT

public:
    SystemPresenceSource(QDBusConnection sessionBus, QDBusConnection systemBus,
                         std::unique_ptr<IdleTime> idle, QObject *parent = nullptr);
    ~SystemPresenceSource() override;

    void start() override;
    void stop() override;
    std::chrono::milliseconds idleTime() override;

private Q_SLOTS:
    void onScreenSaverActiveChanged(bool active);
    void onSessionLock();
    void onSessionUnlock();
    void onSessionPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                    const QStringList &invalidated);
    void onPrepareForSleep(bool start);

private:
    struct Subscription
    {
        QDBusConnection bus;
        QString service;
        QString path;
        QString interface;
        QString name;
        const char *slot;
    };

    void watchScreenSavers();
    void watchLogind();
    void watchSession(const QString &path);
    void subscribe(QDBusConnection bus, const QString &service, const QString &path,
                   const QString &interface, const QString &name, const char *slot);
    // Runs onReply with the answer unless the watch stopped meanwhile; a D-Bus error is
    // logged as "presence: no <what>: <error>".
    void whenAnswered(const QDBusPendingCall &call, const char *what,
                      std::function<void(QDBusPendingCallWatcher &)> onReply);

    QDBusConnection m_sessionBus;
    QDBusConnection m_systemBus;
    std::unique_ptr<IdleTime> m_idle;
    std::vector<Subscription> m_subscriptions;
    // Counts start() and stop(), so that an answer to an earlier watch is recognised.
    unsigned m_generation = 0;
    bool m_running = false;
};

} // namespace pomelet
