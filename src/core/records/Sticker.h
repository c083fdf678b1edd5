// One sticker of a pack: its frame strip (one row of equal frames in a PNG inside the pack
// folder), playback speed and repeats, caption, screen effect and the receiving pet's
// reaction. Sizes and counts are kept as read; the rectangle and timing functions bound them.
#pragma once

#include "core/pets/PixelRect.h"
#include "core/records/Hashing.h"
#include "core/records/JsonValue.h"
#include "core/records/StickerEffect.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pomelet {

struct Sticker
{
    std::string id;
    std::string sheet;
    std::int64_t frameWidth = 64;
    std::int64_t frameHeight = 64;
    std::int64_t frames = 1;
    double fps = 8.0;
    std::int64_t loop = 1; // repeats of a stuck sticker; 0 without end
    std::optional<std::string> caption;
    StickerEffect effect = StickerEffect::Pop;
    std::optional<std::string> petReaction; // a pet animation name, not checked here

    // The frame's rectangle in the strip, the index clamped to the frames.
    PixelRect frameRect(std::int64_t index) const;
    // Seconds for one pass; fewer than 1 frame counts as 1, a rate not above 0 as 8 fps.
    double cycleDuration() const;
    // The sheet's file name inside the pack folder, or none when the sheet is not one plain
    // file name (absolute, "..", a sub-path, empty): such a sticker has no usable sheet.
    std::optional<std::string> sheetFileName() const;

    // Lenient: only a value that is not an object, or an "id" that is missing or not text,
    // fails.
    static Sticker fromJson(const JsonValue &value);
    Json toJson() const;

    bool operator==(const Sticker &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::Sticker>
{
    std::size_t operator()(const pomelet::Sticker &s) const
    {
        const double fps = s.fps == 0.0 ? 0.0 : s.fps; // -0.0 equals 0.0
        return pomelet::hashFields(s.id, s.sheet, s.frameWidth, s.frameHeight, s.frames, fps,
                                   s.loop, s.caption, s.effect, s.petReaction);
    }
};
