/*
 * Sends notifications over D-Bus without blocking, holding early posts until the question whether
 * the service reads markup in bodies is settled. The first post or the authorization check asks
 * for the capabilities; the reply sets the markup flag and drains the queue in order, after which
 * posts go straight out. A disabled notifier makes no calls and logs the text instead. Each call's
 * watcher is a child of the notifier and deletes itself when its reply arrives.
 */
#include "app/controller/Notifier.h"

#include "support/BuildInfo.h"
#include "support/Log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTextBoundaryFinder>
#include <QVariantMap>

#include <string>

namespace pomelet {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

QDBusMessage methodCall(const QString &method)
{
    return QDBusMessage::createMethodCall(service, path, interface, method);
}

// At most limit user-perceived characters, the last of them "…" when the text was longer.
QString cut(const QString &text, qsizetype limit)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    qsizetype keep = 0;
    while (graphemes.toNextBoundary() >= 0) {
        ++count;
        // Remembers where the text must end to leave room for the ellipsis: with a limit of 500, a
        // text of 501 characters keeps 499 and gains "…", while one of exactly 500 returns whole.
        if (count == limit - 1)
            keep = graphemes.position();
        if (count > limit)
            return text.left(keep) + QChar(0x2026);
    }
    return text;
}

std::string logged(const QDBusError &error)
{
    return Log::outside(error.message().toStdString());
}

} // namespace

std::unique_ptr<NotificationSink> NotificationSink::system()
{
    return std::make_unique<Notifier>(AppEnvironment::installation(),
                                      QDBusConnection::sessionBus());
}

Notifier::Notifier(AppEnvironment::Installation installation, QDBusConnection bus, QObject *parent)
    : QObject(parent), m_enabled(installation == AppEnvironment::Installation::Installed),
      m_bus(std::move(bus))
{}

QString Notifier::preparedBody(const QString &body, bool bodyMarkup)
{
    // Cutting comes before escaping, so the limit counts the text's own characters and no entity
    // such as "&lt;" is split.
    QString text = cut(body, bodyLimit);
    if (!bodyMarkup)
        return text;
    // The ampersand goes first; otherwise "<" would become "&lt;" and then "&amp;lt;".
    text.replace(u'&', QStringLiteral("&amp;"));
    text.replace(u'<', QStringLiteral("&lt;"));
    text.replace(u'>', QStringLiteral("&gt;"));
    return text;
}

void Notifier::requestAuthorization()
{
    if (!m_enabled) {
        Log::info("notifications disabled (not running from the installed Pomelet)");
        return;
    }
    auto *watcher = new QDBusPendingCallWatcher(
        m_bus.asyncCall(methodCall(QStringLiteral("GetServerInformation"))), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        if (w->isError())
            Log::error("notification authorization: " + logged(w->error()));
    });
    askCapabilities();
}

void Notifier::post(const QString &title, const QString &body)
{
    if (!m_enabled) {
        Log::info("notification (not shown): " +
                  Log::outside((title + QStringLiteral(": ") + body).toStdString()));
        return;
    }
    if (m_capabilities == Capabilities::Known) {
        send(title, body);
        return;
    }
    // A full queue loses its oldest entry: the 33rd post held pushes out the first.
    if (m_waiting.size() == waitingLimit)
        m_waiting.pop_front();
    m_waiting.emplace_back(title, body);
    askCapabilities();
}

void Notifier::askCapabilities()
{
    // The question is asked once per notifier: while it is pending or after it has finished, this
    // returns at once.
    if (m_capabilities != Capabilities::Unknown)
        return;
    m_capabilities = Capabilities::Asking;
    auto *watcher = new QDBusPendingCallWatcher(
        m_bus.asyncCall(methodCall(QStringLiteral("GetCapabilities"))), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QStringList> reply = *w;
        if (reply.isError())
            Log::error("notification capabilities: " + logged(reply.error()));
        else
            m_bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
        // An error ends here too, with the markup flag still false, so the waiting posts go out
        // and the question is not repeated.
        m_capabilities = Capabilities::Known;
        auto waiting = std::move(m_waiting);
        m_waiting.clear();
        for (const auto &[title, body] : waiting)
            send(title, body);
    });
}

void Notifier::send(const QString &title, const QString &body)
{
    QDBusMessage notify = methodCall(QStringLiteral("Notify"));
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), QString::fromLatin1(BuildInfo::appId)}};
    // In the Notify call, id 0 replaces no earlier notification and a timeout of -1 leaves the
    // duration to the service; the casts give both numbers their D-Bus types.
    notify << QStringLiteral("Pomelet") << uint(0) << QString() << title
           << preparedBody(body, m_bodyMarkup) << QStringList() << hints << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(notify), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        if (w->isError())
            Log::error("notification: " + logged(w->error()));
    });
}

} // namespace pomelet
