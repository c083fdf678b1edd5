// The studio's edits of a draft: the preset name rule, the layer slots with their "None",
// the accessory toggle and its order, and the palette slots.
#include "app/windows/RecipeEdits.h"

#include <gtest/gtest.h>

using namespace pomelet;

namespace {

// Its base differs from that of draftNamed, so a field left over from the draft shows up in a
// comparison.
Recipe presetLook()
{
    Recipe r = Recipe::defaultRecipe();
    r.base = "bunny";
    r.eyes = "shiny";
    r.accessory = {"bow"};
    r.name = "Peach";
    return r;
}

Recipe draftNamed(const std::string &name)
{
    Recipe r = Recipe::defaultRecipe();
    r.base = "cat";
    r.name = name;
    return r;
}

} // namespace

TEST(RecipeEdits, applyingAPresetKeepsOnlyANameTheUserTyped)
{
    struct Case
    {
        const char *what;
        std::string draftName;
        std::string savedName;
        std::string result;
    };
    // The draft's name survives only if it is not empty and differs from the saved name. "Bean"
    // over "Mochi" stays, while "Mochi" over "Mochi" gives way to "Peach". The comparison is
    // exact, so "mochi" counts as typed.
    const Case cases[] = {
        {"the saved name still shown gives the preset's name", "Mochi", "Mochi", "Peach"},
        {"a typed name survives", "Bean", "Mochi", "Bean"},
        {"an empty name field takes the preset's name", "", "Mochi", "Peach"},
        {"an empty field with an empty saved name takes the preset's name", "", "", "Peach"},
        {"a typed name over an empty saved name survives", "Bean", "", "Bean"},
        {"names differing only in case count as typed", "mochi", "Mochi", "mochi"},
    };
    for (const Case &c : cases) {
        const Recipe applied =
            RecipeEdits::applyPreset(draftNamed(c.draftName), presetLook(), c.savedName);
        EXPECT_EQ(applied.name, c.result) << c.what;
        // Comparing whole recipes catches a mix of draft and preset that the name check alone
        // would miss.
        Recipe expected = presetLook();
        expected.name = c.result;
        EXPECT_EQ(applied, expected) << c.what << ": every other field is the preset's";
    }
}

TEST(RecipeEdits, layerSlotsReadAndWriteTheirKindsField)
{
    // Filled and empty slots are mixed so that reading is tested for both. The accessory list is
    // not empty, yet its kind still reads as no value, because a list has no single current item.
    Recipe r = Recipe::defaultRecipe();
    r.base = "cat";
    r.eyes = std::nullopt;
    r.mouth = "smile";
    r.outfit = "scarf";
    r.held = std::nullopt;
    r.accessory = {"bow"};
    struct Case
    {
        LayerKind kind;
        std::optional<std::string> current;
    };
    const Case cases[] = {{LayerKind::Bases, "cat"},       {LayerKind::Eyes, std::nullopt},
                          {LayerKind::Mouths, "smile"},    {LayerKind::Outfits, "scarf"},
                          {LayerKind::Held, std::nullopt}, {LayerKind::Accessories, std::nullopt}};
    for (const Case &c : cases)
        EXPECT_EQ(RecipeEdits::layer(r, c.kind), c.current) << rawValue(c.kind);

    for (const LayerKind kind :
         {LayerKind::Eyes, LayerKind::Mouths, LayerKind::Outfits, LayerKind::Held}) {
        // The edit returns a changed copy, so r stays the reference for the later comparisons. The
        // id "x" is stored as given, without a catalog to check it against.
        const Recipe set = RecipeEdits::withLayer(r, kind, "x");
        EXPECT_EQ(RecipeEdits::layer(set, kind), "x") << rawValue(kind);
        const Recipe emptied = RecipeEdits::withLayer(set, kind, std::nullopt);
        EXPECT_EQ(RecipeEdits::layer(emptied, kind), std::nullopt)
            << rawValue(kind) << ": \"None\" empties the slot";
        // Putting the original value back must reproduce r exactly; a side effect on another field
        // would remain visible here.
        Recipe others = emptied;
        EXPECT_EQ(RecipeEdits::withLayer(others, kind, RecipeEdits::layer(r, kind)), r)
            << rawValue(kind) << ": no other field changed";
    }
    EXPECT_EQ(RecipeEdits::withLayer(r, LayerKind::Bases, "bear").base, "bear");
    EXPECT_EQ(RecipeEdits::withLayer(r, LayerKind::Bases, std::nullopt), r)
        << "the base is never emptied";
    EXPECT_EQ(RecipeEdits::withLayer(r, LayerKind::Accessories, "crown"), r)
        << "accessories have no single slot";
}

