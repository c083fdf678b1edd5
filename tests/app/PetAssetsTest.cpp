/*
 * Checks how PetAssets reads sheets, tables, base descriptions and sticker packs from a resource
 * folder, and what it gives when something is missing, broken or badly named. Most tests write
 * files through PetFixture, build a PetAssets on that folder and ask for assets by kind and id.
 * Answers are remembered, hits and misses alike, so several tests change the files after the first
 * request and expect the old answer. The order of writing and asking is therefore part of what
 * they prove.
 */
#include "app/pets/PetAssets.h"

#include "app/PetFixture.h"
#include "app/QtPrinters.h"

#include <gtest/gtest.h>

using namespace pomelet;

namespace {

TEST(PetAssetsTest, unsafeIdsAreRefused)
{
    // Dots are allowed inside an id, but not two in a row or one alone. The id is a std::string so
    // that the zero byte counts: with its length of 3 given, "a\0b" stays whole, while a plain
    // literal would shrink to the acceptable "a".
    struct Case
    {
        std::string id;
        bool safe;
    } cases[] = {
        {"cap", true},          {"a.b", true},
        {"Cat_2-b", true},      {"", false},
        {"a/b", false},         {"../x", false},
        {"x..y", false},        {"..", false},
        {".", false},           {"...", false},
        {"a\nb", false},        {std::string("a\0b", 3), false},
        {"a\x7f", false},       {"tab\there", false},
        {"sp ace", false},      {"caf\xc3\xa9", false},
        {"back\\slash", false}, {"/abs", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PetAssets::isSafeID(c.id), c.safe) << c.id;
}

TEST(PetAssetsTest, withoutAFolderEveryAssetFallsBack)
{
    PetAssets assets(std::nullopt);
    EXPECT_EQ(assets.anims(), AnimsFile::builtIn());
    EXPECT_EQ(assets.catalog(), LayerCatalog{});
    EXPECT_EQ(assets.presets(), PresetsFile{});
    // Without a description the id also serves as the name, and there are no offsets.
    EXPECT_EQ(assets.baseMeta("cat"), (BaseMeta{"cat", "cat", {}, {}}));
    EXPECT_FALSE(assets.sheet(LayerKind::Bases, "cat"));
    EXPECT_TRUE(assets.bundledStickerPackDirectories().isEmpty());
}

TEST(PetAssetsTest, brokenTablesFallBackAndGoodOnesAreRead)
{
    PetFixture broken;
    // Three ways to be wrong: text that is not JSON, and valid JSON of the wrong type in the other
    // two. Each table falls back by itself.
    broken.write("pets/anims.json", "{not json");
    broken.write("pets/catalog.json", "[]");
    broken.write("presets.json", "7");
    PetAssets fallback(broken.folder());
    EXPECT_EQ(fallback.anims(), AnimsFile::builtIn());
    EXPECT_EQ(fallback.catalog(), LayerCatalog{});
    EXPECT_EQ(fallback.presets(), PresetsFile{});

    PetFixture good;
    // Width and height differ so that swapping them would show.
    good.write("pets/anims.json", R"({"frame": [16, 8], "columns": 3, "anims": []})");
    good.write("pets/catalog.json", R"({"eyes": [{"id": "dot", "name": "Dot"}]})");
    PetAssets loaded(good.folder());
    EXPECT_EQ(loaded.anims().frameWidth(), 16);
    EXPECT_EQ(loaded.anims().frameHeight(), 8);
    EXPECT_EQ(loaded.anims().columns(), 3);
    ASSERT_EQ(loaded.catalog().eyes.size(), 1u);
    EXPECT_EQ(loaded.catalog().eyes[0].id, "dot");
}

TEST(PetAssetsTest, sheetsAreReadOnceAndMissesRemembered)
{
    PetFixture res;
    // A 4 by 2 sheet with one coloured pixel at (1, 0); the rest is transparent, as checked below.
    res.writeSheet("pets/held/cap.png", PetFixture::sheet(4, 2, {{{1, 0}, QColor(10, 20, 30)}}));
    PetAssets assets(res.folder());

    const auto cap = assets.sheet(LayerKind::Held, "cap");
    ASSERT_TRUE(cap);
    EXPECT_EQ(cap->size(), QSize(4, 2));
    EXPECT_EQ(cap->format(), QImage::Format_RGBA8888);
    EXPECT_EQ(cap->pixelColor(1, 0), QColor(10, 20, 30));
    EXPECT_EQ(cap->pixelColor(0, 0).alpha(), 0);

    // Changed or added files are not looked at again in this run.
    res.writeSheet("pets/held/cap.png", PetFixture::sheet(8, 8));
    EXPECT_EQ(assets.sheet(LayerKind::Held, "cap")->size(), QSize(4, 2));
    // This first request records the miss. Only then is the file written, so a second look at the
    // disk would find it.
    EXPECT_FALSE(assets.sheet(LayerKind::Eyes, "late"));
    res.writeSheet("pets/eyes/late.png", PetFixture::sheet(4, 4));
    EXPECT_FALSE(assets.sheet(LayerKind::Eyes, "late"));
    // The same id under another kind is another sheet.
    EXPECT_FALSE(assets.sheet(LayerKind::Mouths, "cap"));
}

TEST(PetAssetsTest, unsafeIdsNeverReachTheDisk)
{
    PetFixture res;
    const QImage image = PetFixture::sheet(4, 4);
    // The files lie exactly where an unchecked id would lead: "../x" from the eyes folder reaches
    // pets/x.png, and "." plus ".png" gives "..png". A missing check would therefore return a
    // sheet instead of nothing.
    res.writeSheet("pets/eyes/x..y.png", image);
    res.writeSheet("pets/eyes/a/b.png", image);
    res.writeSheet("pets/x.png", image);
    res.writeSheet("pets/eyes/..png", image);
    res.write("pets/bases/x..y.json", R"({"id": "x..y", "name": "Sneaky"})");
    res.write("pets/x.json", R"({"name": "Outside"})");
    PetAssets assets(res.folder());
    for (const std::string id : {"x..y", "a/b", "../x", ".", ""}) {
        EXPECT_FALSE(assets.sheet(LayerKind::Eyes, id)) << id;
        EXPECT_EQ(assets.baseMeta(id), (BaseMeta{id, id, {}, {}})) << id;
    }
}

TEST(PetAssetsTest, baseMetaIsReadOnceWithItsFallbackRemembered)
{
    PetFixture res;
    res.write("pets/bases/blob.json",
              R"({"id": "blob", "name": "Blob", "head": {"idle": [[1, 2]]}})");
    PetAssets assets(res.folder());
    const BaseMeta blob = assets.baseMeta("blob");
    EXPECT_EQ(blob.name, "Blob");
    // The head offset listed for frame 0 of "idle" applies to the eyes.
    EXPECT_EQ(blob.offset(LayerKind::Eyes, "idle", 0), (PixelOffset{1, 2}));

    // The fallback is remembered too: the name stays "cat" after a file naming it "Cat" appears.
    EXPECT_EQ(assets.baseMeta("cat"), (BaseMeta{"cat", "cat", {}, {}}));
    res.write("pets/bases/cat.json", R"({"name": "Cat"})");
    EXPECT_EQ(assets.baseMeta("cat").name, "cat");
    res.write("pets/bases/blob.json", R"({"name": "Changed"})");
    EXPECT_EQ(assets.baseMeta("blob").name, "Blob");
}

TEST(PetAssetsTest, rememberedMissesAreBounded)
{
    PetFixture res;
    PetAssets assets(res.folder());
    EXPECT_FALSE(assets.sheet(LayerKind::Eyes, "first"));
    EXPECT_EQ(assets.baseMeta("first").name, "first");
    res.writeSheet("pets/eyes/first.png", PetFixture::sheet(2, 2));
    res.write("pets/bases/first.json", R"({"name": "First"})");
    // Counting from 1 leaves room for "first". With a limit of 4 the misses would be first, miss1,
    // miss2 and miss3, which fills the store without overflowing it. Sheets and descriptions are
    // filled side by side.
    for (std::size_t i = 1; i < PetAssets::missLimit; ++i) {
        assets.sheet(LayerKind::Eyes, "miss" + std::to_string(i));
        assets.baseMeta("miss" + std::to_string(i));
    }
    // Still remembered: the store holds exactly the limit.
    EXPECT_FALSE(assets.sheet(LayerKind::Eyes, "first"));
    EXPECT_EQ(assets.baseMeta("first").name, "first");
    // One more miss forgets them, so the file that appeared meanwhile is found.
    assets.sheet(LayerKind::Eyes, "one-more");
    assets.baseMeta("one-more");
    // Asking for "first" again now goes back to the disk, where both files have been waiting since
    // before the loop.
    EXPECT_TRUE(assets.sheet(LayerKind::Eyes, "first"));
    EXPECT_EQ(assets.baseMeta("first").name, "First");
}

TEST(PetAssetsTest, stickerPacksAreTheFoldersWithAManifest)
{
    PetFixture res;
    // A pack is a direct subfolder of stickers holding a file named pack.json, whatever the file
    // contains. A leading dot does not hide it, and loose files or folders without a manifest are
    // passed over.
    res.write("stickers/hearts/pack.json", "{}");
    res.write("stickers/.hidden/pack.json", "{}");
    res.write("stickers/misc/cover.png", "");
    res.write("stickers/plain", "");
    res.write("stickers/odd/pack.json/inner", ""); // a folder named pack.json is no manifest
    PetAssets assets(res.folder());
    QStringList packs = assets.bundledStickerPackDirectories();
    // The order of a directory listing is not promised, so it is sorted before comparing; the dot
    // sorts ahead of letters.
    packs.sort();
    EXPECT_EQ(packs,
              QStringList({res.folder() + "/stickers/.hidden", res.folder() + "/stickers/hearts"}));

    PetFixture empty;
    EXPECT_TRUE(PetAssets(empty.folder()).bundledStickerPackDirectories().isEmpty());
}

} // namespace
