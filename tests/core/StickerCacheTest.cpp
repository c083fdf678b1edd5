// The sticker store's reads: the folder layout, the index, the listing order and lookups.
#include "core/stickers/StickerCache.h"

#include "support/StickerFixtures.h"
#include "support/TestPairingServer.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace pomelet;
using pomelet::test::manifestJson;
using pomelet::test::writeFile;
using pomelet::test::writePackFolder;

namespace {

// The store holds each pack's minimum version against this one: a minimum of 1.2.0 is still met, a
// minimum of 1.3.0 is not.
const SemVer appVersion{1, 2, 0, std::nullopt};

// Each test gets its own temporary folder, with downloads under stickers/folder/version and
// built-in packs under builtin/name. Packs are normally written before the store is built. One
// test writes a pack later and has to call reload before the store can find it.
class StickerStore : public ::testing::Test
{
protected:
    QString stickers() const { return temp.filePath("stickers"); }
    QString builtinFolder(const QString &name) const { return temp.filePath("builtin/" + name); }
    // Writes a downloaded pack's version folder.
    void download(const QString &folder, const QString &version, const QByteArray &manifest,
                  const std::optional<std::string> &digest = std::nullopt)
    {
        writePackFolder(stickers() + "/" + folder + "/" + version, manifest, digest);
    }
    // Builds a store over what is on disk at the time of the call. A folder named here need not
    // hold a readable pack, and a pack written under builtin but not named here stays unknown to
    // the store.
    StickerCache store(const std::vector<QString> &builtins = {}) const
    {
        std::vector<std::string> folders;
        for (const QString &name : builtins)
            folders.push_back(builtinFolder(name).toStdString());
        return StickerCache(stickers().toStdString(), folders, appVersion);
    }
    // Keeps the listing order, so comparing the result checks the sorting as well as the contents.
    // The ids come from the manifests, which can differ from the folder names the store looks
    // packs up by.
    static std::vector<std::string> ids(const std::vector<LoadedPack> &packs)
    {
        std::vector<std::string> result;
        for (const LoadedPack &p : packs)
            result.push_back(p.id());
        return result;
    }
    static std::vector<std::string> names(const std::vector<LoadedPack> &packs)
    {
        std::vector<std::string> result;
        for (const LoadedPack &p : packs)
            result.push_back(p.manifest.name);
        return result;
    }

    // The folder goes with the fixture, so no test sees packs written by another.
    QTemporaryDir temp;
};

// Sets the catalog order the way a sync does, with every pack already current.
void syncOrder(StickerCache &cache, const std::vector<std::string> &order)
{
    std::vector<CatalogEntry> catalog;
    // Copying the installed version and digest into each entry makes it match what is on disk,
    // which is why the sync has nothing to download and only takes over the order.
    const std::map<std::string, std::int64_t> versions = cache.installedVersions();
    const std::map<std::string, std::string> digests = cache.installedChecksums();
    for (const std::string &id : order) {
        const auto version = versions.find(id);
        const auto digest = digests.find(id);
        // A pack written without a digest file is missing from the checksums, so the order can
        // name only packs downloaded with one. The assertion leaves this helper, not the test that
        // called it.
        ASSERT_TRUE(version != versions.end() && digest != digests.end()) << id;
        catalog.push_back({id, id, version->second, digest->second, "/packs/" + id, false});
    }
    bool done = false;
    cache.sync(
        catalog,
        [](const CatalogEntry &) -> std::string { throw std::logic_error("nothing to fetch"); },
        nullptr,
        [&](StickerSyncReport report) {
            // The empty report also demands that the order names every downloaded pack, since a
            // sync removes those the catalog leaves out.
            EXPECT_EQ(report, StickerSyncReport{});
            done = true;
        });
    // The report arrives later through the callback, which writes to a local variable of this
    // function, so the wait must come before the return.
    ASSERT_TRUE(pomelet::test::waitUntil([&] { return done; }));
}

// As long as a SHA-256 digest in hex. No archive is involved in these tests, so the store only has
// to hand the text back and compare it with the catalog's copy.
const std::string digestA(64, 'a');

// Changes of the store are jobs of its queue; these wait for them.
void removeDownloaded(StickerCache &cache, const std::string &id)
{
    // The removal has not necessarily run when the call returns. Without the wait, a test could
    // look at the folder or the index too early.
    bool done = false;
    cache.removeDownloaded(id, nullptr, [&] { done = true; });
    ASSERT_TRUE(pomelet::test::waitUntil([&] { return done; })) << id;
}

void reload(StickerCache &cache)
{
    bool done = false;
    cache.reload(nullptr, [&] { done = true; });
    ASSERT_TRUE(pomelet::test::waitUntil([&] { return done; }));
}

} // namespace

