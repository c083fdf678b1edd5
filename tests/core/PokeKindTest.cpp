/*
 * Checks that JSON strings naming no known poke kind read as Poke, while raw text must match
 * exactly and a mismatch gives no value.
 */
#include "core/records/PokeKind.h"
#include "core/records/PomeletJSON.h"

#include <gtest/gtest.h>

using namespace pomelet;

TEST(PokeKind, readsKnownKindsAndTreatsOthersAsAPoke)
{
    struct Case
    {
        const char *document;
        PokeKind expected;
    };
    const Case cases[] = {
        {R"("pat")", PokeKind::Pat},  {R"("poke")", PokeKind::Poke}, {R"("boop")", PokeKind::Boop},
        {R"("Pat")", PokeKind::Poke}, {R"("hug")", PokeKind::Poke},  {R"("")", PokeKind::Poke},
    };
    for (const auto &c : cases) {
        const Json json = PomeletJSON::parse(c.document);
        EXPECT_EQ(pokeKindFromJson(JsonValue(json)), c.expected) << c.document;
    }
    // The fallback covers unknown strings, not other JSON types: null, a number and even an array
    // holding a valid name throw.
    for (const char *notAString : {"null", "1", "[\"pat\"]"}) {
        const Json json = PomeletJSON::parse(notAString);
        EXPECT_THROW(pokeKindFromJson(JsonValue(json)), DecodingError) << notAString;
    }
}

TEST(PokeKind, writesItsRawTextAndMatchesItExactly)
{
    // Order matters here, since the texts are paired with allPokeKinds by index.
    const char *texts[] = {"pat", "poke", "boop"};
    for (std::size_t i = 0; i < allPokeKinds.size(); ++i) {
        EXPECT_EQ(PomeletJSON::encodeCompact(toJson(allPokeKinds[i])),
                  std::string("\"") + texts[i] + "\"");
        EXPECT_EQ(pokeKindFromRawValue(texts[i]), allPokeKinds[i]);
    }
    EXPECT_EQ(pokeKindFromRawValue("boop "), std::nullopt);
}
