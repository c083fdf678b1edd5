/*
 * Tests how a Recipe is repaired while being read from JSON, what its writer emits, and that
 * equality and hashing agree. No document in the repair table may make the reader throw: a bad
 * field falls back by its own rule and its good neighbours survive. Writer and reader are then
 * joined in round trips, and the last test builds equal recipes along different routes to compare
 * their hashes.
 */
#include "core/records/Recipe.h"
#include "core/records/PomeletJSON.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pomelet;

namespace {

Recipe readRecipe(const char *document)
{
    return PomeletJSON::decode<Recipe>(document);
}

// Applies the change to a copy of the default recipe, so an expected row names just the fields
// that differ. The whole recipe is compared afterwards, which also proves that the other fields
// were left alone.
Recipe withDefault(const std::function<void(Recipe &)> &change)
{
    Recipe r = Recipe::defaultRecipe();
    change(r);
    return r;
}

} // namespace

TEST(Recipe, readerRepairsEachFieldByItsOwnRule)
{
    const Recipe &d = Recipe::defaultRecipe();
    struct Case
    {
        const char *document;
        Recipe expected;
    };
    // An empty base falls back to the default, but an empty name, outfit or accessory is kept. In
    // an accessory list a null is skipped, whereas a number or a nested list discards the whole
    // list, "bow" included; a bare string counts as a list of one, and duplicates stay. A bad
    // palette entry costs that entry alone: blush keeps its default while body becomes black.
    const Case cases[] = {
        {R"({})", d},
        {R"([])", d},
        {R"("cat")", d},
        {R"(3)", d},
        {R"(null)", d},
        {R"({"base": ""})", d},
        {R"({"base": 4})", d},
        {R"({"base": "bunny"})", withDefault([](Recipe &r) { r.base = "bunny"; })},
        // Missing "eyes" keeps the default; null or another kind clears it; "" is kept.
        {R"({"eyes": null})", withDefault([](Recipe &r) { r.eyes.reset(); })},
        {R"({"eyes": 3})", withDefault([](Recipe &r) { r.eyes.reset(); })},
        {R"({"eyes": ["x"]})", withDefault([](Recipe &r) { r.eyes.reset(); })},
        {R"({"eyes": ""})", withDefault([](Recipe &r) { r.eyes = ""; })},
        {R"({"mouth": null})", withDefault([](Recipe &r) { r.mouth.reset(); })},
        {R"({"mouth": "grin", "eyes": "star"})", withDefault([](Recipe &r) {
             r.mouth = "grin";
             r.eyes = "star";
         })},
        {R"({"outfit": "", "held": "cup"})", withDefault([](Recipe &r) {
             r.outfit = "";
             r.held = "cup";
         })},
        {R"({"outfit": 1, "held": null})", d},
        {R"({"accessory": ["bow", null, "hat"]})", withDefault([](Recipe &r) {
             r.accessory = {"bow", "hat"};
         })},
        {R"({"accessory": ["bow", "bow"]})", withDefault([](Recipe &r) {
             r.accessory = {"bow", "bow"};
         })},
        {R"({"accessory": "bow"})", withDefault([](Recipe &r) { r.accessory = {"bow"}; })},
        {R"({"accessory": ""})", withDefault([](Recipe &r) { r.accessory = {""}; })},
        {R"({"accessory": ["bow", 2]})", d},
        {R"({"accessory": [["bow"]]})", d},
        {R"({"accessory": [null]})", d},
        {R"({"accessory": {"a": "bow"}})", d},
        {R"({"name": ""})", withDefault([](Recipe &r) { r.name = ""; })},
        {R"({"name": null})", d},
        {R"({"name": false})", d},
        {R"({"palette": {"blush": "#12G456", "body": "#000000"}})", withDefault([](Recipe &r) {
             r.palette.body = {0, 0, 0};
         })},
        {R"({"palette": "#000000"})", d},
        {R"({"palette": null, "extra": {"base": "dog"}})", d},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readRecipe(c.document), c.expected) << c.document;
}

