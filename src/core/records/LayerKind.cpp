#include "core/records/LayerKind.h"

namespace pomelet {

namespace {

constexpr std::array<std::string_view, 6> names = {"bases",   "eyes",        "mouths",
                                                   "outfits", "accessories", "held"};

} // namespace

std::string_view rawValue(LayerKind kind)
{
    return names[static_cast<size_t>(kind)];
}

std::optional<LayerKind> layerKindFromRawValue(std::string_view text)
{
    for (LayerKind kind : allLayerKinds)
        if (rawValue(kind) == text)
            return kind;
    return std::nullopt;
}

} // namespace pomelet
