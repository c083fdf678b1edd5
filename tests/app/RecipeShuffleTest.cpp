// Shuffle with a seeded source: what it always keeps, what it draws from, and how often.
#include "app/windows/RecipeShuffle.h"

#include "app/windows/StudioSwatches.h"
#include "core/records/SeededRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using namespace pomelet;

namespace {

// Each id also fills the item's second member, since the tests look only at the id.
std::vector<LayerItem> items(std::initializer_list<const char *> ids)
{
    std::vector<LayerItem> list;
    for (const char *id : ids)
        list.push_back({id, id});
    return list;
}

LayerCatalog catalog()
{
    LayerCatalog c;
    c.bases = items({"cat", "bunny", "bear"});
    c.eyes = items({"dot", "shiny"});
    c.mouths = items({"smile", "grin"});
    c.outfits = items({"scarf", "sweater"});
    c.accessories = items({"bow", "crown", "glasses"});
    c.held = items({"mug", "tulip"});
    return c;
}

// None of these layer ids is in the test catalog, so a layer that the shuffle failed to replace is
// easy to recognise.
Recipe draft()
{
    Recipe r = Recipe::defaultRecipe();
    r.base = "odd";
    r.eyes = "odd-eyes";
    r.mouth = "odd-mouth";
    r.outfit = "odd-outfit";
    r.held = "odd-held";
    r.accessory = {"a", "b"};
    r.name = "Mochi";
    return r;
}

// Brings a swatch into the same text form as the palette colours, so that they can be compared as
// strings. The parse result is used unchecked, so the swatch must be a valid colour.
std::string hex(std::string_view swatch)
{
    return RGBColor::fromHex(swatch)->hex();
}

bool listed(const std::vector<LayerItem> &list, const std::string &id)
{
    return std::any_of(list.begin(), list.end(), [&](const LayerItem &i) { return i.id == id; });
}

} // namespace

TEST(RecipeShuffle, alwaysKeepsTheNameTheCreamBellyAndTheLightBodies)
{
    const LayerCatalog c = catalog();
    std::set<std::string> light, all, blushes;
    // The light swatches are the first lightSwatchCount entries of the list, so its order matters.
    for (std::size_t i = 0; i < studioSwatches.size(); ++i) {
        all.insert(hex(studioSwatches[i]));
        if (i < lightSwatchCount)
            light.insert(hex(studioSwatches[i]));
    }
    // The fixed seed makes the draws the same on each run, so a failure can be repeated.
    AnyRandom random{SeededRandom(42)};
    std::set<std::string> bodies, accents;
    for (int i = 0; i < 2000; ++i) {
        const Recipe r = shuffledRecipe(draft(), c, random);
        EXPECT_EQ(r.name, "Mochi");
        EXPECT_EQ(r.palette.belly.hex(), "#FFF1E0");
        EXPECT_TRUE(light.count(r.palette.body.hex())) << r.palette.body.hex();
        EXPECT_TRUE(all.count(r.palette.accent.hex())) << r.palette.accent.hex();
        const std::string blush = r.palette.blush.hex();
        EXPECT_TRUE(blush == "#FF9AA2" || blush == "#FFADAD" || blush == "#FFC6FF") << blush;
        EXPECT_TRUE(listed(c.bases, r.base));
        // Eyes and mouth must be present, while outfit and held may be empty; the short-circuit
        // keeps an empty value from being dereferenced.
        EXPECT_TRUE(r.eyes && listed(c.eyes, *r.eyes));
        EXPECT_TRUE(r.mouth && listed(c.mouths, *r.mouth));
        EXPECT_TRUE(!r.outfit || listed(c.outfits, *r.outfit));
        EXPECT_TRUE(!r.held || listed(c.held, *r.held));
        EXPECT_LE(r.accessory.size(), 1u);
        for (const std::string &id : r.accessory)
            EXPECT_TRUE(listed(c.accessories, id));
        bodies.insert(r.palette.body.hex());
        accents.insert(r.palette.accent.hex());
        blushes.insert(blush);
    }
    // The checks in the loop show only that nothing outside the sets appears; equality after 2000
    // rounds also shows that no member is left out.
    EXPECT_EQ(bodies, light) << "every light swatch comes up as a body, no dark one";
    EXPECT_EQ(accents, all) << "any swatch may be the accent";
    EXPECT_EQ(blushes.size(), 3u);
}

TEST(RecipeShuffle, optionalLayersComeUpAtTheirChances)
{
    const LayerCatalog c = catalog();
    AnyRandom random{SeededRandom(7)};
    // For a chance of one half, 6000 runs give a standard deviation of about 0.0065, so the
    // tolerance of 0.03 is more than four times that.
    constexpr int runs = 6000;
    int outfits = 0, held = 0, accessories = 0;
    std::map<std::string, int> bases;
    for (int i = 0; i < runs; ++i) {
        const Recipe r = shuffledRecipe(draft(), c, random);
        outfits += r.outfit.has_value();
        held += r.held.has_value();
        accessories += !r.accessory.empty();
        ++bases[r.base];
    }
    EXPECT_NEAR(outfits / double(runs), 0.5, 0.03);
    EXPECT_NEAR(held / double(runs), 1.0 / 3.0, 0.03);
    EXPECT_NEAR(accessories / double(runs), 0.5, 0.03);
    // A base that was never drawn has no entry in the map, so the loop below could not notice it
    // without this count.
    ASSERT_EQ(bases.size(), 3u);
    for (const auto &[id, count] : bases)
        EXPECT_NEAR(count / double(runs), 1.0 / 3.0, 0.03) << id;
}

TEST(RecipeShuffle, anEmptyCatalogKeepsTheFixedLayersAndDropsTheOptionalOnes)
{
    // With nothing to draw from, base, eyes and mouth keep the draft's values, but outfit, held
    // and accessories are cleared rather than kept.
    AnyRandom random{SeededRandom(3)};
    for (int i = 0; i < 50; ++i) {
        const Recipe r = shuffledRecipe(draft(), LayerCatalog{}, random);
        EXPECT_EQ(r.base, "odd");
        EXPECT_EQ(r.eyes, "odd-eyes");
        EXPECT_EQ(r.mouth, "odd-mouth");
        EXPECT_EQ(r.outfit, std::nullopt);
        EXPECT_EQ(r.held, std::nullopt);
        EXPECT_TRUE(r.accessory.empty());
    }
}

TEST(RecipeShuffle, theSameSeedGivesTheSameLooks)
{
    // Two separate sources start from one seed and advance side by side, so the twenty rounds
    // compare whole sequences and not just the first look.
    AnyRandom first{SeededRandom(99)};
    AnyRandom second{SeededRandom(99)};
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(shuffledRecipe(draft(), catalog(), first),
                  shuffledRecipe(draft(), catalog(), second));
}