TEST(Recipe, writerWritesEveryKeyWithNullForNone)
{
    // Keys are expected in alphabetical order at both levels, and the comparison is by exact text,
    // so a change of order or spacing fails here.
    EXPECT_EQ(PomeletJSON::encodeCompact(Recipe::defaultRecipe().toJson()),
              R"({"accessory":[],"base":"cat","eyes":"dot","held":null,"mouth":"smile",)"
              R"("name":"Pomelet","outfit":null,"palette":{"accent":"#8B5E3C","belly":"#FFF1E0",)"
              R"("blush":"#FF9AA2","body":"#F4B183"}})");
    // Filled by position: base, palette, eyes, mouth, outfit, accessory, held, name, with the
    // palette as body, belly, accent, blush. Several neighbours share a type, so reordering the
    // members would still compile; the distinct values show which one moved.
    const Recipe r{"dog/x",      {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}},
                   std::nullopt, "",
                   "scarf",      {"bow", "hat"},
                   "cup",        ""};
    EXPECT_EQ(PomeletJSON::encodeCompact(r.toJson()),
              R"({"accessory":["bow","hat"],"base":"dog/x","eyes":null,"held":"cup","mouth":"",)"
              R"("name":"","outfit":"scarf","palette":{"accent":"#070809","belly":"#040506",)"
              R"("blush":"#0A0B0C","body":"#010203"}})");
}

TEST(Recipe, survivesARoundTripExceptAnEmptyBase)
{
    const Recipe recipes[] = {
        Recipe::defaultRecipe(),
        {"dog",
         Palette::defaultPalette(),
         std::nullopt,
         std::nullopt,
         std::nullopt,
         {},
         std::nullopt,
         ""},
        {"fox", Palette::defaultPalette(), "", "", "", {"", "a", "a"}, "", "Ünïcode 🐾"},
    };
    for (const Recipe &r : recipes) {
        // The pretty and the compact form must read back to the same recipe, so the layout of the
        // text carries no meaning.
        for (const bool pretty : {false, true}) {
            const std::string text = PomeletJSON::encoder(pretty).encode(r.toJson());
            EXPECT_EQ(PomeletJSON::decode<Recipe>(text), r) << text;
        }
    }
    // The writer puts out the empty base as it is, and the reader replaces it with "cat"; that is
    // why this recipe is kept out of the table above.
    Recipe emptyBase = Recipe::defaultRecipe();
    emptyBase.base = "";
    EXPECT_EQ(PomeletJSON::decode<Recipe>(PomeletJSON::encodeCompact(emptyBase.toJson())).base,
              "cat");
}

TEST(Recipe, equalRecipesHashAlikeAndNoneDiffersFromEmpty)
{
    const Recipe &d = Recipe::defaultRecipe();
    // Equal recipes reached by other ways than a copy: their texts and lists are other objects,
    // with other capacities.
    Recipe dressed = d;
    dressed.accessory = {"bow", "scarf"};
    Recipe grown = d;
    grown.accessory.reserve(16);
    grown.accessory.push_back("bow");
    grown.accessory.push_back("scarf");
    Recipe undone = dressed;
    undone.accessory.push_back("hat");
    undone.accessory.pop_back();
    // Growing the name to 100 characters and assigning the short text back usually leaves a larger
    // buffer behind, which must not show in the hash.
    undone.name = std::string(100, 'x');
    undone.name = d.name;
    // After the reset, old bytes may remain in the storage of the optional; a hash over raw memory
    // instead of the value would see them.
    undone.outfit = "coat";
    undone.outfit.reset();
    const Recipe readBack = PomeletJSON::decode<Recipe>(PomeletJSON::encodeCompact(d.toJson()));
    // Pointers: a copy into the table would shed the capacities.
    const std::pair<const Recipe *, const Recipe *> equals[] = {
        {&d, &readBack},
        {&dressed, &grown},
        {&dressed, &undone},
    };
    for (const auto &[a, b] : equals) {
        // Equal hashes are required of equal recipes, so equality is settled first and a mismatch
        // ends the test.
        ASSERT_EQ(*a, *b);
        EXPECT_EQ(std::hash<Recipe>{}(*a), std::hash<Recipe>{}(*b)) << b->toJson().dump();
    }
    Recipe noOutfit = d;
    Recipe emptyOutfit = d;
    emptyOutfit.outfit = "";
    EXPECT_NE(noOutfit, emptyOutfit);
    // Different recipes are allowed to share a hash in general; this holds for these values and
    // shows that the hash tells none from an empty text.
    EXPECT_NE(std::hash<Recipe>{}(noOutfit), std::hash<Recipe>{}(emptyOutfit));
    // The same texts in other fields are a different recipe.
    Recipe a = d, b = d;
    // With "x" as outfit in one and held in the other, a hash that merely combined the texts
    // without regard to their place would come out the same.
    a.outfit = "x";
    b.held = "x";
    EXPECT_NE(a, b);
    EXPECT_NE(std::hash<Recipe>{}(a), std::hash<Recipe>{}(b));
}
