/*
 * Plays a pairing service in memory for tests: rooms of up to two members, sticker packs over HTTP
 * and live messages over WebSocket, all on one port. A front socket peeks at each request head and
 * passes the connection to the HTTP handler or the upgrade handler. Both record the request first,
 * then look for a queued fault, then answer from the shared room, member and token maps. Frames
 * from a member update that stored state and are relayed to the partner. The public methods read
 * or change the same state directly, and listen() must succeed before a client can connect.
 */
#include "TestPairingServer.h"

#include "ZipWriter.h"

#include <QAbstractHttpServer>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <deque>

namespace pomelet::test {
namespace {

// In seconds, the unit of clock.now(): 24 * 60 * 60 = 86400, one day. The end is exclusive, so a
// code issued at 0 still works at 86399 and is refused at 86400.
constexpr double codeLifetime = 24 * 60 * 60;
// 65536 bytes, the most that examine() looks at while it waits for the end of a request head.
constexpr qsizetype maxHeadBytes = 64 * 1024;

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 can be.
std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Strips spaces and tabs only, not line ends; text made of nothing else comes back empty.
std::string trimmed(const std::string &text)
{
    const auto begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return {};
    const auto end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// Both names are lowercased before the comparison, so a header is found in any spelling of its
// case. When a header occurs twice, the first value wins.
std::optional<std::string> findHeader(const HeaderList &headers, std::string_view name)
{
    const std::string wanted = lowered(std::string(name));
    for (const auto &[key, value] : headers) {
        if (lowered(key) == wanted)
            return value;
    }
    return std::nullopt;
}

struct Reply
{
    int status = 200;
    QByteArray body;
    // An empty string makes writeReply() leave out its own Content-Type line; emptyReply() and
    // cannedReply() depend on that.
    std::string contentType = "application/json";
    HeaderList headers;
};

Reply jsonReply(int status, const Json &json)
{
    return {status, QByteArray::fromStdString(json.dump()), "application/json", {}};
}

Reply errorReply(int status, const std::string &message)
{
    return jsonReply(status, Json{{"error", message}});
}

Reply emptyReply(int status)
{
    return {status, {}, {}, {}};
}

// A status not listed here still gets a phrase, so a fault may carry any number; HTTP clients go
// by the number, not the words.
const char *reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Every answer closes its connection, so a stalled or dropped one never touches the next.
void writeReply(QTcpSocket *socket, const Reply &reply)
{
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.empty())
        out += "Content-Type: " + QByteArray::fromStdString(reply.contentType) + "\r\n";
    for (const auto &[name, value] : reply.headers)
        out += QByteArray::fromStdString(name) + ": " + QByteArray::fromStdString(value) + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += reply.body;
    socket->write(out);
    // disconnectFromHost() waits until the bytes queued by write() have gone out, so the reply is
    // not cut off by the close.
    socket->disconnectFromHost();
}

// Builds the answer a fault prescribes. If the fault brings its own Content-Type, the reply's
// field stays empty so that the header is not sent twice; otherwise the body is labelled as JSON.
Reply cannedReply(const Fault &fault)
{
    const bool typed = findHeader(fault.headers, "content-type").has_value();
    return {fault.status, fault.body, typed ? "" : "application/json", fault.headers};
}

struct RequestHead
{
    std::string method;
    std::string target;
    HeaderList headers;
};

// Splits on '\n' and trims each line, which also removes the '\r'. "GET /ws HTTP/1.1" gives the
// method "GET" and the target "/ws"; the version is not kept. Header names are stored in
// lowercase, values as they came, and a line without a name before its colon is skipped.
std::optional<RequestHead> parseHead(const QByteArray &bytes)
{
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.isEmpty())
        return std::nullopt;
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() < 2)
        return std::nullopt;
    RequestHead head{requestLine[0].toStdString(), requestLine[1].toStdString(), {}};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        head.headers.emplace_back(lowered(line.left(colon).trimmed().toStdString()),
                                  line.mid(colon + 1).trimmed().toStdString());
    }
    return head;
}

bool isUpgrade(const RequestHead &head)
{
    const auto upgrade = findHeader(head.headers, "upgrade");
    // The value is searched rather than compared, because an Upgrade header may list several
    // protocols.
    return upgrade && lowered(*upgrade).find("websocket") != std::string::npos;
}

// The listening socket. It reads each connection's request head without consuming it and
// then hands WebSocket upgrades to `onUpgrade` (so that a bad token can be answered with a
// plain 401) and everything else to the HTTP server bound to it.
class FrontServer : public QTcpServer
{
public:
    using QTcpServer::QTcpServer;
    // Has to be set before the server listens: examine() calls it without a check, and calling an
    // empty std::function throws.
    std::function<void(QTcpSocket *, const RequestHead &)> onUpgrade;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { examine(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [socket] { socket->deleteLater(); });
    }

private:
    void examine(QTcpSocket *socket)
    {
        const QByteArray peeked = socket->peek(maxHeadBytes);
        const qsizetype end = peeked.indexOf("\r\n\r\n");
        // A head may arrive in pieces. Without its closing blank line the method returns and looks
        // at the buffer from the start again on the next readyRead; once 65536 bytes hold no blank
        // line, the connection is aborted.
        if (end < 0) {
            if (peeked.size() >= maxHeadBytes)
                socket->abort();
            return;
        }
        // Removes the connections made in incomingConnection(), so that later bytes do not run
        // examine() again while another object reads the socket.
        socket->disconnect(this);
        const std::optional<RequestHead> head = parseHead(peeked.left(end));
        if (head && isUpgrade(*head)) {
            onUpgrade(socket, *head);
            return;
        }
        // A head that parseHead() cannot read also goes to the HTTP side, as only a recognised
        // upgrade takes the other way.
        addPendingConnection(socket);
        // The bytes are already buffered; let the HTTP server see them.
        QMetaObject::invokeMethod(
            socket, [socket] { Q_EMIT socket->readyRead(); }, Qt::QueuedConnection);
    }
};

class HttpSide : public QAbstractHttpServer
{
public:
    using QAbstractHttpServer::QAbstractHttpServer;
    // Called for each request the HTTP server has parsed. It needs a target before the first
    // request, since handleRequest() does not check it.
    std::function<void(const QHttpServerRequest &, QTcpSocket *)> onRequest;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        // The callback may return without having written a reply. Returning true still marks the
        // request as handled, which is what lets a delayed or stalled answer keep its connection
        // open.
        onRequest(request, socket);
        return true;
    }
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}
};

