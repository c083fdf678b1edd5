// The answer of the sticker store to a received sticker reference: found (with the path of its
// sheet), a pack that this version may not show, an unknown pack, or an unknown sticker of a
// known pack. The alternatives' order is their identity (hashing).
#pragma once

#include "core/records/Hashing.h"
#include "core/stickers/LoadedPack.h"

#include <optional>
#include <string>
#include <variant>

namespace pomelet {

struct StickerLookup
{
    struct Found
    {
        LoadedPack pack;
        Sticker sticker;
        std::optional<std::string> sheetPath; // none when the sheet names no plain file
        bool operator==(const Found &) const = default;
    };
    struct Incompatible
    {
        LoadedPack pack;
        bool operator==(const Incompatible &) const = default;
    };
    struct UnknownPack
    {
        bool operator==(const UnknownPack &) const = default;
    };
    struct UnknownSticker
    {
        LoadedPack pack;
        bool operator==(const UnknownSticker &) const = default;
    };
    using Case = std::variant<Found, Incompatible, UnknownPack, UnknownSticker>;

    Case value;

    template <class C>
    const C *as() const
    {
        return std::get_if<C>(&value);
    }
    // The sheet of a found sticker; none otherwise.
    std::optional<std::string> sheetPath() const;
    // True for an unknown pack or sticker: the catalog may know it.
    bool shouldRefreshCatalog() const;

    bool operator==(const StickerLookup &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::StickerLookup>
{
    std::size_t operator()(const pomelet::StickerLookup &l) const
    {
        using L = pomelet::StickerLookup;
        std::size_t seed = l.value.index();
        if (const auto *found = l.as<L::Found>())
            pomelet::hashCombine(
                seed, pomelet::hashFields(found->pack, found->sticker, found->sheetPath));
        else if (const auto *incompatible = l.as<L::Incompatible>())
            pomelet::hashCombine(seed, pomelet::hashOf(incompatible->pack));
        else if (const auto *unknown = l.as<L::UnknownSticker>())
            pomelet::hashCombine(seed, pomelet::hashOf(unknown->pack));
        return seed;
    }
};
