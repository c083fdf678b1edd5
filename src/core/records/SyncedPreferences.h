// The preferences that follow the member through the server: display name, roam band,
// whether the pet is shown and the recent stickers. Each may be missing; a missing one is
// left out of the JSON object. The reader never fails.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/JsonValue.h"
#include "core/records/RoamBand.h"
#include "core/records/StickerRef.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace pomelet {

struct SyncedPreferences
{
    std::optional<std::string> name;
    std::optional<RoamBand> bandHeight;
    std::optional<bool> showPet;
    std::optional<std::vector<StickerRef>> stickerRecents;

    // The most recent stickers read and written.
    static constexpr std::size_t maxStickerRecents = 24;

    bool isEmpty() const { return !name && !bandHeight && !showPet && !stickerRecents; }

    static SyncedPreferences fromJson(const JsonValue &value);
    Json toJson() const;

    bool operator==(const SyncedPreferences &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::SyncedPreferences>
{
    std::size_t operator()(const pomelet::SyncedPreferences &p) const
    {
        return pomelet::hashFields(p.name, p.bandHeight, p.showPet, p.stickerRecents);
    }
};
