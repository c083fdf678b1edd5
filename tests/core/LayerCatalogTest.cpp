/*
 * Checks the catalog of drawable layers: how it is read from JSON, written, loaded from a file and
 * used to clean a recipe. Each layer kind has its own list of items with an id and a name, and the
 * reader accepts several shapes and key spellings for it. Unusable parts inside the document are
 * skipped, whereas a root that is not an object, or a file that cannot be read, raises an
 * exception. sanitized then checks a recipe's choices against these lists.
 */
#include "core/records/LayerCatalog.h"
#include "core/records/FileReadError.h"
#include "core/records/PomeletJSON.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pomelet;

namespace {

using Items = std::vector<LayerItem>;

LayerCatalog readCatalog(const char *document)
{
    return PomeletJSON::decode<LayerCatalog>(document);
}

// The file object is destroyed on return, which flushes and closes it, so the content is on disk
// before the caller loads the path.
QString writeFile(const QTemporaryDir &dir, const char *name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

} // namespace

TEST(LayerKind, namesAndFolders)
{
    // The order must match allLayerKinds, and the loop takes its length from there, so a new kind
    // needs a name here as well.
    const char *names[] = {"bases", "eyes", "mouths", "outfits", "accessories", "held"};
    for (size_t i = 0; i < allLayerKinds.size(); ++i) {
        EXPECT_EQ(rawValue(allLayerKinds[i]), names[i]);
        EXPECT_EQ(directory(allLayerKinds[i]), names[i]);
        EXPECT_EQ(layerKindFromRawValue(names[i]), allLayerKinds[i]);
    }
    // Names are matched exactly, with no change of case and no singular form.
    EXPECT_EQ(layerKindFromRawValue("Eyes"), std::nullopt);
    EXPECT_EQ(layerKindFromRawValue("eye"), std::nullopt);
}

TEST(LayerCatalog, readerCases)
{
    struct Case
    {
        const char *why;
        const char *document;
        LayerKind kind;
        Items expected;
    };
    // Each kind is looked up under a first key and then a second, such as "bases" and "base". The
    // second is tried only if the first holds no usable list; an empty array is usable and ends
    // the search. In the "held" row a plain string serves as id and name, a missing or non-text
    // name falls back to the id, and elements without a text id are dropped, leaving four of
    // seven. Byte order puts "Zed" first because capitals precede small letters.
    const Case cases[] = {
        {"an empty array under the first key is final",
         R"({"bases": [], "base": ["cat"]})",
         LayerKind::Bases,
         {}},
        {"an unusable first key falls to the second",
         R"({"bases": null, "base": ["cat"]})",
         LayerKind::Bases,
         {{"cat", "cat"}}},
        {"a number under the first key falls to the second",
         R"({"bases": 3, "base": ["cat"]})",
         LayerKind::Bases,
         {{"cat", "cat"}}},
        {"object shape sorts by id in byte order",
         R"({"eyes": {"sleepy": "Sleepy", "dot": "Dot", "Zed": ""}})",
         LayerKind::Eyes,
         {{"Zed", ""}, {"dot", "Dot"}, {"sleepy", "Sleepy"}}},
        {"an object with one non-text value is rejected whole",
         R"({"eyes": {"dot": "Dot", "odd": 1}})",
         LayerKind::Eyes,
         {}},
        {"a rejected object falls to the second key",
         R"({"mouths": {"odd": 1}, "mouth": {"smile": "Smile"}})",
         LayerKind::Mouths,
         {{"smile", "Smile"}}},
        {"bad elements are dropped one by one",
         R"({"held": ["cup", 5, {"name": "x"}, {"id": "flag", "name": 3},
                     {"id": "bone", "name": null}, {"id": 7}, {"id": "ball", "name": "Ball"}]})",
         LayerKind::Held,
         {{"cup", "cup"}, {"flag", "flag"}, {"bone", "bone"}, {"ball", "Ball"}}},
        {"the second held key", R"({"helds": ["cup"]})", LayerKind::Held, {{"cup", "cup"}}},
        {"empty texts stay",
         R"({"outfits": ["", {"id": "cape", "name": ""}]})",
         LayerKind::Outfits,
         {{"", ""}, {"cape", ""}}},
        {"repeats stay",
         R"({"accessory": ["bow", "bow"]})",
         LayerKind::Accessories,
         {{"bow", "bow"}, {"bow", "bow"}}},
        {"unknown keys are ignored",
         R"({"hats": ["top"], "accessorys": ["x"]})",
         LayerKind::Accessories,
         {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readCatalog(c.document).items(c.kind), c.expected) << c.why;
    EXPECT_EQ(readCatalog("{}"), LayerCatalog{});
    for (const char *bad : {"[]", "\"bases\"", "null"})
        EXPECT_THROW(readCatalog(bad), DecodingError) << bad;
}