struct FormPart
{
    std::string name;
    std::optional<std::string> filename;
    std::string contentType;
    QByteArray data;
};

// Walks the body from delimiter to delimiter. At the top of the loop `pos` is just past a
// delimiter, where "--" ends the form and a line break starts another part; anything else makes
// the whole form unreadable. A missing boundary, a body that does not begin with the delimiter and
// a part without an end give nullopt as well, never a partial list.
std::optional<std::vector<FormPart>> parseMultipart(const QByteArray &body,
                                                    const std::string &contentType)
{
    const auto key = contentType.find("boundary=");
    if (key == std::string::npos)
        return std::nullopt;
    // 9 is the length of "boundary=". Everything after it is taken as the value, so the boundary
    // has to be the last parameter of the header; surrounding quotes are removed next.
    std::string boundary = trimmed(contentType.substr(key + 9));
    if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"')
        boundary = boundary.substr(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + QByteArray::fromStdString(boundary);
    if (!body.startsWith(delimiter))
        return std::nullopt;

    std::vector<FormPart> parts;
    qsizetype pos = delimiter.size();
    while (true) {
        if (body.mid(pos, 2) == "--")
            return parts;
        if (body.mid(pos, 2) != "\r\n")
            return std::nullopt;
        pos += 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
        if (headEnd < 0)
            return std::nullopt;
        FormPart part;
        for (const QByteArray &line : body.mid(pos, headEnd - pos).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const std::string name = lowered(line.left(colon).trimmed().toStdString());
            const std::string value = line.mid(colon + 1).trimmed().toStdString();
            if (name == "content-type") {
                part.contentType = value;
                continue;
            }
            if (name != "content-disposition")
                continue;
            for (const QByteArray &param : QByteArray::fromStdString(value).split(';')) {
                const qsizetype eq = param.indexOf('=');
                // The leading "form-data" has no '=' and is passed over here, which leaves the
                // named parameters.
                if (eq < 0)
                    continue;
                const std::string pname = trimmed(param.left(eq).toStdString());
                std::string pvalue = trimmed(param.mid(eq + 1).toStdString());
                if (pvalue.size() >= 2 && pvalue.front() == '"' && pvalue.back() == '"')
                    pvalue = pvalue.substr(1, pvalue.size() - 2);
                if (pname == "name")
                    part.name = pvalue;
                else if (pname == "filename")
                    part.filename = pvalue;
            }
        }
        const qsizetype dataStart = headEnd + 4;
        // The line break before a delimiter belongs to the delimiter, so both are searched for
        // together and data ending in its own line break keeps it. With the boundary "X", the
        // bytes "abc\r\n--X" give `next` = dataStart + 3 and the data "abc"; `pos` then moves on
        // by 2 + 3 to stand behind "--X".
        const qsizetype next = body.indexOf("\r\n" + delimiter, dataStart);
        if (next < 0)
            return std::nullopt;
        part.data = body.mid(dataStart, next - dataStart);
        parts.push_back(std::move(part));
        pos = next + 2 + delimiter.size();
    }
}

// Width and height from a PNG header, when the bytes are one.
std::optional<std::pair<std::int64_t, std::int64_t>> pngSize(const QByteArray &png)
{
    // A PNG starts with 8 signature bytes, then a 4-byte chunk length and a 4-byte chunk type. The
    // width follows at 16 and the height at 20, so 24 bytes are the least that hold both.
    if (png.size() < 24 || !png.startsWith("\x89PNG\r\n\x1a\n"))
        return std::nullopt;
    // Reads four bytes, highest first: 00 00 01 00 gives 256. The uchar casts keep bytes above 127
    // from turning negative, and 64 bits leave room for a set top bit.
    auto be32 = [&](qsizetype at) {
        return (std::int64_t(uchar(png[at])) << 24) | (std::int64_t(uchar(png[at + 1])) << 16) |
               (std::int64_t(uchar(png[at + 2])) << 8) | std::int64_t(uchar(png[at + 3]));
    };
    return std::make_pair(be32(16), be32(20));
}

// Characters are drawn independently, so two calls can give the same text; createRoom() therefore
// checks a new code against those in use.
std::string randomText(const char *alphabet, int length)
{
    const std::string chars(alphabet);
    std::string out;
    for (int i = 0; i < length; ++i)
        out += chars[QRandomGenerator::global()->bounded(int(chars.size()))];
    return out;
}

std::string sha256Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

// One person in a room, stored in the `members` map. Socket callbacks keep the id instead of a
// pointer to this, because leave() erases the entry and a socket event may still follow.
struct Member
{
    std::string id;
    std::string roomID;
    std::string name;
    std::string token;
    Json recipe;   // null: none
    Json prefs;    // null: none
    Json presence; // null: none
    std::int64_t prefsUpdatedAt = 0;
    // Becomes null by itself when the socket is destroyed, so testing it tells whether the member
    // is online.
    QPointer<QWebSocket> socket;
};

struct OwnSticker
{
    std::string id;
    QByteArray image;
    std::optional<std::string> caption;
    std::int64_t frames = 1;
    double fps = 8;
    // The frame size stays at these defaults when the uploaded image has no PNG header to read;
    // otherwise upload() replaces both values.
    std::int64_t frameWidth = 64;
    std::int64_t frameHeight = 64;
};

struct Room
{
    std::string id;
    std::string code;
    TimePoint codeIssuedAt = 0;
    // Member ids in the order they joined. joinRoom() refuses a third one, and leave() erases the
    // room when the list becomes empty.
    std::vector<std::string> members;
    Json timer; // null: none
    Json pair;  // null: none
    std::vector<OwnSticker> ours;
    // Goes up by one with each upload and each deletion, and is published as the version of the
    // room's own pack.
    std::int64_t oursVersion = 0;
    // Only counts up, so the id of a deleted sticker is not given to a later one in the same room.
    int nextSticker = 1;
};

struct Pack
{
    std::string id;
    std::string name;
    // `url` is what the catalog shows, while `file` is what downloadPack() compares with the path
    // after "/packs/". A url passed to addPack() therefore changes the catalog entry but not the
    // path that serves the archive.
    std::string url;
    std::string file;
    std::int64_t version = 0;
    bool auth = false;
    QByteArray zip;

    // The digest is computed from `zip` on each call rather than stored, so it cannot fall behind
    // the bytes.
    Json entry() const
    {
        return {{"id", id},
                {"name", name},
                {"version", version},
                {"url", url},
                {"sha256", sha256Hex(zip)},
                {"auth", auth}};
    }
};

} // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const
{
    return findHeader(headers, name);
}

