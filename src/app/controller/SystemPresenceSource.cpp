/*
 * Turns D-Bus signals and property answers into two Qt signals, screenLockChanged and
 * sleepChanged. For each source, start() leads to a subscription first and then to a question
 * about the present state; an answer is passed on only when it says locked or going to sleep,
 * since unlocked and awake are the assumed start. Successful subscriptions are recorded so that
 * stop() can undo them. Pending answers cannot be undone that way, so m_generation marks which
 * start() they belong to and whenAnswered() drops the stale ones.
 */
#include "app/controller/SystemPresenceSource.h"

#include "support/Log.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <string>

namespace pomelet {

namespace {

struct ScreenSaver
{
    // Doubles as the D-Bus interface name in watchScreenSavers(), so an entry fits only if its
    // service and interface are named alike.
    const char *service;
    const char *path;
};

constexpr ScreenSaver screenSavers[] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"},
};

const QString logind = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

QDBusMessage propertyGet(const QString &path, const QString &interface, const QString &name)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(logind, path, propertiesInterface, QStringLiteral("Get"));
    call << interface << name;
    return call;
}

// A property's value as a{sv} or a Get reply hands it over: plain, or still wrapped.
bool boolOf(const QVariant &value)
{
    // toBool() on a QVariant that still holds a QDBusVariant gives false, so without this step a
    // locked session would read as unlocked.
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        return qvariant_cast<QDBusVariant>(value).variant().toBool();
    return value.toBool();
}

void logMissingBus(const char *which, const QDBusConnection &bus, const char *unwatched)
{
    Log::info(std::string("presence: no ") + which + " bus (" +
              Log::outside(bus.lastError().message().toStdString()) + "); " + unwatched +
              " not watched");
}

} // namespace

SystemPresenceSource::SystemPresenceSource(QDBusConnection sessionBus, QDBusConnection systemBus,
                                           std::unique_ptr<IdleTime> idle, QObject *parent)
    : PresenceSource(parent), m_sessionBus(std::move(sessionBus)),
      m_systemBus(std::move(systemBus)), m_idle(std::move(idle))
{}

SystemPresenceSource::~SystemPresenceSource()
{
    // Slots are disconnected while the members they rely on still exist; if the source is not
    // running, this does nothing.
    stop();
}

void SystemPresenceSource::start()
{
    if (m_running)
        return;
    m_running = true;
    // A running flag alone could not tell an old answer from a new one. The first start() makes
    // this 1, stop() 2 and the next start() 3; an answer asked for under 1 is then dropped
    // although the source is running again.
    ++m_generation;
    // The two buses are handled independently: without a session bus, sleep and the logind session
    // are still watched, and the other way round.
    if (m_sessionBus.isConnected())
        watchScreenSavers();
    else
        logMissingBus("session", m_sessionBus, "screen lock");
    if (m_systemBus.isConnected())
        watchLogind();
    else
        logMissingBus("system", m_systemBus, "sleep and session lock");
}

void SystemPresenceSource::stop()
{
    if (!m_running)
        return;
    m_running = false;
    ++m_generation;
    // QDBusConnection::disconnect finds a connection by the same arguments that made it, which is
    // why each Subscription keeps all of them.
    for (Subscription &s : m_subscriptions)
        s.bus.disconnect(s.service, s.path, s.interface, s.name, this, s.slot);
    m_subscriptions.clear();
}

std::chrono::milliseconds SystemPresenceSource::idleTime()
{
    // Without an idle clock the user counts as having just touched the input, so no idle time ever
    // builds up.
    return m_idle ? m_idle->sinceLastInput() : std::chrono::milliseconds(0);
}

void SystemPresenceSource::watchScreenSavers()
{
    for (const ScreenSaver &saver : screenSavers) {
        const QString service = QString::fromLatin1(saver.service);
        const QString path = QString::fromLatin1(saver.path);
        // Subscribing comes before asking, so a change that happens between the question and its
        // answer still arrives as a signal.
        subscribe(m_sessionBus, service, path, service, QStringLiteral("ActiveChanged"),
                  SLOT(onScreenSaverActiveChanged(bool)));
        QDBusMessage call =
            QDBusMessage::createMethodCall(service, path, service, QStringLiteral("GetActive"));
        // Asking whether a screen saver runs must not start one.
        call.setAutoStartService(false);
        const std::string what = std::string("screen lock from ") + saver.service;
        // Both screen savers are asked, and a false answer is swallowed: emitting it could cancel
        // a lock that the other one, or logind, has just reported.
        whenAnswered(m_sessionBus.asyncCall(call), what.c_str(), [this](auto &watcher) {
            if (QDBusPendingReply<bool>(watcher).value())
                Q_EMIT screenLockChanged(true);
        });
    }
}