TEST_F(StickerStore, isEmptyWithoutFoldersAndPacks)
{
    const StickerCache cache = store();
    EXPECT_TRUE(cache.packs(true).empty());
    // An unknown pack is a result of its own, apart from a known pack that lacks the sticker. Both
    // advise a catalog refresh.
    EXPECT_EQ(cache.lookup("hearts", "hi"), StickerLookup{StickerLookup::UnknownPack{}});
    EXPECT_TRUE(cache.lookup("hearts", "hi").shouldRefreshCatalog());
    EXPECT_TRUE(cache.installedVersions().empty());
    EXPECT_FALSE(QFileInfo::exists(stickers())); // reading creates nothing
}

TEST_F(StickerStore, installedVersionIsTheHighestVersionFolderWithAManifest)
{
    struct Case
    {
        // Folder names created under the pack p, with a pack.json in these and none in those of
        // the next field.
        std::vector<const char *> withManifest;
        std::vector<const char *> withoutManifest;
        std::optional<std::int64_t> installed;
        const char *why;
    };
    // As text "3" sorts after "12", so only a numeric comparison picks 12. "+5" reads as the
    // number 5, but the manifest is then looked for in the folder "5", so one stored in "+5" alone
    // is not found. "007" fails the same way because there is no folder "7", which leaves -2 as
    // the highest version.
    const Case cases[] = {
        {{"3", "12"}, {}, 12, "numeric order, not text order"},
        {{"3"}, {"12"}, 3, "a version without pack.json does not count"},
        {{"+5"}, {"5"}, std::nullopt, "+5 counts only through the plain folder 5"},
        {{"+5", "5"}, {}, 5, "the plain folder holds the manifest"},
        {{"007", "-2"}, {}, -2, "a leading zero is not the plain form; negatives are versions"},
        {{".staging-x", "1.5", "v2", " 4", ""}, {}, std::nullopt, "no number"},
        {{"99999999999999999999", "2"}, {}, 2, "beyond 64 bits"},
    };
    for (const Case &c : cases) {
        // Folders of the case before would take part in the choice: the first case's 12 would beat
        // the 3 that the second case expects.
        QDir(stickers()).removeRecursively();
        // The empty version name puts a manifest straight into the pack folder, which must not
        // count as an installed version.
        for (const char *version : c.withManifest)
            download("p", version, manifestJson("p", "P"));
        for (const char *version : c.withoutManifest)
            QDir().mkpath(stickers() + "/p/" + version);
        // A new store for each case, so that the answer comes from the folders just written and
        // not from an earlier index.
        const auto versions = store().installedVersions();
        // Comparing the whole map also proves that no second pack turned up. A pack without a
        // usable version is left out of the map instead of being listed with some default number.
        if (c.installed) {
            EXPECT_EQ(versions, (std::map<std::string, std::int64_t>{{"p", *c.installed}}))
                << c.why;
        } else {
            EXPECT_TRUE(versions.empty()) << c.why;
        }
    }
}

