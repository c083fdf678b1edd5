/*
 * Maps sticker effects to their JSON texts and back through one table, so reading and writing
 * cannot drift apart. The JSON reader adds the fallback to pop on top of the strict text lookup.
 */
#include "core/records/StickerEffect.h"

#include "core/records/EnumTable.h"

#include <string>

namespace pomelet {

namespace {

constexpr std::array<EnumText<StickerEffect>, 5> texts = {{
    {StickerEffect::Pop, "pop"},
    {StickerEffect::Float, "float"},
    {StickerEffect::Rain, "rain"},
    {StickerEffect::Shake, "shake"},
    {StickerEffect::Stick, "stick"},
}};
// Stops the build when this table and allStickerEffects differ, so a new effect has to be added to
// both.
static_assert(enumValues(texts) == allStickerEffects);

} // namespace

std::string_view rawValue(StickerEffect effect)
{
    return enumText(texts, effect);
}

std::optional<StickerEffect> stickerEffectFromRawValue(std::string_view text)
{
    return enumFromText(texts, text);
}

StickerEffect stickerEffectFromJson(const JsonValue &value)
{
    // get_ref needs a value that really holds a string, so the type is tested first.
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
