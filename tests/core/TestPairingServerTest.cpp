// The test pairing server's own contract: what the client-side tests rely on.
#include "core/net/APIClient.h"
#include "core/net/ServerConfig.h"

#include "support/TestPairingServer.h"
#include "support/WaitUntil.h"

#include <QCryptographicHash>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QWebSocket>

#include <archive.h>
#include <archive_entry.h>

#include <gtest/gtest.h>

using namespace pomelet;
using pomelet::test::Fault;
using pomelet::test::TestPairingServer;
using pomelet::test::waitUntil;

namespace {

// Turns a callback-style request into a plain return value: starts it, waits for the callback,
// then unwraps the result. A failure or timeout is recorded without stopping the test, and the
// caller goes on with a default T, so T must be default-constructible.
template <class T, class Start>
T expectOk(Start start)
{
    std::optional<APIResult<T>> result;
    start([&](APIResult<T> r) { result.emplace(std::move(r)); });
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
    if (!result || !result->ok()) {
        ADD_FAILURE() << (result ? result->error().errorDescription() : "no answer");
        return T{};
    }
    return result->value();
}

// A raw WebSocket peer that keeps every frame it receives.
class LivePeer
{
public:
    // Both handlers are connected before the socket opens, so no early frame is lost. The
    // constructor only starts the handshake; call connected() before sending. The token argument
    // is the whole header value, scheme included, as in "Bearer " plus the token.
    LivePeer(const TestPairingServer &server, const std::string &token)
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString &text) {
            frames.push_back(Json::parse(text.toStdString()));
        });
        // Binary frames stay as raw bytes and are never parsed, so they may carry broken JSON.
        QObject::connect(&socket, &QWebSocket::binaryMessageReceived,
                         [this](const QByteArray &bytes) { binary.push_back(bytes); });
        QNetworkRequest request(
            QUrl(QString::fromStdString(ServerConfig::webSocketURL(server.baseURL()))));
        // An empty token sends no Authorization header at all, rather than an empty one.
        if (!token.empty())
            request.setRawHeader("Authorization", QByteArray::fromStdString(token));
        socket.open(request);
    }

    bool connected()
    {
        return waitUntil([this] { return socket.state() == QAbstractSocket::ConnectedState; });
    }

    // The first frame with this tag after `from`, waiting for it.
    Json next(const std::string &tag, std::size_t from = 0)
    {
        // Stays null if the wait runs out, which is why callers test is_null(). Frames are not
        // consumed: a second call with the same tag and start returns the same frame, so pass a
        // later index in from to skip it.
        Json found;
        waitUntil([&] {
            for (std::size_t i = from; i < frames.size(); ++i) {
                if (frames[i].value("t", "") == tag) {
                    found = frames[i];
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    void send(const Json &message)
    {
        socket.sendTextMessage(QString::fromStdString(message.dump()));
    }

    QWebSocket socket;
    std::vector<Json> frames;
    std::vector<QByteArray> binary;
};

// Gives each test its own clock, server and network manager, so rooms and stored state do not
// carry over between tests.
class TestPairingServerTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(server.listen()); }

    // Callers use the returned client as a temporary, so it is already destroyed when expectOk
    // begins to wait. The request and its callback therefore have to outlive the APIClient; the
    // shared network manager stays alive for the whole test.
    APIClient client(std::optional<std::string> token = std::nullopt)
    {
        return APIClient(server.baseURL(), std::move(token), &network);
    }

    // Ann has to come first because Bo joins with the code from her room. The result keeps that
    // order, so callers unpack it as [ann, bo].
    std::pair<CreateRoomResponse, JoinRoomResponse> pair()
    {
        const auto room = expectOk<CreateRoomResponse>(
            [&](auto done) { client().createRoom("Ann", nullptr, done); });
        const auto join = expectOk<JoinRoomResponse>(
            [&](auto done) { client().joinRoom(room.code, "Bo", nullptr, done); });
        return {room, join};
    }

    // Declared before the server, which is constructed from it. The value is in seconds, while
    // frames carry milliseconds: 1000.0 here appears as ts 1000000 in the first welcome.
    ManualClock clock{1000.0};
    TestPairingServer server{clock};
    QNetworkAccessManager network;
};

std::map<std::string, QByteArray> unzip(const QByteArray &zip)
{
    std::map<std::string, QByteArray> files;
    struct archive *reader = archive_read_new();
    archive_read_support_format_zip(reader);
    // The archive is read straight from the caller's buffer, so zip must stay unchanged until the
    // reader is freed.
    archive_read_open_memory(reader, zip.constData(), size_t(zip.size()));
    struct archive_entry *entry = nullptr;
    while (archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
        // The buffer is sized from the entry's header, so each entry has to declare its size
        // there.
        QByteArray data(qsizetype(archive_entry_size(entry)), '\0');
        archive_read_data(reader, data.data(), size_t(data.size()));
        files[archive_entry_pathname(entry)] = data;
    }
    archive_read_free(reader);
    return files;
}

} // namespace

TEST_F(TestPairingServerTest, welcomesKeepsStateAndRelaysBetweenPartners)
{
    const auto [ann, bo] = pair();
    LivePeer annPeer(server, "Bearer " + ann.token);
    ASSERT_TRUE(annPeer.connected());
    // The whole frame is compared, so extra keys fail too: there is no "pair" before a position is
    // sent and no "prefs" inside "me" before some are stored. Bo has joined the room but has no
    // socket yet, hence online is false.
    EXPECT_EQ(annPeer.next("welcome"), (Json{{"t", "welcome"},
                                             {"member_id", ann.memberID},
                                             {"partner",
                                              {{"member_id", bo.memberID},
                                               {"name", "Bo"},
                                               {"online", false},
                                               {"presence", nullptr},
                                               {"recipe", nullptr}}},
                                             {"timer", nullptr},
                                             {"me", {{"prefs_updated_at", 0}}},
                                             {"ts", 1000000}}));

    {
        LivePeer boPeer(server, "Bearer " + bo.token);
        ASSERT_TRUE(boPeer.connected());
        // Ann was connected first, so Bo learns of her from his welcome, while she learns of him
        // from a separate partner_online frame.
        EXPECT_EQ(boPeer.next("welcome")["partner"]["online"], true);
        EXPECT_FALSE(annPeer.next("partner_online").is_null());

        // Moves the clock to 1001.5 seconds, which gives the relayed poke its ts of 1001500 and
        // shows that stamps follow the manual clock.
        clock.advance(1.5);
        const Json recipe = {{"base", "cat"}, {"name", "Mochi"}};
        // The ping goes last on purpose: its pong marks the point where the six messages before it
        // have been handled, which the checks on stored preferences rely on.
        for (const Json &message :
             {Json{{"t", "poke"}, {"kind", "pat"}},
              Json{{"t", "presence"}, {"state", "away"}, {"since", 7}},
              Json{{"t", "recipe"}, {"recipe", recipe}},
              Json{{"t", "timer"}, {"action", "start"}, {"ends_at", 1600}, {"duration", 600}},
              Json{{"t", "pairpos"}, {"x", 0.25}, {"y", 0.5}},
              Json{{"t", "prefs"}, {"prefs", {{"showPet", true}}}, {"updated_at", 42}},
              Json{{"t", "ping"}}})
            annPeer.send(message);
        const Json poke = boPeer.next("poke");
        // The server adds the sender's id and the time; Ann sent neither.
        EXPECT_EQ(poke,
                  (Json{{"t", "poke"}, {"kind", "pat"}, {"from", ann.memberID}, {"ts", 1001500}}));
        EXPECT_EQ(annPeer.next("pong").value("t", ""), "pong");
        ASSERT_FALSE(boPeer.next("pairpos").is_null());
        // Preferences belong to one member and a pong answers only its sender, so neither may
        // reach the partner.
        for (const Json &frame : boPeer.frames) {
            EXPECT_NE(frame["t"], "prefs");
            EXPECT_NE(frame["t"], "pong");
        }
        EXPECT_EQ(server.storedPrefs(ann.memberID), (Json{{"showPet", true}}));
        EXPECT_EQ(server.storedPrefsUpdatedAt(ann.memberID), 42);

        // A bare string is valid JSON but not an object. It earns an error frame and leaves the
        // socket open, since Ann still receives partner_offline further down.
        annPeer.send(Json("not an object"));
        EXPECT_EQ(annPeer.next("error")["error"], "Unreadable message.");
        // The last argument asks for a binary frame. The text is cut off mid-object, so it must
        // land in the peer's raw list instead of going through Json::parse.
        server.sendRaw(bo.memberID, "{\"t\":\"note\",\"text\":", true);
        EXPECT_TRUE(waitUntil([&] { return boPeer.binary.size() == 1; }));
        server.dropSocket(bo.memberID);
        EXPECT_FALSE(annPeer.next("partner_offline").is_null());
    }

    // A new connection's welcome carries what the server kept.
    LivePeer again(server, "Bearer " + ann.token);
    ASSERT_TRUE(again.connected());
    const Json welcome = again.next("welcome");
    // The kept timer has lost the "action" of the message and gained the id of the member who
    // started it.
    EXPECT_EQ(welcome["timer"],
              (Json{{"ends_at", 1600}, {"duration", 600}, {"started_by", ann.memberID}}));
    EXPECT_EQ(welcome["pair"], (Json{{"x", 0.25}, {"y", 0.5}}));
    EXPECT_EQ(welcome["me"], (Json{{"prefs_updated_at", 42},
                                   {"prefs", {{"showPet", true}}},
                                   {"recipe", {{"base", "cat"}, {"name", "Mochi"}}}}));
    // Seven messages from the loop plus the bare string make eight, so unreadable input is
    // recorded as well.
    EXPECT_GE(server.framesFrom(ann.memberID).size(), 8u);
}

TEST_F(TestPairingServerTest, refusesUpgradesWithoutAValidToken)
{
    const auto [ann, bo] = pair();
    // The third row has the right token under the wrong scheme, so the scheme is checked too. The
    // fourth has a valid header, so its 503 can only come from the injected fault.
    const struct
    {
        std::string authorization;
        std::optional<Fault> fault;
        const char *status;
    } cases[] = {
        {"", std::nullopt, "401"},
        {"Bearer wrong", std::nullopt, "401"},
        {"Basic " + ann.token, std::nullopt, "401"},
        {"Bearer " + ann.token, Fault{.status = 503}, "503"},
    };
    for (const auto &c : cases) {
        if (c.fault)
            server.injectFault("/ws", *c.fault);
        LivePeer peer(server, c.authorization);
        std::optional<QString> error;
        // Connecting this after the socket was opened still works, because the refusal arrives
        // through the event loop that waitUntil runs.
        QObject::connect(&peer.socket,
                         QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error),
                         [&] { error = peer.socket.errorString(); });
        ASSERT_TRUE(waitUntil([&] { return error.has_value(); })) << c.authorization;
        // The HTTP status is looked for as a substring of the socket's error text.
        EXPECT_TRUE(error->contains(QLatin1String(c.status))) << error->toStdString();
    }
    // Refused upgrades still count as requests, one for each row.
    EXPECT_EQ(server.requestsTo("/ws").size(), std::size(cases));
    EXPECT_FALSE(server.isOnline(ann.memberID));
}

