// The controller's sticker packs against a test pairing server: the catalog refresh (install,
// unchanged, removed, failures, 401, replacement, leaving meanwhile), the Recents tab and the
// upload of the user's own picture through a chooser.
#include "app/controller/AppModel.h"

#include "support/AppModelHarness.h"
#include "support/AppModelProbe.h"
#include "support/StandardErrorCapture.h"
#include "support/StickerFixtures.h"
#include "support/TestPairingServer.h"
#include "support/WaitUntil.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

using namespace pomelet;
using pomelet::test::AppModelHarness;
using pomelet::test::StandardErrorCapture;

namespace {

// Keeps the order of the packs. The result is a copy, so a test can store it as a snapshot and
// compare it after the controller has changed its packs.
std::vector<std::string> packIDs(const std::vector<LoadedPack> &packs)
{
    std::vector<std::string> ids;
    for (const LoadedPack &pack : packs)
        ids.push_back(pack.id());
    return ids;
}

bool holds(const std::vector<LoadedPack> &packs, const std::string &id)
{
    const std::vector<std::string> ids = packIDs(packs);
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The lines of a capture that start with a prefix, without the "[pomelet] " mark.
QStringList linesStarting(const QString &log, const QString &prefix)
{
    // The mark "[pomelet] " is ten characters long, so "[pomelet] catalog: beta@2" comes back as
    // "catalog: beta@2", with the prefix still in place. Splitting at line breaks means that a raw
    // line break inside a message would show up as a separate line.
    QStringList out;
    for (const QString &line : log.split(u'\n'))
        if (line.startsWith(QStringLiteral("[pomelet] ") + prefix))
            out.append(line.mid(10));
    return out;
}

// Lets the event loop run for a while, for checks that something did not happen.
void pause(int ms)
{
    // The condition can't become true, so waitUntil() runs to its timeout and returns false, which
    // is the expected result here.
    EXPECT_FALSE(test::waitUntil([] { return false; }, ms));
}

QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A file chooser that runs something while its dialog would be open.
class ActingChooser final : public FileChooser
{
public:
    // The action runs before the answer is returned, so the caller gets a picture although its
    // state may have changed in the meantime. An empty answer stands for a cancelled dialog.
    std::optional<QString> choosePicture(const QString &) override
    {
        if (whileOpen)
            whileOpen();
        return answer;
    }
    std::function<void()> whileOpen;
    std::optional<QString> answer;
};

// Runs a paired controller against a test server and follows its refreshes through the log: a
// completed refresh writes one "catalog: " line, so the number of these lines tells a test how far
// the controller has come. pairUp() accounts for the first line, which is why the tests look for
// their own result at index 1. The capture has to exist before pairing, or that line would be
// missed.
class AppModelStickersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        harness.variables["POMELET_SERVER"] = server.baseURL();
        QImage picture(32, 32, QImage::Format_RGBA8888);
        picture.fill(Qt::blue);
        ASSERT_TRUE(picture.save(picturePath));
    }
    // Pairs a fresh controller; its first refresh (of the pairing) has finished when this returns.
    void pairUp(StandardErrorCapture &capture)
    {
        // Assigning replaces a controller from earlier in the test; the old one is destroyed only
        // after the new one has been made.
        model = harness.make();
        model->start();
        model->createRoom();
        ASSERT_TRUE(test::waitUntil([&] { return summaries(capture).size() == 1; }));
    }
    // Reads with peek() because the waits call this repeatedly while the capture is still running.
    QStringList summaries(StandardErrorCapture &capture)
    {
        return linesStarting(capture.peek(), QStringLiteral("catalog: "));
    }
    // Puts a sticker into the couple's pack past the controller, using the controller's token. A
    // test can then have "ours" in the catalog without the controller having gone through an
    // upload of its own.
    void uploadDirectly()
    {
        const APIClient client =
            harness.environment().rest(server.baseURL(), model->session()->token);
        bool done = false;
        client.uploadSticker(pngBytes(16, 16), "s.png", "image/png", std::nullopt, 1, 8, nullptr,
                             [&](APIResult<UploadStickerResponse>) { done = true; });
        ASSERT_TRUE(test::waitUntil([&] { return done; }));
    }
    // Asked directly on disk, because a pack missing from packs() could still have files left
    // behind.
    QString oursFolder() const
    {
        return harness.profileFolder(QStringLiteral("default")) + QStringLiteral("stickers/ours");
    }

