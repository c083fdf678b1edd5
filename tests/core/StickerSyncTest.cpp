// Catalog syncs of the sticker store with real archives, real folders and, at the end, the test
// pairing server over loopback.
#include "core/net/APIClient.h"
#include "core/stickers/StickerCache.h"
#include "core/stickers/StickerCacheError.h"

#include "support/CommittedArchive.h"
#include "support/StickerFixtures.h"
#include "support/TestPairingServer.h"
#include "support/WaitUntil.h"
#include "support/ZipWriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

using namespace pomelet;
using pomelet::test::committedArchive;
using pomelet::test::manifestJson;
using pomelet::test::packZip;
using pomelet::test::waitUntil;
using pomelet::test::writeFile;
using pomelet::test::zipArchive;

namespace {

// Hidden names are included so that digest files and leftover staging folders show up in the
// comparisons. A folder that does not exist gives an empty list, the same as an empty one.
QStringList entries(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// The digest is that of the given bytes, so the entry passes the checksum test exactly when the
// same archive is served.
CatalogEntry entryFor(const std::string &id, std::int64_t version, const QByteArray &zip)
{
    return {id, id, version, StickerCache::sha256Hex(zip), "/packs/" + id + ".zip", false};
}

// Every file of that name anywhere below the folder, as paths relative to it.
QStringList filesNamed(const QString &folder, const QString &name)
{
    QStringList found;
    QDirIterator it(folder, {name}, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.push_back(QDir(folder).relativeFilePath(it.next()));
    return found;
}

// Holds the downloads of a sync on its thread until opened. Opens itself when it goes, so that
// a test that ends early cannot leave the store's destructor waiting for a held sync.
class DownloadGate
{
public:
    ~DownloadGate() { open(); }

    // The returned function shares the state and does not refer to the gate itself, so a download
    // still waiting on the sync's thread stays valid after the gate is gone.
    StickerCache::Download hold(StickerCache::Download inner) const
    {
        return [state = m_state, inner = std::move(inner)](const CatalogEntry &entry) {
            // Set before the wait begins. Once a test sees it, the sync is inside a download and
            // stays there until the gate opens.
            state->reached = true;
            // After the opening this returns at once, so later downloads through the same gate are
            // not held.
            state->opened.wait();
            return inner(entry);
        };
    }
    bool reached() const { return m_state->reached; }
    void open()
    {
        // A promise accepts its value only once and throws on a second try. The guard lets a test
        // open the gate and the destructor do so again.
        std::call_once(m_state->once, [this] { m_state->promise.set_value(); });
    }

private:
    struct State
    {
        // Written on the sync's thread and read by the test, hence atomic.
        std::atomic<bool> reached = false;
        std::promise<void> promise;
        // Initialised from the promise, so it has to be declared after it.
        std::shared_future<void> opened = promise.get_future().share();
        std::once_flag once;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

class StickerSync : public ::testing::Test
{
protected:
    QString stickers() const { return temp.filePath("stickers"); }
    QString downloads() const { return temp.filePath("downloads"); }

    // Serves archives by pack id from a local folder, the way the REST download hands them.
    StickerCache::Download serve()
    {
        QDir().mkpath(downloads());
        // Runs on the sync's thread and uses members of the fixture, which must therefore outlive
        // any running sync.
        return [this](const CatalogEntry &entry) -> std::string {
            QByteArray zip;
            {
                // The lock covers the list of calls and the map of archives. The archive is copied
                // out under it, and the file is written after it is released.
                const std::lock_guard lock(mutex);
                // Noted before the lookup, so downloads that fail are counted as well.
                calls.push_back(entry.id);
                const auto found = archives.find(entry.id);
                if (found == archives.end())
                    throw APIError::http(404, "No such pack.");
                zip = found->second;
            }
            // A fresh name each time keeps two downloads of the same pack from writing to one
            // file. The store deletes the file when it is finished with it, which the tests check
            // by listing this folder.
            const QString path = downloads() + "/" + QUuid::createUuid().toString() + ".zip";
            writeFile(path, zip);
            return path.toStdString();
        };
    }

    // Runs one sync to its end and returns its report. Without a download function it serves from
    // the archives map.
    StickerSyncReport sync(StickerCache &cache, const std::vector<CatalogEntry> &catalog,
                           StickerCache::Download download = {})
    {
        std::optional<StickerSyncReport> report;
        cache.sync(catalog, download ? download : serve(), nullptr,
                   [&](StickerSyncReport r) { report = std::move(r); });
        EXPECT_TRUE(waitUntil([&] { return report.has_value(); }, 20000));
        // After a timeout the failed expectation is already recorded, and the empty report lets
        // the test go on without reading a missing value.
        return report.value_or(StickerSyncReport{});
    }

    // Handed out through a pointer so that a test can replace the store or destroy it at a chosen
    // moment.
    std::unique_ptr<StickerCache> store(const std::vector<std::string> &builtins = {})
    {
        return std::make_unique<StickerCache>(stickers().toStdString(), builtins,
                                              SemVer{1, 0, 0, std::nullopt});
    }

    // A test's store is a local variable and is destroyed before these members, so a download
    // still running at that point can use them.
    QTemporaryDir temp;
    std::mutex mutex;
    std::map<std::string, QByteArray> archives;
    std::vector<std::string> calls;
};

} // namespace

TEST_F(StickerSync, installsUpdatesAndRemovesDownloadedPacks)
{
    writeFile(temp.filePath("builtin/z/pack.json"), manifestJson("z", "Built-in"));
    auto cache = store({temp.filePath("builtin/z").toStdString()});
    const QByteArray a1 = packZip("a", "A one", {"hi", "wave"});
    const QByteArray b1 = packZip("b", "B one");
    archives = {{"a", a1}, {"b", b1}};

    // The catalog lists b before a, and both the report and the later listing must keep that order
    // instead of sorting by id.
    StickerSyncReport report = sync(*cache, {entryFor("b", 1, b1), entryFor("a", 1, a1)});
    EXPECT_EQ(report, (StickerSyncReport{{"b", "a"}, {}, {}}));
    EXPECT_TRUE(report.changed());
    EXPECT_EQ(entries(stickers() + "/a"), QStringList{"1"});
    // The digest file is written next to the pack's own files. Later syncs compare it with the
    // catalog to decide whether the version is current.
    EXPECT_EQ(entries(stickers() + "/a/1"),
              (QStringList{".sha256", "cover.png", "hi.png", "pack.json", "wave.png"}));
    QFile digest(stickers() + "/a/1/.sha256");
    ASSERT_TRUE(digest.open(QIODevice::ReadOnly));
    EXPECT_EQ(digest.readAll().toStdString(), StickerCache::sha256Hex(a1));
    EXPECT_EQ(entries(downloads()), QStringList{}); // downloaded archives are deleted
    EXPECT_EQ(cache->sheetPath("a", "wave"), (stickers() + "/a/1/wave.png").toStdString());
    std::vector<std::string> listed;
    for (const LoadedPack &p : cache->packs())
        listed.push_back(p.id());
    // The built-in z is not in the catalog and therefore comes after the packs that are.
    EXPECT_EQ(listed, (std::vector<std::string>{"b", "a", "z"}));

    // An update replaces the version; a pack the catalog dropped goes.
    const QByteArray a2 = packZip("a", "A two", {"hi"});
    // Only "a" can be served now. The dropped pack b needs no download to be removed.
    archives = {{"a", a2}};
    report = sync(*cache, {entryFor("a", 2, a2)});
    // The three parts of a report are the installed ids, the removed ids and the failures by id.
    EXPECT_EQ(report, (StickerSyncReport{{"a"}, {"b"}, {}}));
    EXPECT_EQ(entries(stickers()), QStringList{"a"});
    EXPECT_EQ(entries(stickers() + "/a"), QStringList{"2"});
    EXPECT_EQ(cache->pack("a")->manifest.name, "A two");
    // Only the first version had "wave", so finding it here would mean the old manifest was still
    // in use.
    EXPECT_FALSE(cache->lookup("a", "wave").as<StickerLookup::Found>());

    // Unchanged: nothing is fetched, nothing changes.
    calls.clear();
    // Both the version and the stored digest match the catalog, so the pack is skipped before any
    // download.
    report = sync(*cache, {entryFor("a", 2, a2)});
    EXPECT_EQ(report, StickerSyncReport{});
    EXPECT_FALSE(report.changed());
    EXPECT_TRUE(calls.empty());

    // A new store in a new run finds what the last one installed.
    cache = store({temp.filePath("builtin/z").toStdString()});
    // The new store was told nothing about the earlier syncs, so its answer comes from the folders
    // alone.
    EXPECT_EQ(cache->installedVersions(), (std::map<std::string, std::int64_t>{{"a", 2}}));

    // An empty catalog removes every downloaded pack; built-in ones stay.
    report = sync(*cache, {});
    EXPECT_EQ(report, (StickerSyncReport{{}, {"a"}, {}}));
    EXPECT_EQ(entries(stickers()), QStringList{});
    ASSERT_EQ(cache->packs().size(), 1u);
    EXPECT_TRUE(cache->packs().front().isBundled);
}

TEST_F(StickerSync, aFailedPackKeepsItsInstalledVersionAndTheOthersGoOn)
{
    const QByteArray good = packZip("p", "Installed");
    const QByteArray other = packZip("other", "Other");
    // The manifest sits one level too deep. It is not searched for below the root.
    const QByteArray topFolder = zipArchive({{"p/pack.json", manifestJson("p", "P")}});
    const QByteArray badManifest = zipArchive({{"pack.json", "{\"stickers\": []}"}});
    // Unpacked into stickers/p/.staging-…: the committed archive's "stickers/../../" entry would
    // land in the pack folder, the built one's in the pack folder and in the test's own folder.
    const QByteArray slip = committedArchive("zip-slip.zip");
    const QByteArray climbing = zipArchive(
        {{"../zip-slip-evil.txt", "x"}, {"../../../zip-slip-evil.txt", "x"}, {"hi.png", "x"}});
    const QByteArray huge = committedArchive("huge-entry.zip");
    const std::string goodDigest = StickerCache::sha256Hex(good);
    // A well-formed digest of different bytes, so that the comparison fails and not the format.
    const std::string otherDigest = StickerCache::sha256Hex(QByteArray("other bytes"));

    struct Case
    {
        const char *why;
        QByteArray served; // empty: the download fails
        CatalogEntry entry;
        std::string failure;
    };
    // Rows built with entryFor carry the digest of what they serve, so they pass the checksum and
    // fail at a later step. The first two rows set their own digest to fail at the checksum
    // itself, and the last serves nothing.
    const std::vector<Case> cases = {
        {"digest mismatch",
         good,
         {"p", "p", 2, otherDigest, "/p", false},
         "Sticker pack p: checksum mismatch (expected " + otherDigest + ", got " + goodDigest +
             ")"},
        {"no digest in the catalog",
         good,
         {"p", "p", 2, "", "/p", false},
         "Sticker pack p: catalog entry has no sha256"},
        {"files inside a top folder", topFolder, entryFor("p", 2, topFolder),
         "Sticker pack p: zip has no pack.json at its root"},
        {"a manifest without id", badManifest, entryFor("p", 2, badManifest),
         "Sticker pack p: zip's pack.json is not a valid manifest"},
        {"not a zip", "garbage", entryFor("p", 2, "garbage"),
         "Sticker pack p: unzip failed (ditto exit 1)"},
        {"an entry outside the pack", slip, entryFor("p", 2, slip),
         "Sticker pack p: unzip failed (ditto exit 2)"},
        {"entries that climb out of the store", climbing, entryFor("p", 2, climbing),
         "Sticker pack p: unzip failed (ditto exit 2)"},
        {"an entry past the size limit", huge, entryFor("p", 2, huge),
         "Sticker pack p: unzip failed (ditto exit 3)"},
        {"the same version again, broken", topFolder, entryFor("p", 1, topFolder),
         "Sticker pack p: zip has no pack.json at its root"},
        {"a failed download", {}, entryFor("p", 2, good), "No such pack."},
    };
    for (const Case &c : cases) {
        QDir(stickers()).removeRecursively();
        auto cache = store();
        archives = {{"p", good}};
        // Version 1 has to be in place first, because the case is about what is left of it after a
        // failed update.
        ASSERT_EQ(sync(*cache, {entryFor("p", 1, good)}).installed, std::vector<std::string>{"p"});
        // Without its digest the installed version counts as stale, so the same version is
        // fetched again.
        QFile::remove(stickers() + "/p/1/.sha256");

        archives = {{"other", other}};
        if (!c.served.isEmpty())
            archives["p"] = c.served;
        // The failing pack comes first in the catalog, so the install of "other" proves that the
        // sync went on after the failure.
        const StickerSyncReport report = sync(*cache, {c.entry, entryFor("other", 1, other)});
        EXPECT_EQ(report, (StickerSyncReport{{"other"}, {}, {{"p", c.failure}}})) << c.why;
        EXPECT_FALSE(report.failures.empty());
        EXPECT_EQ(entries(stickers()), (QStringList{"other", "p"})) << c.why;
        // A single entry means that neither a staging folder nor a half-installed version 2 was
        // left behind.
        EXPECT_EQ(entries(stickers() + "/p"), QStringList{"1"}) << c.why;
        ASSERT_TRUE(cache->pack("p")) << c.why;
        // In the row that fetches version 1 again, this shows that the installed copy is not given
        // up before its replacement has been accepted.
        EXPECT_EQ(cache->pack("p")->manifest.name, "Installed") << c.why;
        // The downloaded archive is deleted after a failure too.
        EXPECT_EQ(entries(downloads()), QStringList{}) << c.why;
        // The search starts at the test's own folder, since the climbing entry aims above the
        // stickers folder.
        EXPECT_EQ(filesNamed(temp.path(), "zip-slip-evil.txt"), QStringList{}) << c.why;
    }
}

TEST_F(StickerSync, unsafeIdsAreThatEntrysFailureAndTouchNothing)
{
    auto cache = store();
    const QByteArray keep = packZip("keep", "Keep");
    archives = {{"keep", keep}};
    ASSERT_TRUE(sync(*cache, {entryFor("keep", 1, keep)}).changed());

    calls.clear();
    // The valid entry stays in the catalog, or the sync would remove "keep" as dropped and hide
    // what the other entries do.
    std::vector<CatalogEntry> catalog{entryFor("keep", 1, keep)};
    std::map<std::string, std::string> failures;
    for (const char *id : {"..", ".", "", "a/b", "../stickers", "keep/1"}) {
        // Digest and archive are both in order for these entries, so the id is the only possible
        // reason for the failure.
        catalog.push_back(entryFor(id, 1, keep));
        failures[id] = "Sticker pack " + std::string(id) + ": unsafe pack id";
        archives[id] = keep;
    }
    const StickerSyncReport report = sync(*cache, catalog);
    EXPECT_EQ(report, (StickerSyncReport{{}, {}, failures}));
    // The ids are refused before any download starts, and "keep" is already current.
    EXPECT_TRUE(calls.empty());
    // Nothing new may appear next to the two known folders, which is where an id such as ".."
    // would lead.
    EXPECT_EQ(entries(temp.path()), (QStringList{"downloads", "stickers"}));
    EXPECT_EQ(entries(stickers()), QStringList{"keep"});
    EXPECT_EQ(entries(stickers() + "/keep"), QStringList{"1"});
    EXPECT_EQ(entries(stickers() + "/keep/1"),
              (QStringList{".sha256", "cover.png", "hi.png", "pack.json"}));
}

TEST_F(StickerSync, theCatalogDecidesTheVersionThatStays)
{
    auto cache = store();
    const QByteArray v1 = packZip("p", "One");
    const QByteArray v2 = packZip("p", "Two");
    const QByteArray v3 = packZip("p", "Three");
    archives = {{"p", v3}};
    // An upper-case digest still matches.
    CatalogEntry upper = entryFor("p", 3, v3);
    // Hex digits mean the same in either case, so the comparison has to ignore it.
    upper.sha256 = QByteArray::fromStdString(upper.sha256).toUpper().toStdString();
    EXPECT_EQ(sync(*cache, {upper}).installed, std::vector<std::string>{"p"});

    // A leftover staging folder and a stray file go with the next install; a lower catalog
    // version replaces a higher one.
    QDir().mkpath(stickers() + "/p/.staging-leftover/x");
    writeFile(stickers() + "/p/stray", "x");
    archives = {{"p", v1}};
    // The highest version folder counts as the installed one. If version 3 stayed beside the new
    // version 1, it would still win, so the install has to clear it away.
    EXPECT_EQ(sync(*cache, {entryFor("p", 1, v1)}).installed, std::vector<std::string>{"p"});
    EXPECT_EQ(entries(stickers() + "/p"), QStringList{"1"});
    EXPECT_EQ(cache->pack("p")->manifest.name, "One");

    // The same version installed again takes the place of the copy before it.
    QFile::remove(stickers() + "/p/1/.sha256");
    // Same version but different content: the new archive needs the folder name that the old copy
    // occupies.
    const QByteArray again = packZip("p", "One again");
    archives = {{"p", again}};
    EXPECT_EQ(sync(*cache, {entryFor("p", 1, again)}).installed, std::vector<std::string>{"p"});
    EXPECT_EQ(entries(stickers() + "/p"), QStringList{"1"});
    EXPECT_EQ(cache->pack("p")->manifest.name, "One again");
    // The stored digest belongs to the new archive. With the old one, the next sync would take the
    // pack for stale and fetch it again.
    EXPECT_EQ(cache->installedChecksums().at("p"), StickerCache::sha256Hex(again));

    // Listed twice: both are installed in catalog order and the last one stays.
    std::vector<CatalogEntry> twice{entryFor("p", 2, v2), entryFor("p", 4, v1)};
    calls.clear();
    // serve finds archives by id alone, and both entries have the id p, so the right archive is
    // put in place just before each download.
    StickerCache::Download byVersion = [&, inner = serve()](const CatalogEntry &e) {
        archives["p"] = e.version == 2 ? v2 : v1;
        return inner(e);
    };
    const StickerSyncReport report = sync(*cache, twice, byVersion);
    // An id installed twice is reported twice; the report does not merge them.
    EXPECT_EQ(report.installed, (std::vector<std::string>{"p", "p"}));
    EXPECT_EQ(entries(stickers() + "/p"), QStringList{"4"});
    EXPECT_EQ(cache->pack("p")->manifest.name, "One");
}

TEST_F(StickerSync, syncsAskedForBackToBackNeverOverlap)
{
    auto cache = store();
    archives = {{"a", packZip("a", "A")}, {"b", packZip("b", "B")}};
    const std::vector<CatalogEntry> catalog{entryFor("a", 1, archives["a"]),
                                            entryFor("b", 1, archives["b"])};
    // Counted on the thread that downloads and read here at the end.
    std::atomic<int> inFlight = 0;
    std::atomic<int> mostInFlight = 0;
    StickerCache::Download slow = [&, inner = serve()](const CatalogEntry &e) {
        const int now = ++inFlight;
        mostInFlight = std::max(mostInFlight.load(), now);
        // Makes each download last long enough for a second sync running at the same time to be
        // noticed.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        std::string path = inner(e);
        --inFlight;
        return path;
    };

    std::vector<StickerSyncReport> reports;
    cache->sync(catalog, slow, nullptr, [&](StickerSyncReport r) { reports.push_back(r); });
    // Asked for while the first sync has not yet reported. It decides what is stale only when its
    // turn comes, not at the time of this call.
    cache->sync(catalog, slow, nullptr, [&](StickerSyncReport r) { reports.push_back(r); });
    ASSERT_TRUE(waitUntil([&] { return reports.size() == 2; }, 20000));
    EXPECT_EQ(reports[0], (StickerSyncReport{{"a", "b"}, {}, {}}));
    EXPECT_EQ(reports[1], StickerSyncReport{}); // found the first one's installs current
    // Each pack was fetched once, so the second sync did not repeat the downloads of the first.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(mostInFlight.load(), 1);
}

TEST_F(StickerSync, aRemovalAskedDuringASyncWaitsForIt)
{
    auto cache = store();
    const QByteArray ours1 = packZip("ours", "Ours one");
    const QByteArray other = packZip("other", "Other");
    archives = {{"ours", ours1}, {"other", other}};
    ASSERT_TRUE(sync(*cache, {entryFor("ours", 1, ours1), entryFor("other", 1, other)}).changed());

    // The next sync updates "ours" and is held in its download when the removal is asked for.
    const QByteArray ours2 = packZip("ours", "Ours two");
    archives = {{"ours", ours2}};
    // Declared after the store, so it is destroyed and opened first if the test ends early. The
    // store's destructor can then wait for the sync without hanging.
    DownloadGate gate;
    QObject asker;
    std::vector<std::string> finished;
    std::optional<StickerSyncReport> report;
    // Only "ours" has a new version. "other" is current and passes without a download, so the gate
    // is reached in the download of "ours".
    cache->sync({entryFor("ours", 2, ours2), entryFor("other", 1, other)}, gate.hold(serve()),
                &asker, [&](StickerSyncReport r) {
                    finished.push_back("sync");
                    report = std::move(r);
                });
    // Without this wait, the removal could be asked for before the sync has got as far as its
    // download.
    ASSERT_TRUE(waitUntil([&] { return gate.reached(); }));
    cache->removeDownloaded("ours", &asker, [&] {
        finished.push_back("removal");
        // By the time of the callback the index is already updated, so the asker can read the
        // result at once.
        EXPECT_FALSE(cache->pack("ours"));
    });

    // Nothing is deleted under the held sync, and reads still answer at once.
    EXPECT_FALSE(waitUntil([&] { return !finished.empty(); }, 100));
    // Still version 1: the removal has not started, and the update has not touched the installed
    // copy.
    EXPECT_EQ(entries(stickers() + "/ours"), QStringList{"1"});
    ASSERT_TRUE(cache->pack("ours"));
    EXPECT_EQ(cache->pack("ours")->manifest.name, "Ours one");

    gate.open();
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 2; }, 20000));
    EXPECT_EQ(finished, (std::vector<std::string>{"sync", "removal"}));
    // The sync reports its install of "ours" in full, although the removal behind it then deletes
    // that version.
    EXPECT_EQ(report, (StickerSyncReport{{"ours"}, {}, {}}));
    EXPECT_EQ(entries(stickers()), QStringList{"other"});
    EXPECT_EQ(cache->installedVersions(), (std::map<std::string, std::int64_t>{{"other", 1}}));
    EXPECT_FALSE(cache->pack("ours"));
    std::vector<std::string> listed;
    for (const LoadedPack &p : cache->packs())
        listed.push_back(p.id());
    EXPECT_EQ(listed, std::vector<std::string>{"other"});
}

TEST_F(StickerSync, changesAskedDuringASyncRunAfterItAndNeverShowAnOlderIndex)
{
    auto cache = store();
    const QByteArray a = packZip("a", "A");
    const QByteArray b = packZip("b", "B");
    archives = {{"a", a}};
    writeFile(downloads() + "/b.zip", b);
    const std::string bZip = (downloads() + "/b.zip").toStdString();
    CatalogEntry wrongDigest = entryFor("c", 1, b);
    // The archive is a good one, but its digest in the catalog belongs to other bytes, so this
    // install has to fail.
    wrongDigest.sha256 = StickerCache::sha256Hex(QByteArray("other bytes"));

    DownloadGate gate;
    QObject asker;
    std::vector<std::string> finished;
    cache->sync({entryFor("a", 1, a)}, gate.hold(serve()), &asker,
                [&](StickerSyncReport) { finished.push_back("sync"); });
    ASSERT_TRUE(waitUntil([&] { return gate.reached(); }));
    // Asked for before the sync installs "a": had the reload read the disk now, its index would
    // lack "a" and could be swapped in after the install's.
    cache->reload(&asker, [&] {
        finished.push_back("reload");
        EXPECT_TRUE(cache->pack("a"));
    });
    // Success is reported as an empty value, so the variable starts with a text. Otherwise a
    // callback that never came would look like a success.
    std::optional<std::string> installFailure = "not delivered";
    cache->install(entryFor("b", 1, b), bZip, &asker, [&](std::optional<std::string> failure) {
        finished.push_back("install b");
        installFailure = std::move(failure);
        // The index after this install must also contain what the earlier sync installed, not only
        // b.
        EXPECT_TRUE(cache->pack("a"));
        EXPECT_TRUE(cache->pack("b"));
    });
    std::optional<std::string> mismatch;
    // Uses the same archive file as the install before it, which works because install leaves the
    // file to its caller.
    cache->install(wrongDigest, bZip, &asker, [&](std::optional<std::string> failure) {
        finished.push_back("install c");
        mismatch = std::move(failure);
    });
    // Comes after the failed install, to show that a failure does not stop the jobs behind it.
    cache->reload(&asker, [&] { finished.push_back("last reload"); });
    EXPECT_FALSE(waitUntil([&] { return !finished.empty(); }, 100));
    // While the download is held, the pack is not installed and reads must not show it yet.
    EXPECT_FALSE(cache->pack("a"));

    // Once the main thread has seen "a", it never sees an index without it again.
    gate.open();
    bool seen = false;
    bool lostAgain = false;
    // The wait's condition also serves as the observer: each time it is checked, it takes one look
    // at the index.
    ASSERT_TRUE(waitUntil(
        [&] {
            const bool present = cache->pack("a").has_value();
            // Becomes true when the pack is missing after an earlier look had found it, and then
            // stays true.
            lostAgain = lostAgain || (seen && !present);
            seen = seen || present;
            return finished.size() == 5;
        },
        20000));
    EXPECT_FALSE(lostAgain);
    // The callbacks come in the order of the requests, the failed install included.
    EXPECT_EQ(finished, (std::vector<std::string>{"sync", "reload", "install b", "install c",
                                                  "last reload"}));
    EXPECT_EQ(installFailure, std::optional<std::string>());
    EXPECT_EQ(mismatch, "Sticker pack c: checksum mismatch (expected " + wrongDigest.sha256 +
                            ", got " + StickerCache::sha256Hex(b) + ")");
    // The failed pack c leaves no trace, while a and b both survive the last reload.
    EXPECT_EQ(cache->installedVersions(),
              (std::map<std::string, std::int64_t>{{"a", 1}, {"b", 1}}));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(bZip))); // the caller's archive stays
}