TEST(RecipeEdits, accessoriesToggleInPickingOrder)
{
    using List = std::vector<std::string>;
    struct Case
    {
        const char *what;
        List before;
        const char *clicked;
        List after;
    };
    // A click appends an id that is missing and removes one that is present, leaving the others in
    // order. With bow, crown, bow a click on bow erases both copies and leaves crown, so a
    // repeated id never needs a second click.
    const Case cases[] = {
        {"an unselected accessory is appended", {}, "bow", {"bow"}},
        {"a second pick goes after the first", {"bow"}, "crown", {"bow", "crown"}},
        {"picking order, not catalog order", {"crown"}, "bow", {"crown", "bow"}},
        {"a selected accessory is removed", {"bow", "crown"}, "bow", {"crown"}},
        {"every occurrence of a repeated id goes at once",
         {"bow", "crown", "bow"},
         "bow",
         {"crown"}},
        {"the last one removed leaves none", {"bow"}, "bow", {}},
    };
    for (const Case &c : cases) {
        Recipe r = Recipe::defaultRecipe();
        r.accessory = c.before;
        EXPECT_EQ(RecipeEdits::toggledAccessory(r, c.clicked).accessory, c.after) << c.what;
    }
}

TEST(RecipeEdits, withAccessoryShowsTheDraftWearingItOnce)
{
    Recipe r = Recipe::defaultRecipe();
    r.accessory = {"bow"};
    // Unlike the toggle, this only ever adds: an accessory already worn stays on and is not listed
    // twice.
    EXPECT_EQ(RecipeEdits::withAccessory(r, "crown").accessory,
              (std::vector<std::string>{"bow", "crown"}));
    EXPECT_EQ(RecipeEdits::withAccessory(r, "bow").accessory, (std::vector<std::string>{"bow"}));
}

TEST(RecipeEdits, theLookLeavesOutOnlyTheName)
{
    Recipe r = presetLook();
    const Recipe look = RecipeEdits::look(r);
    EXPECT_TRUE(look.name.empty());
    // With the name cleared on both sides, equality shows that every other field was carried over.
    r.name.clear();
    EXPECT_EQ(look, r);
}

TEST(RecipeEdits, paletteSlotsEditOneColourEach)
{
    const Recipe r = Recipe::defaultRecipe();
    const RGBColor white{255, 255, 255};
    // Each slot in turn is set to white and all slots are compared with the original. Exactly one
    // difference means that the edit reached its own slot and no other; this relies on no default
    // colour being white already.
    for (const RecipeEdits::PaletteSlot slot : RecipeEdits::allPaletteSlots) {
        const Recipe edited = RecipeEdits::withColour(r, slot, white);
        EXPECT_EQ(RecipeEdits::colour(edited.palette, slot), white);
        int changed = 0;
        for (const RecipeEdits::PaletteSlot other : RecipeEdits::allPaletteSlots)
            changed +=
                RecipeEdits::colour(edited.palette, other) != RecipeEdits::colour(r.palette, other);
        EXPECT_EQ(changed, 1);
    }
    // The loop would still pass if reading and writing swapped two slots in the same way, so these
    // lines tie two slots to their actual palette fields.
    EXPECT_EQ(RecipeEdits::colour(r.palette, RecipeEdits::PaletteSlot::Belly), r.palette.belly);
    EXPECT_EQ(RecipeEdits::colour(r.palette, RecipeEdits::PaletteSlot::Blush), r.palette.blush);
}