    test::TestPairingServer server;
    AppModelHarness harness;
    // Declared after the server and the harness so that it is destroyed before them, as it works
    // with the harness's network and talks to the server.
    std::unique_ptr<AppModel> model;
    QTemporaryDir files;
    // Needs files above it, since its initializer asks that folder for the path.
    QString picturePath = files.filePath(QStringLiteral("picture.png"));
};

// ----------------------------------------------------------------------------------------------
// Refresh

TEST_F(AppModelStickersTest, aRefreshInstallsKeepsAndRemovesPacksAndLogsEachTime)
{
    server.addPack("alpha", test::packZip("alpha", "Alpha"), 1);
    server.addPack("beta", test::packZip("beta", "Beta"), 2);
    StandardErrorCapture capture;
    pairUp(capture);
    EXPECT_EQ(summaries(capture).at(0),
              QStringLiteral("catalog: alpha@1, beta@2; installed [alpha, beta], removed []"));
    EXPECT_TRUE(holds(model->packs(), "alpha"));
    EXPECT_TRUE(holds(model->packs(), "beta"));
    EXPECT_TRUE(holds(model->packs(), "sweethearts")); // the built-in packs stay

    // The server announces an update although nothing changed. The refresh still runs and logs,
    // but both packs are at the listed versions, so nothing is installed or removed.
    server.notifyCatalogUpdated();
    ASSERT_TRUE(test::waitUntil([&] { return summaries(capture).size() == 2; }));
    EXPECT_EQ(summaries(capture).at(1),
              QStringLiteral("catalog: alpha@1, beta@2; installed [], removed []"));

    server.removePack("alpha");
    // gamma is listed by the server but its download can't be unpacked. It therefore appears in
    // the catalog part of the summary and not under installed, gets one error line, and doesn't
    // stop the removal of alpha.
    server.addPack("gamma", QByteArray("no zip at all"), 1);
    int published = 0;
    // Connected only now, so the count covers the third refresh alone: its changes have to be
    // published together in one signal.
    QObject::connect(model.get(), &AppModel::packsChanged, [&] { ++published; });
    AppModelProbe(*model).refreshCatalog();
    ASSERT_TRUE(test::waitUntil([&] { return summaries(capture).size() == 3; }));
    EXPECT_EQ(summaries(capture).at(2),
              QStringLiteral("catalog: beta@2, gamma@1; installed [], removed [alpha]"));
    EXPECT_EQ(published, 1);
    EXPECT_FALSE(holds(model->packs(), "alpha"));
    const QString log = capture.text();
    EXPECT_EQ(linesStarting(log, QStringLiteral("catalog_updated")),
              QStringList{QStringLiteral("catalog_updated received; refreshing stickers")});
    const QStringList failures = linesStarting(log, QStringLiteral("error: sticker pack "));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].startsWith(QStringLiteral("error: sticker pack gamma: ")));
}

TEST_F(AppModelStickersTest, aNewerRefreshReplacesTheRunningOne)
{
    StandardErrorCapture capture;
    pairUp(capture);
    // Added after the pairing refresh, so alpha can only have been installed by one of the two
    // refreshes below.
    server.addPack("alpha", test::packZip("alpha", "Alpha"), 1);
    server.injectFault("/api/stickers/catalog", test::Fault{.delayMs = 300});
    // The first request takes the 300 ms delay and the second is answered promptly, so the newer
    // result arrives first. The pause of 500 ms then gives the older one time to arrive; it must
    // not add a summary or an error.
    AppModelProbe(*model).refreshCatalog();
    AppModelProbe(*model).refreshCatalog();
    ASSERT_TRUE(test::waitUntil([&] { return summaries(capture).size() == 2; }));
    EXPECT_EQ(summaries(capture).at(1),
              QStringLiteral("catalog: alpha@1; installed [alpha], removed []"));
    EXPECT_TRUE(holds(model->packs(), "alpha"));
    pause(500);
    EXPECT_EQ(summaries(capture).size(), 2); // the first answer was dropped
    EXPECT_TRUE(linesStarting(capture.text(), QStringLiteral("error: ")).isEmpty());
}

