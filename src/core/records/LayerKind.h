// The six kinds of layer a pet is drawn from. Each kind's raw value is also the name of its
// sprite folder under pets/.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string_view>

namespace pomelet {

enum class LayerKind { Bases, Eyes, Mouths, Outfits, Accessories, Held };

inline constexpr std::array<LayerKind, 6> allLayerKinds = {
    LayerKind::Bases,   LayerKind::Eyes,        LayerKind::Mouths,
    LayerKind::Outfits, LayerKind::Accessories, LayerKind::Held};

std::string_view rawValue(LayerKind kind);
// The kind's sprite folder under pets/: the raw value.
inline std::string_view directory(LayerKind kind)
{
    return rawValue(kind);
}
std::optional<LayerKind> layerKindFromRawValue(std::string_view text);

} // namespace pomelet

template <>
struct std::hash<pomelet::LayerKind>
{
    std::size_t operator()(pomelet::LayerKind kind) const
    {
        return std::hash<std::string_view>{}(pomelet::rawValue(kind));
    }
};
