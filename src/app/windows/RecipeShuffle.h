// The Pet Studio's Shuffle: a random look from the catalog and the swatches, keeping the name.
#pragma once

#include "core/records/AnyRandom.h"
#include "core/records/LayerCatalog.h"
#include "core/records/Recipe.h"

namespace pomelet {

// Draws in a fixed order: base, eyes, mouth (each kept when the catalog has none), an outfit
// on a fair coin, a held item on one chance in three, one accessory on a fair coin, then the
// body (a light swatch), the accent (any swatch) and the blush (one of three pinks); the belly
// is always cream.
Recipe shuffledRecipe(const Recipe &draft, const LayerCatalog &catalog, AnyRandom &random);

} // namespace pomelet
