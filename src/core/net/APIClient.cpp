/*
 * Turns server operations into asynchronous HTTP exchanges and passes the outcome to a callback.
 * The REST methods fill a RestCall, whose run() checks URL and token and builds a CallPlan;
 * downloadZip() builds its plan itself. A Call then carries out the plan: it sends, follows
 * redirects, gathers the body in memory or in a temporary file, queues one result and deletes
 * itself. Errors found before sending go through failLater(), so they too arrive from the event
 * loop.
 */
#include "core/net/APIClient.h"

#include "core/net/MultipartForm.h"
#include "core/net/ServerConfig.h"
#include "core/records/CatalogResponse.h"
#include "core/records/PomeletJSON.h"
#include "support/Log.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace pomelet {
namespace {

// Scheme, host and port as the token rule compares them.
struct Origin
{
    QString scheme;
    QString host;
    int port = -1;
    bool operator==(const Origin &) const = default;
};

// The scheme's default port is filled in, so an https address without a port equals the same
// address with port 443. Lower-casing makes scheme and host compare regardless of case.
Origin originOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    return {scheme, url.host().toLower(), url.port(defaultPort)};
}

bool isWebURL(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Error texts may quote the URL; user-info never leaves this file.
std::string withoutUserInfo(QString text, const QUrl &url)
{
    // The URL may be quoted decoded or encoded, so both spellings are replaced. The second
    // replacement catches a user-info that stands outside the full URL, turning "name:word@host"
    // into "host".
    if (!url.userInfo().isEmpty()) {
        for (QUrl::ComponentFormattingOptions format : {QUrl::PrettyDecoded, QUrl::FullyEncoded}) {
            text.replace(url.toString(format), url.toString(format | QUrl::RemoveUserInfo));
            text.replace(url.userInfo(format) + QLatin1Char('@'), QString());
        }
    }
    // Cut only after the replacements: a cut made earlier could split the URL, and the remaining
    // piece would no longer match.
    return text.left(300).toStdString();
}

// Any HTTP status can end up here, so a 404 is an Answer too; the callbacks given to Call turn
// statuses outside 2xx into APIError::http.
struct Answer
{
    int status = 0;
    QByteArray body;
    std::optional<std::string> filePath; // a download's file, for 2xx answers only
};

// Everything a Call needs, copied out of the client, so the client may be gone before the answer
// comes. A redirect may rewrite method, body and content type.
struct CallPlan
{
    QByteArray method;
    QUrl url;
    QByteArray body;
    bool hasBody = false;
    QByteArray contentType; // empty: no Content-Type
    bool accept = true;
    std::optional<std::string> token; // sent only to `trusted`
    Origin trusted;
    int timeoutMs = 30000;
    // Both places that build a plan set this. Left at 0, the first byte of a successful answer
    // would already be too much.
    std::int64_t maxBodyBytes = 0;
    bool toFile = false;
    int maxRedirects = 10;
};

using CallDone = std::function<void(APIResult<Answer, DownloadError>)>;

// One operation in flight: its request, the redirects it follows and the body it collects.
class Call : public QObject
{
public:
    // The network manager is the parent, so a Call still in flight dies with it. Whether a context
    // was given is remembered separately, because a null m_context alone could also mean that the
    // context has died.
    Call(QNetworkAccessManager *network, CallPlan plan, QObject *context, CallDone done)
        : QObject(network), m_network(network), m_plan(std::move(plan)), m_context(context),
          m_hasContext(context != nullptr), m_done(std::move(done))
    {
        if (context)
            connect(context, &QObject::destroyed, this, [this] { abandon(); });
    }

    // Covers downloads that end without a result, as when the context or the manager is destroyed.
    // A file handed to the caller is no longer in m_filePath and stays.
    ~Call() override { removeFile(); }

    void start() { send(m_plan.url); }

    // Does nothing once a result is queued, so a finished operation keeps its outcome. The flag is
    // set before abort(), because abort() can emit finished at once and onFinished() reads the
    // flag.
    void cancel()
    {
        if (!m_reply || m_delivering)
            return;
        m_cancelled = true;
        m_reply->abort();
    }

private:
    void send(const QUrl &url)
    {
        QNetworkRequest request(url);
        // Qt must not follow redirects itself: redirect() counts them, checks the target and
        // adapts the method, and the token is decided anew for each hop.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(m_plan.timeoutMs);
        if (m_plan.accept)
            request.setRawHeader("Accept", "application/json");
        // Compared with the URL of this hop, not of the first one. A redirect from https to http
        // on the same host changes scheme and default port, so the token is left out.
        if (m_plan.token && originOf(url) == m_plan.trusted)
            request.setRawHeader("Authorization",
                                 "Bearer " + QByteArray::fromStdString(*m_plan.token));
        if (!m_plan.contentType.isEmpty())
            request.setRawHeader("Content-Type", m_plan.contentType);

        // Each hop starts without the previous hop's body and status. A status of 0 means that no
        // HTTP answer has arrived, which onFinished() treats as a transport failure.
        m_body.clear();
        m_status = 0;
        if (m_plan.hasBody)
            m_reply = m_network->sendCustomRequest(request, m_plan.method, m_plan.body);
        else
            m_reply = m_network->sendCustomRequest(request, m_plan.method);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { onMetaData(); });
        connect(m_reply, &QNetworkReply::readyRead, this, [this] { onReadyRead(); });
        connect(m_reply, &QNetworkReply::finished, this, [this] { onFinished(); });
    }

    bool isSuccess() const { return m_status >= 200 && m_status <= 299; }
    bool isRedirect() const
    {
        return m_status == 301 || m_status == 302 || m_status == 303 || m_status == 307 ||
               m_status == 308;
    }
    // For a download, a 2 MiB error page is refused at 1048576 bytes, while the zip itself may
    // grow to maxBodyBytes. The value depends on m_status, so it is meaningful only after the
    // headers have arrived.
    std::int64_t limit() const
    {
        // An error answer is only read for its message.
        return m_plan.toFile && !isSuccess() ? std::int64_t(1024 * 1024) : m_plan.maxBodyBytes;
    }

    void onMetaData()
    {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        m_status = status.isValid() ? status.toInt() : 0;
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        // An announced length allows refusal before the body is transferred. Answers without one
        // are caught by the count in onReadyRead(). A redirect's body is thrown away, so its
        // length does not matter.
        if (length.isValid() && !isRedirect() && length.toLongLong() > limit())
            fail(Failure::TooLarge);
    }

    void onReadyRead()
    {
        // Read before the checks, so that the bytes of a redirect or of a failed call are drained
        // and dropped.
        const QByteArray chunk = m_reply->readAll();
        if (isRedirect() || m_failure != Failure::None)
            return;
        // Counted before storing, so nothing beyond the limit is kept. A body of exactly the limit
        // passes; one more byte fails.
        m_received += chunk.size();
        if (m_received > limit()) {
            fail(Failure::TooLarge);
            return;
        }
        if (m_plan.toFile && isSuccess()) {
            if (!openFile() || !writeAll(chunk))
                fail(Failure::File);
            return;
        }
        m_body += chunk;
    }

    enum class Failure { None, TooLarge, File };

    // The reason is stored first because abort() can run onFinished() before it returns. m_reply
    // may then be null already, so callers must not touch it after this call.
    void fail(Failure failure)
    {
        m_failure = failure;
        m_reply->abort();
    }

    // Runs once per hop and either follows a redirect or finishes the Call. The order of the
    // checks matters: an abort made here looks like a network error to Qt, so our own reasons are
    // tested before the reply's error.
    void onFinished()
    {
        QNetworkReply *reply = m_reply;
        reply->deleteLater();
        // Takes bytes that were not yet signalled. This can itself set m_failure, so it has to
        // come before the failure checks.
        if (m_failure == Failure::None && reply->bytesAvailable() > 0)
            onReadyRead();
        const QUrl url = reply->url();
        const QNetworkReply::NetworkError error = reply->error();

        // The error copies path and reason now, since finish() removes the file and clears
        // m_filePath.
        if (m_failure == Failure::File)
            return finish(
                DownloadError(FileError{m_filePath.value_or(std::string()), m_fileReason}));
        if (m_failure == Failure::TooLarge)
            return finish(APIError::transport("The answer is larger than " +
                                              std::to_string(limit()) + " bytes."));
        // Qt can report a cancelled reply and an expired transfer time-out with the same code;
        // without this check a cancel would read as "The request timed out."
        if (m_cancelled)
            return finish(APIError::transport(withoutUserInfo(reply->errorString(), url)));
        // Qt numbers network and proxy errors from 1 to 199 and HTTP error statuses above that. A
        // 404 arrives as error 203 with m_status 404, so it is no transport failure and goes on as
        // an Answer.
        const bool transportFailure = (error > 0 && error < 200) || m_status == 0;
        if (transportFailure) {
            if (error == QNetworkReply::OperationCanceledError ||
                error == QNetworkReply::TimeoutError)
                return finish(APIError::transport("The request timed out."));
            return finish(APIError::transport(withoutUserInfo(reply->errorString(), url)));
        }
        // A redirect status without a Location header falls through as an ordinary Answer, which
        // the callbacks report as an HTTP error. A relative Location is resolved against the
        // current hop's URL.
        if (isRedirect()) {
            const QByteArray location = reply->rawHeader("Location");
            if (!location.isEmpty())
                return redirect(url.resolved(QUrl::fromEncoded(location)));
        }
        // With an empty 2xx body no chunk has opened the file, so it is created here and the
        // caller receives an empty file. If it is open already, this changes nothing.
        if (isSuccess() && m_plan.toFile && !openFile())
            return finish(
                DownloadError(FileError{m_filePath.value_or(std::string()), m_fileReason}));
        Answer answer{m_status, m_body, std::nullopt};
        if (isSuccess() && m_plan.toFile) {
            ::close(m_fd);
            // Forgotten after closing, so that removeFile() does not close a descriptor number
            // that may since belong to something else.
            m_fd = -1;
            answer.filePath = m_filePath;
            m_filePath.reset(); // handed to the caller
        }
        finish(std::move(answer));
    }

    void redirect(const QUrl &target)
    {
        // Counted before comparing: with a maximum of 10, the tenth redirect is followed and the
        // eleventh ends the call.
        if (++m_redirects > m_plan.maxRedirects)
            return finish(APIError::transport("Too many redirects."));
        if (!isWebURL(target))
            return finish(APIError::transport("The server redirected to an unsupported address."));
        // Browsers' rule: a 303, or a 301/302 after a POST, continues as a GET without body.
        if (m_status == 303 || ((m_status == 301 || m_status == 302) && m_plan.method == "POST")) {
            m_plan.method = "GET";
            m_plan.hasBody = false;
            m_plan.body.clear();
            m_plan.contentType.clear();
        }
        m_received = 0;
        // After a 307 or 308, method and body are unchanged here, so a POST is sent again in full.
        send(target);
    }

    // Called at the first chunk of a 2xx answer, so redirects and error answers create no file.
    // Later calls return the first outcome: true while the file is open, false after a failed
    // attempt, which is not repeated.
    bool openFile()
    {
        if (m_fd >= 0)
            return true;
        if (m_fileFailed)
            return false;
        // Set before opening, so that a failure can name the path. m_fileFailed then records that
        // the path was not created here.
        m_filePath =
            (QDir::tempPath() + QStringLiteral("/pomelet-") +
             QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".zip"))
                .toStdString();
        // Private from the start: created new, owner-only, never through a link.
        m_fd =
            ::open(m_filePath->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            m_fileReason = std::strerror(errno);
            m_fileFailed = true;
            return false;
        }
        return true;
    }

    // write() may take only part of the data: if it accepts 10000 of 16384 bytes, the loop goes on
    // with the remaining 6384. An interrupted call is repeated with the same data.
    bool writeAll(const QByteArray &chunk)
    {
        const char *data = chunk.constData();
        qsizetype left = chunk.size();
        while (left > 0) {
            const ssize_t written = ::write(m_fd, data, size_t(left));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                m_fileReason = std::strerror(errno);
                return false;
            }
            data += written;
            left -= written;
        }
        return true;
    }

    // A second call finds nothing left to do. When opening failed the path is not unlinked, since
    // a file of that name would not be ours.
    void removeFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        if (m_filePath && !m_fileFailed)
            ::unlink(m_filePath->c_str());
        m_filePath.reset();
    }

    void finish(APIError error) { finish(DownloadError(std::move(error))); }
    void finish(DownloadError error) { finish(APIResult<Answer, DownloadError>(std::move(error))); }
    void finish(Answer answer) { finish(APIResult<Answer, DownloadError>(std::move(answer))); }

    // All outcomes end here. Clearing m_reply turns a later cancel() into a no-op, and a partial
    // file is removed before the error is delivered.
    void finish(APIResult<Answer, DownloadError> result)
    {
        m_reply = nullptr;
        if (!result.ok())
            removeFile();
        m_delivering = true;
        // Delivered from the event loop, so a callback never runs inside cancel().
        QTimer::singleShot(0, this, [this, result = std::move(result)]() mutable {
            // The context may have died after the result was queued; then the callback is skipped.
            // A call started without a context always delivers.
            if (!m_hasContext || m_context)
                deliver(std::move(result));
            deleteLater();
        });
    }

    // An exception must not travel through Qt's event loop. Catching it here also lets the
    // deleteLater() after delivery run.
    void deliver(APIResult<Answer, DownloadError> result)
    {
        try {
            m_done(std::move(result));
        } catch (const std::exception &e) {
            Log::error(std::string("api: a result handler failed: ") + e.what());
        } catch (...) {
            Log::error("api: a result handler failed");
        }
    }

    void abandon()
    {
        m_context = nullptr;
        m_done = nullptr;
        if (m_reply) {
            // Disconnected before abort(), or the finished signal would run onFinished() and queue
            // a result for a context that no longer exists. The destructor later removes a partial
            // file.
            m_reply->disconnect(this);
            m_reply->abort();
            m_reply->deleteLater();
            m_reply = nullptr;
        }
        deleteLater();
    }

    QNetworkAccessManager *m_network;
    CallPlan m_plan;
    QPointer<QObject> m_context;
    bool m_hasContext;
    CallDone m_done;
    QNetworkReply *m_reply = nullptr;
    int m_status = 0;
    int m_redirects = 0;
    QByteArray m_body;
    std::int64_t m_received = 0;
    bool m_cancelled = false;
    bool m_delivering = false;
    Failure m_failure = Failure::None;
    int m_fd = -1;
    bool m_fileFailed = false;
    std::optional<std::string> m_filePath;
    std::string m_fileReason;
};