TEST(LayerCatalog, itemsOfEachKindAndTheWriter)
{
    // Each list has different ids, so a kind mapped to the wrong list would show. "hat" has an
    // empty name to check that the round trip keeps it instead of putting the id in its place.
    const LayerCatalog catalog{{{"cat", "Cat"}},
                               {{"dot", "Dot"}},
                               {{"smile", "Smile"}},
                               {{"cape", "Cape"}},
                               {{"bow", "Bow"}, {"hat", ""}},
                               {{"cup", "Cup"}}};
    EXPECT_EQ(catalog.items(LayerKind::Bases), catalog.bases);
    EXPECT_EQ(catalog.items(LayerKind::Eyes), catalog.eyes);
    EXPECT_EQ(catalog.items(LayerKind::Mouths), catalog.mouths);
    EXPECT_EQ(catalog.items(LayerKind::Outfits), catalog.outfits);
    EXPECT_EQ(catalog.items(LayerKind::Accessories), catalog.accessories);
    EXPECT_EQ(catalog.items(LayerKind::Held), catalog.held);
    EXPECT_EQ(PomeletJSON::decode<LayerCatalog>(PomeletJSON::encodePretty(catalog.toJson())),
              catalog);
    // Empty lists are written out as [] rather than left out.
    EXPECT_EQ(PomeletJSON::encodeCompact(LayerCatalog{}.toJson()),
              R"({"accessories":[],"bases":[],"eyes":[],"held":[],"mouths":[],"outfits":[]})");
    EXPECT_EQ(PomeletJSON::encodeCompact(LayerItem{"a", "A"}.toJson()), R"({"id":"a","name":"A"})");
}

TEST(LayerCatalog, loadPassesFailuresOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(LayerCatalog::load(writeFile(dir, "catalog.json", R"({"base": ["cat"]})")).bases,
              (Items{{"cat", "cat"}}));
    // A missing file and an empty one fail differently: the first cannot be read, the second is
    // read but holds no JSON.
    EXPECT_THROW(LayerCatalog::load(dir.filePath("missing.json")), FileReadError);
    EXPECT_THROW(LayerCatalog::load(writeFile(dir, "empty.json", "")), DecodingError);
    EXPECT_THROW(LayerCatalog::load(writeFile(dir, "list.json", "[]")), DecodingError);
}

TEST(LayerCatalog, sanitizedKeepsOnlyListedIds)
{
    const LayerCatalog catalog{{{"cat", ""}, {"fox", ""}},
                               {{"dot", ""}},
                               {{"smile", ""}},
                               {{"cape", ""}},
                               {{"bow", ""}},
                               {{"cup", ""}}};
    // The recipe mixes listed and unlisted ids. "Cape" differs from the listed "cape" only in
    // case, which is enough to be rejected.
    Recipe recipe = Recipe::defaultRecipe();
    recipe.base = "dragon";
    recipe.eyes = "laser";
    recipe.mouth = "smile";
    recipe.outfit = "Cape";
    recipe.held = "cup";
    recipe.accessory = {"bow", "crown", "bow"};
    recipe.name = "Mo";

    const Recipe out = sanitized(recipe, catalog);
    // The base falls back to the first listed one, "cat", whereas other unlisted single choices
    // are cleared.
    EXPECT_EQ(out.base, "cat");
    EXPECT_EQ(out.eyes, std::nullopt);
    EXPECT_EQ(out.mouth, "smile");
    EXPECT_EQ(out.outfit, std::nullopt);
    EXPECT_EQ(out.held, "cup");
    // The accessories are filtered in order, so "crown" goes and the repeated "bow" stays twice.
    EXPECT_EQ(out.accessory, (std::vector<std::string>{"bow", "bow"}));
    EXPECT_EQ(out.palette, recipe.palette);
    EXPECT_EQ(out.name, "Mo");
    EXPECT_EQ(recipe.base, "dragon"); // the original is untouched

    recipe.base = "fox";
    EXPECT_EQ(sanitized(recipe, catalog).base, "fox");
    // With no bases listed there is nothing to fall back to, so the base is kept as it is. The
    // other choices are still dropped, since none of them is listed.
    const Recipe withoutBases = sanitized(recipe, LayerCatalog{});
    EXPECT_EQ(withoutBases.base, "fox");
    EXPECT_EQ(withoutBases.mouth, std::nullopt);
    EXPECT_TRUE(withoutBases.accessory.empty());
}
