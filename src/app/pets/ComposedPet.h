// A pet composed from its recipe: for each animation name, the frame images in frame order,
// each one cell of the animation table (premultiplied RGBA8888).
#pragma once

#include "core/pets/PetAnimation.h"
#include "core/records/Recipe.h"

#include <QImage>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace pomelet {

struct ComposedPet
{
    Recipe recipe;
    std::unordered_map<std::string, std::vector<QImage>> frames;
    std::int64_t frameWidth = 0;
    std::int64_t frameHeight = 0;

    // The frames of the animation, else those of idle, else none.
    const std::vector<QImage> &framesFor(PetAnimation animation) const;
};

} // namespace pomelet