TEST_F(TestPairingServerTest, codesLastADayRoomsHoldTwoAndLeavingEndsTheMember)
{
    const auto room =
        expectOk<CreateRoomResponse>([&](auto done) { client().createRoom("Ann", nullptr, done); });
    // One second short of a day: the code is still reported and Bo can still join with it.
    clock.advance(86399);
    EXPECT_EQ(expectOk<MeResponse>([&](auto done) { client(room.token).me(nullptr, done); }).code,
              room.code);
    const auto bo = expectOk<JoinRoomResponse>(
        [&](auto done) { client().joinRoom(room.code, "Bo", nullptr, done); });

    std::optional<APIResult<JoinRoomResponse>> third;
    client().joinRoom(room.code, "Cy", nullptr, [&](auto r) { third.emplace(r); });
    ASSERT_TRUE(waitUntil([&] { return third.has_value(); }));
    // The code has not expired at this point, so the refusal is about the room being full.
    EXPECT_EQ(third->error(), APIError::http(409, "That room is already full."));

    const auto late =
        expectOk<CreateRoomResponse>([&](auto done) { client().createRoom("Dee", nullptr, done); });
    // Exactly a day after Dee's room was made, so the limit itself already counts as expired. Her
    // token still works and me() succeeds; only the code is gone.
    clock.advance(86400);
    EXPECT_EQ(expectOk<MeResponse>([&](auto done) { client(late.token).me(nullptr, done); }).code,
              std::nullopt);
    std::optional<APIResult<JoinRoomResponse>> expired;
    client().joinRoom(late.code, "Eve", nullptr, [&](auto r) { expired.emplace(r); });
    ASSERT_TRUE(waitUntil([&] { return expired.has_value(); }));
    EXPECT_EQ(expired->error().status(), 404);

    // Ann must be connected before Bo leaves, or there would be no socket to receive partner_left.
    // Her token outlives the day that limits the code.
    LivePeer annPeer(server, "Bearer " + room.token);
    ASSERT_TRUE(annPeer.connected());
    expectOk<APIClient::Done>([&](auto done) { client(bo.token).leave(nullptr, done); });
    EXPECT_FALSE(annPeer.next("partner_left").is_null());
    std::optional<APIResult<MeResponse>> gone;
    client(bo.token).me(nullptr, [&](auto r) { gone.emplace(r); });
    ASSERT_TRUE(waitUntil([&] { return gone.has_value(); }));
    // Leaving ends Bo's token, so the same call that needs a member now fails as unauthorized.
    EXPECT_TRUE(gone->error().isUnauthorized());
}

