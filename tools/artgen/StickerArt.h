// Our own built-in sticker packs: each sticker is a strip of square frames drawn from code,
// with the effect it is shown with and the animation it asks of the receiving pet.
#pragma once

#include "artgen/Raster.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pomelet::artgen::StickerArt {

inline constexpr int frameSize = 64;

struct Sticker
{
    std::string id;
    std::optional<std::string> caption;
    std::string effect; // pop, float, rain, shake or stick
    std::optional<std::string> petReaction;
    int frames;
    double fps;
    int loop; // repeats of a stuck sticker; 0 plays forever
    std::function<void(Canvas &, int frame)> draw;
};

struct Pack
{
    std::string id;
    std::string name;
    int version;
    std::vector<Sticker> stickers;
    std::function<void(Canvas &)> cover;
};

const std::vector<Pack> &packs();

// The frames of a sticker side by side.
Canvas strip(const Sticker &sticker);
Canvas cover(const Pack &pack);

} // namespace pomelet::artgen::StickerArt