// Passing false turns exceptions off: a payload that is not JSON gives a discarded value, which
// callers can test with is_discarded().
Json RecordedFrame::json() const
{
    return Json::parse(payload.toStdString(), nullptr, false);
}

struct TestPairingServer::Private
{
    TestPairingServer *q;
    // Held by reference, so the clock given to the constructor must outlive the server.
    const Clock &clock;
    // This pointer and the two below do not own their objects; those are created with the server
    // as their Qt parent, and Private does not delete them.
    HttpSide *http = nullptr;
    FrontServer *front = nullptr;
    QWebSocketServer *webSockets = nullptr;
    std::string prefix;
    bool verbose = false;
    bool answersPings = true;

    std::vector<RecordedRequest> requests;
    // A delayed reply is added when its turn comes, not when its request arrives. Dropped and
    // stalled requests add nothing, and neither do replies to WebSocket upgrades.
    std::vector<RecordedAnswer> answers;
    std::vector<RecordedFrame> frames;
    // One queue for each route without the prefix, used from the front.
    std::map<std::string, std::deque<Fault>> faults;

    // These three maps have to change together: a room lists member ids, a member names its room,
    // and a token leads to a member id. addMember() and leave() keep them in step, and the at()
    // lookups elsewhere throw if an entry is missing.
    std::map<std::string, Room> rooms;
    std::map<std::string, Member> members;
    std::map<std::string, std::string> memberByToken;
    // Kept apart from `members`, so a code can still be read after leave() has erased the member.
    std::map<std::string, int> closeCodes; // of each member's last socket
    std::vector<Pack> packs;
    int nextRoom = 1;
    int nextMember = 1;

    Private(TestPairingServer *owner, const Clock &c) : q(owner), clock(c) {}

    // The clock counts seconds: 12.3456 becomes 12345, with the rest rounded down.
    std::int64_t nowMillis() const { return std::int64_t(std::floor(clock.now() * 1000)); }

    void log(const std::string &line) const
    {
        if (verbose)
            std::fprintf(stderr, "[test-server] %s\n", line.c_str());
    }

    // Returns a copy of the front fault and uses up one of its turns. With `times` = 2 the first
    // call leaves 1, and the second reaches 0 and removes it, so the next fault in the queue
    // follows. A count of 0 or less is not lowered: that fault stays in front, and those behind it
    // are not reached, until clearFaults().
    std::optional<Fault> takeFault(const std::string &route)
    {
        auto it = faults.find(route);
        if (it == faults.end() || it->second.empty())
            return std::nullopt;
        Fault fault = it->second.front();
        if (fault.times > 0 && --it->second.front().times == 0)
            it->second.pop_front();
        return fault;
    }

    // The route of a request path, or none when it lies outside the prefix.
    std::optional<std::string> routeOf(const std::string &path) const
    {
        if (prefix.empty())
            return path;
        // rfind() from position 0 is a starts-with test. With the prefix "/app", "/app/ws" gives
        // "/ws" and "/app" gives "/", while "/apple" gives none, because the remaining "le" does
        // not begin with a slash.
        if (path.rfind(prefix, 0) != 0)
            return std::nullopt;
        std::string rest = path.substr(prefix.size());
        if (!rest.empty() && rest.front() != '/')
            return std::nullopt;
        return rest.empty() ? std::string("/") : rest;
    }

    Member *memberFor(const HeaderList &headers)
    {
        const auto authorization = findHeader(headers, "authorization");
        // The scheme must be spelled exactly "Bearer " and the 7 below is its length. The pointer
        // returned leads into `members`, so it is valid only until leave() erases that entry.
        if (!authorization || authorization->rfind("Bearer ", 0) != 0)
            return nullptr;
        const auto it = memberByToken.find(authorization->substr(7));
        return it == memberByToken.end() ? nullptr : &members.at(it->second);
    }

    // Finds the first id in the room that is not the member's own; with two members at most, that
    // is the partner. Returns null while the member is alone.
    Member *partnerOf(const Member &member)
    {
        const auto room = rooms.find(member.roomID);
        if (room == rooms.end())
            return nullptr;
        for (const std::string &id : room->second.members) {
            if (id != member.id)
                return &members.at(id);
        }
        return nullptr;
    }

    // Decides only whether me() still shows the code. joinRoom() tests both conditions separately,
    // since an old code and a full room get different answers.
    bool codeIsOpen(const Room &room) const
    {
        return room.members.size() < 2 && clock.now() < room.codeIssuedAt + codeLifetime;
    }

    // ---- HTTP ------------------------------------------------------------------------------