void SystemPresenceSource::watchLogind()
{
    subscribe(m_systemBus, logind, logindPath, managerInterface, QStringLiteral("PrepareForSleep"),
              SLOT(onPrepareForSleep(bool)));
    whenAnswered(m_systemBus.asyncCall(propertyGet(logindPath, managerInterface,
                                                   QStringLiteral("PreparingForSleep"))),
                 "sleep state from logind", [this](auto &watcher) {
                     if (boolOf(QDBusPendingReply<QDBusVariant>(watcher).value().variant()))
                         Q_EMIT sleepChanged(true);
                 });
    // "auto" is the caller's own session, or the user's graphical one when the program was
    // started outside any session; the signals come from its real object path.
    QDBusMessage getSession = QDBusMessage::createMethodCall(logind, logindPath, managerInterface,
                                                             QStringLiteral("GetSession"));
    getSession << QStringLiteral("auto");
    // Session signals can be subscribed to only once this answer names the object path. As
    // whenAnswered() drops answers from before a stop(), no subscription is added after stop() has
    // cleared the list.
    whenAnswered(m_systemBus.asyncCall(getSession), "logind session", [this](auto &watcher) {
        watchSession(QDBusPendingReply<QDBusObjectPath>(watcher).value().path());
    });
}

// One lock can be reported more than once, by the Lock signal, by a LockedHint change and by a
// screen saver, so receivers of screenLockChanged must cope with repeated values.
void SystemPresenceSource::watchSession(const QString &path)
{
    subscribe(m_systemBus, logind, path, sessionInterface, QStringLiteral("Lock"),
              SLOT(onSessionLock()));
    subscribe(m_systemBus, logind, path, sessionInterface, QStringLiteral("Unlock"),
              SLOT(onSessionUnlock()));
    // This signal belongs to the generic properties interface and covers any interface of the
    // object, so the slot has to check which one changed.
    subscribe(m_systemBus, logind, path, propertiesInterface, QStringLiteral("PropertiesChanged"),
              SLOT(onSessionPropertiesChanged(QString, QVariantMap, QStringList)));
    whenAnswered(
        m_systemBus.asyncCall(propertyGet(path, sessionInterface, QStringLiteral("LockedHint"))),
        "session lock hint from logind", [this](auto &watcher) {
            if (boolOf(QDBusPendingReply<QDBusVariant>(watcher).value().variant()))
                Q_EMIT screenLockChanged(true);
        });
}

void SystemPresenceSource::subscribe(QDBusConnection bus, const QString &service,
                                     const QString &path, const QString &interface,
                                     const QString &name, const char *slot)
{
    // Only connections that succeeded are recorded. The slot pointer can be kept as it is because
    // SLOT() yields a string literal, which lives as long as the program.
    if (bus.connect(service, path, interface, name, this, slot))
        m_subscriptions.push_back({bus, service, path, interface, name, slot});
    else
        Log::info("presence: cannot watch " + name.toStdString() + " on " +
                  Log::outside(path.toStdString()));
}

void SystemPresenceSource::whenAnswered(const QDBusPendingCall &call, const char *what,
                                        std::function<void(QDBusPendingCallWatcher &)> onReply)
{
    // Being a child of this object, the watcher is destroyed with it, and an answer can then no
    // longer reach the lambda.
    auto *watcher = new QDBusPendingCallWatcher(call, this);
    const unsigned generation = m_generation;
    // A copy is needed: the caller's text may be a temporary string's buffer, as in
    // watchScreenSavers(), and is gone by the time the answer comes.
    const std::string label(what);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation, label, onReply = std::move(onReply)](QDBusPendingCallWatcher *w) {
                // Scheduled first so that every return below frees the watcher. It must be
                // deferred, because the watcher is still emitting the signal that runs this code,
                // and onReply reads from it further down.
                w->deleteLater();
                if (generation != m_generation)
                    return;
                if (w->isError()) {
                    Log::info("presence: no " + label + ": " +
                              Log::outside(w->error().message().toStdString()));
                    return;
                }
                onReply(*w);
            });
}

void SystemPresenceSource::onScreenSaverActiveChanged(bool active)
{
    Q_EMIT screenLockChanged(active);
}

void SystemPresenceSource::onSessionLock()
{
    Q_EMIT screenLockChanged(true);
}

void SystemPresenceSource::onSessionUnlock()
{
    Q_EMIT screenLockChanged(false);
}

void SystemPresenceSource::onSessionPropertiesChanged(const QString &interface,
                                                      const QVariantMap &changed,
                                                      const QStringList &)
{
    // A change to other session properties arrives here without LockedHint. Looking the key up,
    // rather than reading a default, keeps such a change from passing as an unlock.
    const auto hint = changed.constFind(QStringLiteral("LockedHint"));
    if (interface == sessionInterface && hint != changed.constEnd())
        Q_EMIT screenLockChanged(boolOf(*hint));
}

// logind sends true just before the system goes to sleep and false once it has woken up.
void SystemPresenceSource::onPrepareForSleep(bool start)
{
    Q_EMIT sleepChanged(start);
}

} // namespace pomelet