TEST_F(StickerSync, downloadsThroughTheRestClientFromTheServer)
{
    pomelet::test::TestPairingServer server;
    ASSERT_TRUE(server.listen());
    QNetworkAccessManager network;
    // Starts without a token. Creating a room supplies one, and the client used for the sync
    // carries it.
    const APIClient anonymous(server.baseURL(), std::nullopt, &network);
    std::optional<std::string> token;
    anonymous.createRoom("Ann", nullptr, [&](APIResult<CreateRoomResponse> r) {
        // Leaves only this callback when it fails. The token then stays empty, and the wait below
        // ends the test.
        ASSERT_TRUE(r.ok());
        token = r.value().token;
    });
    ASSERT_TRUE(waitUntil([&] { return token.has_value(); }));
    const APIClient client = anonymous.withToken(token);

    // The last argument marks this pack as one that needs the token; the other two are served
    // without it.
    server.addPack("hearts", packZip("hearts", "Hearts", {"wave"}), 3, true);
    server.addPack("cats", packZip("cats", "Cats"), 1);
    server.addPack("dogs", packZip("dogs", "Dogs"), 1);
    // The text inside the error body, not the status number, is what the report gives as the
    // reason.
    server.injectFault("/packs/dogs.zip", {500, R"({"error": "disk on fire"})"});
    std::optional<std::vector<CatalogEntry>> catalog;
    client.catalog(nullptr, [&](APIResult<std::vector<CatalogEntry>> r) {
        ASSERT_TRUE(r.ok());
        catalog = r.value();
    });
    ASSERT_TRUE(waitUntil([&] { return catalog.has_value(); }));

    auto cache = store();
    std::optional<StickerSyncReport> report;
    // Here the client itself takes the place of the download function.
    cache->sync(*catalog, client, nullptr, [&](StickerSyncReport r) { report = r; });
    ASSERT_TRUE(waitUntil([&] { return report.has_value(); }, 20000));
    // The packs that could be fetched are installed in the order they were added to the server.
    // The failure of "dogs" does not undo them.
    EXPECT_EQ(*report, (StickerSyncReport{{"hearts", "cats"}, {}, {{"dogs", "disk on fire"}}}));
    EXPECT_EQ(cache->installedVersions(),
              (std::map<std::string, std::int64_t>{{"cats", 1}, {"hearts", 3}}));
    EXPECT_TRUE(cache->lookup("hearts", "wave").as<StickerLookup::Found>());
    // The pack that needs the token got it; the others did not.
    const auto heartsRequests = server.requestsTo("/packs/hearts.zip");
    // Stops the test before the first request is read if there is none, and also rules out a
    // repeated download.
    ASSERT_EQ(heartsRequests.size(), 1u);
    EXPECT_EQ(heartsRequests[0].header("authorization"), "Bearer " + *token);
    EXPECT_FALSE(server.requestsTo("/packs/cats.zip").at(0).header("authorization"));
}

