/*
 * Runs the HTTP client against a test server that records requests and can be told to fail on a
 * chosen path. A typical test creates a room to obtain a token, builds a client with it, injects a
 * fault before the call, and then checks both the delivered result and the recorded request. Calls
 * answer through callbacks, which await turns into plain return values by waiting for them. The
 * fixture points TMPDIR at its own folder, so downloaded files can be found and counted.
 */
#include "core/net/APIClient.h"

#include "support/TestPairingServer.h"
#include "support/WaitUntil.h"
#include "support/ZipWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pomelet;
using pomelet::test::Fault;
using pomelet::test::TestPairingServer;
using pomelet::test::waitUntil;

namespace {

// Start receives the callback to hand to the client call. T must be named by the caller, E
// defaults to APIError, and Start is deduced. If nothing arrives in time, the result is a
// transport error with its own text, so a lost callback shows up as a failed check and does not
// hang the run.
template <class T, class E = APIError, class Start>
APIResult<T, E> await(Start start)
{
    std::optional<APIResult<T, E>> result;
    start([&](APIResult<T, E> r) { result.emplace(std::move(r)); });
    // Ten seconds is well above the client timeouts set in these tests (300 and 3000 ms), so the
    // client's own timeout is reported first.
    if (!waitUntil([&] { return result.has_value(); }, 10000))
        return E(APIError::transport("test: no answer in time"));
    return std::move(*result);
}

class APIClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tempDir.isValid());
        // Set before a test can start a download, because the client places its files in the
        // temporary folder and tempFiles() looks only there.
        qputenv("TMPDIR", tempDir.path().toUtf8());
        ASSERT_TRUE(server.listen());
    }

    // Builds a new client on each call, all sharing one network manager. Without a token the
    // client can still create and join rooms and ask for health.
    APIClient client(std::optional<std::string> token = std::nullopt) const
    {
        return APIClient(server.baseURL(), std::move(token), &network);
    }

    // ASSERT macros can't be used in a function that returns a value, so a failure is recorded
    // with EXPECT and an empty response is returned. The test then continues with an empty token.
    CreateRoomResponse createRoom(const std::string &name)
    {
        auto created =
            await<CreateRoomResponse>([&](auto done) { client().createRoom(name, nullptr, done); });
        EXPECT_TRUE(created.ok());
        return created.ok() ? created.value() : CreateRoomResponse{};
    }

    APIResult<MeResponse> me(const APIClient &c)
    {
        return await<MeResponse>([&](auto done) { c.me(nullptr, done); });
    }

    QStringList tempFiles() const { return QDir(tempDir.path()).entryList(QDir::Files); }

    QTemporaryDir tempDir;
    TestPairingServer server;
    // Mutable because client() is const but passes on a non-const pointer. Declared last, it is
    // destroyed before the server and the temporary folder.
    mutable QNetworkAccessManager network;
};

// The marker keeps a missing header distinct from one sent with an empty value.
std::string headerOr(const test::RecordedRequest &request, const char *name)
{
    return request.header(name).value_or("<none>");
}

} // namespace

