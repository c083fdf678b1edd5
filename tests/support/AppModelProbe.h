// The tests' way into the controller's private state and operations: setting what only the
// pairing and the live connection would otherwise set, and calling the handlers that the
// overlay, the ticker and the presence monitor call.
#pragma once

#include "app/controller/AppModel.h"

namespace pomelet {

class AppModelProbe
{
public:
    explicit AppModelProbe(AppModel &model) : m(model) {}

    void setSession(std::optional<Session> session)
    {
        m.publish(m.m_session, std::move(session), &AppModel::sessionChanged);
    }
    void setPartner(std::optional<Partner> partner)
    {
        m.publish(m.m_partner, std::move(partner), &AppModel::partnerChanged);
    }
    void setConnection(ConnectionState state)
    {
        m.publish(m.m_connection, std::move(state), &AppModel::connectionChanged);
    }
    void setTimer(FocusTimer timer)
    {
        m.publish(m.m_timer, std::move(timer), &AppModel::timerChanged);
    }
    void setPairingCode(std::optional<QString> code)
    {
        m.publish(m.m_pairingCode, std::move(code), &AppModel::pairingCodeChanged);
    }
    void setToast(std::optional<QString> toast)
    {
        m.publish(m.m_toast, std::move(toast), &AppModel::toastChanged);
    }

    // A live client as the connection would hold it (its events are not drained here).
    WebSocketClient &attachLiveClient(std::unique_ptr<WebSocketClient> client)
    {
        m.m_ws = std::move(client);
        return *m.m_ws;
    }

    void applyPetDisplay() { m.applyPetDisplay(); }
    void updateHearts() { m.updateHearts(); }
    void presenceChanged(PresenceState state) { m.presenceChanged(state); }
    void petClicked(PetSide side) { m.petClicked(side); }
    void pairPositionReleased(const PairPosition &position) { m.pairPositionReleased(position); }
    void send(const WireMessage &message) { m.send(message); }
    void handle(const WireMessage &message, const std::optional<std::string> &from = {})
    {
        m.handle(message, from);
    }
    void refreshCatalog() { m.refreshCatalog(); }
    std::vector<WireMessage> helloMessages() { return m.helloMessages(); }

    bool hasLocalRecipe() const { return m.m_hasLocalRecipe; }
    std::int64_t prefsUpdatedAt() const { return m.m_prefsUpdatedAt; }
    TimePoint presenceSince() const { return m.m_presenceSince; }
    bool timerNeedsSync() const { return m.m_timerNeedsSync; }
    bool hasLiveClient() const { return m.m_ws != nullptr; }
    bool serverSyncsPrefs() const { return m.m_serverSyncsPrefs; }

private:
    AppModel &m;
};

} // namespace pomelet
