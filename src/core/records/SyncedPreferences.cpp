/*
 * Reads and writes the synced preferences, keeping "missing" apart from "set" for each one, so
 * that toJson writes just the keys that have a value. A recents list is taken whole or not at all,
 * and its length is limited in both directions.
 */
#include "core/records/SyncedPreferences.h"

namespace pomelet {

namespace {

// The whole list, or none when any element is not a sticker reference.
std::optional<std::vector<StickerRef>> recents(const JsonObject &object)
{
    const Json *value = object.find("stickerRecents");
    if (!value || !value->is_array())
        return std::nullopt;
    std::vector<StickerRef> out;
    try {
        for (const JsonValue &element :
             JsonValue(*value, object.keyPath("stickerRecents")).asArray()) {
            // Each element is decoded before the limit is looked at, so a bad 30th entry still
            // voids the list, although just the first 24 are kept.
            StickerRef ref = StickerRef::fromJson(element);
            if (out.size() < SyncedPreferences::maxStickerRecents)
                out.push_back(std::move(ref));
        }
    } catch (const DecodingError &) {
        return std::nullopt;
    }
    return out;
}

} // namespace

SyncedPreferences SyncedPreferences::fromJson(const JsonValue &value)
{
    // Returns empty preferences here because asObject fails on anything but an object.
    if (!value.json().is_object())
        return {};
    const JsonObject object = value.asObject();
    SyncedPreferences prefs;
    prefs.name = object.optionalString("name");
    if (auto band = object.optionalString("bandHeight"))
        prefs.bandHeight = roamBandFromRawValue(*band);
    prefs.showPet = object.optionalBool("showPet");
    prefs.stickerRecents = recents(object);
    return prefs;
}

Json SyncedPreferences::toJson() const
{
    Json out = Json::object();
    if (name)
        out["name"] = *name;
    if (bandHeight)
        out["bandHeight"] = pomelet::toJson(*bandHeight);
    if (showPet)
        out["showPet"] = *showPet;
    // An empty list is still written, as [], which differs from leaving the key out.
    if (stickerRecents) {
        Json list = Json::array();
        // The limit is applied again because the vector can be filled without going through
        // fromJson.
        for (std::size_t i = 0; i < stickerRecents->size() && i < maxStickerRecents; ++i)
            list.push_back((*stickerRecents)[i].toJson());
        out["stickerRecents"] = std::move(list);
    }
    return out;
}

} // namespace pomelet
