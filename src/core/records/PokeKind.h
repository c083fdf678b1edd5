// How one pet pokes the other: a pat, a poke or a boop.
#pragma once

#include "core/records/JsonValue.h"

#include <array>
#include <functional>
#include <optional>
#include <string_view>

namespace pomelet {

enum class PokeKind { Pat, Poke, Boop };

inline constexpr std::array<PokeKind, 3> allPokeKinds = {PokeKind::Pat, PokeKind::Poke,
                                                         PokeKind::Boop};

std::string_view rawValue(PokeKind kind);
// Exact, case-sensitive match of the raw texts; none for any other text.
std::optional<PokeKind> pokeKindFromRawValue(std::string_view text);
// Fails on a value that is not a string; an unknown string reads as a poke.
PokeKind pokeKindFromJson(const JsonValue &value);
Json toJson(PokeKind kind);

} // namespace pomelet

template <>
struct std::hash<pomelet::PokeKind>
{
    std::size_t operator()(pomelet::PokeKind kind) const
    {
        return std::hash<std::string_view>{}(pomelet::rawValue(kind));
    }
};