// An error known before anything is sent, delivered from the event loop like any other.
APIRequest failLater(QNetworkAccessManager *network, QObject *context, APIError error,
                     std::function<void(APIError)> deliver)
{
    // The timer belongs to the context, so the callback is dropped if the context dies first;
    // without a context the network manager takes its place. The returned handle is empty, and
    // cancel() on it does nothing.
    QObject *timerContext = context ? context : static_cast<QObject *>(network);
    QTimer::singleShot(0, timerContext, [deliver = std::move(deliver), error]() {
        try {
            deliver(error);
        } catch (...) {
            Log::error("api: a result handler failed");
        }
    });
    return APIRequest();
}

template <class T>
T decodeAnswer(const QByteArray &body)
{
    // The view borrows the bytes of body without copying, which holds because body outlives the
    // decode call.
    return PomeletJSON::decode<T>(std::string_view(body.constData(), size_t(body.size())));
}

// What the REST calls share: build, send, map failures, decode with T's reader.
struct RestCall
{
    RestCall(const APIClient &c, QByteArray m, std::string p, bool auth = false)
        : client(c), method(std::move(m)), path(std::move(p)), authorised(auth)
    {}

    const APIClient &client;
    QByteArray method;
    std::string path;
    bool authorised = false;
    std::optional<Json> jsonBody;
    QByteArray formBody;
    std::string formType;

