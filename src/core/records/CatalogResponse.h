// The server's sticker catalog, in the server's order; broken entries are dropped one by one.
#pragma once

#include "core/records/CatalogEntry.h"
#include "core/records/Hashing.h"
#include "core/records/JsonValue.h"

#include <vector>

namespace pomelet {

struct CatalogResponse
{
    std::vector<CatalogEntry> packs;

    static CatalogResponse fromJson(const JsonValue &value);
    Json toJson() const;

    bool operator==(const CatalogResponse &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::CatalogResponse>
{
    std::size_t operator()(const pomelet::CatalogResponse &r) const noexcept
    {
        return pomelet::hashFields(r.packs);
    }
};