TEST_F(StickerSync, closingTheStoreDuringADownloadDoesNotHang)
{
    pomelet::test::TestPairingServer server;
    ASSERT_TRUE(server.listen());
    QNetworkAccessManager network;
    const APIClient client(server.baseURL(), std::nullopt, &network);
    const QByteArray zip = packZip("slow", "Slow");
    server.addPack("slow", zip, 1);
    server.injectFault("/packs/slow.zip", {0, {}, {}, 0, true});

    auto cache = store();
    std::optional<StickerSyncReport> delivered;
    // Lives longer than the store, so there is still someone to receive the report after the store
    // is closed.
    QObject asker;
    cache->sync({entryFor("slow", 1, zip)}, client, &asker,
                [&](StickerSyncReport report) { delivered = std::move(report); });
    // The request has to be on its way first; otherwise the store could close before the download
    // had started.
    ASSERT_TRUE(waitUntil([&] { return !server.requestsTo("/packs/slow.zip").empty(); }));
    const auto started = std::chrono::steady_clock::now();
    cache.reset(); // the main thread waits here, so the download cannot finish
    // The destructor waits for the sync, and the sync waits for a download that needs this thread.
    // Closing must therefore break off the download, or the two would wait for each other.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // The broken-off pack leaves no version folder for a later store to take for an install.
    EXPECT_FALSE(QFileInfo::exists(stickers() + "/slow/1"));
    // The sync still ran to its end, and its asker still gets the report.
    ASSERT_TRUE(waitUntil([&] { return delivered.has_value(); }));
    // Closing counts as an ordinary failure of the pack being fetched, with its own text.
    EXPECT_EQ(*delivered, (StickerSyncReport{{}, {}, {{"slow", "the sticker store is closing"}}}));
}
