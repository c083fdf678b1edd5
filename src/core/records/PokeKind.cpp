#include "core/records/PokeKind.h"

#include <string>

namespace pomelet {

std::string_view rawValue(PokeKind kind)
{
    switch (kind) {
    case PokeKind::Pat:
        return "pat";
    case PokeKind::Poke:
        return "poke";
    case PokeKind::Boop:
        return "boop";
    }
    return "poke";
}

std::optional<PokeKind> pokeKindFromRawValue(std::string_view text)
{
    for (const PokeKind kind : allPokeKinds)
        if (rawValue(kind) == text)
            return kind;
    return std::nullopt;
}

PokeKind pokeKindFromJson(const JsonValue &value)
{
    return pokeKindFromRawValue(value.asString()).value_or(PokeKind::Poke);
}

Json toJson(PokeKind kind)
{
    return std::string(rawValue(kind));
}

} // namespace pomelet
