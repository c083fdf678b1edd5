/*
 * Drives the rest command against a pairing server in the test process and checks output, error
 * text, exit codes, the requests the server received and the files left on disk. Each command is a
 * separate process, so pairing carries over only through a token passed on the command line or a
 * session saved under a named profile. Exit code 1 marks a request that could not be carried out,
 * and 2 a command line that was not understood.
 */
#include "core/records/PomeletJSON.h"

#include "support/DriverProcess.h"
#include "support/TestPairingServer.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace pomelet;
using pomelet::test::DriverRun;
using pomelet::test::Fault;
using pomelet::test::TestPairingServer;

namespace {

// The server lives in this process and has to answer while the driver runs, so this uses
// runDriverServing rather than runDriver.
DriverRun runRest(const TestPairingServer &server, const QStringList &args)
{
    return pomelet::test::runDriverServing(
        QStringList{"rest", "--server", QString::fromStdString(server.baseURL())} + args);
}

} // namespace

TEST(RestCommands, runsEachVerbThroughTheClient)
{
    TestPairingServer server;
    ASSERT_TRUE(server.listen());
    QTemporaryDir dir;
    // Not a real archive: download has to deliver the bytes as they are, without opening them.
    const QByteArray zip = "PK-not-really";
    server.addPack("cats", zip, 2);

    // Runs ahead of the table because the rows need the token and room code it prints.
    const DriverRun created = runRest(server, {"create", "Ann"});
    ASSERT_EQ(created.exitCode, 0) << created.err;
    const Json room = PomeletJSON::parse(created.out);
    const QString token = QString::fromStdString(room["token"].get<std::string>());
    const std::string code = room["code"].get<std::string>();
    EXPECT_EQ(created.out, "{\"code\":\"" + code +
                               "\",\"member_id\":\"m1\",\"room_id\":\"r1\","
                               "\"token\":\"" +
                               token.toStdString() + "\"}\n");

    const QString png = dir.filePath("s.png");
    QFile file(png);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The eight bytes of the PNG signature. None is zero, so writing them as a C string loses
    // nothing.
    file.write("\x89PNG\r\n\x1a\n");
    file.close();
    const QString out = dir.filePath("cats.zip");
    const QStringList auth{"--token", token};
    // Used below in lower case with a dash after the third character, so a code ABCDEF would be
    // joined as abc-def and must still find the room.
    const QString lowered = QString::fromStdString(code).toLower();

    const std::string usage =
        "usage: pomelet-driver rest --server URL [--token T] create NAME [--profile P] | join CODE "
        "NAME [--profile P] | me | leave | catalog | upload FILE FRAMES FPS | download URL OUT "
        "[--auth]\n";
    // The rows share one server and depend on their order. Bo takes the second place, so Cy finds
    // the room full, and the second leave fails because the first one ended the token's
    // membership. The first row shows that create without a profile leaves no session for a later
    // me to use.
    const struct
    {
        QStringList args;
        int exitCode;
        // Matchers rather than strings, because Bo's token is unpredictable and needs a pattern;
        // plain strings still compare exactly.
        testing::Matcher<const std::string &> out;
        testing::Matcher<const std::string &> err;
    } cases[] = {
        {{"me"}, 1, "", "error: Not paired yet.\n"},
        {auth + QStringList{"me"}, 0,
         "{\"code\":\"" + code + "\",\"member_id\":\"m1\",\"name\":\"Ann\",\"room_id\":\"r1\"}\n",
         ""},
        {{"join", lowered.left(3) + "-" + lowered.mid(3), "Bo"},
         0,
         testing::MatchesRegex(
             "\\{\"member_id\":\"m2\",\"room_id\":\"r1\",\"token\":\"[^\"]+\"\\}\n"),
         ""},
        {{"join", QString::fromStdString(code), "Cy"},
         1,
         "",
         "error: That room is already full.\n"},
        {auth + QStringList{"catalog"}, 0,
         R"({"packs":[{"auth":false,"id":"cats","name":"cats","sha256":")" +
             QCryptographicHash::hash(zip, QCryptographicHash::Sha256).toHex().toStdString() +
             R"(","url":"/packs/cats.zip","version":2}]})" + "\n",
         ""},
        {auth + QStringList{"download", "/packs/cats.zip", out}, 0, out.toStdString() + "\n", ""},
        {auth + QStringList{"download", "/packs/none.zip", out, "--auth"}, 1, "",
         "error: No such pack.\n"},
        {auth + QStringList{"upload", png, "3", "x"}, 2, "", usage},
        {auth + QStringList{"leave"}, 0, "", ""},
        {auth + QStringList{"leave"}, 1, "", "error: Not signed in to this room any more.\n"},
        {{"dance"}, 2, "", usage},
        {{"create", "Di", "--profile"}, 2, "", usage},
        {{"join", "ABC", "Di", "--profil", "x"}, 2, "", usage},
    };
    for (const auto &c : cases) {
        const DriverRun result = runRest(server, c.args);
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(result.exitCode, c.exitCode) << what << ": " << result.err;
        EXPECT_THAT(result.out, c.out) << what;
        EXPECT_THAT(result.err, c.err) << what;
    }
    // The failed download of none.zip was given the same output path after the good one, so this
    // also shows that a failure leaves the existing file intact.
    QFile downloaded(out);
    ASSERT_TRUE(downloaded.open(QIODevice::ReadOnly));
    EXPECT_EQ(downloaded.readAll(), zip);
}

