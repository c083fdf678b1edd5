/*
 * A saved local recipe wins, then the server's; with neither, the local look is pushed.
 */
#include "core/records/RecipeRestore.h"

namespace pomelet::RecipeRestore {

Decision decide(bool hasLocalRecipe, const std::optional<Recipe> &serverRecipe)
{
    if (hasLocalRecipe)
        return KeepLocal{};
    if (serverRecipe)
        return Adopt{*serverRecipe};
    return Push{};
}

} // namespace pomelet::RecipeRestore
