/*
 * Pins how a sprite sheet table is read from JSON, looked up, turned into pixel rectangles,
 * written back and loaded from disk. A document may be a bare list of entries or an object with
 * sizes and entries under one of several keys, and whatever it lacks comes from the built-in
 * table. Entries are kept in row order, which the lookups and the written form both show. Only a
 * document of the wrong overall shape or a file that can't be read or parsed throws.
 */
#include "core/pets/AnimsFile.h"
#include "core/records/FileReadError.h"
#include "core/records/PomeletJSON.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace pomelet;

namespace {

// Decodes a literal without touching the disk; load is tested separately at the end.
AnimsFile readTable(const char *document)
{
    return PomeletJSON::decode<AnimsFile>(document);
}

// The expected entries wherever a document gives sizes but no usable entries of its own.
std::vector<AnimSpec> builtInSpecs()
{
    return AnimsFile::builtIn().anims();
}

} // namespace

TEST(AnimsFile, builtInTable)
{
    const AnimsFile &table = AnimsFile::builtIn();
    EXPECT_EQ(table.frameWidth(), 48);
    EXPECT_EQ(table.frameHeight(), 48);
    EXPECT_EQ(table.columns(), 8);
    ASSERT_EQ(table.anims().size(), allPetAnimations.size());
    for (size_t i = 0; i < allPetAnimations.size(); ++i)
        EXPECT_EQ(table.anims()[i], defaultSpec(allPetAnimations[i]));
    // A default-constructed table is the built-in one, not an empty one.
    EXPECT_EQ(AnimsFile(), table);
}

TEST(AnimsFile, readerCases)
{
    struct Case
    {
        const char *why;
        const char *document;
        std::int64_t width, height, columns;
        std::vector<AnimSpec> anims;
    };
    const AnimSpec walk{"walk", 1, 6, 8.0, true};
    // Each row gives width, height, columns and entries. A bare list may be empty and stays so,
    // while an object without usable entries gets the built-in ones. An unnamed row becomes the
    // list position: custom after walk is at position 1, equal to walk's own row 1, and the two
    // keep their order. Under an object key, walk takes row 1 from the key but 4 fps instead of 8,
    // because the entry has no name of its own. For sizes, frame is tried before frame_size, then
    // frameSize, and size after those.
    const Case cases[] = {
        {"empty list: no entries", "[]", 48, 48, 8, {}},
        {"list rows: position for unknown names, built-in row for known ones",
         R"([{"name": "custom"}, {"name": "walk"}])",
         48,
         48,
         8,
         {{"custom", 0, 1, 4.0, true}, walk}},
        {"equal rows keep list order",
         R"([{"name": "walk"}, {"name": "custom"}])",
         48,
         48,
         8,
         {walk, {"custom", 1, 1, 4.0, true}}},
        {"list sorted by row",
         R"([{"name": "a", "row": 3}, {"name": "b", "row": 0}])",
         48,
         48,
         8,
         {{"b", 0, 1, 4.0, true}, {"a", 3, 1, 4.0, true}}},
        {"object entry named by its key; defaults follow the entry's own name only",
         R"({"anims": {"walk": {"frames": 8}}})",
         48,
         48,
         8,
         {{"walk", 1, 8, 4.0, true}}},
        {"object entry with an unknown key goes to row 0",
         R"({"anims": {"custom": {}}})",
         48,
         48,
         8,
         {{"custom", 0, 1, 4.0, true}}},
        {"object entry keeps its own name and row",
         R"({"animations": {"x": {"name": "sad", "row": 4}}})",
         48,
         48,
         8,
         {{"sad", 4, 4, 4.0, false}}},
        {"an empty list does not end the search",
         R"({"anims": [], "rows": [{"name": "idle"}]})",
         48,
         48,
         8,
         {{"idle", 0, 4, 4.0, true}}},
        {"a list with a non-object spoils its key; built-ins remain",
         R"({"anims": [{"name": "walk"}, 3]})", 48, 48, 8, builtInSpecs()},
        {"an object with a non-object value spoils its key",
         R"({"anims": {"walk": 3}, "animations": [{"name": "sit"}]})",
         48,
         48,
         8,
         {{"sit", 2, 4, 3.0, true}}},
        {"one-element frame", R"({"frame": [64]})", 64, 64, 8, builtInSpecs()},
        {"further frame elements ignored", R"({"frame": [64, 32, 16]})", 64, 32, 8, builtInSpecs()},
        {"empty frame list falls to size", R"({"frame": [], "size": 40})", 40, 40, 8,
         builtInSpecs()},
        {"text frame ignored", R"({"frame": "48"})", 48, 48, 8, builtInSpecs()},
        {"a list holding a text falls to the next key",
         R"({"frame": [64, "x"], "frame_size": 20, "frameSize": 30})", 20, 20, 8, builtInSpecs()},
        {"frameSize as a number", R"({"frameSize": [30, 10], "size": 5})", 30, 10, 8,
         builtInSpecs()},
        {"sizes and columns kept as read", R"({"frame": [0, -4], "columns": -2})", 0, -4, -2,
         builtInSpecs()},
        {"columns that is not an integer", R"({"columns": "12"})", 48, 48, 8, builtInSpecs()},
        {"columns", R"({"columns": 12, "unknown": true})", 48, 48, 12, builtInSpecs()},
    };
    for (const Case &c : cases) {
        const AnimsFile table = readTable(c.document);
        EXPECT_EQ(table, AnimsFile(c.width, c.height, c.columns, c.anims)) << c.why;
        // The entries are also compared with the plain list, which checks their order without
        // going through the constructor on the other side.
        EXPECT_EQ(table.anims(), c.anims) << c.why;
    }
    // A bare list with a non-object has no other key to try, so it throws, whereas the same list
    // under "anims" is only skipped.
    for (const char *bad : {"3", "\"anims\"", "null", R"([{"name": "walk"}, 3])"})
        EXPECT_THROW(readTable(bad), DecodingError) << bad;
}

