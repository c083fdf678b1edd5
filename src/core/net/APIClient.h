// The client of the pairing server's REST interface: rooms, status, leaving, the sticker
// catalog, sticker uploads and pack downloads. A small immutable value (base URL text as typed,
// optional bearer token, the network manager); build a fresh one for each use. Each operation
// makes one request (redirects followed), never retries, and hands its APIResult to the callback.
//
// Operations are started on the network manager's (main) thread; a worker hands its calls
// there. Callbacks run later on that thread, never inside the call that
// started or cancelled the operation. With a context object, the callback runs only while the
// context lives, and destroying the context aborts the request. The returned APIRequest can
// cancel it; the callback then receives a transport error. Callbacks must not throw.
//
// The bearer token is sent only to the base URL's own scheme, host and port, on every request
// and redirect; only http and https are requested; error texts never carry URL user-info.
#pragma once

#include "core/net/APIError.h"
#include "core/net/APIResult.h"
#include "core/net/DownloadError.h"
#include "core/net/Session.h"
#include "core/records/CatalogEntry.h"
#include "core/records/CreateRoomResponse.h"
#include "core/records/JoinRoomResponse.h"
#include "core/records/MeResponse.h"
#include "core/records/UploadStickerResponse.h"

#include <QByteArray>
#include <QPointer>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class QNetworkAccessManager;

namespace pomelet {

// The handle of one operation in flight; empty for operations that failed before sending.
class APIRequest
{
public:
    APIRequest() = default;
    explicit APIRequest(QObject *call) : m_call(call) {}

    bool isRunning() const { return !m_call.isNull(); }
    void cancel();

private:
    QPointer<QObject> m_call;
};

class APIClient
{
public:
    template <class T>
    using Callback = std::function<void(APIResult<T>)>;
    using Done = std::monostate;

    // Fixed request settings; tests shorten them.
    struct Tuning
    {
        int requestTimeoutMs = 30000;  // idle time-out of REST calls
        int downloadTimeoutMs = 60000; // idle time-out of pack downloads
        std::int64_t maxBodyBytes = 8 * 1024 * 1024;
        std::int64_t maxDownloadBytes = 64 * 1024 * 1024;
        int maxRedirects = 10;
    };

    APIClient(std::string baseURL, std::optional<std::string> token,
              QNetworkAccessManager *network);
    // The client of a pairing: its server and its token.
    APIClient(const Session &session, QNetworkAccessManager *network);

    const std::string &baseURL() const { return m_baseURL; }
    const std::optional<std::string> &token() const { return m_token; }
    QNetworkAccessManager *network() const { return m_network; }
    const Tuning &tuning() const { return m_tuning; }

    APIClient withToken(std::optional<std::string> token) const;
    APIClient withTuning(Tuning tuning) const;

    // GET /healthz: true only for status 200 with the body "ok" (blanks around it allowed).
    APIRequest health(QObject *context, std::function<void(bool)> done) const;
    // POST /api/rooms {"name"}.
    APIRequest createRoom(const std::string &name, QObject *context,
                          Callback<CreateRoomResponse> done) const;
    // POST /api/rooms/join {"code" (cleaned), "name"}.
    APIRequest joinRoom(const std::string &code, const std::string &name, QObject *context,
                        Callback<JoinRoomResponse> done) const;
    // GET /api/me, authorised.
    APIRequest me(QObject *context, Callback<MeResponse> done) const;
    // POST /api/leave, authorised; the answer's body is not read.
    APIRequest leave(QObject *context, Callback<Done> done) const;
    // GET /api/stickers/catalog, authorised; the packs of the answer.
    APIRequest catalog(QObject *context, Callback<std::vector<CatalogEntry>> done) const;
    // POST /api/stickers/ours as a multipart form (image, caption, frames, fps), authorised.
    APIRequest uploadSticker(const QByteArray &image, const std::string &filename,
                             const std::string &mimeType, const std::optional<std::string> &caption,
                             std::optional<std::int64_t> frames, std::optional<double> fps,
                             QObject *context, Callback<UploadStickerResponse> done) const;
    // DELETE /api/stickers/ours/<id, percent-encoded>, authorised; the body is not read.
    APIRequest deleteSticker(const std::string &id, QObject *context, Callback<Done> done) const;

    // GET the entry's url (absolute, or a path under the base URL), with the token only when
    // the entry asks for it. On success the path of a new private file in the temporary folder,
    // "pomelet-<UUID>.zip", which the caller owns from then on; no file is left on failure.
    APIRequest downloadZip(const CatalogEntry &entry, QObject *context,
                           std::function<void(APIResult<std::string, DownloadError>)> done) const;

    // A path or an absolute URL to the request URL: absolute http(s) URLs pass unchanged, a
    // path is appended as text to the base URL without its trailing "/"; none when no http(s)
    // URL can be formed.
    std::optional<QUrl> resolve(const std::string &pathOrURL) const;

    // The server's error text in an error answer: a JSON object's "error" string, else the
    // first 200 bytes trimmed; none when that is empty.
    static std::optional<std::string> errorMessage(const QByteArray &body);
    // The room code as sent: upper-cased, without white space and "-".
    static std::string cleanedRoomCode(const std::string &code);
    // The "fps" field's text: whole rates without a point, others in their shortest form.
    static std::string rateText(double fps);

private:
    std::string m_baseURL;
    std::optional<std::string> m_token;
    QNetworkAccessManager *m_network;
    Tuning m_tuning;
};

} // namespace pomelet
