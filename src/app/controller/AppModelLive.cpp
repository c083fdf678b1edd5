// The live connection while paired: the one client, its hello, the events it queues and the
// server's welcome.
#include "app/controller/AppModel.h"

#include "core/records/RecipeRestore.h"
#include "core/records/WholeSeconds.h"
#include "support/Log.h"

#include <QPointer>

namespace pomelet {

void AppModel::connectLive()
{
    if (!m_session)
        return;
    disconnect();
    m_ws = m_env.live(*m_session);
    WebSocketClient *client = m_ws.get();
    client->setHelloProvider([self = QPointer(this)] {
        return self ? self->helloMessages() : std::vector<WireMessage>();
    });
    connect(client, &WebSocketClient::eventsAvailable, this,
            [this, client] { drainEvents(client); });
    client->start();
}

void AppModel::drainEvents(WebSocketClient *client)
{
    if (m_ws.get() != client)
        return;
    for (const WebSocketEvent &event : client->takeEvents()) {
        // An event may end the pairing or replace the client; the rest of the batch is stale.
        if (m_ws.get() != client)
            return;
        handleEvent(event);
    }
}

void AppModel::handleEvent(const WebSocketEvent &event)
{
    if (const WireEnvelope *envelope = event.message()) {
        handle(envelope->message, envelope->from);
        return;
    }
    publish(m_connection, *event.state(), &AppModel::connectionChanged);
    if (m_connection.is<ConnectionState::Unauthorized>())
        sessionRevoked();
    applyPetDisplay();
}

std::vector<WireMessage> AppModel::helloMessages()
{
    std::vector<WireMessage> hello{
        WireMessage::Presence{Presence{m_myPresence, truncatedSeconds(m_presenceSince)}}};
    if (RecipeRestore::helloIncludesRecipe(holdsOwnRecipe()))
        hello.emplace_back(WireMessage::Recipe{m_myRecipe});
    m_helloTimer.reset();
    if (m_timerNeedsSync) {
        m_helloTimer = timerSyncMessage();
        hello.push_back(*m_helloTimer);
    }
    return hello;
}

WireMessage AppModel::timerSyncMessage() const
{
    if (m_timer.state && isTimerRunning())
        return WireMessage::Timer{TimerAction::Start, m_timer.state->endsAt,
                                  m_timer.state->duration};
    return WireMessage::Timer{TimerAction::Stop, std::nullopt, std::nullopt};
}

void AppModel::welcome(const WireMessage &message)
{
    const WireMessage::Welcome &welcome = *message.as<WireMessage::Welcome>();
    publish(m_partner, welcome.partner, &AppModel::partnerChanged);
    if (welcome.partner)
        publish(m_pairingCode, std::optional<QString>(), &AppModel::pairingCodeChanged);
    if (m_timerNeedsSync) {
        // The local timer is newer than the server's. A change made after this attempt's
        // hello was built has not reached the room yet.
        m_timerNeedsSync = false;
        const WireMessage current = timerSyncMessage();
        if (m_helloTimer != current)
            send(current);
        setTimer(m_timer);
    } else {
        FocusTimer timer = m_timer;
        timer.apply(message, std::nullopt);
        setTimer(std::move(timer));
    }
    m_presenceMonitor->evaluate();
    applyPetDisplay();
    if (welcome.pair)
        m_overlay->scene().pair().setPosition(*welcome.pair);
    restore(welcome.me);
}

void AppModel::partnerLeft(const WireMessage &message)
{
    publish(m_partner, std::optional<Partner>(), &AppModel::partnerChanged);
    FocusTimer timer = m_timer;
    timer.apply(message, std::nullopt);
    setTimer(std::move(timer));
    m_presenceMonitor->evaluate();
    applyPetDisplay();
    refreshMe();
}

// Every assignment of the timer refreshes the time, so an ended timer never shows as running.
void AppModel::setTimer(FocusTimer timer)
{
    publish(m_timer, std::move(timer), &AppModel::timerChanged);
    publish(m_now, m_env.clock->now(), &AppModel::nowChanged);
}

} // namespace pomelet
