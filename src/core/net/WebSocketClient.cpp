/*
 * Keeps one QWebSocket at a time alive through a loop driven by timers and socket signals. start()
 * arms the retry timer at zero, beginAttempt() opens a socket, and then either onOpened() sends
 * the hello messages and reports the connection, or onFailed() tears the attempt down and arms the
 * retry timer with the next back-off delay. The generation number rises whenever an attempt begins
 * or ends, which turns callbacks captured under an older number into no-ops. State changes and
 * decoded frames go through push() into the bounded queue, and the consumer is woken by a queued
 * call.
 */
#include "core/net/WebSocketClient.h"

#include "core/net/ServerConfig.h"

#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>
#include <QWebSocket>

#include <chrono>
#include <cmath>
#include <exception>
#include <utility>

namespace pomelet {
namespace {

// How long a socket closed with a handshake may take before it is aborted.
constexpr int closeGraceMs = 1000;

// Zero, negative and NaN inputs all fail the test and give 0. Huge or infinite ones are cut to 365
// days, because llround has no defined result for a value out of range. 0.25 gives 250 ms.
std::chrono::milliseconds toMilliseconds(double seconds)
{
    if (!(seconds > 0))
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(std::llround(std::min(seconds, 86400.0 * 365) * 1000));
}

// Qt reports a refused upgrade only in its error text ("… status code: 401 (…)").
std::optional<int> refusedStatus(const QString &errorString)
{
    static const QRegularExpression pattern(QStringLiteral("status code: (\\d{3})\\b"));
    const QRegularExpressionMatch match = pattern.match(errorString);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

} // namespace

WebSocketClient::WebSocketClient(const std::string &baseURL, std::string token, double pingInterval,
                                 Backoff backoff, QObject *parent)
    : QObject(parent), m_url(ServerConfig::webSocketURL(baseURL)), m_token(std::move(token)),
      m_pingInterval(pingInterval), m_backoff(std::move(backoff))
{
    m_lastReceived.start();
    for (QTimer *timer : {&m_retryTimer, &m_upgradeTimer, &m_keepAliveTimer})
        timer->setTimerType(Qt::PreciseTimer);
    m_retryTimer.setSingleShot(true);
    m_upgradeTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, [this] { beginAttempt(); });
    // Passing false keeps a timeout from being taken for a refused token.
    connect(&m_upgradeTimer, &QTimer::timeout, this, [this] {
        if (m_socket)
            onFailed(false);
    });
    connect(&m_keepAliveTimer, &QTimer::timeout, this, [this] { onKeepAlive(); });
}

WebSocketClient::~WebSocketClient()
{
    ++m_generation;
    // The sockets are children; none may call back while this object is half gone.
    for (QWebSocket *socket : findChildren<QWebSocket *>(Qt::FindDirectChildrenOnly)) {
        // abort() can emit signals synchronously, so the connections to this object are cut first.
        socket->disconnect(this);
        socket->abort();
        // Left to ~QObject, the sockets would be destroyed only after this class's own members.
        delete socket;
    }
}

void WebSocketClient::start()
{
    if (m_running || m_finished)
        return;
    m_running = true;
    m_retryTimer.start(0);
}

void WebSocketClient::stop()
{
    m_running = false;
    m_retryTimer.stop();
    // Not abortive: a connected socket is closed with a handshake, one still opening is aborted.
    endAttempt(false);
    setState(ConnectionState::Disconnected{});
}

void WebSocketClient::shutdown()
{
    // Must come before m_finished is set, since push() drops events from then on and the final
    // Disconnected would be lost.
    stop();
    m_finished = true;
    // The consumer learns of the end even when nothing new was queued.
    postNotification();
}

bool WebSocketClient::sendIfConnected(const WireMessage &message)
{
    // The socket exists during the handshake too, but the state becomes Connected only once the
    // hello messages are written, so nothing can be sent ahead of them.
    if (!m_socket || !m_state.is<ConnectionState::Connected>())
        return false;
    std::string text;
    try {
        text = message.encodedString();
    } catch (const std::exception &) {
        return false;
    }
    return writeText(text);
}

std::vector<WebSocketEvent> WebSocketClient::takeEvents()
{
    std::vector<WebSocketEvent> events(std::make_move_iterator(m_events.begin()),
                                       std::make_move_iterator(m_events.end()));
    m_events.clear();
    return events;
}

void WebSocketClient::beginAttempt()
{
    if (!m_running)
        return;
    setState(ConnectionState::Connecting{});
    const std::uint64_t generation = ++m_generation;

    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket->setMaxAllowedIncomingMessageSize(quint64(maxMessageBytes));
    socket->setMaxAllowedIncomingFrameSize(quint64(maxMessageBytes));
    // Holds the number by value, so each handler compares its own attempt with the live one.
    const auto current = [this, generation] { return generation == m_generation; };
    connect(socket, &QWebSocket::connected, this, [this, current] {
        if (current())
            onOpened();
    });
    connect(socket, &QWebSocket::disconnected, this, [this, current] {
        if (current())
            onFailed();
    });
    // One failure may raise both error and disconnected. The first to arrive ends the attempt and
    // raises the generation, so the second does nothing.
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, current](QAbstractSocket::SocketError) {
                if (current())
                    onFailed();
            });
    connect(socket, &QWebSocket::textMessageReceived, this, [this, current](const QString &text) {
        if (current())
            onFrame(text.toUtf8());
    });
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this, current](const QByteArray &bytes) {
                if (current())
                    onFrame(bytes);
            });
    // Set before open(), which may fail synchronously; onFailed() then finds the socket to retire.
    m_socket = socket;

    QNetworkRequest request(QUrl(QString::fromStdString(m_url)));
    request.setRawHeader("Authorization", "Bearer " + QByteArray::fromStdString(m_token));
    m_upgradeTimer.start(toMilliseconds(m_upgradeTimeout));
    socket->open(request);
    if (!current())
        return; // the socket failed at once; that failure has been handled

    std::vector<WireMessage> hello;
    if (m_helloProvider) {
        const QPointer<WebSocketClient> self(this);
        try {
            hello = m_helloProvider();
        } catch (const std::exception &) {
            hello.clear();
        }
        // The QPointer is tested first because current() reads a member of this object.
        if (!self || !current())
            return; // deleted or stopped by the provider
    }
    if (hello.empty())
        hello.push_back(WireMessage::Ping{});
    m_hello = std::move(hello);
}