TEST_F(AppModelStickersTest, a401UnpairsOnlyWhileTheSessionIsUnchanged)
{
    StandardErrorCapture capture;
    pairUp(capture);
    const Session first = *model->session();

    // Paired anew meanwhile: the old session's 401 does nothing.
    server.injectFault("/api/stickers/catalog", test::Fault{.status = 401, .delayMs = 200});
    AppModelProbe(*model).refreshCatalog();
    // Differs from the first session in the token alone, so comparing only the room or the member
    // wouldn't notice the change.
    Session other = first;
    other.token = "another";
    AppModelProbe(*model).setSession(other);
    // Longer than the 200 ms for which the 401 is held back, so the answer has arrived when the
    // session is checked.
    pause(400);
    EXPECT_EQ(model->session(), other);
    EXPECT_FALSE(model->errorMessage());

    // With the original session back and left alone during the request, the same 401 does unpair.
    AppModelProbe(*model).setSession(first);
    server.injectFault("/api/stickers/catalog", test::Fault{.status = 401});
    AppModelProbe(*model).refreshCatalog();
    ASSERT_TRUE(test::waitUntil([&] { return !model->session(); }));
    EXPECT_EQ(model->errorMessage(),
              QStringLiteral("This computer is no longer paired. Create or join a room again."));
    // One line for two 401 answers: the first, which met a different session, wasn't logged as a
    // rejection.
    EXPECT_EQ(linesStarting(capture.text(), QStringLiteral("session rejected")).size(), 1);
}

TEST_F(AppModelStickersTest, otherCatalogFailuresAreLoggedEscapedAndCut)
{
    StandardErrorCapture capture;
    pairUp(capture);
    // The text contains a line break followed by the log's own mark. Written raw, its second half
    // would look like a separate log line; escaped, it stays in one line with a backslash and an
    // n. The thousand x make the cut to 350 bytes visible.
    const std::string text = "down\n[pomelet] forged " + std::string(1000, 'x');
    server.injectFault(
        "/api/stickers/catalog",
        test::Fault{.status = 500,
                    .body = QByteArray::fromStdString(test::Json{{"error", text}}.dump())});
    AppModelProbe(*model).refreshCatalog();
    // Waits for the error line, because a failed refresh writes no summary that could be counted.
    ASSERT_TRUE(test::waitUntil([&] {
        return !linesStarting(capture.peek(), QStringLiteral("error: catalog: ")).isEmpty();
    }));
    const QStringList lines = linesStarting(capture.text(), QStringLiteral("error: catalog: "));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("error: catalog: down\\n[pomelet] forged x")));
    EXPECT_LE(lines[0].toUtf8().size(), 350);
    EXPECT_TRUE(model->session()); // still paired
}

TEST_F(AppModelStickersTest, leavingDuringASyncNeitherReinstallsTheCouplesPackNorPublishesIt)
{
    StandardErrorCapture capture;
    pairUp(capture);
    uploadDirectly();
    server.injectFault("/packs/ours.zip", test::Fault{.delayMs = 300});
    std::vector<std::vector<std::string>> publishedAfterLeaving;
    bool left = false;
    QObject::connect(model.get(), &AppModel::packsChanged, [&] {
        if (left)
            publishedAfterLeaving.push_back(packIDs(model->packs()));
    });
    AppModelProbe(*model).refreshCatalog();
    // Waits until the pack itself has been requested. By then the catalog answer has been handled
    // and the sync is running, so leaving falls into the 300 ms of the held download.
    ASSERT_TRUE(test::waitUntil([&] { return !server.requestsTo("/packs/ours.zip").empty(); }));
    model->leaveRoom();
    // Set after leaveRoom() returns, so a signal sent from within that call isn't recorded, only
    // later ones.
    left = true;
    // The sync isn't cut short: it completes and even reports ours as installed. The checks below
    // require that the pack is taken away again before anything is published.
    ASSERT_TRUE(test::waitUntil([&] { return summaries(capture).size() == 2; }));
    EXPECT_TRUE(summaries(capture).at(1).contains(QStringLiteral("installed [ours]")));
    // At least one publication has to happen, or the loop below would pass without checking
    // anything.
    ASSERT_TRUE(test::waitUntil([&] { return !publishedAfterLeaving.empty(); }));
    for (const auto &ids : publishedAfterLeaving)
        EXPECT_EQ(std::count(ids.begin(), ids.end(), "ours"), 0);
    EXPECT_FALSE(QDir(oursFolder()).exists());
    EXPECT_FALSE(model->stickerCache().pack("ours"));
}