TEST_F(TestPairingServerTest, uploadedStickersFormTheCouplesOwnPack)
{
    const auto [ann, bo] = pair();
    LivePeer boPeer(server, "Bearer " + bo.token);
    ASSERT_TRUE(boPeer.connected());
    // The explicit length is needed because the literal contains zero bytes, where a plain C
    // string would end. These 24 bytes are the PNG signature and the start of its IHDR chunk, with
    // width 0x60 (96) and height 0x20 (32).
    const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x60\0\0\0\x20", 24);
    const auto uploaded = expectOk<UploadStickerResponse>([&](auto done) {
        client(ann.token).uploadSticker(png, "sticker.png", "image/png", "hi", 3, 10.0, nullptr,
                                        done);
    });
    EXPECT_EQ(uploaded.stickerID, "s1");
    // Bo's socket was opened before the upload, so he is told about it without asking.
    EXPECT_FALSE(boPeer.next("catalog_updated").is_null());

    const auto packs = expectOk<std::vector<CatalogEntry>>(
        [&](auto done) { client(bo.token).catalog(nullptr, done); });
    ASSERT_EQ(packs, std::vector<CatalogEntry>{uploaded.pack});
    EXPECT_TRUE(uploaded.pack.auth);
    const std::string path = expectOk<std::string>([&](auto done) {
        // Adapts the download's own error type to the APIError that expectOk works with, passing
        // on either the value or the API error inside.
        client(bo.token).downloadZip(uploaded.pack, nullptr, [done](auto r) {
            if (r.ok())
                return done(r.value());
            done(*r.error().apiError());
        });
    });
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray zip = file.readAll();
    // The bytes are already in memory, so the downloaded file can go before the checks and is not
    // left behind if one fails.
    file.remove();
    EXPECT_EQ(QCryptographicHash::hash(zip, QCryptographicHash::Sha256).toHex().toStdString(),
              uploaded.pack.sha256);
    const auto files = unzip(zip);
    // Stops here if the manifest is absent, since at() below would throw.
    ASSERT_EQ(files.count("pack.json"), 1u);
    EXPECT_EQ(files.at("s1.png"), png);
    // The frame size follows from the image and the frame count: 96 pixels across 3 frames is 32
    // wide, and the height stays 32. The caption, frame count and fps are those given to the
    // upload.
    EXPECT_EQ(Json::parse(files.at("pack.json").toStdString()), (Json{{"id", "ours"},
                                                                      {"name", "Ours"},
                                                                      {"version", 1},
                                                                      {"stickers",
                                                                       {{{"id", "s1"},
                                                                         {"sheet", "s1.png"},
                                                                         {"frame", {32, 32}},
                                                                         {"frames", 3},
                                                                         {"fps", 10.0},
                                                                         {"loop", 1},
                                                                         {"caption", "hi"}}}}}));
}
