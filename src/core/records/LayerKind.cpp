/*
 * Maps layer kinds to their raw texts and back, with both directions reading one table.
 */
#include "core/records/LayerKind.h"

#include "core/records/EnumTable.h"

namespace pomelet {

namespace {

constexpr std::array<EnumText<LayerKind>, 6> texts = {{
    {LayerKind::Bases, "bases"},
    {LayerKind::Eyes, "eyes"},
    {LayerKind::Mouths, "mouths"},
    {LayerKind::Outfits, "outfits"},
    {LayerKind::Accessories, "accessories"},
    {LayerKind::Held, "held"},
}};
// Stops the build when the table misses a kind or lists the kinds in another order than
// allLayerKinds.
static_assert(enumValues(texts) == allLayerKinds);

} // namespace

std::string_view rawValue(LayerKind kind)
{
    return enumText(texts, kind);
}

std::optional<LayerKind> layerKindFromRawValue(std::string_view text)
{
    return enumFromText(texts, text);
}

} // namespace pomelet
