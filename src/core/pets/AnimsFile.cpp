/*
 * Reads the animation table from several accepted JSON shapes and answers lookups on it.
 * fromJson() tries alternative keys in a fixed order, takes the first usable result and falls back
 * to built-in values. The constructor then sorts the entries by row, and that order decides which
 * entry spec() finds when a name occurs twice. frameRect() builds on spec() to turn a name and a
 * frame number into a cell.
 */
#include "core/pets/AnimsFile.h"

#include "core/pets/SheetSlicer.h"
#include "core/records/FileReadError.h"
#include "core/records/PomeletJSON.h"

#include <algorithm>

namespace pomelet {

namespace {

// The default constructor stores this list without sorting, so the built-in row order rests on the
// order of allPetAnimations.
std::vector<AnimSpec> builtInSpecs()
{
    std::vector<AnimSpec> entries;
    for (PetAnimation animation : allPetAnimations)
        entries.push_back(defaultSpec(animation));
    return entries;
}

// Every element read as a entry; one that is not an object fails the whole list.
std::vector<AnimSpec> readSpecList(const JsonValue &list)
{
    std::vector<AnimSpec> entries;
    for (const JsonValue &element : list.asArray())
        entries.push_back(AnimSpec::fromJson(element));
    // Done before the constructor sorts, while an entry's index is still its place in the file.
    AnimsFile::fixRows(entries);
    return entries;
}

// An object of name → entry. The key names a entry without a name of its own, and places a
// entry without a row of its own at that animation's row.
std::vector<AnimSpec> readSpecObject(const JsonValue &value)
{
    std::vector<AnimSpec> entries;
    const Json &json = value.json();
    for (auto it = json.begin(); it != json.end(); ++it) {
        AnimSpec entry = AnimSpec::fromJson(JsonValue(it.value(), value.path() + "." + it.key()));
        if (entry.name.empty())
            entry.name = it.key();
        if (entry.row < 0) {
            // The enum's numeric value serves as the sheet row; a key that names no built-in
            // animation gets row 0.
            const auto animation = petAnimationFromRawValue(it.key());
            entry.row = animation ? static_cast<std::int64_t>(*animation) : 0;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The entries under one key, or none when the key holds nothing usable.
std::vector<AnimSpec> specsUnder(const JsonObject &o, std::string_view key)
{
    const Json *value = o.find(key);
    if (!value)
        return {};
    const JsonValue v(*value, o.keyPath(key));
    // A decoding failure is swallowed here, so one bad element discards the list under this key
    // and the caller goes on to the next key.
    try {
        if (value->is_array())
            return readSpecList(v);
        if (value->is_object())
            return readSpecObject(v);
    } catch (const DecodingError &) {
    }
    return {};
}

// [w, h], [n] or n; a list with anything but integers does not count.
std::optional<std::pair<std::int64_t, std::int64_t>> frameSizeUnder(const JsonObject &o,
                                                                    std::string_view key)
{
    const Json *value = o.find(key);
    if (!value)
        return std::nullopt;
    try {
        const JsonValue v(*value, o.keyPath(key));
        if (value->is_array()) {
            const std::vector<JsonValue> items = v.asArray();
            if (items.empty())
                return std::nullopt;
            std::vector<std::int64_t> numbers;
            for (const JsonValue &item : items)
                numbers.push_back(item.asInt());
            // [32] gives 32 × 32 and [32, 48] gives 32 × 48. Items past the second are ignored,
            // though they too must be integers.
            return std::pair{numbers[0], numbers.size() > 1 ? numbers[1] : numbers[0]};
        }
        if (value->is_number()) {
            const std::int64_t n = v.asInt();
            return std::pair{n, n};
        }
    } catch (const DecodingError &) {
    }
    return std::nullopt;
}

} // namespace

AnimsFile::AnimsFile() : m_anims(builtInSpecs())
{}

AnimsFile::AnimsFile(std::int64_t frameWidth, std::int64_t frameHeight, std::int64_t columns,
                     std::vector<AnimSpec> anims)
    : m_frameWidth(frameWidth), m_frameHeight(frameHeight), m_columns(columns),
      m_anims(std::move(anims))
{
    std::stable_sort(m_anims.begin(), m_anims.end(),
                     [](const AnimSpec &a, const AnimSpec &b) { return a.row < b.row; });
}

const AnimsFile &AnimsFile::builtIn()
{
    // Built on first use and shared by reference for the rest of the program.
    static const AnimsFile table;
    return table;
}

std::optional<AnimSpec> AnimsFile::spec(std::string_view name) const
{
    for (const AnimSpec &s : m_anims)
        if (s.name == name)
            return s;
    // The name is missing from this table, so the row returned here need not belong to an entry of
    // m_anims.
    if (auto animation = petAnimationFromRawValue(name))
        return defaultSpec(*animation);
    return std::nullopt;
}

AnimSpec AnimsFile::spec(PetAnimation animation) const
{
    // Goes by the enum's text, so an entry read from a file takes precedence over the built-in
    // one.
    return spec(rawValue(animation)).value_or(defaultSpec(animation));
}

std::optional<PixelRect> AnimsFile::frameRect(std::string_view anim, std::int64_t frame) const
{
    const std::optional<AnimSpec> s = spec(anim);
    if (!s)
        return std::nullopt;
    // With 6 frames, frame 9 gives column 5 and frame -2 gives column 0. The inner max keeps the
    // upper bound at 0 or more, as std::clamp requires, even for a frame count of 0.
    const std::int64_t column =
        std::clamp<std::int64_t>(frame, 0, std::max<std::int64_t>(s->frames - 1, 0));
    return SheetSlicer::frameRect(s->row, column, m_frameWidth, m_frameHeight);
}

void AnimsFile::fixRows(std::vector<AnimSpec> &anims)
{
    // An entry at index 2 with row -1 gets row 2, even if another entry already uses that row.
    for (size_t i = 0; i < anims.size(); ++i)
        if (anims[i].row < 0)
            anims[i].row = static_cast<std::int64_t>(i);
}

AnimsFile AnimsFile::fromJson(const JsonValue &value)
{
    // Unlike a list under a key, a bad element here fails the whole read. An empty list stays
    // empty, and lookups then use the built-in entries.
    if (value.json().is_array())
        return AnimsFile(48, 48, 8, readSpecList(value));

    const JsonObject o = value.asObject();
    std::pair<std::int64_t, std::int64_t> size{48, 48};
    // A key with a malformed size is passed over as if it were absent.
    for (std::string_view key : {"frame", "frame_size", "frameSize", "size"}) {
        if (auto found = frameSizeUnder(o, key)) {
            size = *found;
            break;
        }
    }
    const std::int64_t columns = o.intOr("columns", 8);
    std::vector<AnimSpec> anims;
    // An empty list counts as missing, so a later key can still supply the entries.
    for (std::string_view key : {"anims", "animations", "rows"}) {
        anims = specsUnder(o, key);
        if (!anims.empty())
            break;
    }
    if (anims.empty())
        anims = builtInSpecs();
    return AnimsFile(size.first, size.second, columns, std::move(anims));
}

Json AnimsFile::toJson() const
{
    Json anims = Json::array();
    for (const AnimSpec &s : m_anims)
        anims.push_back(s.toJson());
    return Json::object({{"frame", Json::array({m_frameWidth, m_frameHeight})},
                         {"columns", m_columns},
                         {"anims", std::move(anims)}});
}

AnimsFile AnimsFile::load(const QString &path)
{
    const std::string text = readWholeFile(path);
    const Json document = PomeletJSON::parse(text);
    return fromJson(JsonValue(document));
}

} // namespace pomelet
