// A real pairing server for tests and local trials: HTTP and WebSocket on 127.0.0.1 and one
// port. It keeps rooms (codes valid 24 hours), members with tokens, the shared timer, pair
// position, stored prefs and recipes, a sticker catalog with pack downloads and the couple's
// own uploaded stickers; it relays live messages between partners, records every request and
// frame, and can inject faults (canned statuses, slow or stalled replies, dropped sockets,
// malformed frames). The contract is described in tests/support/README.md.
#pragma once

#include "core/records/Clock.h"

#include <QByteArray>
#include <QObject>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pomelet::test {

using Json = nlohmann::json;
using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct RecordedRequest
{
    std::string method;
    std::string path; // as requested (prefix included), without the query
    std::string query;
    HeaderList headers; // names lower-cased, in arrival order
    QByteArray body;

    // The first header of that name (case-insensitive), or none.
    std::optional<std::string> header(std::string_view name) const;
};

struct RecordedFrame
{
    enum class Direction { FromClient, ToClient };
    Direction direction = Direction::FromClient;
    std::string memberID;
    QByteArray payload;
    bool binary = false;
    TimePoint at = 0; // received or sent, on the server's clock

    // The payload as JSON, or a discarded value when it is not JSON.
    Json json() const;
};

// An HTTP answer's turn: given at once, or after a fault's delay when the client may have gone.
struct RecordedAnswer
{
    std::string path; // as requested (prefix included), without the query
    int status = 0;
    bool connected = true; // false: the client had closed the connection before the answer
};

// Replaces the normal answer of the next `times` requests to one path (the path without the
// server's prefix; "/ws" for the WebSocket upgrade). With `status` 0 the normal answer is
// given, after the delay. The network stack resends a request whose connection closed before
// any answer (at most twice), so a dropped connection needs `times` of 3 or -1 to be seen.
struct Fault
{
    int status = 0;
    QByteArray body = {};
    HeaderList headers = {};
    int delayMs = 0;    // silence before the answer
    bool stall = false; // never answer; the socket stays open
    bool drop = false;  // close the connection without answering
    int times = 1;      // -1: every request
};

class TestPairingServer : public QObject
{
    Q_OBJECT

public:
    explicit TestPairingServer(const Clock &clock = SystemClock::shared(),
                               QObject *parent = nullptr);
    ~TestPairingServer() override;

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool listen(quint16 port = 0);
    quint16 port() const;
    // "http://127.0.0.1:PORT" followed by the path prefix.
    std::string baseURL() const;
    // Serve every route under this path (for example "/pomelet"); requests outside get 404.
    void setPathPrefix(std::string prefix);
    // Echo one line per request and connection to standard error (tokens never appear).
    void setVerbose(bool verbose);

    // What arrived and what was sent.
    const std::vector<RecordedRequest> &requests() const;
    std::vector<RecordedRequest> requestsTo(std::string_view pathWithoutPrefix) const;
    // Every HTTP answer given (a stalled or dropped request has none), in the order given.
    std::vector<RecordedAnswer> answersTo(std::string_view pathWithoutPrefix) const;
    const std::vector<RecordedFrame> &frames() const;
    std::vector<RecordedFrame> framesFrom(std::string_view memberID) const;
    std::vector<RecordedFrame> framesTo(std::string_view memberID) const;
    void clearRecords();

    void injectFault(std::string pathWithoutPrefix, Fault fault);
    void clearFaults();

    // A downloadable pack of the catalog, served at <prefix>/packs/<id>.zip unless `url` is
    // given (an absolute URL or a path, written into the catalog as is). Returns the entry as
    // the catalog lists it.
    Json addPack(const std::string &id, const QByteArray &zip, std::int64_t version = 1,
                 bool auth = false, std::optional<std::string> name = std::nullopt,
                 std::optional<std::string> url = std::nullopt);
    void removePack(const std::string &id);
    // Sends "catalog_updated" to every connected member.
    void notifyCatalogUpdated();

    // Rooms and members, for assertions and set-up.
    std::optional<std::string> memberIDForToken(const std::string &token) const;
    bool isOnline(const std::string &memberID) const;
    // The close code of the member's last socket once it went (1001: the client went away).
    std::optional<int> closeCode(const std::string &memberID) const;
    Json storedRecipe(const std::string &memberID) const; // null when none
    Json storedPrefs(const std::string &memberID) const;  // null when none
    std::int64_t storedPrefsUpdatedAt(const std::string &memberID) const;
    // Sets the member's stored state as a welcome will carry it.
    void setStoredState(const std::string &memberID, Json recipe, Json prefs,
                        std::int64_t prefsUpdatedAt);
    Json roomTimer(const std::string &memberID) const; // null when none
    Json roomPair(const std::string &memberID) const;  // null when none

    // Live-connection faults and server messages.
    void sendRaw(const std::string &memberID, const QByteArray &payload, bool binary = false);
    // Sends the object with "ts" added.
    void sendMessage(const std::string &memberID, Json message);
    void dropSocket(const std::string &memberID);
    void setAnswersPings(bool answers);

Q_SIGNALS:
    void requestRecorded();
    void frameRecorded();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace pomelet::test
