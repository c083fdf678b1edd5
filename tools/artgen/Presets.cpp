/*
 * Holds the fixed list of ready-made pets and the couples some of them form. The first call of
 * file() runs build(), which feeds rows of literals through preset() to get full recipes; later
 * calls return the same object. Presets and couples refer to each other by id text, so renaming
 * either means changing both lists.
 */
#include "artgen/Presets.h"

#include <optional>

namespace pomelet::artgen::Presets {

namespace {

using std::nullopt;
using Text = std::optional<std::string>;

// The colours go to the palette in the order given. Several neighbouring parameters share the type
// Text, so swapping eyes and mouth in a row still compiles. nullopt leaves that slot of the recipe
// without an item.
Preset preset(std::string id, Text couple, std::string base,
              std::array<std::string_view, 4> colours, Text eyes, Text mouth, Text outfit,
              std::vector<std::string> accessory, Text held)
{
    Recipe recipe;
    recipe.base = std::move(base);
    recipe.palette = Palette::fromHexTexts(colours[0], colours[1], colours[2], colours[3]);
    recipe.eyes = std::move(eyes);
    recipe.mouth = std::move(mouth);
    recipe.outfit = std::move(outfit);
    recipe.accessory = std::move(accessory);
    recipe.held = std::move(held);
    // The display name is the id with its first letter raised, "peach" giving "Peach", so the id
    // must not be empty. It is copied here because the return moves the id away.
    std::string name = id;
    // toupper is undefined for negative values other than EOF, which a plain char can hold, hence
    // the cast.
    name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
    recipe.name = name;
    return {std::move(id), std::move(name), std::move(couple), std::move(recipe)};
}

PresetsFile build()
{
    PresetsFile file;
    // The first preset is the look a new pet starts with: the plain default look.
    Preset classic{"classic", "Classic", nullopt, Recipe::defaultRecipe()};
    file.presets = {
        classic,
        preset("peach", "peach-plum", "cat", {"#FFD6A5", "#FFF1E0", "#F4B183", "#FF9AA2"}, "dot",
               "cat", "scarf", {"bow"}, nullopt),
        preset("plum", "peach-plum", "bunny", {"#BDB2FF", "#FFF1E0", "#5B4B8A", "#FFC6FF"},
               "lashes", "smile", "scarf", {"flower"}, nullopt),
        preset("cocoa", "cocoa-honey", "bear", {"#C7A27C", "#F1E3D3", "#3D5A80", "#FFADAD"},
               "shiny", "grin", "sweater", {}, "mug"),
        preset("honey", "cocoa-honey", "bear", {"#FFD6A5", "#FFF1E0", "#FF9AA2", "#FF9AA2"}, "dot",
               "blep", "sweater", {}, "mug"),
        preset("sunny", "sun-moon", "pup", {"#FDFFB6", "#FFF1E0", "#C7A27C", "#FFADAD"}, "button",
               "grin", "overalls", {"crown"}, "tulip"),
        preset("moony", "sun-moon", "cat", {"#5B4B8A", "#E8E8E8", "#A0C4FF", "#FFC6FF"}, "sleepy",
               "cat", nullopt, {"glasses"}, "balloon"),
        preset("minty", nullopt, "pup", {"#B5EAD7", "#FFF1E0", "#3D5A80", "#FF9AA2"}, "shiny",
               "smile", "overalls", {}, "balloon"),
        preset("cloud", nullopt, "bunny", {"#E8E8E8", "#FFF1E0", "#A0C4FF", "#FFADAD"}, "button",
               "blep", nullopt, {"beanie"}, "tulip"),
        preset("pip", nullopt, "mouse", {"#C7A27C", "#F1E3D3", "#CAFFBF", "#FF9AA2"}, "dot", "cat",
               "scarf", {"flower"}, nullopt),
    };
    // Each key repeats the couple argument of two presets above, and the pair lists those presets'
    // ids, not their display names.
    file.couples = {
        {"peach-plum", "Peach & Plum", {"peach", "plum"}},
        {"cocoa-honey", "Cocoa & Honey", {"cocoa", "honey"}},
        {"sun-moon", "Sun & Moon", {"sunny", "moony"}},
    };
    return file;
}

} // namespace

const PresetsFile &file()
{
    // Initialised once even with several threads calling, and the returned reference stays valid
    // until static objects are destroyed at exit.
    static const PresetsFile presets = build();
    return presets;
}

} // namespace pomelet::artgen::Presets