    template <class T>
    APIRequest run(QObject *context, std::function<APIResult<T>(const Answer &)> read,
                   APIClient::Callback<T> done) const
    {
        QNetworkAccessManager *network = client.network();
        auto fail = [done](APIError error) { done(APIResult<T>(std::move(error))); };
        const std::optional<QUrl> url = client.resolve(path);
        // Both checks come before any sending, the address first: with a bad URL and no token, the
        // caller gets the invalid response error.
        if (!url)
            return failLater(network, context, APIError::invalidResponse(), fail);
        if (authorised && !client.token())
            return failLater(network, context, APIError::missingToken(), fail);

        CallPlan plan;
        plan.method = method;
        plan.url = *url;
        plan.token = authorised ? client.token() : std::nullopt;
        // If no base origin can be formed, trusted keeps its empty scheme and port -1. No http or
        // https URL equals that, so no token is sent.
        if (const std::optional<QUrl> base = client.resolve("/"))
            plan.trusted = originOf(*base);
        plan.timeoutMs = client.tuning().requestTimeoutMs;
        plan.maxBodyBytes = client.tuning().maxBodyBytes;
        plan.maxRedirects = client.tuning().maxRedirects;
        if (jsonBody) {
            plan.hasBody = true;
            plan.contentType = "application/json";
            // Text that is not valid UTF-8 gets replacement characters; the library's default
            // handling would throw instead.
            plan.body = QByteArray::fromStdString(
                jsonBody->dump(-1, ' ', false, Json::error_handler_t::replace));
        } else if (!formType.empty()) {
            plan.hasBody = true;
            plan.contentType = QByteArray::fromStdString(formType);
            plan.body = formBody;
        }
        auto *call = new Call(network, std::move(plan), context,
                              [read, done](APIResult<Answer, DownloadError> result) {
                                  // The API error can be dereferenced because these plans leave
                                  // toFile false, and file errors arise only when writing to a
                                  // file.
                                  if (!result.ok())
                                      return done(APIResult<T>(*result.error().apiError()));
                                  const Answer &answer = result.value();
                                  if (answer.status < 200 || answer.status > 299)
                                      return done(APIResult<T>(APIError::http(
                                          answer.status, APIClient::errorMessage(answer.body))));
                                  done(read(answer));
                              });
        call->start();
        return APIRequest(call);
    }