TEST_F(APIClientTest, pairsReadsStatusAndLeaves)
{
    const CreateRoomResponse room = createRoom("Ann");
    EXPECT_EQ(room.code.size(), 6u);
    const APIClient ann = client(room.token);

    auto waiting = me(ann);
    ASSERT_TRUE(waiting.ok());
    // While Ann waits alone there is no partner and the room code is still reported; once Bo has
    // joined, it is the other way round.
    EXPECT_EQ(waiting.value(),
              (MeResponse{room.roomID, room.memberID, "Ann", std::nullopt, room.code}));

    // Typed in lower case with a hyphen, blanks and a newline; sent clean. A client holding a
    // token still sends none for pairing.
    std::string typed = room.code;
    // The cast matters because tolower is undefined for negative char values.
    for (char &c : typed)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // A code of ABC234 would be passed as " abc-234" plus a newline, and the request must still
    // carry ABC234.
    typed = " " + typed.substr(0, 3) + "-" + typed.substr(3) + "\n";
    auto joined = await<JoinRoomResponse>(
        [&](auto done) { client("stale").joinRoom(typed, "Bo", nullptr, done); });
    ASSERT_TRUE(joined.ok()) << joined.error().errorDescription();
    const auto join = server.requestsTo("/api/rooms/join").at(0);
    // Compared as parsed JSON, so key order and spacing in the body don't matter.
    EXPECT_EQ(Json::parse(join.body.toStdString()), (Json{{"code", room.code}, {"name", "Bo"}}));
    EXPECT_EQ(headerOr(join, "authorization"), "<none>");
    EXPECT_EQ(headerOr(join, "content-type"), "application/json");
    EXPECT_EQ(headerOr(join, "accept"), "application/json");

    auto together = me(ann);
    ASSERT_TRUE(together.ok());
    EXPECT_EQ(together.value().partner, (MemberSummary{joined.value().memberID, "Bo"}));
    EXPECT_EQ(together.value().code, std::nullopt);
    // Index 0 is the first status call, made while Ann was still waiting.
    EXPECT_EQ(headerOr(server.requestsTo("/api/me").at(0), "authorization"),
              "Bearer " + room.token);

    auto left = await<APIClient::Done>([&](auto done) { ann.leave(nullptr, done); });
    EXPECT_TRUE(left.ok());
    const auto leave = server.requestsTo("/api/leave").at(0);
    EXPECT_EQ(leave.method, "POST");
    // A POST without a body must not announce a content type either.
    EXPECT_EQ(headerOr(leave, "content-type"), "<none>");
    EXPECT_TRUE(leave.body.isEmpty());

    auto after = me(ann);
    ASSERT_FALSE(after.ok());
    // Leaving ends the membership, so the same token is now refused.
    EXPECT_EQ(after.error(), APIError::http(401));
}

TEST_F(APIClientTest, errorAnswersCarryTheServersText)
{
    // That makes 201 bytes. Cutting at 200 keeps the first byte of the two-byte letter, which then
    // decodes to the replacement character U+FFFD, written as EF BF BD in the expected text below.
    const std::string cut = std::string(199, 'x') + "\xC3\xA9"; // the 200th byte splits "é"
    const struct
    {
        int status;
        QByteArray body;
        // A string under "error" is taken as it is, even when empty. If it is not a string, the
        // trimmed body is used instead, and a body of nothing but blanks leaves the error without
        // text.
        APIError expected;
    } cases[] = {
        {409, R"({"error":"That room is taken."})", APIError::http(409, "That room is taken.")},
        {418, R"({"error":""})", APIError::http(418, "")},
        {500, R"( {"error": 5} )", APIError::http(500, R"({"error": 5})")},
        {503, "\n<html><body>Down</body></html>\n",
         APIError::http(503, "<html><body>Down</body></html>")},
        {404, "", APIError::http(404)},
        {429, " \r\n\t ", APIError::http(429)},
        {502, QByteArray::fromStdString(cut),
         APIError::http(502, std::string(199, 'x') + "\xEF\xBF\xBD")},
    };
    const APIClient member = client(createRoom("Ann").token);
    for (const auto &c : cases) {
        server.injectFault("/api/me", Fault{.status = c.status, .body = c.body});
        auto result = me(member);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), c.expected) << c.status;
    }
    // An empty server text is kept in the error value, but the description falls back to the
    // status number.
    EXPECT_EQ(APIError::http(418, "").errorDescription(), "Server error (418).");
}

