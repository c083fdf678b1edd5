// What a pet reacts to: a poke, a sticker with its reaction, a note, the partner coming
// online, or a named animation to play.
#pragma once

#include "core/pets/PetAnimation.h"
#include "core/records/Hashing.h"
#include "core/records/PokeKind.h"

#include <optional>
#include <string>
#include <variant>

namespace pomelet {

struct PetEvent
{
    struct Poke
    {
        PokeKind kind = PokeKind::Poke;
        bool operator==(const Poke &) const = default;
    };
    // The sticker's reaction: an animation name as text, matched exactly.
    struct Sticker
    {
        std::optional<std::string> reaction;
        bool operator==(const Sticker &) const = default;
    };
    struct Note
    {
        bool operator==(const Note &) const = default;
    };
    struct PartnerCameOnline
    {
        bool operator==(const PartnerCameOnline &) const = default;
    };
    struct Play
    {
        PetAnimation animation = PetAnimation::Idle;
        bool operator==(const Play &) const = default;
    };

    // A default-constructed event holds the first alternative, a Poke of kind Poke. Reordering the
    // list changes that default and also the index that goes into the hash.
    std::variant<Poke, Sticker, Note, PartnerCameOnline, Play> value;

    static PetEvent poke(PokeKind kind) { return {Poke{kind}}; }
    static PetEvent sticker(std::optional<std::string> reaction)
    {
        return {Sticker{std::move(reaction)}};
    }
    static PetEvent note() { return {Note{}}; }
    static PetEvent partnerCameOnline() { return {PartnerCameOnline{}}; }
    static PetEvent play(PetAnimation animation) { return {Play{animation}}; }

    // The animation the pet plays in answer.
    PetAnimation reactionAnimation() const;

    bool operator==(const PetEvent &) const = default;
};

} // namespace pomelet

// Hashes the index of the held alternative together with its payload, if it has one. These are the
// same data that operator== compares, so equal events hash alike.
template <>
struct std::hash<pomelet::PetEvent>
{
    std::size_t operator()(const pomelet::PetEvent &event) const
    {
        using E = pomelet::PetEvent;
        // Note and PartnerCameOnline carry no data, so only the index keeps their hashes apart:
        // they feed in 2 and 3.
        const std::size_t index = event.value.index();
        return std::visit(
            [index](const auto &payload) -> std::size_t {
                using T = std::decay_t<decltype(payload)>;
                // An alternative without a branch of its own falls to the last one and is hashed
                // by index alone. That stays consistent with equality, but if it carries data, all
                // its values share one hash.
                if constexpr (std::is_same_v<T, E::Poke>)
                    return pomelet::hashFields(index, payload.kind);
                else if constexpr (std::is_same_v<T, E::Sticker>)
                    return pomelet::hashFields(index, payload.reaction);
                else if constexpr (std::is_same_v<T, E::Play>)
                    return pomelet::hashFields(index, pomelet::rawValue(payload.animation));
                else
                    return pomelet::hashFields(index);
            },
            event.value);
    }
};