    // The reader turns exceptions into a decoding error, so a malformed 2xx body reaches the
    // callback as a failed result instead of being thrown from the event loop.
    template <class T>
    APIRequest decoded(QObject *context, APIClient::Callback<T> done) const
    {
        return run<T>(
            context,
            [](const Answer &answer) -> APIResult<T> {
                try {
                    return decodeAnswer<T>(answer.body);
                } catch (const DecodingError &e) {
                    return APIError::decoding(e.description());
                } catch (const std::exception &e) {
                    return APIError::decoding(e.what());
                }
            },
            std::move(done));
    }

    // Success depends on the 2xx status alone; a body is still received and counted against the
    // limit, but not looked at.
    APIRequest bodyless(QObject *context, APIClient::Callback<APIClient::Done> done) const
    {
        return run<APIClient::Done>(
            context, [](const Answer &) { return APIResult<APIClient::Done>(APIClient::Done{}); },
            std::move(done));
    }
};

QString bodyText(const QByteArray &body)
{
    return QString::fromUtf8(body);
}

} // namespace

void APIRequest::cancel()
{
    // The handle's pointer becomes null once the Call is deleted, and the cast then gives null, so
    // cancelling late is allowed.
    if (auto *call = dynamic_cast<Call *>(m_call.data()))
        call->cancel();
}