TEST_F(APIClientTest, successBodiesThatDoNotReadAreDecodingErrors)
{
    const APIClient member = client(createRoom("Ann").token);
    const struct
    {
        int status;
        QByteArray body;
        std::string detail;
    } cases[] = {
        {204, "", "The given data was not valid JSON (byte 1)."},
        {200, R"({"room_id":1.5,"member_id":"m"})", "expected string or integer id (at room_id)"},
        {202, "[1]", "expected an object but found an array"},
    };
    for (const auto &c : cases) {
        server.injectFault("/api/me", Fault{.status = c.status, .body = c.body});
        auto result = me(member);
        ASSERT_FALSE(result.ok());
        // The lookup gives null when the error is of another kind, so it is checked before the
        // detail is read.
        const auto *decoding = result.error().as<APIError::Decoding>();
        ASSERT_NE(decoding, nullptr) << result.error().errorDescription();
        EXPECT_EQ(decoding->detail, c.detail) << c.status;
    }
    // Any 2xx with a readable body is a success.
    server.injectFault("/api/me",
                       Fault{.status = 299, .body = R"({"room_id":7,"member_id":"m9"})"});
    auto odd = me(member);
    ASSERT_TRUE(odd.ok());
    // A numeric id is turned into its decimal text.
    EXPECT_EQ(odd.value().roomID, "7");
}

TEST_F(APIClientTest, failedLoadsAreTransportErrors)
{
    const APIClient member = client(createRoom("Ann").token);

    server.injectFault("/api/me", Fault{.drop = true, .times = -1});
    auto dropped = me(member);
    ASSERT_FALSE(dropped.ok());
    EXPECT_NE(dropped.error().as<APIError::Transport>(), nullptr);
    // Removes the lasting drop before the next case sets a different fault on the same path.
    server.clearFaults();

    // Only the copy from withTuning gets the short timeout; member keeps its settings.
    APIClient::Tuning quick;
    quick.requestTimeoutMs = 300;
    server.injectFault("/api/me", Fault{.stall = true});
    auto stalled = me(member.withTuning(quick));
    EXPECT_EQ(stalled.error(), APIError::transport("The request timed out."));

    // The server lives only inside the inner block. Its address outlives it, so the connection
    // goes to a port that no longer listens and is refused.
    std::string gone;
    {
        TestPairingServer closed;
        ASSERT_TRUE(closed.listen());
        gone = closed.baseURL();
    }
    auto refused = await<CreateRoomResponse>(
        [&](auto done) { APIClient(gone, {}, &network).createRoom("x", nullptr, done); });
    EXPECT_EQ(refused.error().errorDescription(), "Can't reach the server: Connection refused");
}

TEST_F(APIClientTest, cancellingDeliversATransportErrorLater)
{
    const APIClient member = client(createRoom("Ann").token);
    server.injectFault("/api/me", Fault{.stall = true});
    std::optional<APIResult<MeResponse>> result;
    APIRequest request = member.me(nullptr, [&](APIResult<MeResponse> r) { result.emplace(r); });
    // Waits until the request has reached the server, so that cancel() hits one that is really
    // under way.
    ASSERT_TRUE(waitUntil([&] { return server.requestsTo("/api/me").size() == 1; }));
    request.cancel();
    // cancel() must not call back from within itself. The error arrives later, while waitUntil is
    // waiting.
    EXPECT_FALSE(result.has_value());
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_NE(result->error().as<APIError::Transport>(), nullptr);
    EXPECT_FALSE(request.isRunning());

    // A destroyed context silences the callback and ends the request.
    bool called = false;
    // The delay leaves time to destroy the context while the answer is still pending.
    server.injectFault("/api/me", Fault{.delayMs = 100});
    {
        QObject context;
        member.me(&context, [&](APIResult<MeResponse>) { called = true; });
        // The stalled request above is also recorded, so this one is the second.
        ASSERT_TRUE(waitUntil([&] { return server.requestsTo("/api/me").size() == 2; }));
    }
    // The stalled request was never answered, so the first answer counted here belongs to the call
    // whose context is gone.
    ASSERT_TRUE(waitUntil([&] { return server.answersTo("/api/me").size() == 1; }));
    // A later round trip lets whatever that answer brought reach the client first.
    ASSERT_TRUE(me(member).ok());
    EXPECT_FALSE(called);
}