    void onHttpRequest(const QHttpServerRequest &request, QTcpSocket *socket)
    {
        RecordedRequest record;
        // valueToKey() gives the name of the enum value, such as "Get", and toUpper() makes it
        // "GET", the form that answer() compares with.
        const QByteArray method =
            QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method()));
        record.method = method.toUpper().toStdString();
        // The record keeps the path percent-encoded, while the route below comes from the decoded
        // path. requestsTo() and answersTo() decode recorded paths again for that reason.
        record.path = request.url().path(QUrl::FullyEncoded).toStdString();
        record.query = request.url().query(QUrl::FullyEncoded).toStdString();
        for (const auto &[name, value] : request.headers())
            record.headers.emplace_back(lowered(name.toStdString()), value.toStdString());
        record.body = request.body();
        // Stored and signalled before any fault or handler runs, so a request that is later
        // dropped or stalled is on record too.
        requests.push_back(record);
        Q_EMIT q->requestRecorded();

        QPointer<QTcpSocket> guarded(socket);
        const std::optional<std::string> route =
            routeOf(request.url().path(QUrl::FullyDecoded).toStdString());
        std::optional<Fault> fault = route ? takeFault(*route) : std::nullopt;
        // A fault with its own status replaces the handler, and the stored state stays as it was.
        // With status 0 the handler runs in full, so a dropped or stalled createRoom() has still
        // made its room although the client never hears of it.
        const Reply reply = fault && fault->status != 0 ? cannedReply(*fault)
                            : route                     ? answer(record, *route)
                                                        : errorReply(404, "Not found.");
        log(record.method + " " + record.path + " -> " + std::to_string(reply.status));

        // When a fault sets several of these, drop wins over stall, and stall over the delay.
        if (fault && fault->drop) {
            socket->abort();
            return;
        }
        if (fault && fault->stall)
            return;
        if (fault && fault->delayMs > 0) {
            // Timed by the server, not the socket: the answer's turn is recorded even when the
            // client has gone meanwhile.
            QTimer::singleShot(fault->delayMs, q, [this, guarded, reply, path = record.path] {
                // The guard is null if the socket was deleted during the wait. The answer is then
                // recorded as not connected, and nothing is written.
                answers.push_back({path, reply.status,
                                   guarded && guarded->state() == QAbstractSocket::ConnectedState});
                if (guarded)
                    writeReply(guarded, reply);
            });
            return;
        }
        answers.push_back({record.path, reply.status, true});
        writeReply(socket, reply);
    }

    // Chooses by route first and by method second. Rooms and packs come before the token check
    // because they can be asked for without a member; the remaining known routes share that check.
    // An unknown route gets 404 whatever the token, and a known one with the wrong method gets 401
    // without a valid token and 405 with one.
    Reply answer(const RecordedRequest &request, const std::string &route)
    {
        const std::string &method = request.method;
        if (route == "/healthz")
            return method == "GET" ? Reply{200, "ok\n", "text/plain", {}} : emptyReply(405);
        if (route == "/api/rooms")
            return method == "POST" ? createRoom(request) : emptyReply(405);
        if (route == "/api/rooms/join")
            return method == "POST" ? joinRoom(request) : emptyReply(405);
        if (route.rfind("/packs/", 0) == 0)
            return method == "GET" ? downloadPack(request, route.substr(7)) : emptyReply(405);

        const bool known = route == "/api/me" || route == "/api/leave" ||
                           route == "/api/stickers/catalog" || route == "/api/stickers/ours" ||
                           route.rfind("/api/stickers/ours/", 0) == 0;
        if (!known)
            return errorReply(404, "Not found.");
        Member *member = memberFor(request.headers);
        if (!member)
            return emptyReply(401);
        if (route == "/api/me")
            return method == "GET" ? me(*member) : emptyReply(405);
        if (route == "/api/leave")
            return method == "POST" ? leave(*member) : emptyReply(405);
        if (route == "/api/stickers/catalog")
            return method == "GET" ? jsonReply(200, catalogFor(*member)) : emptyReply(405);
        if (route == "/api/stickers/ours")
            return method == "POST" ? upload(request, *member) : emptyReply(405);
        // Only the route of a single sticker is left here; 19 is the length of
        // "/api/stickers/ours/", so the rest is the sticker's id.
        return method == "DELETE" ? deleteSticker(*member, route.substr(19)) : emptyReply(405);
    }

    // Arrays, numbers and text that is not JSON are all refused, so the handlers can look up keys
    // without checking the type again.
    static std::optional<Json> jsonBody(const RecordedRequest &request)
    {
        Json body = Json::parse(request.body.toStdString(), nullptr, false);
        if (body.is_discarded() || !body.is_object())
            return std::nullopt;
        return body;
    }

    // A missing field and one that is not a string both read as empty text, so a room can be
    // created or joined without a name.
    static std::string stringField(const Json &object, const char *key)
    {
        const auto it = object.find(key);
        return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
    }

    Member &addMember(Room &room, const std::string &name)
    {
        Member member;
        member.id = "m" + std::to_string(nextMember++);
        member.roomID = room.id;
        member.name = name;
        member.token = randomText("0123456789abcdef", 32);
        room.members.push_back(member.id);
        memberByToken[member.token] = member.id;
        // The assignment returns the entry inside the map, so callers get a reference to the
        // stored member and not to the local copy.
        return members[member.id] = member;
    }

    Reply createRoom(const RecordedRequest &request)
    {
        const std::optional<Json> body = jsonBody(request);
        if (!body)
            return errorReply(400, "Expected a JSON object.");
        Room room;
        room.id = "r" + std::to_string(nextRoom++);
        // Draws again until no existing room has the code, expired rooms included. The alphabet
        // leaves out I, L, O, 0 and 1, which are easy to mix up.
        do {
            room.code = randomText("ABCDEFGHJKMNPQRSTUVWXYZ23456789", 6);
        } while (std::any_of(rooms.begin(), rooms.end(),
                             [&](const auto &r) { return r.second.code == room.code; }));
        room.codeIssuedAt = clock.now();
        // The room has to be in the map before addMember() runs: that call appends to the room's
        // member list, and a change to the local `room` would be lost.
        Room &stored = rooms[room.id] = room;
        Member &member = addMember(stored, stringField(*body, "name"));
        return jsonReply(201, {{"room_id", stored.id},
                               {"member_id", member.id},
                               {"token", member.token},
                               {"code", stored.code}});
    }

    Reply joinRoom(const RecordedRequest &request)
    {
        const std::optional<Json> body = jsonBody(request);
        if (!body)
            return errorReply(400, "Expected a JSON object.");
        const std::string code = stringField(*body, "code");
        // An empty code matches no room, so a body without a usable "code" ends in the 404 below.
        auto room = std::find_if(rooms.begin(), rooms.end(), [&](const auto &r) {
            return !code.empty() && r.second.code == code;
        });
        // An unknown code and an expired one get the same answer. The age is tested before the
        // number of members, so a full room with an old code gives 404, not 409.
        if (room == rooms.end() || clock.now() >= room->second.codeIssuedAt + codeLifetime)
            return errorReply(404, "No room is waiting for that code.");
        if (room->second.members.size() >= 2)
            return errorReply(409, "That room is already full.");
        Member &member = addMember(room->second, stringField(*body, "name"));
        // The new member has no WebSocket yet, so partnerJson() reports it as offline;
        // "partner_online" follows once it connects. Nothing is sent if the partner itself is
        // offline.
        if (Member *partner = partnerOf(member))
            sendTo(*partner, {{"t", "partner_joined"}, {"partner", partnerJson(member)}});
        return jsonReply(
            200, {{"room_id", room->second.id}, {"member_id", member.id}, {"token", member.token}});
    }

    // "partner" is absent while the member is alone, and "code" is absent once the room is full or
    // the code has expired.
    Reply me(const Member &member)
    {
        const Room &room = rooms.at(member.roomID);
        Json out = {{"room_id", room.id}, {"member_id", member.id}, {"name", member.name}};
        if (Member *partner = partnerOf(member))
            out["partner"] = {{"member_id", partner->id}, {"name", partner->name}};
        if (codeIsOpen(room))
            out["code"] = room.code;
        return jsonReply(200, out);
    }

    Reply leave(Member &member)
    {
        // A copy, because members.erase() below would otherwise get a reference into the very
        // entry it destroys.
        const std::string id = member.id;
        Room &room = rooms.at(member.roomID);
        room.members.erase(std::remove(room.members.begin(), room.members.end(), id),
                           room.members.end());
        // The leaving member is already off the list, so this loop reaches only the one who stays.
        for (const std::string &other : room.members)
            sendTo(members.at(other), {{"t", "partner_left"}});
        // `room` must not be used after this erase, as it refers to the entry in the map.
        if (room.members.empty())
            rooms.erase(member.roomID);
        memberByToken.erase(member.token);
        if (member.socket)
            member.socket->close(QWebSocketProtocol::CloseCodeNormal);
        // A disconnect that comes after this finds no member in onSocketGone(), which then stores
        // the close code and stops, so the partner gets no "partner_offline" on top of
        // "partner_left".
        members.erase(id);
        return emptyReply(204);
    }

    // Builds the manifest and archive from the room's stickers on each call, so the catalog, the
    // upload reply and the download follow the current list. A room without stickers has no pack
    // at all, rather than an empty one.
    std::optional<Pack> oursPack(const Member &member) const
    {
        const Room &room = rooms.at(member.roomID);
        if (room.ours.empty())
            return std::nullopt;
        Json stickers = Json::array();
        std::vector<ZipFile> files;
        for (const OwnSticker &sticker : room.ours) {
            // nlohmann::json makes an object of a braced list whose items are all pairs that start
            // with a string, and an array of other lists. The outer braces therefore give an
            // object, while "frame" becomes [width, height].
            Json entry = {{"id", sticker.id},
                          {"sheet", sticker.id + ".png"},
                          {"frame", {sticker.frameWidth, sticker.frameHeight}},
                          {"frames", sticker.frames},
                          {"fps", sticker.fps},
                          {"loop", 1}};
            if (sticker.caption)
                entry["caption"] = *sticker.caption;
            stickers.push_back(entry);
            files.push_back({sticker.id + ".png", sticker.image});
        }
        const Json manifest = {{"id", "ours"},
                               {"name", "Ours"},
                               {"version", room.oursVersion},
                               {"stickers", stickers}};
        // The manifest can only be written once the loop has listed every sticker, so it is
        // inserted in front of the images afterwards.
        files.insert(files.begin(),
                     ZipFile{"pack.json", QByteArray::fromStdString(manifest.dump())});
        return Pack{"ours",           "Ours", "/packs/ours.zip", "ours.zip",
                    room.oursVersion, true,   zipArchive(files)};
    }

    Json catalogFor(const Member &member) const
    {
        Json packsJson = Json::array();
        for (const Pack &pack : packs)
            packsJson.push_back(pack.entry());
        if (std::optional<Pack> ours = oursPack(member))
            packsJson.push_back(ours->entry());
        return {{"packs", packsJson}};
    }

    Reply downloadPack(const RecordedRequest &request, const std::string &file)
    {
        Member *member = memberFor(request.headers);
        // This name is handled apart from the shared packs because its content depends on who
        // asks: the token selects the room. For the others a token matters only when the pack has
        // `auth` set.
        if (file == "ours.zip") {
            if (!member)
                return emptyReply(401);
            if (std::optional<Pack> ours = oursPack(*member))
                return {200, ours->zip, "application/zip", {}};
            return errorReply(404, "No such pack.");
        }
        for (const Pack &pack : packs) {
            if (pack.file != file)
                continue;
            if (pack.auth && !member)
                return emptyReply(401);
            return {200, pack.zip, "application/zip", {}};
        }
        return errorReply(404, "No such pack.");
    }

    Reply upload(const RecordedRequest &request, Member &member)
    {
        const std::optional<std::vector<FormPart>> parts =
            parseMultipart(request.body, request.header("content-type").value_or(""));
        if (!parts)
            return errorReply(400, "Expected a multipart form.");
        Room &room = rooms.at(member.roomID);
        OwnSticker sticker;
        bool hasImage = false;
        // The parts may come in any order, so the frame size, which needs both the image and the
        // number of frames, is worked out after the loop.
        for (const FormPart &part : *parts) {
            const std::string value = part.data.toStdString();
            if (part.name == "image") {
                sticker.image = part.data;
                hasImage = true;
            } else if (part.name == "caption") {
                sticker.caption = value;
            } else if (part.name == "frames") {
                // atoll() gives 0 for text that is not a number, and max() raises that to 1, so
                // the division of the width below cannot divide by zero.
                sticker.frames = std::max<std::int64_t>(1, std::atoll(value.c_str()));
            } else if (part.name == "fps") {
                sticker.fps = std::atof(value.c_str());
            }
        }
        if (!hasImage || sticker.image.isEmpty())
            return errorReply(400, "The form has no image.");
        if (const auto size = pngSize(sticker.image)) {
            // The frames lie side by side in one sheet: 256 by 64 pixels with 4 frames gives
            // frames of 64 by 64. The division is whole-numbered and drops a remainder.
            sticker.frameWidth = size->first / sticker.frames;
            sticker.frameHeight = size->second;
        }
        // Assigned only after the checks, so a refused upload uses up no number and leaves the
        // version alone.
        sticker.id = "s" + std::to_string(room.nextSticker++);
        room.ours.push_back(sticker);
        ++room.oursVersion;
        if (Member *partner = partnerOf(member))
            sendTo(*partner, {{"t", "catalog_updated"}});
        // oursPack() cannot be empty here, because a sticker has just been added; that makes the
        // unchecked access valid.
        return jsonReply(201, {{"pack", oursPack(member)->entry()}, {"sticker_id", sticker.id}});
    }

    Reply deleteSticker(Member &member, const std::string &encodedID)
    {
        const std::string id =
            QUrl::fromPercentEncoding(QByteArray::fromStdString(encodedID)).toStdString();
        Room &room = rooms.at(member.roomID);
        const auto it = std::find_if(room.ours.begin(), room.ours.end(),
                                     [&](const OwnSticker &s) { return s.id == id; });
        if (it == room.ours.end())
            return errorReply(404, "No such sticker.");
        room.ours.erase(it);
        // The version also rises when the last sticker goes and the pack disappears, so the pack
        // of the next upload continues from there instead of starting over.
        ++room.oursVersion;
        return emptyReply(204);
    }

    // ---- WebSocket -------------------------------------------------------------------------

    void onUpgrade(QTcpSocket *socket, const RequestHead &head)
    {
        RecordedRequest record;
        record.method = head.method;
        const QUrl target(QString::fromStdString(head.target));
        record.path = target.path(QUrl::FullyEncoded).toStdString();
        record.query = target.query(QUrl::FullyEncoded).toStdString();
        record.headers = head.headers;
        // Recorded before the path or the token is checked, so refused upgrades are listed as
        // well.
        requests.push_back(record);
        Q_EMIT q->requestRecorded();

        const std::optional<std::string> route = routeOf(target.path().toStdString());
        if (!route || *route != "/ws") {
            writeReply(socket, errorReply(404, "Not found."));
            return;
        }
        // Taken only after the path has matched, so an upgrade sent elsewhere does not use up a
        // fault meant for "/ws".
        std::optional<Fault> fault = takeFault("/ws");
        if (fault && fault->drop) {
            log("upgrade dropped");
            socket->abort();
            return;
        }
        if (fault && fault->stall)
            return;
        QPointer<QTcpSocket> guarded(socket);
        // Copied for the lambda, which may run from the timer after `head` is gone.
        const HeaderList headers = head.headers;
        auto proceed = [this, guarded, headers, fault] {
            if (!guarded)
                return;
            // A fault's status comes before the token check, so it is sent even to a client whose
            // token is good.
            if (fault && fault->status != 0) {
                writeReply(guarded, cannedReply(*fault));
                return;
            }
            // Checked when the delay is over, not before it, so a member who left in the meantime
            // is refused.
            if (!memberFor(headers)) {
                log("upgrade refused: bad token");
                writeReply(guarded, emptyReply(401));
                return;
            }
            // The handshake is still in the socket's buffer, since examine() only peeked at it. No
            // new readyRead is certain to come for bytes that have already arrived, so one is
            // emitted by hand once control is back in the event loop.
            webSockets->handleConnection(guarded);
            QMetaObject::invokeMethod(
                guarded, [guarded] { Q_EMIT guarded->readyRead(); }, Qt::QueuedConnection);
        };
        // With the socket as its context, the timer does not call the lambda after the socket has
        // been destroyed.
        if (fault && fault->delayMs > 0)
            QTimer::singleShot(fault->delayMs, socket, proceed);
        else
            proceed();
    }

    void onNewWebSocket()
    {
        while (webSockets->hasPendingConnections()) {
            QWebSocket *socket = webSockets->nextPendingConnection();
            socket->setParent(q);
            HeaderList headers;
            const QNetworkRequest request = socket->request();
            for (const QByteArray &name : request.rawHeaderList())
                headers.emplace_back(lowered(name.toStdString()),
                                     request.rawHeader(name).toStdString());
            // The token is looked up again because the handshake ended in a later step, and the
            // member may have left since the check in onUpgrade().
            Member *member = memberFor(headers);
            if (!member) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            // A member has one socket at a time, so a new one ends the old. If the old one's
            // disconnect is reported only after the new socket is stored, onSocketGone() sees that
            // it is not the current one and leaves the member online.
            if (member->socket)
                member->socket->abort();
            member->socket = socket;
            const std::string id = member->id;
            log("ws connected " + id);
            QObject::connect(
                socket, &QWebSocket::textMessageReceived, q,
                [this, id](const QString &text) { onFrame(id, text.toUtf8(), false); });
            QObject::connect(socket, &QWebSocket::binaryMessageReceived, q,
                             [this, id](const QByteArray &bytes) { onFrame(id, bytes, true); });
            QObject::connect(socket, &QWebSocket::disconnected, q,
                             [this, id, socket] { onSocketGone(id, socket); });
            // The new client gets the stored state before its partner is told, so the welcome goes
            // ahead of anything the partner sends in return.
            sendTo(*member, welcomeFor(*member));
            if (Member *partner = partnerOf(*member))
                sendTo(*partner, {{"t", "partner_online"}});
        }
    }

    void onSocketGone(const std::string &id, QWebSocket *socket)
    {
        // deleteLater() frees the socket only once control returns to the event loop, so its close
        // code can still be read on the next line.
        socket->deleteLater();
        closeCodes[id] = int(socket->closeCode());
        const auto it = members.find(id);
        // Stops when the member has left or a newer socket has taken over. Without the second test
        // the partner would be told that a member who is still connected went offline.
        if (it == members.end() || it->second.socket != socket)
            return;
        it->second.socket = nullptr;
        log("ws disconnected " + id);
        if (Member *partner = partnerOf(it->second))
            sendTo(*partner, {{"t", "partner_offline"}});
    }

    // Presence and recipe are sent as null until the member has set them, so the keys are there in
    // any case.
    Json partnerJson(const Member &member) const
    {
        return {{"member_id", member.id},
                {"name", member.name},
                {"online", !member.socket.isNull()},
                {"presence", member.presence},
                {"recipe", member.recipe}};
    }

    Json welcomeFor(Member &member)
    {
        const Room &room = rooms.at(member.roomID);
        Member *partner = partnerOf(member);
        // In contrast to the partner's entry, the member's own recipe and prefs are left out while
        // unset; only the time of the prefs is always there, 0 at first.
        Json self = {{"prefs_updated_at", member.prefsUpdatedAt}};
        if (!member.recipe.is_null())
            self["recipe"] = member.recipe;
        if (!member.prefs.is_null())
            self["prefs"] = member.prefs;
        // "partner" and "timer" are present even when null, while "pair" is added only once a
        // position is stored.
        Json welcome = {{"t", "welcome"},
                        {"member_id", member.id},
                        {"partner", partner ? partnerJson(*partner) : Json(nullptr)},
                        {"timer", room.timer},
                        {"me", self}};
        if (!room.pair.is_null())
            welcome["pair"] = room.pair;
        return welcome;
    }

    void record(RecordedFrame::Direction direction, const std::string &id,
                const QByteArray &payload, bool binary)
    {
        frames.push_back({direction, id, payload, binary, clock.now()});
        Q_EMIT q->frameRecorded();
    }

    void sendPayload(Member &member, const QByteArray &payload, bool binary)
    {
        // Messages to an offline member are neither recorded nor kept for later, so framesTo()
        // lists only what was handed to a socket.
        if (!member.socket)
            return;
        record(RecordedFrame::Direction::ToClient, member.id, payload, binary);
        if (binary)
            member.socket->sendBinaryMessage(payload);
        else
            member.socket->sendTextMessage(QString::fromUtf8(payload));
    }

    void sendTo(Member &member, Json message)
    {
        // A time already in the message is kept, so a test can send one of its own through
        // sendMessage(). The message is taken by value because this may add to it.
        if (!message.contains("ts"))
            message["ts"] = nowMillis();
        sendPayload(member, QByteArray::fromStdString(message.dump()), false);
    }

    void onFrame(const std::string &id, const QByteArray &payload, bool binary)
    {
        // Recorded before anything is parsed, so unreadable frames and those of a member who has
        // just left are listed too.
        record(RecordedFrame::Direction::FromClient, id, payload, binary);
        const auto it = members.find(id);
        if (it == members.end())
            return;
        Member &member = it->second;
        Json frame = Json::parse(payload.toStdString(), nullptr, false);
        // The order of these tests matters: frame["t"] is read only when the frame is an object
        // that has the key. The error goes to the sender alone, and the socket stays open.
        if (frame.is_discarded() || !frame.is_object() || !frame.contains("t") ||
            !frame["t"].is_string()) {
            sendTo(member, {{"t", "error"}, {"error", "Unreadable message."}});
            return;
        }
        const std::string tag = frame["t"].get<std::string>();
        Room &room = rooms.at(member.roomID);
        // Pings are not relayed. With `answersPings` off they are still recorded but get no reply,
        // which looks to the client like a dead connection.
        if (tag == "ping") {
            if (answersPings)
                sendTo(member, {{"t", "pong"}});
            return;
        }
        // Prefs are stored for the member's own next welcome and not relayed. A missing or
        // non-numeric time counts as 0, and a name inside the prefs replaces the one given when
        // joining.
        if (tag == "prefs") {
            member.prefs = frame.value("prefs", Json());
            const Json stamp = frame.value("updated_at", Json());
            member.prefsUpdatedAt = stamp.is_number() ? stamp.get<std::int64_t>() : 0;
            if (member.prefs.is_object() && member.prefs.contains("name") &&
                member.prefs["name"].is_string())
                member.name = member.prefs["name"].get<std::string>();
            return;
        }
        // Presence, recipe, timer and pairpos frames update the state that a later welcome reports
        // and then go on to the relay. Poke, sticker and note frames are relayed without being
        // stored, and an unknown tag ends here without an error.
        if (tag == "presence") {
            member.presence = {{"state", frame.value("state", Json("active"))},
                               {"since", frame.value("since", Json(0))}};
        } else if (tag == "recipe") {
            member.recipe = frame.value("recipe", Json());
        } else if (tag == "timer") {
            // A missing action is null and matches neither case. The stored timer then stays as it
            // is, and so it does for a start without "ends_at".
            const Json action = frame.value("action", Json());
            if (action == "stop")
                room.timer = nullptr;
            else if (action == "start" && frame.contains("ends_at"))
                room.timer = {{"ends_at", frame["ends_at"]},
                              {"duration", frame.value("duration", Json(0))},
                              {"started_by", member.id}};
        } else if (tag == "pairpos") {
            room.pair = {{"x", frame.value("x", Json(0.5))}, {"y", frame.value("y", Json(0))}};
        } else if (tag != "poke" && tag != "sticker" && tag != "note") {
            return;
        }
        // Replaces whatever the client wrote in these fields, so the partner sees the true sender
        // and the server's time. As "ts" is now set, sendTo() leaves it alone.
        frame["from"] = member.id;
        frame["ts"] = nowMillis();
        if (Member *partner = partnerOf(member))
            sendTo(*partner, frame);
    }
};