APIClient::APIClient(std::string baseURL, std::optional<std::string> token,
                     QNetworkAccessManager *network)
    : m_baseURL(std::move(baseURL)), m_token(std::move(token)), m_network(network)
{}

APIClient::APIClient(const Session &session, QNetworkAccessManager *network)
    : APIClient(session.serverURL, session.token, network)
{}

// Works on a copy: this client keeps its token, and so do calls already started, as their plans
// hold their own.
APIClient APIClient::withToken(std::optional<std::string> token) const
{
    APIClient copy = *this;
    copy.m_token = std::move(token);
    return copy;
}

APIClient APIClient::withTuning(Tuning tuning) const
{
    APIClient copy = *this;
    copy.m_tuning = tuning;
    return copy;
}

// Text with a scheme is never retried as a path, so an "ftp:" address gives none. Otherwise the
// path is joined as text, which keeps a path in the base: a base ending in "/x/" and "api/me" give
// "/x/api/me".
std::optional<QUrl> APIClient::resolve(const std::string &pathOrURL) const
{
    const QString text = QString::fromStdString(pathOrURL);
    const QUrl direct(text, QUrl::StrictMode);
    if (direct.isValid() && !direct.scheme().isEmpty()) {
        if (!isWebURL(direct))
            return std::nullopt;
        return direct;
    }
    const std::string path = pathOrURL.rfind('/', 0) == 0 ? pathOrURL : "/" + pathOrURL;
    const QUrl joined(
        QString::fromStdString(ServerConfig::trimmingTrailingSlashes(m_baseURL) + path),
        QUrl::StrictMode);
    if (!isWebURL(joined))
        return std::nullopt;
    return joined;
}