TEST(RestCommands, uploadSendsTheFileWithItsFramesAndRate)
{
    TestPairingServer server;
    ASSERT_TRUE(server.listen());
    QTemporaryDir dir;
    const std::string token =
        PomeletJSON::parse(runRest(server, {"create", "Ann"}).out)["token"].get<std::string>();
    const QString png = dir.filePath("wave.png");
    QFile file(png);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x89PNG\r\n\x1a\n");
    file.close();

    // A rate with a fraction shows that fps is not cut to a whole number on its way to the server.
    const DriverRun uploaded =
        runRest(server, {"--token", QString::fromStdString(token), "upload", png, "4", "12.5"});
    ASSERT_EQ(uploaded.exitCode, 0) << uploaded.err;
    EXPECT_EQ(PomeletJSON::parse(uploaded.out)["sticker_id"], "s1");
    // at(0) throws if no upload arrived, which fails the test instead of reading past the end.
    const QByteArray body = server.requestsTo("/api/stickers/ours").at(0).body;
    // Only the file's own name is sent, not the temporary directory it lies in.
    EXPECT_TRUE(body.contains("name=\"image\"; filename=\"wave.png\"\r\nContent-Type: image/png"));
    // In a multipart body an empty line parts the headers from the value, so matching through both
    // line breaks pins the value to exactly 4.
    EXPECT_TRUE(body.contains("name=\"frames\"\r\n\r\n4\r\n"));
    EXPECT_TRUE(body.contains("name=\"fps\"\r\n\r\n12.5\r\n"));
    // No caption was given, so the part is left out rather than sent empty.
    EXPECT_FALSE(body.contains("name=\"caption\""));
}

TEST(RestCommands, createAndJoinStoreThePairingAsTheNamedProfilesSession)
{
    TestPairingServer server;
    ASSERT_TRUE(server.listen());
    QTemporaryDir data;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the program's data directory at a temporary one, so the test neither reads nor
    // overwrites the sessions of the user running it.
    environment.insert("XDG_DATA_HOME", data.path());
    const QString url = QString::fromStdString(server.baseURL());
    const auto run = [&](const QStringList &args) {
        return pomelet::test::runDriverServing(QStringList{"rest", "--server", url} + args, 20000,
                                               environment);
    };

    const DriverRun created = run({"create", "Ann", "--profile", "ann"});
    ASSERT_EQ(created.exitCode, 0) << created.err;
    const Json room = PomeletJSON::parse(created.out);
    // Used unchanged as a directory name, ../bo! would climb out of the Pomelet directory.
    const DriverRun joined = run({"join", QString::fromStdString(room["code"].get<std::string>()),
                                  "Bo", "--profile", "../bo!"});
    ASSERT_EQ(joined.exitCode, 0) << joined.err;

    const auto session = [&](const QString &profile) {
        QFile file(data.filePath("Pomelet/" + profile + "/session.json"));
        // An expectation, since a fatal assertion returns no value and cannot be used in a lambda
        // that returns one.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << profile.toStdString();
        const auto mode = std::filesystem::status(file.fileName().toStdString()).permissions();
        // The file holds the token, so its mode must be exactly 0600: no access for group or
        // others. The mask leaves special bits out of the comparison.
        EXPECT_EQ(mode & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        return PomeletJSON::parse(file.readAll().toStdString());
    };
    const Json ann = session("ann");
    EXPECT_EQ(ann["token"], room["token"]);
    EXPECT_EQ(ann["member_id"], "m1");
    EXPECT_EQ(ann["server_url"], server.baseURL());
    // The profile name is cleaned as the program cleans it, so nothing lands outside.
    const Json bo = session("bo");
    EXPECT_EQ(bo["member_id"], "m2");
    EXPECT_EQ(bo["room_id"], room["room_id"]);
    // Each profile keeps its own member's token, even though both belong to the same room.
    EXPECT_EQ(bo["token"], PomeletJSON::parse(joined.out)["token"]);
}