TestPairingServer::TestPairingServer(const Clock &clock, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>(this, clock))
{
    d->http = new HttpSide(this);
    d->http->onRequest = [this](const QHttpServerRequest &request, QTcpSocket *socket) {
        d->onHttpRequest(request, socket);
    };
    // This object is not told to listen. It gets its sockets from onUpgrade() through
    // handleConnection() and gives them back through newConnection once the handshake is done.
    d->webSockets = new QWebSocketServer(QStringLiteral("pomelet-test-server"),
                                         QWebSocketServer::NonSecureMode, this);
    connect(d->webSockets, &QWebSocketServer::newConnection, this, [this] { d->onNewWebSocket(); });
}

TestPairingServer::~TestPairingServer()
{
    // The disconnect handlers use `d`, and QObject deletes child sockets only after `d` has been
    // destroyed, so the sockets are ended here while it still exists.
    for (auto &[id, member] : d->members) {
        if (member.socket)
            member.socket->abort();
    }
}

bool TestPairingServer::listen(quint16 port)
{
    // The pointer is stored in `d` only on success, so port() returns 0 until a listen() has
    // worked. The upgrade callback is set first, because a connection may arrive as soon as the
    // port is open.
    auto *front = new FrontServer(this);
    front->onUpgrade = [this](QTcpSocket *socket, const RequestHead &head) {
        d->onUpgrade(socket, head);
    };
    if (!front->listen(QHostAddress::LocalHost, port)) {
        delete front;
        return false;
    }
    d->front = front;
    d->http->bind(front);
    return true;
}