TEST_F(APIClientTest, callsThatNeedATokenFailWithoutSending)
{
    const APIClient none = client();
    // The final true marks a pack that needs the token, so downloading it without one must fail
    // too.
    const CatalogEntry authPack{"p", "p", 1, "", "/packs/p.zip", true};
    // Each call is awaited to its end while the list is built. The download reports a
    // DownloadError, from which the API error inside is taken so that all entries compare alike.
    const std::vector<APIError> errors = {
        await<MeResponse>([&](auto done) { none.me(nullptr, done); }).error(),
        await<APIClient::Done>([&](auto done) { none.leave(nullptr, done); }).error(),
        await<std::vector<CatalogEntry>>([&](auto done) { none.catalog(nullptr, done); }).error(),
        await<APIClient::Done>([&](auto done) { none.deleteSticker("s1", nullptr, done); }).error(),
        await<UploadStickerResponse>([&](auto done) {
            none.uploadSticker("png", "s.png", "image/png", {}, {}, {}, nullptr, done);
        }).error(),
        *await<std::string, DownloadError>(
             [&](auto done) { none.downloadZip(authPack, nullptr, done); })
             .error()
             .apiError(),
    };
    for (const APIError &error : errors)
        EXPECT_EQ(error, APIError::missingToken());
    // No room is created in this test, so the record is empty only if none of the calls went out.
    EXPECT_TRUE(server.requests().empty());

    // An empty token is still a token.
    auto empty = me(client(""));
    EXPECT_EQ(empty.error(), APIError::http(401));
    // The request is sent with nothing after the scheme name, and the blank that would follow it
    // is not part of the recorded value.
    EXPECT_EQ(headerOr(server.requests().back(), "authorization"), "Bearer");
}

TEST_F(APIClientTest, requestURLsAppendPathsToTheBaseAsText)
{
    // The prefix is set before the base URL is read, so that the base already contains it.
    server.setPathPrefix("/pomelet");
    const std::string base = server.baseURL();
    const CreateRoomResponse room = createRoom("Ann");
    // One or several trailing slashes must not lead to doubled slashes in the request path.
    for (const std::string &typed : {base, base + "/", base + "///"}) {
        auto status = me(APIClient(typed, room.token, &network));
        EXPECT_TRUE(status.ok()) << typed;
        EXPECT_EQ(server.requests().back().path, "/pomelet/api/me") << typed;
    }

    const APIClient prefixed("http://h.example/base/", {}, &network);
    const struct
    {
        const char *path;
        std::optional<QString> url;
    } cases[] = {
        {"/api/me", "http://h.example/base/api/me"},
        {"packs/x.zip", "http://h.example/base/packs/x.zip"},
        {"https://cdn.example/x.zip", "https://cdn.example/x.zip"},
        {"file:///etc/passwd", std::nullopt},
        {"ftp://h.example/x.zip", std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<QUrl> url = prefixed.resolve(c.path);
        EXPECT_EQ(url ? std::optional(url->toString()) : std::nullopt, c.url) << c.path;
    }
    // An unusable base address is reported through the callback like other failures, not when the
    // client is built.
    auto broken = await<CreateRoomResponse>(
        [&](auto done) { APIClient("not a server", {}, &network).createRoom("x", nullptr, done); });
    EXPECT_EQ(broken.error(), APIError::invalidResponse());
}

TEST_F(APIClientTest, uploadSendsTheFormByteForByte)
{
    const APIClient member = client(createRoom("Ann").token);
    // The length is given because the data holds zero bytes; without it the array would end at the
    // first one, after 8 bytes.
    const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x60\0\0\0\x20", 24);
    const struct
    {
        std::optional<std::string> caption;
        std::optional<std::int64_t> frames;
        std::optional<double> fps;
        QByteArray fields; // what follows the image part, boundary written as @
    } cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, ""},
        {"", std::nullopt, std::nullopt, ""},
        {"hi", 3, 10.0,
         "--@\r\nContent-Disposition: form-data; name=\"caption\"\r\n\r\nhi\r\n"
         "--@\r\nContent-Disposition: form-data; name=\"frames\"\r\n\r\n3\r\n"
         "--@\r\nContent-Disposition: form-data; name=\"fps\"\r\n\r\n10\r\n"},
        {std::nullopt, std::nullopt, 12.5,
         "--@\r\nContent-Disposition: form-data; name=\"fps\"\r\n\r\n12.5\r\n"},
    };
    // Gathers the boundary of each upload; the count at the end proves that none was used twice.
    std::set<std::string> boundaries;
    for (const auto &c : cases) {
        auto uploaded = await<UploadStickerResponse>([&](auto done) {
            member.uploadSticker(png, "sticker.png", "image/png", c.caption, c.frames, c.fps,
                                 nullptr, done);
        });
        ASSERT_TRUE(uploaded.ok()) << uploaded.error().errorDescription();
        EXPECT_EQ(uploaded.value().pack.id, "ours");

        const auto request = server.requestsTo("/api/stickers/ours").back();
        const std::string type = headerOr(request, "content-type");
        // Anchored at both ends, so the header may hold nothing besides the boundary, which is a
        // fixed prefix and an upper-case UUID.
        const QRegularExpression form(
            "^multipart/form-data; "
            "boundary=(pomelet-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-"
            "[0-9A-F]{12})$");
        const auto match = form.match(QString::fromStdString(type));
        ASSERT_TRUE(match.hasMatch()) << type;
        const QByteArray boundary = match.captured(1).toUtf8();
        boundaries.insert(boundary.toStdString());
        QByteArray expected = "--@\r\nContent-Disposition: form-data; name=\"image\"; "
                              "filename=\"sticker.png\"\r\nContent-Type: image/png\r\n\r\n" +
                              png + "\r\n" + c.fields + "--@--\r\n";
        // Done after the image bytes are in place, which works because they contain no @
        // themselves.
        expected.replace("@", boundary);
        EXPECT_EQ(request.body, expected);
    }
    EXPECT_EQ(boundaries.size(), std::size(cases));
}