TEST_F(StickerStore, skipsHiddenFoldersFilesAndLinks)
{
    // The manifest id has no dot, so only the folder name can be the reason for skipping this
    // pack.
    download(".hidden", "1", manifestJson("hidden", "Hidden"));
    download("real", "1", manifestJson("real", "Real"));
    writeFile(stickers() + "/stray.txt", "x");
    // A linked pack folder, a linked version folder and a linked manifest are not installs.
    download("elsewhere", "1", manifestJson("linked", "Linked"));
    // The complete pack is moved out of the store before it is linked. The links then lead to a
    // valid pack, so being a link is the only thing that can rule them out.
    QFile::rename(stickers() + "/elsewhere", temp.filePath("elsewhere"));
    QFile::link(temp.filePath("elsewhere"), stickers() + "/linked");
    // Here the pack folder is real and only its version is a link.
    QDir().mkpath(stickers() + "/versionlink");
    QFile::link(temp.filePath("elsewhere/1"), stickers() + "/versionlink/1");
    // Here the pack and version folders are both real, and only the manifest is a link.
    QDir().mkpath(stickers() + "/manifestlink/1");
    QFile::link(temp.filePath("elsewhere/1/pack.json"), stickers() + "/manifestlink/1/pack.json");

    const StickerCache cache = store();
    // The index and the listing are checked separately, and both must know nothing but the one
    // real pack.
    EXPECT_EQ(cache.installedVersions(), (std::map<std::string, std::int64_t>{{"real", 1}}));
    EXPECT_EQ(ids(cache.packs()), std::vector<std::string>{"real"});
}

TEST_F(StickerStore, downloadedPacksReplaceBuiltinOnesUntilRemoved)
{
    writePackFolder(builtinFolder("hearts"), manifestJson("hearts", "Built-in hearts"));
    // A built-in pack that cannot be read is passed over and does not stop the packs after it from
    // loading.
    writePackFolder(builtinFolder("broken"), "not json");
    writePackFolder(builtinFolder("cats"), manifestJson("cats", "Built-in cats"));
    download("hearts", "2", manifestJson("hearts", "Downloaded hearts"));
    // Well-formed JSON, but without the id that a manifest needs, so the download cannot be used.
    download("cats", "1", "{\"name\": \"no id\"}");

    StickerCache cache = store({"hearts", "broken", "cats"});
    const std::optional<LoadedPack> hearts = cache.pack("hearts");
    ASSERT_TRUE(hearts);
    EXPECT_EQ(hearts->manifest.name, "Downloaded hearts");
    EXPECT_FALSE(hearts->isBundled);
    // A downloaded pack's directory is its version folder, and the paths of its sheets are built
    // on that. A built-in pack has no version level.
    EXPECT_EQ(hearts->directory, (stickers() + "/hearts/2").toStdString());
    // An unreadable download leaves the built-in pack of its id in place.
    ASSERT_TRUE(cache.pack("cats"));
    EXPECT_TRUE(cache.pack("cats")->isBundled);
    // The downloaded hearts pack stands in for the built-in one instead of appearing beside it,
    // and the broken pack does not appear at all.
    EXPECT_EQ(names(cache.packs()),
              (std::vector<std::string>{"Built-in cats", "Downloaded hearts"}));

    // Removal deletes the whole pack folder with its versions. The same store then offers the
    // built-in pack again, without being rebuilt.
    removeDownloaded(cache, "hearts");
    EXPECT_FALSE(QFileInfo::exists(stickers() + "/hearts"));
    ASSERT_TRUE(cache.pack("hearts"));
    EXPECT_EQ(cache.pack("hearts")->manifest.name, "Built-in hearts");
    EXPECT_EQ(cache.pack("hearts")->directory, builtinFolder("hearts").toStdString());

    // Ids that are not one plain name never become a path.
    download("keep", "1", manifestJson("keep", "Keep"));
    // The folder was written without the store's knowledge, so its index lacks "keep" until it
    // reads the disk again.
    reload(cache);
    // Joined to the stickers folder, ".." would be its parent, "." and the empty id the folder
    // itself, and "keep/1" one version of a pack. The removal must still call back for such an id,
    // or the wait in the helper fails.
    for (const char *id : {"..", ".", "", "keep/1", "../stickers"})
        removeDownloaded(cache, id);
    EXPECT_TRUE(cache.pack("keep"));
    EXPECT_TRUE(QFileInfo::exists(stickers() + "/keep/1/pack.json"));
}

