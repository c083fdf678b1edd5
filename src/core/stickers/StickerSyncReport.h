// The outcome of one catalog sync: the packs installed (in install order), the dropped packs
// deleted (ascending), and the failure text of every pack that could not be installed.
#pragma once

#include "core/records/JsonValue.h"

#include <map>
#include <string>
#include <vector>

namespace pomelet {

struct StickerSyncReport
{
    std::vector<std::string> installed;
    std::vector<std::string> removed;
    std::map<std::string, std::string> failures; // pack id → description

    // Something was installed or removed; failures alone change nothing.
    bool changed() const { return !installed.empty() || !removed.empty(); }

    // {"failures": {...}, "installed": [...], "removed": [...]}
    Json toJson() const;

    bool operator==(const StickerSyncReport &) const = default;
};

} // namespace pomelet