// The back-off is reset only after every hello message has been written, so a server that accepts
// the upgrade and drops the connection during the hello does not restart the delays.
void WebSocketClient::onOpened()
{
    m_upgradeTimer.stop();
    // Taken out of the member because a failed write can clear m_hello while this loop is running.
    const std::vector<WireMessage> hello = std::exchange(m_hello, {});
    for (const WireMessage &message : hello) {
        std::string text;
        try {
            text = message.encodedString();
        } catch (const std::exception &) {
            onFailed(false);
            return;
        }
        if (!writeText(text)) {
            // A null socket means the write itself brought the attempt down and the failure is
            // already handled; a second onFailed() would use up another back-off step.
            if (m_socket)
                onFailed(false);
            return;
        }
    }
    m_backoff.reset();
    // Silence counts from this connection, not from the last frame of an earlier one.
    m_lastReceived.restart();
    setState(ConnectionState::Connected{});
    m_keepAliveTimer.start(toMilliseconds(m_pingInterval));
}

void WebSocketClient::onFrame(const QByteArray &payload)
{
    if (!m_state.is<ConnectionState::Connected>())
        return;
    m_lastReceived.restart();
    try {
        push(WireEnvelope::decode(payload));
    } catch (const std::exception &) {
        // An unreadable frame is dropped; it still counts as a sign of life.
    }
}

void WebSocketClient::onFailed(bool unauthorizedPossible)
{
    // Worked out before endAttempt(), which lets go of the socket holding the error text. Only the
    // Connecting state qualifies, as the upgrade is answered then.
    const bool unauthorized = unauthorizedPossible && m_socket &&
                              m_state.is<ConnectionState::Connecting>() &&
                              refusedStatus(m_socket->errorString()) == 401;
    endAttempt(true);
    if (!m_running)
        return;
    if (unauthorized) {
        // Ends the loop without a retry, yet leaves start() usable.
        m_running = false;
        setState(ConnectionState::Unauthorized{});
        return;
    }
    const double delay = m_backoff.nextDelay();
    setState(ConnectionState::WaitingToReconnect{m_backoff.attempt(), delay});
    m_retryTimer.start(toMilliseconds(delay));
}

void WebSocketClient::onKeepAlive()
{
    if (!m_socket)
        return;
    // Checked only on keep-alive ticks: with a 20 s interval and 5 s of grace the limit is 45 s,
    // so a silent connection is dropped at the 60 s tick.
    const double limit = 2 * m_pingInterval + m_silenceGrace;
    if (double(m_lastReceived.nsecsElapsed()) > limit * 1e9) {
        onFailed(false);
        return;
    }
    if (!writeText(WireMessage(WireMessage::Ping{}).encodedString()) && m_socket)
        onFailed(false);
}

// Also valid with no attempt active; then it only stops timers and raises the generation.
void WebSocketClient::endAttempt(bool abortive)
{
    ++m_generation;
    m_upgradeTimer.stop();
    m_keepAliveTimer.stop();
    m_hello.clear();
    if (QWebSocket *socket = std::exchange(m_socket, nullptr))
        retire(socket, abortive);
}

void WebSocketClient::retire(QWebSocket *socket, bool abortive)
{
    socket->disconnect(this);
    if (abortive || socket->state() != QAbstractSocket::ConnectedState) {
        socket->abort();
        // Deferred, since this may run inside one of the socket's own signals.
        socket->deleteLater();
        return;
    }
    ++m_closingSockets;
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        // Cut at once so that a repeated signal cannot lower the count twice.
        socket->disconnect(this);
        socket->deleteLater();
        if (--m_closingSockets == 0)
            QMetaObject::invokeMethod(
                this, [this] { Q_EMIT socketsClosed(); }, Qt::QueuedConnection);
    });
    // The socket is the timer's context, so the abort is dropped if the socket is deleted first.
    QTimer::singleShot(closeGraceMs, socket, [socket] { socket->abort(); });
    socket->close(QWebSocketProtocol::CloseCodeGoingAway);
}

// Needs a non-null m_socket. A write may report an error synchronously and end the attempt, so
// success also requires an unchanged generation.
bool WebSocketClient::writeText(const std::string &text)
{
    const std::uint64_t generation = m_generation;
    const qint64 sent = m_socket->sendTextMessage(QString::fromStdString(text));
    return sent > 0 && generation == m_generation && m_socket;
}

void WebSocketClient::setState(ConnectionState state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    push(m_state);
}

void WebSocketClient::push(WebSocketEvent event)
{
    if (m_finished)
        return;
    m_events.push_back(std::move(event));
    // The 257th waiting event pushes out the oldest.
    if (m_events.size() > eventCapacity)
        m_events.pop_front();
    postNotification();
}

void WebSocketClient::postNotification()
{
    if (m_notifyPosted)
        return;
    m_notifyPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal so that events queued by a handler post again, and so that
            // nothing touches this object after a handler may have deleted it.
            m_notifyPosted = false;
            Q_EMIT eventsAvailable();
        },
        Qt::QueuedConnection);
}

} // namespace pomelet