std::optional<std::string> APIClient::errorMessage(const QByteArray &body)
{
    // The last argument turns off exceptions, so a body that is not JSON yields a discarded value
    // and falls through to the plain text below.
    const Json parsed =
        Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object()) {
        const auto error = parsed.find("error");
        if (error != parsed.end() && error->is_string())
            return error->get<std::string>();
    }
    const QString head = QString::fromUtf8(body.left(200)).trimmed();
    if (head.isEmpty())
        return std::nullopt;
    return head.toStdString();
}

// For example, " ab-c 1" becomes "ABC1".
std::string APIClient::cleanedRoomCode(const std::string &code)
{
    const QString upper = QString::fromStdString(code).toUpper();
    QString cleaned;
    for (const QChar c : upper) {
        if (!c.isSpace() && c != QLatin1Char('-'))
            cleaned += c;
    }
    return cleaned.toStdString();
}

std::string APIClient::rateText(double fps)
{
    // 2^63 is exact as a double; whole values below it print as integers.
    constexpr double int64Limit = 9223372036854775808.0;
    // The range is tested before the cast, since converting a double outside it is undefined. 25.0
    // gives "25"; 29.97 is not whole and goes to to_chars, which gives "29.97" whatever the
    // locale.
    if (std::isfinite(fps) && fps == std::nearbyint(fps) && fps >= -int64Limit && fps < int64Limit)
        return std::to_string(static_cast<long long>(fps));
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, fps);
    return std::string(buffer, result.ptr);
}

APIRequest APIClient::health(QObject *context, std::function<void(bool)> done) const
{
    auto read = [](const Answer &answer) {
        return APIResult<bool>(answer.status == 200 &&
                               bodyText(answer.body).trimmed() == QLatin1String("ok"));
    };
    // Every failure, from a bad address to a time-out, becomes false; the reason is not passed on.
    // Another 2xx status, such as 204, is false as well.
    return RestCall{*this, "GET", "/healthz"}.run<bool>(
        context, [read](const Answer &answer) { return read(answer); },
        [done](APIResult<bool> result) { done(result.ok() && result.value()); });
}

APIRequest APIClient::createRoom(const std::string &name, QObject *context,
                                 Callback<CreateRoomResponse> done) const
{
    RestCall call{*this, "POST", "/api/rooms"};
    call.jsonBody = Json{{"name", name}};
    return call.decoded<CreateRoomResponse>(context, std::move(done));
}

APIRequest APIClient::joinRoom(const std::string &code, const std::string &name, QObject *context,
                               Callback<JoinRoomResponse> done) const
{
    RestCall call{*this, "POST", "/api/rooms/join"};
    call.jsonBody = Json{{"code", cleanedRoomCode(code)}, {"name", name}};
    return call.decoded<JoinRoomResponse>(context, std::move(done));
}

