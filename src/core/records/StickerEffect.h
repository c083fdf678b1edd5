// How a sticker is shown on screen.
#pragma once

#include "core/records/JsonValue.h"

#include <array>
#include <functional>
#include <optional>
#include <string_view>

namespace pomelet {

enum class StickerEffect { Pop, Float, Rain, Shake, Stick };

inline constexpr std::array<StickerEffect, 5> allStickerEffects = {
    StickerEffect::Pop, StickerEffect::Float, StickerEffect::Rain, StickerEffect::Shake,
    StickerEffect::Stick};

std::string_view rawValue(StickerEffect effect);
std::optional<StickerEffect> stickerEffectFromRawValue(std::string_view text);
// Never fails: any value that is not one of the five texts reads as pop.
StickerEffect stickerEffectFromJson(const JsonValue &value);
Json toJson(StickerEffect effect);

} // namespace pomelet

template <>
struct std::hash<pomelet::StickerEffect>
{
    std::size_t operator()(pomelet::StickerEffect effect) const
    {
        return std::hash<std::string_view>{}(pomelet::rawValue(effect));
    }
};
