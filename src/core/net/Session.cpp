/*
 * Converts the pairing credentials to and from JSON. Both directions must use the same four keys,
 * or a saved session would no longer load.
 */
#include "core/net/Session.h"

#include <QString>
#include <QUrl>

namespace pomelet {

Session Session::fromJson(const JsonValue &value)
{
    const JsonObject object = value.asObject();
    Session session;
    session.roomID = object.requiredString("room_id");
    session.memberID = object.requiredString("member_id");
    session.token = object.requiredString("token");
    const JsonValue server = object.at("server_url");
    session.serverURL = server.asString();
    // QUrl only checks the address; the text is stored as written. A bare "example.com" is valid
    // to QUrl but relative, having no scheme, so isRelative() is needed to refuse it.
    const QUrl url(QString::fromStdString(session.serverURL), QUrl::StrictMode);
    if (session.serverURL.empty() || !url.isValid() || url.isRelative())
        server.fail(DecodingError::Kind::DataCorrupted, "expected an absolute URL");
    return session;
}

Json Session::toJson() const
{
    return Json::object({{"room_id", roomID},
                         {"member_id", memberID},
                         {"token", token},
                         {"server_url", serverURL}});
}

} // namespace pomelet
