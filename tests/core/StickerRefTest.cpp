/*
 * Checks that a sticker reference needs two string fields, that each bad document fails with its
 * own kind of error, and that writing keeps both fields.
 */
#include "core/records/StickerRef.h"
#include "core/records/PomeletJSON.h"

#include <gtest/gtest.h>

using namespace pomelet;

TEST(StickerRef, readsTwoStringsAndFailsOtherwise)
{
    struct Case
    {
        const char *document;
        // Empty when the document must be read successfully.
        std::optional<DecodingError::Kind> failure;
    };
    const Case cases[] = {
        {R"({"pack": "cats", "id": "wave", "extra": 1})", std::nullopt},
        {R"({"pack": "cats"})", DecodingError::Kind::KeyNotFound},
        {R"({"pack": "cats", "id": null})", DecodingError::Kind::ValueNotFound},
        {R"({"pack": 3, "id": "wave"})", DecodingError::Kind::TypeMismatch},
        {R"(["cats", "wave"])", DecodingError::Kind::TypeMismatch},
    };
    for (const auto &c : cases) {
        try {
            EXPECT_EQ(PomeletJSON::decode<StickerRef>(c.document), (StickerRef{"cats", "wave"}));
            // Reached only if nothing was thrown, so it catches a document that was read although
            // it should fail.
            EXPECT_FALSE(c.failure) << c.document;
        } catch (const DecodingError &e) {
            EXPECT_EQ(std::optional(e.kind()), c.failure) << c.document;
        }
    }
}

TEST(StickerRef, writesBothKeys)
{
    EXPECT_EQ(PomeletJSON::encodeCompact(StickerRef{"cats/2", ""}.toJson()),
              R"({"id":"","pack":"cats/2"})");
    // Joined together, both pairs spell "abc", so a comparison or hash of the joined text could
    // not tell them apart.
    const StickerRef a{"ab", "c"}, b{"a", "bc"};
    EXPECT_NE(a, b);
    EXPECT_NE(std::hash<StickerRef>{}(a), std::hash<StickerRef>{}(b));
}