TEST_F(AppModelStickersTest, leavingDuringTheCatalogRequestStartsNoSync)
{
    StandardErrorCapture capture;
    pairUp(capture);
    uploadDirectly();
    server.injectFault("/api/stickers/catalog", test::Fault{.delayMs = 200});
    AppModelProbe(*model).refreshCatalog();
    // The first catalog request came from pairing and the second is the one held back. Leaving at
    // this point falls before the sync, so no pack may be requested afterwards.
    ASSERT_TRUE(
        test::waitUntil([&] { return server.requestsTo("/api/stickers/catalog").size() == 2; }));
    model->leaveRoom();
    pause(400);
    EXPECT_TRUE(server.requestsTo("/packs/ours.zip").empty());
    // Still the one summary from pairing: the abandoned refresh doesn't log a result.
    EXPECT_EQ(summaries(capture).size(), 1);
    EXPECT_FALSE(QDir(oursFolder()).exists());
}

// ----------------------------------------------------------------------------------------------
// Recents

TEST_F(AppModelStickersTest, theRecentsTabSkipsWhatIsNotInstalledOrNotCompatible)
{
    test::writePackFolder(harness.profileFolder(QStringLiteral("default")) +
                              QStringLiteral("stickers/future/1"),
                          test::manifestJson("future", "Future", {"hi"}, "99.0.0"));
    // Of the five entries, gone has no installed pack, nope isn't a sticker of sweethearts, and
    // future is on disk with 99.0.0 in its manifest. That leaves hug and coffee, in the order of
    // the list. Both the list and the pack folder are written before the controller is made.
    harness.settings->setText(
        QStringLiteral("pomelet.default.recents"),
        QStringLiteral(R"([{"pack":"gone","id":"x"},{"pack":"sweethearts","id":"hug"},)"
                       R"({"pack":"future","id":"hi"},{"pack":"sweethearts","id":"nope"},)"
                       R"({"pack":"cozy-days","id":"coffee"}])"));
    model = harness.make();
    const auto recent = model->recentStickers();
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[0].first.id(), "sweethearts");
    EXPECT_EQ(recent[0].second.id, "hug");
    EXPECT_EQ(recent[1].second.id, "coffee");
    EXPECT_EQ(model->recents().size(), 5u); // the list itself stays

    // Without a partner a sticker plays on one's own pet and still enters the recents; the
    // thirteenth distinct sticker pushes the oldest out.
    model->start();
    // Copies, because the list below keeps pointers to these two packs while stickers are being
    // sent.
    const LoadedPack cozy = *model->stickerCache().pack("cozy-days");
    const LoadedPack sweet = *model->stickerCache().pack("sweethearts");
    std::vector<std::pair<const LoadedPack *, Sticker>> all;
    for (const LoadedPack *pack : {&cozy, &sweet})
        for (const Sticker &sticker : pack->manifest.stickers)
            all.emplace_back(pack, sticker);
    ASSERT_GE(all.size(), 13u);
    // Sends all[0] to all[12], and the newest goes to the front. With room for twelve, all[12] is
    // first, all[1] is last, and all[0] has dropped out.
    for (std::size_t i = 0; i < 13; ++i)
        model->sendSticker(*all[i].first, all[i].second);
    EXPECT_FALSE(model->toast());
    ASSERT_EQ(model->recents().size(), AppModel::recentsLimit);
    EXPECT_EQ(model->recents().front().id, all[12].second.id);
    EXPECT_EQ(model->recents().back().id, all[1].second.id);
}

// ----------------------------------------------------------------------------------------------
// Upload

TEST_F(AppModelStickersTest, anUploadEndsInStickerAddedAndTheCouplesPackInstalled)
{
    StandardErrorCapture capture;
    pairUp(capture);
    harness.fileChooser->answer = picturePath;
    model->importSticker();
    EXPECT_TRUE(model->isUploading());
    EXPECT_EQ(
        harness.fileChooser->messages,
        QStringList{QStringLiteral("Choose a PNG or GIF to add to your shared sticker pack")});
    ASSERT_TRUE(test::waitUntil([&] { return !model->isUploading(); }));
    EXPECT_EQ(model->toast(), QStringLiteral("Sticker added"));
    EXPECT_FALSE(model->errorMessage());
    const auto uploads = server.requestsTo("/api/stickers/ours");
    ASSERT_EQ(uploads.size(), 1u);
    // The chosen file is called picture.png, yet the request says sticker.png, so the user's own
    // file name isn't sent.
    EXPECT_TRUE(uploads[0].body.contains("filename=\"sticker.png\""));
    // A PNG file begins with the byte 0x89 and the letters PNG, so this shows that the picture
    // itself is in the body.
    EXPECT_TRUE(uploads[0].body.contains("\x89PNG"));
    // Awaited separately, as the upload can be finished before the refresh that installs the pack.
    ASSERT_TRUE(test::waitUntil([&] { return holds(model->packs(), "ours"); }));
    EXPECT_TRUE(QDir(oursFolder()).exists());
}