quint16 TestPairingServer::port() const
{
    return d->front ? d->front->serverPort() : 0;
}

std::string TestPairingServer::baseURL() const
{
    return "http://127.0.0.1:" + std::to_string(port()) + d->prefix;
}

// Needs a leading slash and no trailing one: with "/app/" the rest of "/app/ws" would be "ws",
// which routeOf() refuses. baseURL() also appends it to the port as it is.
void TestPairingServer::setPathPrefix(std::string prefix)
{
    d->prefix = std::move(prefix);
}

std::optional<int> TestPairingServer::closeCode(const std::string &memberID) const
{
    const auto found = d->closeCodes.find(memberID);
    if (found == d->closeCodes.end())
        return std::nullopt;
    return found->second;
}

void TestPairingServer::setVerbose(bool verbose)
{
    d->verbose = verbose;
}

const std::vector<RecordedRequest> &TestPairingServer::requests() const
{
    return d->requests;
}

std::vector<RecordedRequest> TestPairingServer::requestsTo(std::string_view pathWithoutPrefix) const
{
    std::vector<RecordedRequest> out;
    for (const RecordedRequest &request : d->requests) {
        // Decoded and stripped in the same way as when the request came in, but with the prefix
        // set now; requests recorded under another prefix may no longer match. Upgrade attempts
        // are found under "/ws".
        const std::optional<std::string> route = d->routeOf(
            QUrl::fromPercentEncoding(QByteArray::fromStdString(request.path)).toStdString());
        if (route && *route == pathWithoutPrefix)
            out.push_back(request);
    }
    return out;
}

