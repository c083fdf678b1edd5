// The one live connection to the pairing server while paired: opens the server's "/ws" with
// the bearer token in the upgrade request, sends the caller's hello messages on every
// connection, keeps the connection alive with a ping and a silence limit, turns received
// frames (text or binary) into envelopes, and reconnects after a failure with back-off until
// stopped or until the server refuses the token (HTTP 401 on the upgrade).
//
// A main-thread object. Everything it has to say goes into one queue of the newest 256 events
// (state changes and received envelopes); `eventsAvailable` is posted, never emitted inside a
// call, so the consumer may stop or delete the client while it handles an event. Every socket
// callback is checked against the current attempt's generation, so nothing of a stopped or
// replaced attempt can act. It writes no log lines.
#pragma once

#include "core/net/Backoff.h"
#include "core/net/ConnectionState.h"
#include "core/net/WebSocketEvent.h"
#include "core/records/WireMessage.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWebSocket;

namespace pomelet {

class WebSocketClient : public QObject
{
    Q_OBJECT

public:
    // Asked once per connection attempt, on the main thread, for the hello messages; an empty
    // list is sent as one ping. It may stop or delete the client.
    using HelloProvider = std::function<std::vector<WireMessage>()>;

    static constexpr std::size_t eventCapacity = 256;
    static constexpr qint64 maxMessageBytes = 4 * 1024 * 1024;

    // `pingInterval` in seconds, positive; the back-off must give finite delays.
    WebSocketClient(const std::string &baseURL, std::string token, double pingInterval,
                    Backoff backoff, QObject *parent = nullptr);
    ~WebSocketClient() override;

    // The server's "/ws" address, without the token.
    const std::string &url() const { return m_url; }
    const ConnectionState &state() const { return m_state; }

    // Silence limit = 2 × ping interval + this grace (5 s); tests shorten it.
    void setSilenceGrace(double seconds) { m_silenceGrace = seconds; }
    // An upgrade not answered within this time (30 s) fails the attempt.
    void setUpgradeTimeout(double seconds) { m_upgradeTimeout = seconds; }

    // Takes effect from the next attempt.
    void setHelloProvider(HelloProvider provider) { m_helloProvider = std::move(provider); }

    // Begins the connection loop unless one runs or the client was shut down; the first attempt
    // starts from the event loop.
    void start();
    // Ends the loop and the socket (close code 1001); the state becomes disconnected. The
    // back-off counter is kept, and the client can be started again.
    void stop();
    // stop(), then no further events: the queue ends after what it holds.
    void shutdown();

    // Sends one text frame while connected; false otherwise or when the write fails. Nothing
    // is queued for later.
    bool sendIfConnected(const WireMessage &message);

    // The waiting events, oldest first, taken out of the queue.
    std::vector<WebSocketEvent> takeEvents();
    const std::deque<WebSocketEvent> &pendingEvents() const { return m_events; }
    // True after shutdown: no event will follow those still pending.
    bool isFinished() const { return m_finished; }
    // True while a socket that this client ended is still closing (see socketsClosed).
    bool isClosingSockets() const { return m_closingSockets > 0; }

Q_SIGNALS:
    // Posted once after one or more events were queued.
    void eventsAvailable();
    // Posted when the last socket this client closed has finished closing.
    void socketsClosed();

private:
    void beginAttempt();
    void onOpened();
    void onFrame(const QByteArray &payload);
    void onFailed(bool unauthorizedPossible = true);
    void onKeepAlive();
    void endAttempt(bool abortive);
    void retire(QWebSocket *socket, bool abortive);
    bool writeText(const std::string &text);
    void setState(ConnectionState state);
    void push(WebSocketEvent event);
    void postNotification();

    std::string m_url;
    std::string m_token;
    double m_pingInterval;
    double m_silenceGrace = 5;
    double m_upgradeTimeout = 30;
    Backoff m_backoff;
    HelloProvider m_helloProvider;

    bool m_running = false;
    std::uint64_t m_generation = 0;
    QWebSocket *m_socket = nullptr;
    std::vector<WireMessage> m_hello;
    int m_closingSockets = 0;
    QTimer m_retryTimer;
    QTimer m_upgradeTimer;
    QTimer m_keepAliveTimer;
    QElapsedTimer m_lastReceived;
    ConnectionState m_state;

    std::deque<WebSocketEvent> m_events;
    bool m_finished = false;
    bool m_notifyPosted = false;
};

} // namespace pomelet