TEST_F(APIClientTest, deleteStickerEncodesTheIdIntoThePath)
{
    const APIClient member = client(createRoom("Ann").token);
    // The blank becomes %20 and the slash %2F, so the id stays a single path segment. No such
    // sticker exists, hence the 404; what counts is the path that was sent.
    auto missing =
        await<APIClient::Done>([&](auto done) { member.deleteSticker("a b/c", nullptr, done); });
    EXPECT_EQ(missing.error(), APIError::http(404, "No such sticker."));
    EXPECT_EQ(server.requests().back().method, "DELETE");
    EXPECT_EQ(server.requests().back().path, "/api/stickers/ours/a%20b%2Fc");
}

TEST_F(APIClientTest, healthIsTrueOnlyForOk)
{
    const struct
    {
        std::optional<Fault> fault;
        bool healthy;
    } cases[] = {
        {std::nullopt, true},
        {Fault{.status = 200, .body = " ok \n", .headers = {{"Content-Type", "text/plain"}}}, true},
        {Fault{.status = 200, .body = "OK", .headers = {{"Content-Type", "text/plain"}}}, false},
        {Fault{.status = 204}, false},
        {Fault{.status = 500, .body = "ok"}, false},
        {Fault{.drop = true, .times = -1}, false},
    };
    for (const auto &c : cases) {
        if (c.fault)
            server.injectFault("/healthz", *c.fault);
        // health() reports a plain bool rather than a result, so await doesn't fit. The optional
        // separates "no answer yet" from false.
        std::optional<bool> healthy;
        client().health(nullptr, [&](bool ok) { healthy = ok; });
        ASSERT_TRUE(waitUntil([&] { return healthy.has_value(); }));
        EXPECT_EQ(*healthy, c.healthy) << (c.fault ? c.fault->status : 0);
        // Keeps a fault from reaching the next case.
        server.clearFaults();
    }
}

