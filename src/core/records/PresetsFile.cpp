/*
 * Looks up presets by id and decodes them with their couple sets from a JSON file. Loading passes
 * through fromJson, and a couple set holds only ids, which members() resolves through preset().
 */
#include "core/records/PresetsFile.h"

#include "core/records/FileReadError.h"
#include "core/records/PomeletJSON.h"

namespace pomelet {

std::optional<Preset> PresetsFile::preset(std::string_view id) const
{
    // With duplicate ids the later preset is never found here, though toJson() still writes it.
    for (const Preset &p : presets)
        if (p.id == id)
            return p;
    return std::nullopt;
}

std::vector<Preset> PresetsFile::members(const CoupleSet &set) const
{
    std::vector<Preset> out;
    for (const std::string &id : set.members)
        if (auto p = preset(id))
            out.push_back(std::move(*p));
    return out;
}

std::vector<Preset> PresetsFile::singles() const
{
    std::vector<Preset> out;
    // Goes by the preset's own couple field and does not consult the sets in couples.
    for (const Preset &p : presets)
        if (!p.couple)
            out.push_back(p);
    return out;
}

PresetsFile PresetsFile::fromJson(const JsonValue &value)
{
    const JsonObject o = value.asObject();
    // A list that yields nothing becomes an empty one, so the lookups simply find nothing.
    return {o.lenientList<Preset>("presets").value_or(std::vector<Preset>{}),
            o.lenientList<CoupleSet>("couples").value_or(std::vector<CoupleSet>{})};
}

Json PresetsFile::toJson() const
{
    Json presetList = Json::array();
    for (const Preset &p : presets)
        presetList.push_back(p.toJson());
    Json coupleList = Json::array();
    for (const CoupleSet &c : couples)
        coupleList.push_back(c.toJson());
    return Json::object({{"presets", std::move(presetList)}, {"couples", std::move(coupleList)}});
}

PresetsFile PresetsFile::load(const QString &path)
{
    const std::string text = readWholeFile(path);
    const Json document = PomeletJSON::parse(text);
    return fromJson(JsonValue(document));
}

} // namespace pomelet
