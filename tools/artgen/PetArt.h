// Our own pet art: every layer item of every kind, drawn frame by frame from the pet's pose
// in each animation, and the per-frame head and body offsets that place the layers drawn
// over the base.
#pragma once

#include "artgen/Raster.h"

#include "core/pets/AnimSpec.h"
#include "core/records/LayerKind.h"

#include <functional>
#include <string>
#include <vector>

namespace pomelet::artgen::PetArt {

inline constexpr int cellSize = 48;
inline constexpr int columns = 8;

// The built-in animation table: one sheet row per animation, in row order.
const std::vector<AnimSpec> &animRows();

struct Offset
{
    int dx = 0;
    int dy = 0;
};

struct Item
{
    std::string id;
    std::string name;
    // Draws one frame of one animation into a cell-sized canvas.
    std::function<void(Canvas &, int anim, int frame)> draw;
};

const std::vector<Item> &items(LayerKind kind);

// The whole sheet of an item: columns × rows cells, frames from the left.
Canvas sheet(const Item &item);

// Where the head and the body of every base stand, per animation and frame.
Offset headOffset(int anim, int frame);
Offset bodyOffset(int anim, int frame);

} // namespace pomelet::artgen::PetArt