// The list follows the order in which the answers were given, which can differ from the order of
// the requests when a fault delays one.
std::vector<RecordedAnswer> TestPairingServer::answersTo(std::string_view pathWithoutPrefix) const
{
    std::vector<RecordedAnswer> out;
    for (const RecordedAnswer &answer : d->answers) {
        const std::optional<std::string> route = d->routeOf(
            QUrl::fromPercentEncoding(QByteArray::fromStdString(answer.path)).toStdString());
        if (route && *route == pathWithoutPrefix)
            out.push_back(answer);
    }
    return out;
}

const std::vector<RecordedFrame> &TestPairingServer::frames() const
{
    return d->frames;
}

std::vector<RecordedFrame> TestPairingServer::framesFrom(std::string_view memberID) const
{
    std::vector<RecordedFrame> out;
    for (const RecordedFrame &frame : d->frames) {
        if (frame.direction == RecordedFrame::Direction::FromClient && frame.memberID == memberID)
            out.push_back(frame);
    }
    return out;
}

std::vector<RecordedFrame> TestPairingServer::framesTo(std::string_view memberID) const
{
    std::vector<RecordedFrame> out;
    for (const RecordedFrame &frame : d->frames) {
        if (frame.direction == RecordedFrame::Direction::ToClient && frame.memberID == memberID)
            out.push_back(frame);
    }
    return out;
}

