// What a sync must do to make the downloaded packs match the server's catalog: the entries to
// download and install, the ids already current, and the installed packs the catalog dropped.
#pragma once

#include "core/records/CatalogEntry.h"
#include "core/records/Hashing.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pomelet {

struct CatalogDiff
{
    std::vector<CatalogEntry> toDownload; // catalog order
    std::vector<std::string> upToDate;    // catalog order
    std::vector<std::string> removed;     // ascending

    // An entry is current when its version equals the installed one (any difference counts)
    // and, when digests are given, a digest is stored for it that equals the entry's.
    static CatalogDiff compute(
        const std::vector<CatalogEntry> &catalog,
        const std::map<std::string, std::int64_t> &installed,
        const std::optional<std::map<std::string, std::string>> &installedSHA256 = std::nullopt);

    bool operator==(const CatalogDiff &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::CatalogDiff>
{
    std::size_t operator()(const pomelet::CatalogDiff &d) const
    {
        return pomelet::hashFields(d.toDownload, d.upToDate, d.removed);
    }
};
