// The server's reply to an uploaded sticker: the catalog entry of the pack that now holds it.
#pragma once

#include "core/records/CatalogEntry.h"
#include "core/records/Hashing.h"
#include "core/records/JsonValue.h"

#include <string>

namespace pomelet {

struct UploadStickerResponse
{
    CatalogEntry pack;
    std::string stickerID;

    static UploadStickerResponse fromJson(const JsonValue &value);
    Json toJson() const;

    bool operator==(const UploadStickerResponse &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::UploadStickerResponse>
{
    std::size_t operator()(const pomelet::UploadStickerResponse &r) const noexcept
    {
        return pomelet::hashFields(r.pack, r.stickerID);
    }
};