TEST(AnimsFile, lookupsFallBackToTheBuiltInTable)
{
    // The lookup by name still finds the built-in walk in an empty table but has nothing for an
    // unknown name. The lookup by PetAnimation has a built-in entry to fall back on, so it returns
    // a plain spec rather than an optional.
    const AnimsFile empty = readTable("[]");
    EXPECT_EQ(empty.spec("walk"), (AnimSpec{"walk", 1, 6, 8.0, true}));
    EXPECT_EQ(empty.spec("custom"), std::nullopt);
    EXPECT_EQ(empty.spec(PetAnimation::Sleep), defaultSpec(PetAnimation::Sleep));

    const AnimsFile twice(
        48, 48, 8,
        {{"walk", 7, 2, 1.0, true}, {"walk", 3, 5, 1.0, true}, {"custom", 9, 2, 1.0, true}});
    // With two entries of the same name the lower row wins: row 3 is found although row 7 was
    // listed first.
    EXPECT_EQ(twice.spec("walk")->row, 3);
    EXPECT_EQ(twice.spec(PetAnimation::Walk).row, 3);
    EXPECT_EQ(twice.spec("custom")->row, 9);
    // "Walk" matches neither the table nor the built-in names, since case counts in both.
    EXPECT_EQ(twice.spec("Walk"), std::nullopt);
}

