/*
 * Checks a file of pet presets and the couple sets that group them by id. Decoding drops
 * unreadable entries one at a time and keeps the rest, while a top-level value that is not an
 * object fails as a whole. Lookups then work on the decoded lists: preset finds one entry, members
 * resolves the ids of a set, and singles picks presets without a couple. The last tests write a
 * file back to JSON and load one from disk, where read failures and decoding failures stay
 * distinct.
 */
#include "core/records/PresetsFile.h"
#include "core/records/FileReadError.h"
#include "core/records/PomeletJSON.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pomelet;

namespace {

PresetsFile readPresets(const char *document)
{
    return PomeletJSON::decode<PresetsFile>(document);
}

std::vector<std::string> idsOf(const std::vector<Preset> &presets)
{
    std::vector<std::string> ids;
    for (const Preset &p : presets)
        ids.push_back(p.id);
    return ids;
}

} // namespace

TEST(PresetsFile, readerDropsWhatItCannotRead)
{
    struct Case
    {
        const char *why;
        const char *document;
        std::vector<std::string> presetIDs;
        std::vector<std::string> coupleIDs;
    };
    // In the long row, b lacks a recipe, c, d and the fifth entry hold a number where text
    // belongs, and 7 is no object, so they are dropped; f stays because a recipe of the wrong type
    // is replaced by the default. A couple set is dropped if its members are missing or include a
    // non-string, but an empty list is valid.
    const Case cases[] = {
        {"empty object", "{}", {}, {}},
        {"null and object lists", R"({"presets": null, "couples": {"id": "c"}})", {}, {}},
        {"bad presets dropped one by one",
         R"({"presets": [{"id": "a", "name": "A", "recipe": {}},
                         {"id": "b", "name": "B"},
                         {"id": "c", "name": 3, "recipe": {}},
                         {"id": "d", "name": "D", "couple": 4, "recipe": {}},
                         {"id": 5, "name": "E", "recipe": {}},
                         7,
                         {"id": "f", "name": "F", "recipe": 9}]})",
         {"a", "f"},
         {}},
        {"a bad couple set leaves the presets alone",
         R"({"presets": [{"id": "a", "name": "A", "recipe": {}}], "couples": 3})",
         {"a"},
         {}},
        {"couple sets need text members",
         R"({"couples": [{"id": "x", "name": "X", "members": ["a", 1]},
                         {"id": "y", "name": "Y", "members": []},
                         {"id": "z", "name": "Z"},
                         {"id": "w", "name": "W", "members": ["a", "b"]}]})",
         {},
         {"y", "w"}},
    };
    for (const Case &c : cases) {
        const PresetsFile file = readPresets(c.document);
        EXPECT_EQ(idsOf(file.presets), c.presetIDs) << c.why;
        std::vector<std::string> coupleIDs;
        for (const CoupleSet &set : file.couples)
            coupleIDs.push_back(set.id);
        EXPECT_EQ(coupleIDs, c.coupleIDs) << c.why;
    }
    for (const char *bad : {"[]", "\"presets\"", "null"})
        EXPECT_THROW(readPresets(bad), DecodingError) << bad;
}

TEST(PresetsFile, presetFields)
{
    const PresetsFile file = readPresets(R"({"presets": [
        {"id": "a", "name": "A", "couple": null, "recipe": {"base": "fox", "eyes": null}},
        {"id": "b", "name": "", "couple": "", "recipe": "cat"},
        {"id": "c", "name": "C", "couple": "pair", "recipe": null, "extra": 1}]})");
    // Stops the test here if an entry was dropped, since the indexing below would run past the
    // end.
    ASSERT_EQ(file.presets.size(), 3u);
    // Fields absent from a recipe keep their defaults, whereas an explicit null clears eyes. A
    // recipe that is text or null becomes the default one, and an empty couple stays an empty
    // string, distinct from no couple.
    Recipe fox = Recipe::defaultRecipe();
    fox.base = "fox";
    fox.eyes = std::nullopt;
    EXPECT_EQ(file.presets[0], (Preset{"a", "A", std::nullopt, fox}));
    EXPECT_EQ(file.presets[1], (Preset{"b", "", "", Recipe::defaultRecipe()}));
    EXPECT_EQ(file.presets[2], (Preset{"c", "C", "pair", Recipe::defaultRecipe()}));
}

TEST(PresetsFile, lookupsMembersAndSingles)
{
    const PresetsFile file = readPresets(R"({"presets": [
        {"id": "a", "name": "first a", "couple": "c1", "recipe": {}},
        {"id": "s", "name": "S", "recipe": {}},
        {"id": "a", "name": "second a", "recipe": {}},
        {"id": "b", "name": "B", "couple": "elsewhere", "recipe": {}},
        {"id": "e", "name": "E", "couple": "", "recipe": {}},
        {"id": "t", "name": "T", "couple": null, "recipe": {}}]})");
    // Ids may repeat; the first entry in file order wins, and case counts.
    EXPECT_EQ(file.preset("a")->name, "first a");
    EXPECT_EQ(file.preset("A"), std::nullopt);
    EXPECT_EQ(file.preset("zzz"), std::nullopt);

    // The result follows the set's own order and repeats: "x" is unknown and skipped, and "a"
    // appears twice, both times as the first entry with that id. A preset's couple field plays no
    // part, so b is returned although it names another set.
    const std::vector<Preset> members = file.members({"c1", "C1", {"a", "x", "b", "a"}});
    EXPECT_EQ(idsOf(members), (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_EQ(members[0].name, "first a");
    EXPECT_TRUE(file.members({"c2", "C2", {}}).empty());

    // Singles are the presets with no couple value, in file order. The second a qualifies though
    // the first does not, and e is left out because its empty string counts as a value.
    EXPECT_EQ(idsOf(file.singles()), (std::vector<std::string>{"s", "a", "t"}));
}

TEST(PresetsFile, writtenFileReadsBack)
{
    Recipe recipe = Recipe::defaultRecipe();
    recipe.accessory = {"bow"};
    const PresetsFile file{
        {{"a", "A", std::nullopt, recipe}, {"b", "B", "c", Recipe::defaultRecipe()}},
        {{"c", "C", {"b", "a"}}}};
    const Json json = file.toJson();
    // A preset without a couple omits the key instead of writing null.
    EXPECT_FALSE(json["presets"][0].contains("couple"));
    EXPECT_EQ(json["presets"][1]["couple"], "c");
    EXPECT_EQ(PomeletJSON::encodeCompact(PresetsFile{}.toJson()), R"({"couples":[],"presets":[]})");
    EXPECT_EQ(PomeletJSON::decode<PresetsFile>(PomeletJSON::encodePretty(json)), file);
}

TEST(PresetsFile, loadPassesFailuresOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("presets.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"presets": [{"id": "a", "name": "A", "recipe": {}}]})");
    // QFile buffers its writes, so the file has to be closed before load opens the same path.
    file.close();
    EXPECT_EQ(idsOf(PresetsFile::load(path).presets), std::vector<std::string>{"a"});
    // A file that cannot be read raises FileReadError, whereas readable content of the wrong
    // shape, as below, raises DecodingError.
    EXPECT_THROW(PresetsFile::load(dir.filePath("none.json")), FileReadError);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[]");
    file.close();
    EXPECT_THROW(PresetsFile::load(path), DecodingError);
}