TEST_F(StickerStore, indexesADownloadedPackUnderItsFolderName)
{
    // Folder name and manifest id differ on purpose. Both packs carry a digest because syncOrder
    // needs one for every pack it names.
    download("folder", "1", manifestJson("manifest-id", "M"), digestA);
    download("b", "1", manifestJson("b", "B"), digestA);
    StickerCache cache = store();
    ASSERT_TRUE(cache.pack("folder"));
    EXPECT_EQ(cache.pack("folder")->id(), "manifest-id");
    // The id in the manifest is no key for a downloaded pack; only the folder name finds it.
    EXPECT_FALSE(cache.pack("manifest-id"));
    EXPECT_TRUE(cache.lookup("folder", "hi").as<StickerLookup::Found>());
    // Its place in the list follows its manifest id.
    syncOrder(cache, {"b", "folder"});
    EXPECT_EQ(ids(cache.packs()), (std::vector<std::string>{"b", "manifest-id"}));
}

TEST_F(StickerStore, listsInCatalogOrderThenByName)
{
    // Only these two are downloads, so only they can be named in a catalog order. The built-in
    // packs below show where everything else is placed.
    for (const char *id : {"a", "b"})
        download(id, "1", manifestJson(id, id), digestA);
    writePackFolder(builtinFolder("c"), manifestJson("c", "c"));
    writePackFolder(builtinFolder("z"), manifestJson("z", "z"));
    writePackFolder(builtinFolder("zoo"), manifestJson("zoo", "Zoo"));
    writePackFolder(builtinFolder("apple"), manifestJson("apple", "apple"));
    writePackFolder(builtinFolder("accent"), manifestJson("accent", "\xc3\xa9")); // é
    StickerCache cache = store({"c", "z", "zoo", "apple", "accent"});

    // Before any sync: by name, code point order (upper case first).
    EXPECT_EQ(names(cache.packs()),
              (std::vector<std::string>{"Zoo", "a", "apple", "b", "c", "z", "\xc3\xa9"}));
    // The two catalog packs lead in catalog order, b before a, although their names sort the other
    // way. The remaining five follow by name: Zoo, apple, c, z and é.
    syncOrder(cache, {"b", "a"});
    EXPECT_EQ(ids(cache.packs()),
              (std::vector<std::string>{"b", "a", "zoo", "apple", "c", "z", "accent"}));
    // The first mention of a repeated id decides its place. If the last one did, a would stand at
    // position 2 and b would come first.
    syncOrder(cache, {"a", "b", "a"});
    EXPECT_EQ(ids(cache.packs()).front(), "a");
    EXPECT_EQ(ids(cache.packs())[1], "b");
}

TEST_F(StickerStore, comparesNamesByTheirCanonicalForm)
{
    // "é" written as e + combining accent sorts as the precomposed letter, after "f".
    writePackFolder(builtinFolder("decomposed"), manifestJson("decomposed", "e\xcc\x81"));
    writePackFolder(builtinFolder("f"), manifestJson("f", "f"));
    // Compared as written, the name would begin with e (U+0065) and sort before f (U+0066).
    // Composed, it is the single code point U+00E9, which comes after f.
    EXPECT_EQ(ids(store({"decomposed", "f"}).packs()),
              (std::vector<std::string>{"f", "decomposed"}));
}

TEST_F(StickerStore, leavesIncompatiblePacksOutOfTheList)
{
    // Against the app's 1.2.0, the first minimum is too high and the second is just met. The third
    // is not a version at all and therefore sets no limit.
    writePackFolder(builtinFolder("new"), manifestJson("new", "New", {"hi"}, "1.3.0"));
    writePackFolder(builtinFolder("same"), manifestJson("same", "Same", {"hi"}, "1.2.0"));
    writePackFolder(builtinFolder("word"), manifestJson("word", "Word", {"hi"}, "latest"));
    const StickerCache cache = store({"new", "same", "word"});

    EXPECT_EQ(ids(cache.packs()), (std::vector<std::string>{"same", "word"}));
    // Passing true adds the incompatible packs, sorted in among the others by name.
    EXPECT_EQ(ids(cache.packs(true)), (std::vector<std::string>{"new", "same", "word"}));
    // An incompatible pack is reported as such whether or not it has the sticker, so the missing
    // sticker gives the same answer as the existing one and asks for no refresh.
    for (const char *sticker : {"hi", "missing"}) {
        const StickerLookup lookup = cache.lookup("new", sticker);
        ASSERT_TRUE(lookup.as<StickerLookup::Incompatible>()) << sticker;
        EXPECT_FALSE(lookup.shouldRefreshCatalog());
        EXPECT_FALSE(lookup.sheetPath());
    }
}

