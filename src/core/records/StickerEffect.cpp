#include "core/records/StickerEffect.h"

#include <string>

namespace pomelet {

namespace {

constexpr std::array<std::string_view, 5> names = {"pop", "float", "rain", "shake", "stick"};

} // namespace

std::string_view rawValue(StickerEffect effect)
{
    return names[static_cast<size_t>(effect)];
}

std::optional<StickerEffect> stickerEffectFromRawValue(std::string_view text)
{
    for (StickerEffect effect : allStickerEffects)
        if (rawValue(effect) == text)
            return effect;
    return std::nullopt;
}

StickerEffect stickerEffectFromJson(const JsonValue &value)
{
    if (!value.json().is_string())
        return StickerEffect::Pop;
    return stickerEffectFromRawValue(value.json().get_ref<const std::string &>())
        .value_or(StickerEffect::Pop);
}

Json toJson(StickerEffect effect)
{
    return std::string(rawValue(effect));
}

} // namespace pomelet
