/*
 * Pins the metadata of a pet base: its id, its name and two tables of per-frame pixel offsets, one
 * for the head and one for the body. Reading is strict inside a table and forgiving around it: one
 * bad number empties that table, while the other table and the id survive. Lookups then answer
 * with a zero offset for anything the tables lack, so callers need no check of their own.
 */
#include "core/records/BaseMeta.h"
#include "core/records/FileReadError.h"
#include "core/records/PomeletJSON.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace pomelet;

namespace {

BaseMeta readMeta(const char *document)
{
    return PomeletJSON::decode<BaseMeta>(document);
}

} // namespace

TEST(BaseMeta, readerCases)
{
    using Table = BaseMeta::OffsetTable;
    struct Case
    {
        const char *why;
        const char *document;
        BaseMeta expected;
    };
    // Expected values are listed as id, name, head, body. A short frame is filled up with zeros
    // and numbers after the second are ignored, so [3] is (3, 0) and [4, 5, 6] is (4, 5). Unlike
    // the row of an AnimSpec, an offset may not be quoted or have a fraction, though 2.0 passes as
    // 2. 9223372036854775808 is one more than a signed 64-bit integer can hold.
    const Case cases[] = {
        {"empty object", "{}", {"", "", {}, {}}},
        {"a numeric id and no name", R"({"id": 3})", {"", "", {}, {}}},
        {"a null name takes the id", R"({"id": "cat", "name": null})", {"cat", "cat", {}, {}}},
        {"a name of its own", R"({"id": "cat", "name": "Cat"})", {"cat", "Cat", {}, {}}},
        {"short and long frame arrays",
         R"({"head": {"idle": [[1, -2], [], [3], [4, 5, 6]]}})",
         {"", "", Table{{"idle", {{1, -2}, {0, 0}, {3, 0}, {4, 5}}}}, {}}},
        {"one bad entry empties only its table",
         R"({"head": {"idle": [[1, 2]], "walk": [1, 2]}, "body": {"sit": [[0, 1]]}})",
         {"", "", {}, Table{{"sit", {{0, 1}}}}}},
        {"a fractional number empties the table",
         R"({"head": {"idle": [[1.5, 0]]}, "body": {"idle": [[2.0, 1]]}})",
         {"", "", {}, Table{{"idle", {{2, 1}}}}}},
        {"a quoted number empties the table",
         R"({"body": {"idle": [["1", 0]]}})",
         {"", "", {}, {}}},
        {"a number beyond 64 bits empties the table",
         R"({"body": {"idle": [[9223372036854775808, 0]]}})",
         {"", "", {}, {}}},
        {"a table that is not an object", R"({"head": [[1, 2]], "body": null})", {"", "", {}, {}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readMeta(c.document), c.expected) << c.why;
    // Only an object is accepted at the top; null is not read as an empty one.
    for (const char *bad : {"[]", "7", "null"})
        EXPECT_THROW(readMeta(bad), DecodingError) << bad;
}

TEST(BaseMeta, offsetsFollowTheHeadOrTheBody)
{
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    const BaseMeta meta = readMeta(R"({"head": {"idle": [[1, 2], [3, 4]]},
                                       "body": {"idle": [[-5, 6]]}})");
    EXPECT_EQ(meta.headOffset("idle", 1), (PixelOffset{3, 4}));
    EXPECT_EQ(meta.bodyOffset("idle", 0), (PixelOffset{-5, 6}));
    // One before the first frame, one past the last of the two, and the far end of the range. None
    // may index the list, and all give zero.
    for (std::int64_t frame : {std::int64_t{-1}, std::int64_t{2}, max})
        EXPECT_EQ(meta.headOffset("idle", frame), PixelOffset::zero()) << frame;
    EXPECT_EQ(meta.headOffset("Idle", 0), PixelOffset::zero());
    EXPECT_EQ(meta.headOffset("walk", 0), PixelOffset::zero());

    // Bases never move, the layers of the face and the accessories follow the head, and outfits
    // and held items follow the body. The two tables hold different values for idle, so a mix-up
    // shows.
    const std::pair<LayerKind, PixelOffset> byKind[] = {
        {LayerKind::Bases, {0, 0}},    {LayerKind::Eyes, {1, 2}},
        {LayerKind::Mouths, {1, 2}},   {LayerKind::Accessories, {1, 2}},
        {LayerKind::Outfits, {-5, 6}}, {LayerKind::Held, {-5, 6}},
    };
    for (const auto &[kind, expected] : byKind)
        EXPECT_EQ(meta.offset(kind, "idle", 0), expected) << rawValue(kind);
}

TEST(BaseMeta, writtenValueReadsBackAndHashesByContent)
{
    // Walk has an empty frame list to show that the key survives writing and reading instead of
    // being dropped.
    const BaseMeta meta{"cat", "Cat", {{"idle", {{1, 2}}}, {"walk", {}}}, {}};
    EXPECT_EQ(PomeletJSON::encodeCompact(meta.toJson()),
              R"({"body":{},"head":{"idle":[[1,2]],"walk":[]},"id":"cat","name":"Cat"})");
    const BaseMeta back = PomeletJSON::decode<BaseMeta>(PomeletJSON::encodePretty(meta.toJson()));
    EXPECT_EQ(back, meta);
    EXPECT_EQ(std::hash<BaseMeta>{}(back), std::hash<BaseMeta>{}(meta));
    // The same table moved from head to body must make a different value.
    EXPECT_NE(meta, (BaseMeta{"cat", "Cat", {}, {{"idle", {{1, 2}}}, {"walk", {}}}}));
}

TEST(BaseMeta, loadPassesFailuresOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("cat.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"id": "cat", "body": {"walk": [[0, 1]]}})");
    file.close();
    EXPECT_EQ(BaseMeta::load(path).bodyOffset("walk", 0), (PixelOffset{0, 1}));
    // This file was never written, so the failure comes from reading, not from decoding.
    EXPECT_THROW(BaseMeta::load(dir.filePath("fox.json")), FileReadError);
    // Truncating removes the earlier document; the new text lacks its closing brace and so can't
    // be parsed.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write("{\"id\": \"cat\"");
    file.close();
    EXPECT_THROW(BaseMeta::load(path), DecodingError);
}
