/*
 * Reads and writes a pack manifest, finds a sticker by id and decides whether an application
 * version may use the pack. The minimum version stays as text and is parsed on each check, so even
 * an unreadable one is written back unchanged.
 */
#include "core/records/StickerPack.h"

namespace pomelet {

bool StickerPack::isCompatible(const SemVer &appVersion) const
{
    if (!minAppVersion)
        return true;
    const std::optional<SemVer> minimum = SemVer::parse(*minAppVersion);
    // A minimum of "1.4" admits 1.4.0 but not 1.4.0-beta, which ranks below its release.
    return !minimum || !(appVersion < *minimum);
}

// Searches in manifest order and returns a copy, so changing the result leaves the pack as it was.
std::optional<Sticker> StickerPack::sticker(std::string_view stickerID) const
{
    for (const Sticker &s : stickers)
        if (s.id == stickerID)
            return s;
    return std::nullopt;
}

StickerPack StickerPack::fromJson(const JsonValue &value)
{
    const JsonObject o = value.asObject();
    StickerPack pack;
    pack.id = o.requiredString("id");
    pack.name = o.optionalString("name").value_or(pack.id);
    pack.version = o.decodeLenientInt("version").value_or(0);
    pack.minAppVersion = o.optionalString("min_app_version");
    pack.stickers = o.lenientList<Sticker>("stickers").value_or(std::vector<Sticker>{});
    return pack;
}

Json StickerPack::toJson() const
{
    Json list = Json::array();
    for (const Sticker &s : stickers)
        list.push_back(s.toJson());
    Json out = Json::object(
        {{"id", id}, {"name", name}, {"version", version}, {"stickers", std::move(list)}});
    if (minAppVersion)
        out["min_app_version"] = *minAppVersion;
    return out;
}

} // namespace pomelet
