/*
 * Checks how server replies about packs become records, and how those records are written back to
 * JSON. Documents go through PomeletJSON::decode, which either yields a record to compare or
 * throws DecodingError. The same kind of entry is treated differently by its container: a catalog
 * list skips an entry it cannot read, while an upload reply fails as a whole.
 */
#include "core/records/CatalogResponse.h"
#include "core/records/PomeletJSON.h"
#include "core/records/UploadStickerResponse.h"

#include <gtest/gtest.h>

using namespace pomelet;

TEST(CatalogResponse, entryReaderFillsDefaultsAndRequiresIdAndUrl)
{
    struct Case
    {
        const char *document;
        CatalogEntry expected;
    };
    // Only id and url are required. A missing or null name falls back to the id, and a version may
    // be a decimal string or a fraction, so "3" and 3.9 both give 3 while "x" gives 0. A checksum
    // that is not text becomes empty, and auth is true only for a real JSON true, not for 1 or
    // "true".
    const Case cases[] = {
        {R"({"id":"cats","url":"/p/cats.zip"})", {"cats", "cats", 0, "", "/p/cats.zip", false}},
        {R"({"id":"cats","name":"Cats","version":"3","sha256":"ABCDEF0123","url":"u","auth":true})",
         {"cats", "Cats", 3, "abcdef0123", "u", true}},
        {R"({"id":"c","version":3.9,"url":"u","auth":1})", {"c", "c", 3, "", "u", false}},
        {R"({"id":"c","name":null,"version":"x","sha256":12,"url":"u","auth":"true"})",
         {"c", "c", 0, "", "u", false}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PomeletJSON::decode<CatalogEntry>(c.document), c.expected) << c.document;

    // A numeric id is refused here, although the sticker_id of an upload reply may be a number.
    const char *failing[] = {R"({"id":7,"url":"u"})", R"({"id":"c"})", R"({"id":"c","url":null})",
                             R"({"url":"u"})", R"(["c"])"};
    for (const char *document : failing)
        EXPECT_THROW(PomeletJSON::decode<CatalogEntry>(document), DecodingError) << document;

    // Only the reader lower-cases the checksum.
    EXPECT_EQ((CatalogEntry{"c", "c", 0, "AB", "u", false}).sha256, "AB");
    EXPECT_EQ(PomeletJSON::encodeCompact(CatalogEntry{"c", "C", 2, "ab", "u/v", true}.toJson()),
              R"({"auth":true,"id":"c","name":"C","sha256":"ab","url":"u/v","version":2})");
}

TEST(CatalogResponse, dropsBrokenEntriesAndReadsABadListAsEmpty)
{
    const CatalogEntry a{"a", "a", 1, "", "ua", false};
    const CatalogEntry b{"b", "b", 2, "", "ub", false};
    struct Case
    {
        const char *document;
        std::vector<CatalogEntry> expected;
    };
    // A packs value that is missing or not an array gives an empty list. In the mixed array, 7 is
    // no object and "x" has no url, so only "a" and "b" remain, in order. Repeated entries are not
    // merged.
    const Case cases[] = {
        {R"({})", {}},
        {R"({"packs":null})", {}},
        {R"({"packs":{"id":"a","url":"ua"}})", {}},
        {R"({"packs":[]})", {}},
        {R"({"packs":[{"id":"a","version":1,"url":"ua"},7,{"id":"x"},{"id":"b","version":2,"url":"ub"}]})",
         {a, b}},
        {R"({"packs":[{"id":"a","version":1,"url":"ua"},{"id":"a","version":1,"url":"ua"}]})",
         {a, a}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PomeletJSON::decode<CatalogResponse>(c.document).packs, c.expected) << c.document;
    // The leniency covers the packs value only; the root must still be an object.
    EXPECT_THROW(PomeletJSON::decode<CatalogResponse>(R"([{"id":"a","url":"ua"}])"), DecodingError);

    const CatalogResponse catalog{{a, b}};
    EXPECT_EQ(PomeletJSON::decode<CatalogResponse>(PomeletJSON::encodeCompact(catalog.toJson())),
              catalog);
}

TEST(CatalogResponse, uploadReplyNeedsAWholePackEntry)
{
    // The integer sticker_id 12 is stored as the text "12", which is also how it is written back
    // below. A fraction such as 1.5 is no valid id.
    EXPECT_EQ(
        PomeletJSON::decode<UploadStickerResponse>(
            R"({"pack":{"id":"ours","version":4,"url":"/s/ours.zip","auth":true},"sticker_id":12})"),
        (UploadStickerResponse{{"ours", "ours", 4, "", "/s/ours.zip", true}, "12"}));
    const char *failing[] = {
        R"({"pack":{"id":"ours"},"sticker_id":"s"})",
        R"({"pack":null,"sticker_id":"s"})",
        R"({"sticker_id":"s"})",
        R"({"pack":{"id":"ours","url":"u"},"sticker_id":1.5})",
    };
    for (const char *document : failing)
        EXPECT_THROW(PomeletJSON::decode<UploadStickerResponse>(document), DecodingError)
            << document;
    EXPECT_EQ(
        PomeletJSON::encodeCompact(
            UploadStickerResponse{{"o", "O", 1, "ff", "u", false}, "12"}.toJson()),
        R"({"pack":{"auth":false,"id":"o","name":"O","sha256":"ff","url":"u","version":1},"sticker_id":"12"})");
}
