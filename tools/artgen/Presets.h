// The ready-made looks that come with the application, and the couple sets they form.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pomelet::artgen::Presets {

struct Look
{
    std::string base;
    std::string body, belly, accent, blush; // "#RRGGBB"
    std::optional<std::string> eyes, mouth, outfit;
    std::vector<std::string> accessory;
    std::optional<std::string> held;
    std::string name;
};

struct Preset
{
    std::string id;
    std::string name;
    std::optional<std::string> couple;
    Look look;
};

struct Couple
{
    std::string id;
    std::string name;
    std::vector<std::string> members;
};

const std::vector<Preset> &presets();
const std::vector<Couple> &couples();

} // namespace pomelet::artgen::Presets
