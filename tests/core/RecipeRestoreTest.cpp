/*
 * Checks the choice between a local recipe and the one the server holds, from plain values, from a
 * decoded SelfState and as a hash key. A local recipe wins whatever the server has. Without one, a
 * server recipe is adopted, and if there is none either the decision is Push.
 */
#include "core/records/RecipeRestore.h"
#include "core/records/PomeletJSON.h"
#include "core/records/SelfState.h"

#include <gtest/gtest.h>

using namespace pomelet;

TEST(RecipeRestore, decideFollowsTheTable)
{
    Recipe fox = Recipe::defaultRecipe();
    fox.base = "fox";
    struct Case
    {
        bool hasLocal;
        std::optional<Recipe> server;
        RecipeRestore::Decision expected;
    };
    const Case cases[] = {
        {true, fox, RecipeRestore::KeepLocal{}},
        {true, std::nullopt, RecipeRestore::KeepLocal{}},
        {false, fox, RecipeRestore::Adopt{fox}},
        {false, std::nullopt, RecipeRestore::Push{}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(RecipeRestore::decide(c.hasLocal, c.server), c.expected) << c.hasLocal;
        EXPECT_EQ(RecipeRestore::helloIncludesRecipe(c.hasLocal), c.hasLocal);
    }
}

TEST(RecipeRestore, aRecipeThatIsNoObjectIsAdoptedAsTheDefault)
{
    // A recipe of the wrong kind still counts as present and decodes to the default, so it leads
    // to Adopt; an explicit null decodes to none and leads to Push.
    const auto me = PomeletJSON::decode<SelfState>(R"({"recipe": "fox"})");
    EXPECT_EQ(RecipeRestore::decide(false, me.recipe),
              RecipeRestore::Decision(RecipeRestore::Adopt{Recipe::defaultRecipe()}));
    const auto none = PomeletJSON::decode<SelfState>(R"({"recipe": null})");
    EXPECT_EQ(RecipeRestore::decide(false, none.recipe),
              RecipeRestore::Decision(RecipeRestore::Push{}));
}

TEST(RecipeRestore, decisionsHashByVariantAndPayload)
{
    const std::hash<RecipeRestore::Decision> hash;
    Recipe fox = Recipe::defaultRecipe();
    fox.base = "fox";
    const RecipeRestore::Decision a = RecipeRestore::Adopt{fox};
    EXPECT_EQ(hash(a), hash(RecipeRestore::Decision(RecipeRestore::Adopt{fox})));
    EXPECT_NE(hash(a),
              hash(RecipeRestore::Decision(RecipeRestore::Adopt{Recipe::defaultRecipe()})));
    // Both are built without a payload, so the hash has to take in which alternative is held.
    EXPECT_NE(hash(RecipeRestore::KeepLocal{}), hash(RecipeRestore::Push{}));
}