TEST_F(APIClientTest, catalogListsTheServersPacks)
{
    const QByteArray zip = test::zipArchive({{"pack.json", R"({"id":"cats"})"}});
    const Json entry = server.addPack("cats", zip, 3, false, "Cats");
    const APIClient member = client(createRoom("Ann").token);
    auto listed =
        await<std::vector<CatalogEntry>>([&](auto done) { member.catalog(nullptr, done); });
    ASSERT_TRUE(listed.ok());
    ASSERT_EQ(listed.value().size(), 1u);
    // addPack returns the entry as the server lists it, so both sides go through the same parser.
    EXPECT_EQ(listed.value()[0], CatalogEntry::fromJson(JsonValue(entry)));
    EXPECT_EQ(listed.value()[0].url, "/packs/cats.zip");
}

TEST_F(APIClientTest, downloadsIntoAPrivateFileWithTheTokenOnlyWhenAsked)
{
    const QByteArray open = test::zipArchive({{"pack.json", R"({"id":"open"})"}});
    const QByteArray closed = test::zipArchive({{"pack.json", R"({"id":"closed"})"}});
    const CatalogEntry openEntry =
        CatalogEntry::fromJson(JsonValue(server.addPack("open", open, 1, false)));
    const CatalogEntry closedEntry =
        CatalogEntry::fromJson(JsonValue(server.addPack("closed", closed, 1, true)));
    const APIClient member = client(createRoom("Ann").token);

    std::set<std::string> paths;
    // The open pack is fetched twice on purpose: the second download must get a file of its own
    // and not overwrite the first.
    for (const auto &[entry, bytes, authorization] :
         {std::tuple{openEntry, open, std::string("<none>")},
          std::tuple{openEntry, open, std::string("<none>")},
          std::tuple{closedEntry, closed, "Bearer " + *member.token()}}) {
        auto downloaded = await<std::string, DownloadError>(
            [&](auto done) { member.downloadZip(entry, nullptr, done); });
        ASSERT_TRUE(downloaded.ok()) << downloaded.error().description();
        const QString path = QString::fromStdString(downloaded.value());
        paths.insert(downloaded.value());
        // The 36 characters are the 32 hex digits and four hyphens of a UUID.
        EXPECT_TRUE(QFileInfo(path).fileName().contains(
            QRegularExpression("^pomelet-[0-9A-F-]{36}\\.zip$")));
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(tempDir.path()).absoluteFilePath());
        // In Qt's flags the last two hex digits are group and other. The user digit is left out
        // because it repeats the owner's rights when the owner runs the test.
        EXPECT_EQ(QFile(path).permissions() & 0x0077, 0); // nobody but the owner
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), bytes);
        const auto request = server.requests().back();
        EXPECT_EQ(headerOr(request, "authorization"), authorization);
        // A download must not ask for JSON the way the other calls do.
        EXPECT_EQ(headerOr(request, "accept").find("application/json"), std::string::npos);
    }
    EXPECT_EQ(paths.size(), 3u);
    // With three distinct paths above, three files here also mean that no partial file was left
    // beside them.
    EXPECT_EQ(tempFiles().size(), 3);
}

TEST_F(APIClientTest, failedDownloadsLeaveNoFile)
{
    server.addPack("big", QByteArray(5000, 'z'));
    const APIClient member = client(createRoom("Ann").token);
    const CatalogEntry missing{"gone", "gone", 1, "", "/packs/gone.zip", false};
    auto notFound = await<std::string, DownloadError>(
        [&](auto done) { member.downloadZip(missing, nullptr, done); });
    EXPECT_EQ(notFound.error(), DownloadError(APIError::http(404, "No such pack.")));

    // The limit of 1000 bytes is well below the 5000 bytes of the pack, and the message names the
    // limit, not the size.
    APIClient::Tuning small;
    small.maxDownloadBytes = 1000;
    const CatalogEntry big{"big", "big", 1, "", "/packs/big.zip", false};
    auto tooBig = await<std::string, DownloadError>(
        [&](auto done) { member.withTuning(small).downloadZip(big, nullptr, done); });
    EXPECT_EQ(tooBig.error(),
              DownloadError(APIError::transport("The answer is larger than 1000 bytes.")));

    server.injectFault("/packs/big.zip", Fault{.drop = true, .times = -1});
    // Uses member without the small limit, so the broken connection is the cause of this failure.
    auto dropped = await<std::string, DownloadError>(
        [&](auto done) { member.downloadZip(big, nullptr, done); });
    ASSERT_FALSE(dropped.ok());
    EXPECT_NE(dropped.error().apiError(), nullptr);
    // One check covers all three failures: not found, too large and dropped.
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(", ").toStdString();
}

