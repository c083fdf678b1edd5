/*
 * Turns a sheet's path into images by way of two static maps. A sheet is decoded on a miss and
 * stored; frames and thumbnail both start from it and share the same cutting code, thumbnail
 * asking for one cell and keeping that in its own map. A hit is returned without looking at the
 * file, so a changed file shows only once its entries are gone.
 */
#include "app/stickers/StickerImages.h"

#include "app/pets/RecolorImage.h"
#include "core/records/Hashing.h"

#include <QRect>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>

namespace pomelet::StickerImages {

namespace {

struct ThumbnailKey
{
    std::string sheetPath;
    std::int64_t frameWidth = 0;
    std::int64_t frameHeight = 0;
    bool operator==(const ThumbnailKey &) const = default;
};

// Hashes the same three fields that the defaulted equality compares, so equal keys land in the
// same bucket.
struct ThumbnailKeyHash
{
    std::size_t operator()(const ThumbnailKey &key) const
    {
        return hashFields(key.sheetPath, key.frameWidth, key.frameHeight);
    }
};

std::unordered_map<std::string, QImage> &sheets()
{
    static std::unordered_map<std::string, QImage> cache;
    return cache;
}

std::unordered_map<ThumbnailKey, QImage, ThumbnailKeyHash> &thumbs()
{
    static std::unordered_map<ThumbnailKey, QImage, ThumbnailKeyHash> cache;
    return cache;
}

template <class Map, class Key>
void insertBounded(Map &map, std::size_t limit, Key key, const QImage &image)
{
    // With a limit of 64 the 65th entry still goes in; the next insertion finds 65, empties the
    // map and leaves one. Images handed out earlier stay valid, since each QImage copy shares
    // ownership of its pixels.
    if (map.size() > limit)
        map.clear();
    map.insert_or_assign(std::move(key), image);
}

// Cuts at most maxCount cells. Only cells that start inside the sheet can give pixels, so the
// count is bounded by the sheet's width whatever the manifest claims, and no cell offset is
// ever computed past it.
std::vector<QImage> cut(const Sticker &sticker, const QImage &sheet, std::int64_t maxCount)
{
    std::vector<QImage> cells;
    const std::int64_t sheetWidth = sheet.width();
    const std::int64_t sheetHeight = sheet.height();
    const std::int64_t width = sticker.frameWidth;
    const std::int64_t height = sticker.frameHeight;
    if (width > 0 && height > 0) {
        // Rounds up so that a partial last cell counts: a sheet 100 wide with cells of 32 gives 99
        // / 32 + 1 = 4, the last starting at 96 and clipped to 4 pixels.
        const std::int64_t inside = (sheetWidth - 1) / width + 1; // cells with x < sheetWidth
        // A frame count of zero or less is taken as one.
        const std::int64_t count =
            std::min({std::max<std::int64_t>(sticker.frames, 1), inside, maxCount});
        cells.reserve(std::size_t(count));
        for (std::int64_t i = 0; i < count; ++i) {
            const std::int64_t x = i * width;
            const QRect cell(int(x), 0, int(std::min(width, sheetWidth - x)),
                             int(std::min(height, sheetHeight)));
            QImage image = sheet.copy(cell);
            if (!image.isNull())
                cells.push_back(std::move(image));
        }
    }
    // Keeps the result from ever being empty, which thumbnail relies on when it calls front().
    if (cells.empty())
        cells.push_back(sheet);
    return cells;
}

} // namespace

std::optional<QImage> sheet(const std::string &sheetPath)
{
    auto &cache = sheets();
    if (const auto found = cache.find(sheetPath); found != cache.end())
        return found->second;
    std::optional<QImage> image = Recolor::loadImage(QString::fromStdString(sheetPath));
    if (!image)
        return std::nullopt;
    image->convertTo(QImage::Format_RGBA8888_Premultiplied);
    // The conversion leaves a null image when it cannot allocate one, and that must not reach the
    // cache.
    if (image->isNull())
        return std::nullopt;
    insertBounded(cache, sheetCacheLimit, sheetPath, *image);
    return image;
}

std::vector<QImage> frames(const Sticker &sticker, const std::string &sheetPath)
{
    const auto image = sheet(sheetPath);
    if (!image)
        return {};
    return cut(sticker, *image, std::numeric_limits<std::int64_t>::max());
}

std::optional<QImage> thumbnail(const Sticker &sticker, const std::string &sheetPath)
{
    // The frame count is left out of the key because the first cell does not depend on it.
    ThumbnailKey key{sheetPath, sticker.frameWidth, sticker.frameHeight};
    auto &cache = thumbs();
    if (const auto found = cache.find(key); found != cache.end())
        return found->second;
    const auto image = sheet(sheetPath);
    if (!image)
        return std::nullopt;
    QImage first = cut(sticker, *image, 1).front();
    // Setting the ratio detaches this copy, so the cached sheet keeps its own even when the whole
    // sheet serves as the frame.
    first.setDevicePixelRatio(1); // one point per pixel
    insertBounded(cache, thumbnailCacheLimit, std::move(key), first);
    return first;
}

void clearCaches()
{
    sheets().clear();
    thumbs().clear();
}

} // namespace pomelet::StickerImages
