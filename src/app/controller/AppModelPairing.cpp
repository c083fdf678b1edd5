// Becoming paired, staying paired and stopping: create and join, adopting a session, the room
// status, leaving and forgetting.
#include "app/controller/AppModel.h"

#include "core/net/ServerConfig.h"
#include "support/Log.h"

#include <exception>

namespace pomelet {

namespace {

// Pairing runs from a REST request through saving the session to adopting it, which opens the live
// connection and asks for the room status and the catalog. A saved session skips straight to
// adoption. Leaving and being rejected by the server both end in the same clearing of session,
// partner, code and timer. Answers that arrive late are checked against the current session and a
// request number before they change the room status.
const char *const couple = "ours";

QString pairingErrorText(const APIError &error)
{
    if (error.isNotFound())
        return QStringLiteral("That code doesn't exist or has expired.");
    return QString::fromStdString(error.errorDescription());
}

} // namespace

void AppModel::resume()
{
    // A session that cannot be read is logged and treated as none, so the start goes on to the
    // join code from the environment. That code is used only when no session was saved.
    std::optional<Session> saved;
    try {
        saved = m_store->loadSession();
    } catch (const std::exception &e) {
        Log::error("session: " + Log::outside(e.what()));
    }
    if (saved) {
        adopt(*saved, std::nullopt);
        return;
    }
    const std::string *code = variable("POMELET_DEV_JOIN_CODE");
    if (!code || code->empty())
        return;
    Log::info("dev: auto-joining with POMELET_DEV_JOIN_CODE");
    pair(PairingRequest::Join, *code);
}

void AppModel::createRoom()
{
    pair(PairingRequest::Create, std::string());
}

void AppModel::join(const QString &code)
{
    pair(PairingRequest::Join, code.toStdString());
}

void AppModel::pair(PairingRequest request, const std::string &code)
{
    // One pairing attempt runs at a time. Every way out, in pairingFailed and in both branches of
    // finishPairing, has to clear the busy flag, or no later attempt could start.
    if (m_busy)
        return;
    publish(m_busy, true, &AppModel::busyChanged);
    setErrorMessage(std::nullopt);
    // A name that is blank after trimming is sent as "Me".
    const QString trimmed = m_myName.trimmed();
    const std::string name = trimmed.isEmpty() ? std::string("Me") : trimmed.toStdString();
    const APIClient client =
        m_env.rest(ServerConfig::resolveBaseURL(m_env.variables, storedServerURL()), std::nullopt);
    if (request == PairingRequest::Create) {
        // The callback keeps its own copy of the client, since the local one is gone when the
        // answer arrives. Its base URL goes into the session, so later requests stay with the
        // server that issued the token even if the stored address changes.
        client.createRoom(name, this, [this, client](APIResult<CreateRoomResponse> result) {
            if (!result.ok())
                return pairingFailed(result.error());
            const CreateRoomResponse &room = result.value();
            finishPairing(Session{room.roomID, room.memberID, room.token, client.baseURL()},
                          QString::fromStdString(room.code), client);
        });
    } else {
        client.joinRoom(code, name, this, [this, client](APIResult<JoinRoomResponse> result) {
            if (!result.ok())
                return pairingFailed(result.error());
            const JoinRoomResponse &room = result.value();
            finishPairing(Session{room.roomID, room.memberID, room.token, client.baseURL()},
                          std::nullopt, client);
        });
    }
}

void AppModel::finishPairing(const Session &session, const std::optional<QString> &code,
                             const APIClient &client)
{
    // The session is saved before it is adopted, so a failed save leaves the model unpaired, with
    // nothing to undo but the membership on the server.
    try {
        m_store->saveSession(session);
    } catch (const std::exception &e) {
        // The server already counts this member; without the file it could never come back,
        // so it leaves again rather than fill the room.
        client.withToken(session.token).leave(nullptr, [](APIResult<APIClient::Done>) {});
        setErrorMessage(QString::fromStdString(e.what()));
        publish(m_busy, false, &AppModel::busyChanged);
        return;
    }
    adopt(session, code);
    publish(m_busy, false, &AppModel::busyChanged);
}

void AppModel::pairingFailed(const APIError &error)
{
    setErrorMessage(pairingErrorText(error));
    publish(m_busy, false, &AppModel::busyChanged);
}

void AppModel::adopt(const Session &session, const std::optional<QString> &code)
{
    // The session must be published first: connectLive, refreshMe and refreshCatalog all return at
    // once without one. A code is passed only for a newly created room; joining or resuming clears
    // it, and the room status may bring it back.
    publish(m_session, std::optional(session), &AppModel::sessionChanged);
    publish(m_pairingCode, code, &AppModel::pairingCodeChanged);
    Log::info("paired: room " + Log::outside(session.roomID) + " as " +
              Log::outside(session.memberID) + " on " + Log::outside(session.serverURL));
    connectLive();
    refreshMe();
    refreshCatalog();
    applyPetDisplay();
}

APIClient AppModel::restClient(const Session &session) const
{
    return m_env.rest(session.serverURL, session.token);
}

void AppModel::refreshMe()
{
    if (!m_session)
        return;
    const Session asked = *m_session;
    // Each request takes a new number, and forgetSession raises it as well. If request 4 is under
    // way when the partner leaves, partnerLeft asks again as 5 and the answer to 4 is ignored.
    const std::uint64_t request = ++m_roomStatusRequest;
    restClient(asked).me(this, [this, asked, request](APIResult<MeResponse> result) {
        // An unauthorized answer skips the number check, because a rejected token ends the pairing
        // however old the question is. It must still concern the current session, or an old room's
        // rejection would end a new pairing.
        const bool sameSession = m_session == asked;
        if (!result.ok()) {
            if (!result.error().isUnauthorized())
                Log::error("me: " + Log::outside(result.error().errorDescription()));
            else if (sameSession)
                sessionRevoked();
            return;
        }
        // An answer asked for before the partner left (or before leaving or pairing anew)
        // would bring back what is gone.
        if (sameSession && request == m_roomStatusRequest)
            applyRoomStatus(result.value());
    });
}

void AppModel::applyRoomStatus(const MeResponse &status)
{
    std::optional<QString> code;
    // The code is shown only while the answer names no partner; otherwise it is cleared.
    if (!status.partner && status.code)
        code = QString::fromStdString(*status.code);
    publish(m_pairingCode, code, &AppModel::pairingCodeChanged);
    // A partner already known is kept, since the live connection may have filled in presence,
    // recipe and online state, while this answer supplies just the member id and name.
    if (m_partner || !status.partner)
        return;
    Partner partner;
    partner.memberID = status.partner->memberID;
    partner.name = status.partner->name;
    publish(m_partner, std::optional(partner), &AppModel::partnerChanged);
    applyPetDisplay();
}

void AppModel::sessionRevoked()
{
    Log::info("session rejected by the server; unpairing");
    // Unlike leaveRoom, this sends no leave request, as the server has already refused the token.
    forgetSession();
    setErrorMessage(
        QStringLiteral("This computer is no longer paired. Create or join a room again."));
}

void AppModel::leaveRoom()
{
    // The request needs the token, so it goes out before the session is cleared. Its answer is
    // ignored, and leaving works locally even when the server cannot be reached.
    if (m_session)
        restClient(*m_session).leave(nullptr, [](APIResult<APIClient::Done>) {});
    forgetSession();
}

void AppModel::forgetSession()
{
    disconnect();
    try {
        m_store->clearSession();
    } catch (const std::exception &e) {
        // Kept silently, the pairing would come back at the next start.
        Log::error("session: " + Log::outside(e.what()));
    }
    // The couple's pack belongs to the room being left. Its removal finishes later, so the packs
    // are published again from the callback rather than here.
    m_stickerCache->removeDownloaded(couple, this, [this] {
        publish(m_packs, m_stickerCache->packs(false), &AppModel::packsChanged);
    });
    // Left set, this would make the next room's welcome keep the local timer instead of taking the
    // one the server reports.
    m_timerNeedsSync = false;
    m_helloTimer.reset();
    // Any room status still on its way is now out of date, even if the same session were adopted
    // again.
    ++m_roomStatusRequest;
    publish(m_session, std::optional<Session>(), &AppModel::sessionChanged);
    publish(m_partner, std::optional<Partner>(), &AppModel::partnerChanged);
    publish(m_pairingCode, std::optional<QString>(), &AppModel::pairingCodeChanged);
    setTimer(FocusTimer{});
    publish(m_connection, ConnectionState(ConnectionState::Disconnected{}),
            &AppModel::connectionChanged);
    applyPetDisplay();
    m_presenceMonitor->evaluate();
}

} // namespace pomelet
