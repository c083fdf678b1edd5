// Turns a recipe into the images that show the pet: every layer sheet recoloured with the
// palette, stacked cell by cell in the order base, outfit, eyes, mouth, accessories, held item,
// and shifted by the base's per-frame offsets. A base without a sheet gets a simple placeholder
// body, so a pet is always visible. Composed pets, recoloured sheets and thumbnails are cached.
// Main thread only.
#pragma once

#include "app/pets/ComposedPet.h"
#include "app/pets/PetAssets.h"

#include <QImage>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pomelet {

class PetRenderer
{
public:
    explicit PetRenderer(PetAssets &assets);

    // The renderer of PetAssets::shared(), created on first use.
    static PetRenderer &shared();

    // Never fails; a table or canvas that cannot be drawn gives a pet without frames.
    ComposedPet compose(const Recipe &recipe);
    // One composed cell of the given animation row and column, or none when no bitmap could be
    // made. The frame is not clamped to the animation's frame count.
    std::optional<QImage> thumbnail(const Recipe &recipe, std::string_view anim,
                                    std::int64_t frame);

    std::optional<QImage> recolouredSheet(LayerKind kind, const std::string &id,
                                          const Palette &palette);
    // Bottom first.
    static std::vector<std::pair<LayerKind, std::string>> layers(const Recipe &recipe);
    // A transparent premultiplied RGBA8888 bitmap, or none for a size that is not positive or
    // too large to be a pet canvas.
    static std::optional<QImage> makeContext(std::int64_t width, std::int64_t height);

    static constexpr std::size_t composedLimit = 12;
    static constexpr std::size_t recolouredLimit = 160;
    static constexpr std::size_t thumbnailLimit = 400;

    // Drops the recoloured sheets and the assets' raw ones, which only a composition of another
    // look needs: a pet on screen all day keeps just its composed frames.
    void releaseSheets();

    std::size_t composedCount() const { return m_composed.size(); }
    std::size_t recolouredCount() const { return m_recoloured.size(); }
    std::size_t thumbnailCount() const { return m_thumbnails.size(); }

private:
    struct ThumbnailKey
    {
        Recipe recipe;
        std::string anim;
        std::int64_t frame = 0;
        bool operator==(const ThumbnailKey &) const = default;
    };
    struct ThumbnailKeyHash
    {
        std::size_t operator()(const ThumbnailKey &k) const
        {
            return hashFields(k.recipe, k.anim, k.frame);
        }
    };

    ComposedPet draw(const Recipe &recipe);

    PetAssets &m_assets;
    std::unordered_map<Recipe, ComposedPet> m_composed;
    std::deque<Recipe> m_composedOrder;
    std::unordered_map<std::string, QImage> m_recoloured;
    // Keyed by the whole recipe: a hash alone could hand one pet another's picture.
    std::unordered_map<ThumbnailKey, QImage, ThumbnailKeyHash> m_thumbnails;
};

} // namespace pomelet
