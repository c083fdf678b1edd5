/*
 * Runs the driver's sync command as a child process against a pairing server living in the test
 * process, and checks the exit code, the JSON printed, the error text and the folder left on disk.
 * A token is first obtained by creating a room, then passed to every run of the case table. The
 * cases share one server and one sticker folder, so each begins where the one before ended and
 * their order matters.
 */
#include "core/net/APIClient.h"
#include "core/stickers/StickerCache.h"

#include "support/DriverProcess.h"
#include "support/StickerFixtures.h"
#include "support/TestPairingServer.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pomelet;
using pomelet::test::DriverRun;
using pomelet::test::Fault;
using pomelet::test::manifestJson;
using pomelet::test::packZip;
using pomelet::test::TestPairingServer;
using pomelet::test::waitUntil;

namespace {

// The serving variant is needed because the server answers from this thread's event loop; the
// blocking wait in runDriver would leave the child's requests unanswered.
DriverRun runSync(const QStringList &args)
{
    return pomelet::test::runDriverServing(QStringList{"sync"} + args);
}

std::string tokenFor(TestPairingServer &server)
{
    QNetworkAccessManager network;
    std::string token;
    // The reply arrives later, through the event loop that waitUntil turns, and the callback
    // writes to the local token by reference, so this function must not return before the wait. If
    // no token comes, the expectation fails and an empty string is returned.
    APIClient(server.baseURL(), std::nullopt, &network)
        .createRoom("Ann", nullptr, [&](APIResult<CreateRoomResponse> r) {
            if (r.ok())
                token = r.value().token;
        });
    EXPECT_TRUE(waitUntil([&] { return !token.empty(); }));
    return token;
}

} // namespace

TEST(SyncCommands, refreshesAFolderFromTheServersCatalog)
{
    TestPairingServer server;
    ASSERT_TRUE(server.listen());
    const QString token = QString::fromStdString(tokenFor(server));
    QTemporaryDir temp;
    const QString stickers = temp.filePath("stickers");
    pomelet::test::writeFile(temp.filePath("builtin/basics/pack.json"),
                             manifestJson("basics", "Basics"));
    server.addPack("hearts", packZip("hearts", "Hearts"), 2, true);
    server.addPack("cats", packZip("cats", "Cats"), 1);
    // These bytes cannot be unpacked, so this pack lands under "failures" while hearts and cats
    // still install and the exit code stays 0.
    server.addPack("broken", "not a zip", 1);
    const QStringList common{
        "--dir",   stickers, "--server",  QString::fromStdString(server.baseURL()),
        "--token", token,    "--builtin", temp.filePath("builtin")};

    const struct
    {
        // Changes the server just before the driver runs; the first case needs no change.
        std::function<void()> before;
        int exitCode;
        std::string out;
        // Compared as a prefix, since the parser's wording may follow it; an empty value demands
        // that nothing at all was printed.
        std::string err;
    } cases[] = {
        {[] {}, 0,
         "{\"failures\":{\"broken\":\"Sticker pack broken: unzip failed (ditto exit 1)\"},"
         "\"installed\":[\"hearts\",\"cats\"],\"packs\":[\"hearts\",\"cats\",\"basics\"],"
         "\"removed\":[]}\n",
         ""},
        {[&] { server.removePack("cats"); }, 0,
         "{\"failures\":{\"broken\":\"Sticker pack broken: unzip failed (ditto exit 1)\"},"
         "\"installed\":[],\"packs\":[\"hearts\",\"basics\"],\"removed\":[\"cats\"]}\n",
         ""},
        // A catalog answer that cannot be read removes nothing.
        {[&] {
             server.injectFault("/api/stickers/catalog", Fault{200, "[not json"});
         },
         1, "", "error: Unexpected data from the server: "},
        {[&] { server.injectFault("/api/stickers/catalog", Fault{401}); }, 1, "",
         "error: Not signed in to this room any more.\n"},
    };
    for (const auto &c : cases) {
        // In the second case hearts is already on disk from the first, so "installed" is empty,
        // cats is reported as removed, and broken is tried and fails again. The built-in basics
        // stays listed throughout without ever counting as installed.
        c.before();
        const DriverRun outcome = runSync(common);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
        EXPECT_EQ(outcome.out, c.out);
        if (c.err.empty())
            EXPECT_EQ(outcome.err, "");
        else
            EXPECT_EQ(outcome.err.substr(0, c.err.size()), c.err);
        // The path is pack id, then catalog version, here hearts at 2. Checking it after each case
        // shows that neither removing cats nor a failed catalog request costs the user a good
        // pack.
        EXPECT_TRUE(QFileInfo::exists(stickers + "/hearts/2/pack.json"));
    }
    // Leaving out the other options exits with 2, distinct from the 1 of a sync that failed.
    EXPECT_EQ(runSync({"--dir", stickers}).exitCode, 2);
}