// Only the records go; rooms, members, queued faults and close codes stay. References obtained
// from requests() and frames() then show empty lists.
void TestPairingServer::clearRecords()
{
    d->requests.clear();
    d->answers.clear();
    d->frames.clear();
}

// Added at the end, so several faults for one path take effect one after the other. The path must
// equal the decoded route, such as "/api/me".
void TestPairingServer::injectFault(std::string pathWithoutPrefix, Fault fault)
{
    d->faults[std::move(pathWithoutPrefix)].push_back(std::move(fault));
}

void TestPairingServer::clearFaults()
{
    d->faults.clear();
}

Json TestPairingServer::addPack(const std::string &id, const QByteArray &zip, std::int64_t version,
                                bool auth, std::optional<std::string> name,
                                std::optional<std::string> url)
{
    // Makes adding an existing id a replacement; the new pack then stands last in the catalog.
    // Connected members are not told until notifyCatalogUpdated() is called.
    removePack(id);
    Pack pack{id,          name.value_or(id), url.value_or("/packs/" + id + ".zip"),
              id + ".zip", version,           auth,
              zip};
    d->packs.push_back(pack);
    return pack.entry();
}

void TestPairingServer::removePack(const std::string &id)
{
    std::erase_if(d->packs, [&](const Pack &pack) { return pack.id == id; });
}

void TestPairingServer::notifyCatalogUpdated()
{
    // Offline members are passed over in sendPayload(), so only connected ones get the message.
    for (auto &[id, member] : d->members)
        d->sendTo(member, {{"t", "catalog_updated"}});
}

std::optional<std::string> TestPairingServer::memberIDForToken(const std::string &token) const
{
    const auto it = d->memberByToken.find(token);
    return it == d->memberByToken.end() ? std::nullopt : std::optional(it->second);
}

bool TestPairingServer::isOnline(const std::string &memberID) const
{
    const auto it = d->members.find(memberID);
    return it != d->members.end() && it->second.socket;
}

// Null stands both for an unknown member and for one without a recipe.
Json TestPairingServer::storedRecipe(const std::string &memberID) const
{
    const auto it = d->members.find(memberID);
    return it == d->members.end() ? Json() : it->second.recipe;
}

Json TestPairingServer::storedPrefs(const std::string &memberID) const
{
    const auto it = d->members.find(memberID);
    return it == d->members.end() ? Json() : it->second.prefs;
}

std::int64_t TestPairingServer::storedPrefsUpdatedAt(const std::string &memberID) const
{
    const auto it = d->members.find(memberID);
    return it == d->members.end() ? 0 : it->second.prefsUpdatedAt;
}

void TestPairingServer::setStoredState(const std::string &memberID, Json recipe, Json prefs,
                                       std::int64_t prefsUpdatedAt)
{
    // at() throws for an unknown id, unlike the reading methods, which return null or 0. Nothing
    // is sent to the client; it sees the new state in its next welcome.
    Member &member = d->members.at(memberID);
    member.recipe = std::move(recipe);
    member.prefs = std::move(prefs);
    member.prefsUpdatedAt = prefsUpdatedAt;
}

Json TestPairingServer::roomTimer(const std::string &memberID) const
{
    const auto it = d->members.find(memberID);
    // The room is certain to exist, since leave() erases it only together with its last member.
    return it == d->members.end() ? Json() : d->rooms.at(it->second.roomID).timer;
}

Json TestPairingServer::roomPair(const std::string &memberID) const
{
    const auto it = d->members.find(memberID);
    return it == d->members.end() ? Json() : d->rooms.at(it->second.roomID).pair;
}

// The payload gets no "ts" and is not checked as JSON, so a test can send broken messages. As text
// it passes through a UTF-8 decoding, so bytes that are not valid UTF-8 arrive unchanged only when
// `binary` is set.
void TestPairingServer::sendRaw(const std::string &memberID, const QByteArray &payload, bool binary)
{
    const auto it = d->members.find(memberID);
    if (it != d->members.end())
        d->sendPayload(it->second, payload, binary);
}

void TestPairingServer::sendMessage(const std::string &memberID, Json message)
{
    const auto it = d->members.find(memberID);
    if (it != d->members.end())
        d->sendTo(it->second, std::move(message));
}

// abort() ends the connection without a closing handshake, as a lost network would. The member
// stays in the room and can connect again with the same token.
void TestPairingServer::dropSocket(const std::string &memberID)
{
    const auto it = d->members.find(memberID);
    if (it != d->members.end() && it->second.socket)
        it->second.socket->abort();
}

void TestPairingServer::setAnswersPings(bool answers)
{
    d->answersPings = answers;
}

} // namespace pomelet::test
