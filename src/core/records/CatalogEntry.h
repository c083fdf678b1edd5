// One downloadable sticker pack of the server's catalog.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/JsonValue.h"

#include <cstdint>
#include <string>

namespace pomelet {

struct CatalogEntry
{
    std::string id;
    std::string name; // the id when the server gives none
    std::int64_t version = 0;
    std::string sha256; // lower-case hexadecimal of the zip archive, empty when not given
    std::string url;    // resolved against the server address by the REST client
    bool auth = false;  // the download must carry the bearer token

    static CatalogEntry fromJson(const JsonValue &value);
    Json toJson() const;

    bool operator==(const CatalogEntry &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::CatalogEntry>
{
    std::size_t operator()(const pomelet::CatalogEntry &e) const noexcept
    {
        return pomelet::hashFields(e.id, e.name, e.version, e.sha256, e.url, e.auth);
    }
};
