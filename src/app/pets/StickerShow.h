// A sticker ready to play on screen: its decoded frames, speed, how often a stuck sticker
// plays them, its caption, its effect and its size in points.
#pragma once

#include "core/records/StickerEffect.h"

#include <QImage>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace pomelet {

struct StickerShow
{
    std::vector<QImage> frames;
    double fps = 8;        // 0 or less plays 8 per second
    std::int64_t loop = 0; // 0: for ever
    std::optional<QString> caption;
    StickerEffect effect = StickerEffect::Pop;
    QSizeF size;

    // Seconds per frame.
    double frameDuration() const { return fps > 0 ? 1.0 / fps : 0.125; }
};

} // namespace pomelet