APIRequest APIClient::me(QObject *context, Callback<MeResponse> done) const
{
    return RestCall{*this, "GET", "/api/me", true}.decoded<MeResponse>(context, std::move(done));
}

APIRequest APIClient::leave(QObject *context, Callback<Done> done) const
{
    return RestCall{*this, "POST", "/api/leave", true}.bodyless(context, std::move(done));
}

APIRequest APIClient::catalog(QObject *context, Callback<std::vector<CatalogEntry>> done) const
{
    return RestCall{*this, "GET", "/api/stickers/catalog", true}.decoded<CatalogResponse>(
        context, [done](APIResult<CatalogResponse> result) {
            if (!result.ok())
                return done(result.error());
            // The whole response is decoded first; its packs are then moved out rather than
            // copied.
            done(std::move(result).value().packs);
        });
}

APIRequest APIClient::uploadSticker(const QByteArray &image, const std::string &filename,
                                    const std::string &mimeType,
                                    const std::optional<std::string> &caption,
                                    std::optional<std::int64_t> frames, std::optional<double> fps,
                                    QObject *context, Callback<UploadStickerResponse> done) const
{
    MultipartForm form("pomelet-" +
                       QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString());
    form.addFile("image", filename, mimeType, image);
    // An absent or empty caption leaves the field out. A frame count of 0 is still sent, as "0",
    // because only its presence is tested.
    if (caption && !caption->empty())
        form.addField("caption", *caption);
    if (frames)
        form.addField("frames", std::to_string(*frames));
    if (fps)
        form.addField("fps", rateText(*fps));
    RestCall call{*this, "POST", "/api/stickers/ours", true};
    call.formType = form.contentType();
    call.formBody = form.finalize();
    return call.decoded<UploadStickerResponse>(context, std::move(done));
}

APIRequest APIClient::deleteSticker(const std::string &id, QObject *context,
                                    Callback<Done> done) const
{
    // A "/" in the id becomes "%2F", so the id stays one path segment and cannot address another
    // resource.
    const QByteArray encoded = QUrl::toPercentEncoding(QString::fromStdString(id));
    return RestCall{*this, "DELETE", "/api/stickers/ours/" + encoded.toStdString(), true}.bodyless(
        context, std::move(done));
}

APIRequest
APIClient::downloadZip(const CatalogEntry &entry, QObject *context,
                       std::function<void(APIResult<std::string, DownloadError>)> done) const
{
    using Result = APIResult<std::string, DownloadError>;
    auto fail = [done](APIError error) { done(Result(DownloadError(std::move(error)))); };
    const std::optional<QUrl> url = resolve(entry.url);
    if (!url)
        return failLater(m_network, context, APIError::invalidResponse(), fail);
    // Entries that do not ask for authorisation can be downloaded by a client without a token.
    if (entry.auth && !m_token)
        return failLater(m_network, context, APIError::missingToken(), fail);

    CallPlan plan;
    plan.method = "GET";
    plan.url = *url;
    plan.accept = false;
    plan.token = entry.auth ? m_token : std::nullopt;
    // Taken from the base URL, not from the entry: an entry on another host that asks for
    // authorisation is still requested, but without the token.
    if (const std::optional<QUrl> base = resolve("/"))
        plan.trusted = originOf(*base);
    plan.timeoutMs = m_tuning.downloadTimeoutMs;
    plan.maxBodyBytes = m_tuning.maxDownloadBytes;
    plan.maxRedirects = m_tuning.maxRedirects;
    plan.toFile = true;
    auto *call = new Call(
        m_network, std::move(plan), context, [done](APIResult<Answer, DownloadError> result) {
            // Passed on whole, since a download can fail with a file error as well as an API
            // error.
            if (!result.ok())
                return done(Result(result.error()));
            const Answer &answer = result.value();
            if (answer.status < 200 || answer.status > 299)
                return done(Result(
                    DownloadError(APIError::http(answer.status, errorMessage(answer.body)))));
            // The path is set in every 2xx Answer of a toFile plan. From here on nothing in Call
            // removes the file.
            done(Result(*answer.filePath));
        });
    call->start();
    return APIRequest(call);
}

} // namespace pomelet