TEST_F(AppModelStickersTest, uploadFailuresShowInTheBannerCut)
{
    // Unpaired: the pairing text and no dialog.
    model = harness.make();
    // start() hasn't been called and no session exists, so the attempt has to end before the
    // chooser is asked; the empty message list proves that.
    model->importSticker();
    EXPECT_EQ(model->errorMessage(),
              QStringLiteral("Pair with your partner first to add custom stickers."));
    EXPECT_TRUE(harness.fileChooser->messages.isEmpty());

    StandardErrorCapture capture;
    pairUp(capture);
    // Cancelled: nothing at all.
    model->setErrorMessage(std::nullopt);
    // The chooser has no answer set yet, which counts as cancelling. The banner was cleared just
    // before, so a message found now could only come from this call.
    model->importSticker();
    EXPECT_FALSE(model->isUploading());
    EXPECT_FALSE(model->errorMessage());

    // Not a picture.
    const QString junk = files.filePath(QStringLiteral("junk.png"));
    // Has the right ending but the wrong content. The attempt fails before anything is sent, so
    // the server has no upload request.
    test::writeFile(junk, "not a picture");
    harness.fileChooser->answer = junk;
    model->importSticker();
    ASSERT_TRUE(test::waitUntil([&] { return !model->isUploading(); }));
    ASSERT_TRUE(model->errorMessage());
    EXPECT_TRUE(model->errorMessage()->startsWith(QStringLiteral("Couldn't add sticker: ")));
    EXPECT_TRUE(server.requestsTo("/api/stickers/ours").empty());

    // The server's long text is cut for the banner.
    harness.fileChooser->answer = picturePath;
    const std::string text(2000, 'w');
    server.injectFault("/api/stickers/ours", test::Fault{.status = 413,
                                                         .body = QByteArray::fromStdString(
                                                             test::Json{{"error", text}}.dump())});
    model->importSticker();
    ASSERT_TRUE(test::waitUntil([&] { return !model->isUploading(); }));
    ASSERT_TRUE(model->errorMessage());
    EXPECT_TRUE(model->errorMessage()->startsWith(QStringLiteral("Couldn't add sticker: www")));
    // The bound covers the whole banner, including the words in front of the server's text, so
    // 2000 characters can't pass uncut.
    EXPECT_LE(model->errorMessage()->size(), AppModel::bannerLimit + 1);
    EXPECT_FALSE(holds(model->packs(), "ours"));
}

TEST_F(AppModelStickersTest, anUploadWhoseRoomWasLeftIsDroppedUnsent)
{
    StandardErrorCapture capture;
    auto chooser = std::make_shared<ActingChooser>();
    chooser->answer = picturePath;
    // The controller is built by hand instead of through pairUp(), because its chooser has to be
    // replaced before construction. The test keeps its own pointer to the chooser and changes the
    // action between the two attempts.
    AppModel::Environment environment = harness.environment();
    environment.fileChooser = chooser;
    model = std::make_unique<AppModel>(environment);
    model->start();
    model->createRoom();
    ASSERT_TRUE(test::waitUntil([&] { return summaries(capture).size() == 1; }));

    // Left while the dialog was open.
    chooser->whileOpen = [&] { model->leaveRoom(); };
    // The dialog runs inside this call, so the room is already gone when the picture comes back.
    // The upload must not start, which is checked at once without a wait.
    model->importSticker();
    EXPECT_FALSE(model->isUploading());

    // Left while the picture was converted.
    chooser->whileOpen = nullptr;
    // Pairs again, as the first half ended unpaired; this pairing's refresh writes the second
    // summary.
    model->createRoom();
    ASSERT_TRUE(test::waitUntil([&] { return summaries(capture).size() == 2; }));
    model->importSticker();
    // Still uploading when the call returns, so the conversion finishes later. Leaving right here
    // falls between choosing the picture and sending it.
    EXPECT_TRUE(model->isUploading());
    model->leaveRoom();
    ASSERT_TRUE(test::waitUntil([&] { return !model->isUploading(); }));
    // Delivers events that are still queued, so that a late request or message would appear before
    // the final checks. The empty upload list covers both halves of the test.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requestsTo("/api/stickers/ours").empty());
    EXPECT_FALSE(model->errorMessage());
    EXPECT_FALSE(model->toast());
}

} // namespace
