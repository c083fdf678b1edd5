// The Pet Studio's edits of the draft recipe, as pure functions of the recipe: applying a
// preset, the layer slots of each kind, the accessory toggle and the palette slots.
#pragma once

#include "core/records/LayerKind.h"
#include "core/records/Palette.h"
#include "core/records/Recipe.h"

#include <array>
#include <optional>
#include <string>

namespace pomelet::RecipeEdits {

// The preset's whole recipe, except that a name the user typed survives: the draft's name is
// kept when it is not empty and differs from the saved recipe's name.
Recipe applyPreset(const Recipe &draft, const Recipe &preset, const std::string &savedName);

// The draft's id for a kind; accessories have no single slot and give none.
std::optional<std::string> layer(const Recipe &recipe, LayerKind kind);
// The recipe with a kind's slot set or emptied. The base is never emptied, and accessories
// are edited through the functions below.
Recipe withLayer(Recipe recipe, LayerKind kind, const std::optional<std::string> &id);

// The recipe with the accessory appended unless it is listed already.
Recipe withAccessory(Recipe recipe, const std::string &id);
// A listed accessory goes, every occurrence of it; an unlisted one is appended, so the list
// keeps the order in which the user picked.
Recipe toggledAccessory(Recipe recipe, const std::string &id);

// The recipe as the renderer draws it: the name plays no part in the picture, so a renamed
// draft reuses the pictures already made.
Recipe look(Recipe recipe);

enum class PaletteSlot { Body, Belly, Accent, Blush };
inline constexpr std::array<PaletteSlot, 4> allPaletteSlots = {
    PaletteSlot::Body, PaletteSlot::Belly, PaletteSlot::Accent, PaletteSlot::Blush};

RGBColor colour(const Palette &palette, PaletteSlot slot);
Recipe withColour(Recipe recipe, PaletteSlot slot, const RGBColor &colour);

} // namespace pomelet::RecipeEdits