TEST_F(StickerStore, looksUpStickersOfBuiltinAndDownloadedPacks)
{
    // The repeated id tests which entry wins, and the last two sheets point outside the pack
    // folder and into a subfolder of it.
    writePackFolder(builtinFolder("hearts"),
                    R"({"id": "hearts", "stickers": [
                          {"id": "wave", "sheet": "first.png"},
                          {"id": "wave", "sheet": "second.png"},
                          {"id": "escape", "sheet": "../../secret.png"},
                          {"id": "nested", "sheet": "sheets/x.png"}]})");
    download("cats", "4", manifestJson("cats", "Cats", {"purr"}));
    const StickerCache cache = store({"hearts"});

    const StickerLookup wave = cache.lookup("hearts", "wave");
    ASSERT_TRUE(wave.as<StickerLookup::Found>());
    // The first entry of a repeated id is the one found, so second.png can never be reached
    // through a lookup.
    EXPECT_EQ(wave.as<StickerLookup::Found>()->sticker.sheet, "first.png");
    EXPECT_EQ(wave.sheetPath(), (builtinFolder("hearts") + "/first.png").toStdString());
    EXPECT_FALSE(wave.shouldRefreshCatalog());

    // The version folder, here 4, is part of the path, so a path kept from before an update no
    // longer fits the installed pack.
    EXPECT_EQ(cache.sheetPath("cats", "purr"), (stickers() + "/cats/4/purr.png").toStdString());
    EXPECT_EQ(cache.pack("cats")->coverPath(), (stickers() + "/cats/4/cover.png").toStdString());

    // A sheet that is not a plain file of the pack folder has no path at all.
    for (const char *id : {"escape", "nested"}) {
        const StickerLookup lookup = cache.lookup("hearts", id);
        // The sticker counts as found even though its sheet cannot be used. Callers must therefore
        // check the path as well as the kind of result.
        EXPECT_TRUE(lookup.as<StickerLookup::Found>()) << id;
        EXPECT_FALSE(lookup.sheetPath()) << id;
    }

    const StickerLookup missing = cache.lookup("cats", "bark");
    ASSERT_TRUE(missing.as<StickerLookup::UnknownSticker>());
    // The result carries the whole pack that was searched, equal to what pack() returns.
    EXPECT_EQ(missing.as<StickerLookup::UnknownSticker>()->pack, *cache.pack("cats"));
    EXPECT_TRUE(missing.shouldRefreshCatalog());
    // For an unknown pack the path is simply absent; nothing is thrown.
    EXPECT_FALSE(cache.sheetPath("dogs", "bark"));
}

TEST_F(StickerStore, readsStoredDigestsOnlyFromRegularUtf8Files)
{
    // White space around a digest is trimmed, here a line break and then spaces. Neither length
    // nor letter case is checked, so "ABC" is stored as it stands.
    download("line", "1", manifestJson("line", "L"), digestA + "\n");
    download("upper", "1", manifestJson("upper", "U"), "  ABC  ");
    // The byte 0xff cannot occur in UTF-8, so this file does not count as text.
    download("binary", "1", manifestJson("binary", "B"), "\xff\xfe");
    download("none", "1", manifestJson("none", "N"));
    download("linked", "1", manifestJson("linked", "K"));
    // The link leads to a perfectly good digest, so it can only be skipped for being a link.
    writeFile(temp.filePath("digest"), QByteArray::fromStdString(digestA));
    QFile::link(temp.filePath("digest"), stickers() + "/linked/1/.sha256");

    // A pack without a readable digest is missing from the map instead of having an empty text
    // there. A sync then treats its version as stale.
    EXPECT_EQ(store().installedChecksums(),
              (std::map<std::string, std::string>{{"line", digestA}, {"upper", "ABC"}}));
}
