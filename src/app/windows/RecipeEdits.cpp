/*
 * Edits recipes by value: each function changes its own copy and returns it, so the caller's
 * recipe stays as it was until the result is stored. Two private helpers map a layer kind or a
 * palette slot to the matching member, and the reading and writing functions share them, so both
 * agree on which member a kind or slot means.
 */
#include "app/windows/RecipeEdits.h"

#include <algorithm>

namespace pomelet::RecipeEdits {

namespace {

// A recipe's optional slot of a kind, const or not; none for the base and accessories.
template <class R>
auto optionalSlot(R &recipe, LayerKind kind) -> decltype(&recipe.eyes)
{
    switch (kind) {
    case LayerKind::Eyes:
        return &recipe.eyes;
    case LayerKind::Mouths:
        return &recipe.mouth;
    case LayerKind::Outfits:
        return &recipe.outfit;
    case LayerKind::Held:
        return &recipe.held;
    case LayerKind::Bases:
    case LayerKind::Accessories:
        break;
    }
    // Null tells callers that the kind has no optional slot; layer then returns none and withLayer
    // leaves the recipe unchanged.
    return nullptr;
}

// The double parentheses in decltype make the result a reference, const for a const palette.
// withColour can therefore assign through it, while colour only reads.
template <class P>
auto colourSlot(P &palette, PaletteSlot slot) -> decltype((palette.body))
{
    switch (slot) {
    case PaletteSlot::Body:
        return palette.body;
    case PaletteSlot::Belly:
        return palette.belly;
    case PaletteSlot::Accent:
        return palette.accent;
    case PaletteSlot::Blush:
        // Leaves the switch for the return below, which also gives the function a result for a
        // value outside the enum.
        break;
    }
    return palette.blush;
}

} // namespace

Recipe applyPreset(const Recipe &draft, const Recipe &preset, const std::string &savedName)
{
    Recipe applied = preset;
    // With the saved name "Momo", a draft named "Momo" takes the preset's name, while one renamed
    // "Kiki" stays "Kiki".
    if (!draft.name.empty() && draft.name != savedName)
        applied.name = draft.name;
    return applied;
}

std::optional<std::string> layer(const Recipe &recipe, LayerKind kind)
{
    if (kind == LayerKind::Bases)
        return recipe.base;
    // The slot itself may be empty, so none can mean an unfilled slot as well as a kind without
    // one.
    if (const auto *slot = optionalSlot(recipe, kind))
        return *slot;
    return std::nullopt;
}

Recipe withLayer(Recipe recipe, LayerKind kind, const std::optional<std::string> &id)
{
    if (kind == LayerKind::Bases) {
        // An empty id for the base is ignored and the current base stays.
        if (id)
            recipe.base = *id;
    } else if (auto *slot = optionalSlot(recipe, kind)) {
        *slot = id;
    }
    return recipe;
}

Recipe withAccessory(Recipe recipe, const std::string &id)
{
    if (std::find(recipe.accessory.begin(), recipe.accessory.end(), id) == recipe.accessory.end())
        recipe.accessory.push_back(id);
    return recipe;
}

Recipe toggledAccessory(Recipe recipe, const std::string &id)
{
    auto &list = recipe.accessory;
    // Erasing all matches at once means that one toggle is enough even for a list with duplicates.
    if (std::find(list.begin(), list.end(), id) != list.end())
        list.erase(std::remove(list.begin(), list.end(), id), list.end());
    else
        list.push_back(id);
    return recipe;
}

Recipe look(Recipe recipe)
{
    recipe.name.clear();
    return recipe;
}

RGBColor colour(const Palette &palette, PaletteSlot slot)
{
    return colourSlot(palette, slot);
}

Recipe withColour(Recipe recipe, PaletteSlot slot, const RGBColor &colour)
{
    colourSlot(recipe.palette, slot) = colour;
    return recipe;
}

} // namespace pomelet::RecipeEdits