TEST_F(APIClientTest, downloadsWaitLongerThanRestCalls)
{
    server.addPack("slow", "zipbytes");
    const APIClient member = client(createRoom("Ann").token);
    // The 700 ms delay used below lies between the two limits. The same wait therefore passes for
    // a download and runs into the timeout for the catalog.
    APIClient::Tuning quick;
    quick.requestTimeoutMs = 300;
    quick.downloadTimeoutMs = 3000;
    const APIClient impatient = member.withTuning(quick);

    server.injectFault("/packs/slow.zip", Fault{.delayMs = 700});
    auto downloaded = await<std::string, DownloadError>([&](auto done) {
        impatient.downloadZip({"slow", "slow", 1, "", "/packs/slow.zip", false}, nullptr, done);
    });
    EXPECT_TRUE(downloaded.ok());

    server.injectFault("/api/stickers/catalog", Fault{.delayMs = 700});
    auto listed =
        await<std::vector<CatalogEntry>>([&](auto done) { impatient.catalog(nullptr, done); });
    EXPECT_EQ(listed.error(), APIError::transport("The request timed out."));
}

TEST_F(APIClientTest, redirectsCarryTheTokenOnlyToTheSameOrigin)
{
    TestPairingServer elsewhere; // another port: another origin
    ASSERT_TRUE(elsewhere.listen());
    elsewhere.addPack("x", "from elsewhere");
    server.addPack("y", "from here", 1, true);
    const APIClient member = client(createRoom("Ann").token);
    const std::string bearer = "Bearer " + *member.token();

    // The first redirect names a full address on the other server. The second gives only a path,
    // which resolves to the server that sent it, so the token may go along.
    server.injectFault(
        "/packs/x.zip",
        Fault{.status = 302, .headers = {{"Location", elsewhere.baseURL() + "/packs/x.zip"}}});
    server.injectFault("/packs/here.zip",
                       Fault{.status = 307, .headers = {{"Location", "/packs/y.zip"}}});
    const struct
    {
        std::string url;
        QByteArray bytes;
        // Tells whose record holds the last request, since a redirect can end at either server.
        TestPairingServer *finalServer;
        std::string finalPath;
        std::string finalAuthorization;
    } cases[] = {
        {"/packs/x.zip", "from elsewhere", &elsewhere, "/packs/x.zip", "<none>"},
        {"/packs/here.zip", "from here", &server, "/packs/y.zip", bearer},
        {elsewhere.baseURL() + "/packs/x.zip", "from elsewhere", &elsewhere, "/packs/x.zip",
         "<none>"},
    };
    for (const auto &c : cases) {
        auto downloaded = await<std::string, DownloadError>([&](auto done) {
            member.downloadZip({"x", "x", 1, "", c.url, true}, nullptr, done);
        });
        ASSERT_TRUE(downloaded.ok()) << c.url << ": " << downloaded.error().description();
        QFile file(QString::fromStdString(downloaded.value()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.bytes);
        const auto last = c.finalServer->requests().back();
        EXPECT_EQ(last.path, c.finalPath);
        EXPECT_EQ(headerOr(last, "authorization"), c.finalAuthorization) << c.url;
    }
    // The request before the redirect did carry the token, so it was dropped on the way to the
    // other origin and was not simply missing from the start.
    EXPECT_EQ(headerOr(server.requestsTo("/packs/x.zip").at(0), "authorization"), bearer);

    // A redirect may not lead from the network to a local file; it ends as a transport error.
    server.injectFault("/api/me",
                       Fault{.status = 302, .headers = {{"Location", "file:///etc/passwd"}}});
    EXPECT_EQ(me(member).error(),
              APIError::transport("The server redirected to an unsupported address."));
}