TEST(AnimsFile, frameRectClampsTheFrameAndNeverOverflows)
{
    const AnimsFile &table = AnimsFile::builtIn();
    // Sleep has four frames in row 3, so frame 10 is clamped to 3: x = 3 × 48 = 144 and y = 3 × 48
    // = 144. A negative frame is clamped to 0.
    EXPECT_EQ(table.frameRect("sleep", 10), (PixelRect{144, 144, 48, 48}));
    EXPECT_EQ(table.frameRect("sleep", -3), (PixelRect{0, 144, 48, 48}));
    EXPECT_EQ(table.frameRect("walk", 5), (PixelRect{240, 48, 48, 48}));
    EXPECT_EQ(table.frameRect("custom", 0), std::nullopt);

    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    const std::int64_t min = std::numeric_limits<std::int64_t>::min();
    // The sizes and rows are large enough for the plain products to leave the 64-bit range, which
    // would be undefined behaviour for signed integers.
    const AnimsFile hostile(max, -max, 8,
                            {{"big", max, max, 1.0, true}, {"none", 2, 0, 1.0, true}});
    // Both products saturate: x stops at the maximum, and y, a positive row multiplied by a
    // negative height, at the minimum. The size itself is passed on as it is, even when negative.
    EXPECT_EQ(hostile.frameRect("big", max), (PixelRect{max, min, max, -max}));
    EXPECT_EQ(hostile.frameRect("big", 1), (PixelRect{max, min, max, -max}));
    // An entry without frames clamps to frame 0, so x is 0. Row 2 multiplied by -max still
    // saturates at the minimum.
    EXPECT_EQ(hostile.frameRect("none", 7), (PixelRect{0, min, max, -max}));
}

TEST(AnimsFile, writtenTableReadsBack)
{
    const AnimsFile table(32, 40, 6, {{"custom", 2, 3, 2.5, false}, {"walk", 0, 6, 8.0, true}});
    // The exact text fixes three things: keys in alphabetical order, entries by row although
    // custom was given first, and a whole fps written as 8 without a decimal point.
    EXPECT_EQ(PomeletJSON::encodeCompact(table.toJson()),
              R"({"anims":[{"fps":8,"frames":6,"loop":true,"name":"walk","row":0},)"
              R"({"fps":2.5,"frames":3,"loop":false,"name":"custom","row":2}],)"
              R"("columns":6,"frame":[32,40]})");
    EXPECT_EQ(PomeletJSON::decode<AnimsFile>(PomeletJSON::encodePretty(table.toJson())), table);
    EXPECT_EQ(
        PomeletJSON::decode<AnimsFile>(PomeletJSON::encodePretty(AnimsFile::builtIn().toJson())),
        AnimsFile::builtIn());
    // Without entries it comes back as the built-in ten.
    const AnimsFile none(48, 48, 8, {});
    EXPECT_EQ(PomeletJSON::decode<AnimsFile>(PomeletJSON::encodeCompact(none.toJson())),
              AnimsFile::builtIn());
}

TEST(AnimsFile, loadPassesFailuresOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath("anims.json");
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"frame": 32, "anims": [{"name": "idle", "frames": 2}]})");
    // Closing flushes the buffered bytes, so load sees the whole document when it opens the path
    // itself.
    file.close();
    // A single number sets both width and height; columns and the missing fields of idle come from
    // the defaults.
    EXPECT_EQ(AnimsFile::load(good), AnimsFile(32, 32, 8, {{"idle", 0, 2, 4.0, true}}));

    EXPECT_THROW(AnimsFile::load(dir.filePath("missing.json")), FileReadError);
    // A directory exists but can't be read as a file, and that counts as a read failure, not as
    // bad JSON.
    EXPECT_THROW(AnimsFile::load(dir.path()), FileReadError);
    const QString broken = dir.filePath("broken.json");
    QFile brokenFile(broken);
    ASSERT_TRUE(brokenFile.open(QIODevice::WriteOnly));
    brokenFile.write("{\"frame\": ");
    brokenFile.close();
    // Caught by hand instead of with EXPECT_THROW because the kind of the error is checked too.
    // The failure inside the try block covers the case where nothing is thrown.
    try {
        AnimsFile::load(broken);
        ADD_FAILURE() << "broken JSON was read";
    } catch (const DecodingError &e) {
        EXPECT_EQ(e.kind(), DecodingError::Kind::DataCorrupted);
    }
}
