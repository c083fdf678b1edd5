/*
 * Copies the draft and overwrites the drawn parts, so a field not assigned here passes through
 * unchanged. Every random choice comes from the one generator passed in, so adding or moving a
 * draw shifts the results of those after it.
 */
#include "app/windows/RecipeShuffle.h"

#include "app/windows/StudioSwatches.h"

#include <optional>
#include <string>
#include <vector>

namespace pomelet {

namespace {

// An empty list gives no value and uses up no draw.
std::optional<std::string> pick(const std::vector<LayerItem> &items, AnyRandom &random)
{
    if (items.empty())
        return std::nullopt;
    return items[random.next(items.size())].id;
}

RGBColor swatch(std::string_view text)
{
    return RGBColor::fromHex(text).value_or(RGBColor{});
}

} // namespace

Recipe shuffledRecipe(const Recipe &draft, const LayerCatalog &catalog, AnyRandom &random)
{
    Recipe r = draft;
    if (auto base = pick(catalog.bases, random))
        r.base = *base;
    if (auto eyes = pick(catalog.eyes, random))
        r.eyes = eyes;
    if (auto mouth = pick(catalog.mouths, random))
        r.mouth = mouth;
    // Unlike the face parts, these do not fall back to the draft: a lost toss or an empty list
    // clears them.
    r.outfit = random.next(2) == 0 ? pick(catalog.outfits, random) : std::nullopt;
    r.held = random.next(3) == 0 ? pick(catalog.held, random) : std::nullopt;
    r.accessory.clear();
    if (random.next(2) == 0) {
        if (auto accessory = pick(catalog.accessories, random))
            r.accessory.push_back(*accessory);
    }
    r.palette.body = swatch(studioSwatches[random.next(lightSwatchCount)]);
    r.palette.belly = swatch("#FFF1E0");
    // The dark swatches first, then the light ones: each swatch once.
    const std::size_t darkCount = studioSwatches.size() - lightSwatchCount;
    const std::size_t accent = random.next(studioSwatches.size());
    // The light swatches sit first in the array. With 10 swatches, 4 of them light, accent 5 reads
    // index 9 and accent 6 reads index 0.
    r.palette.accent =
        swatch(studioSwatches[accent < darkCount ? lightSwatchCount + accent : accent - darkCount]);
    static constexpr std::string_view blushes[] = {"#FF9AA2", "#FFADAD", "#FFC6FF"};
    r.palette.blush = swatch(blushes[random.next(std::size(blushes))]);
    return r;
}

} // namespace pomelet
