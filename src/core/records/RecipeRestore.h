// Whether to keep the local recipe, adopt the server's or push our own when the server's
// copy of the member arrives, and whether the hello messages carry the recipe.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/Recipe.h"

#include <optional>
#include <variant>

namespace pomelet::RecipeRestore {

struct KeepLocal
{
    bool operator==(const KeepLocal &) const = default;
};

// Take the server's recipe.
struct Adopt
{
    Recipe recipe;
    bool operator==(const Adopt &) const = default;
};

// Send the local recipe to the server.
struct Push
{
    bool operator==(const Push &) const = default;
};

using Decision = std::variant<KeepLocal, Adopt, Push>;

// hasLocalRecipe: this computer holds a saved recipe of its own (read at start or saved since).
Decision decide(bool hasLocalRecipe, const std::optional<Recipe> &serverRecipe);

inline bool helloIncludesRecipe(bool hasLocalRecipe)
{
    return hasLocalRecipe;
}

} // namespace pomelet::RecipeRestore

template <>
struct std::hash<pomelet::RecipeRestore::KeepLocal>
{
    std::size_t operator()(const pomelet::RecipeRestore::KeepLocal &) const { return 1; }
};

template <>
struct std::hash<pomelet::RecipeRestore::Adopt>
{
    std::size_t operator()(const pomelet::RecipeRestore::Adopt &a) const
    {
        return pomelet::hashOf(a.recipe);
    }
};

template <>
struct std::hash<pomelet::RecipeRestore::Push>
{
    std::size_t operator()(const pomelet::RecipeRestore::Push &) const { return 2; }
};
