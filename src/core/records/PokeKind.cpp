/*
 * Converts poke kinds to and from text through one table, and the JSON functions build on those
 * text functions.
 */
#include "core/records/PokeKind.h"

#include "core/records/EnumTable.h"

#include <string>

namespace pomelet {

namespace {

constexpr std::array<EnumText<PokeKind>, 3> texts = {{
    {PokeKind::Pat, "pat"},
    {PokeKind::Poke, "poke"},
    {PokeKind::Boop, "boop"},
}};
// The table must list the kinds in the order of allPokeKinds, or the build stops.
static_assert(enumValues(texts) == allPokeKinds);

} // namespace

std::string_view rawValue(PokeKind kind)
{
    return enumText(texts, kind, PokeKind::Poke);
}

std::optional<PokeKind> pokeKindFromRawValue(std::string_view text)
{
    return enumFromText(texts, text);
}

PokeKind pokeKindFromJson(const JsonValue &value)
{
    // The text "hug" matches no row and becomes Poke, while a non-string already fails in
    // asString.
    return pokeKindFromRawValue(value.asString()).value_or(PokeKind::Poke);
}

Json toJson(PokeKind kind)
{
    return std::string(rawValue(kind));
}

} // namespace pomelet
