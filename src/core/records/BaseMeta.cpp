/*
 * Reads, writes and queries the per-frame pixel offsets of a base, kept in one table for the head
 * and one for the body, each keyed by animation name. Loading goes from file text through JSON to
 * the two tables, and a malformed table becomes an empty one. Queries choose a table by layer kind
 * and answer zero for whatever it does not hold, so callers need no check of their own.
 */
#include "core/records/BaseMeta.h"

#include "core/records/FileReadError.h"
#include "core/records/PomeletJSON.h"

namespace pomelet {

namespace {

PixelOffset lookup(const BaseMeta::OffsetTable &table, std::string_view anim, std::int64_t frame)
{
    const auto it = table.find(anim);
    // The end test must come first, because the size test reads through the iterator. With 4
    // offsets, frames 0 to 3 are found, and -1 or 4 gives zero.
    if (it == table.end() || frame < 0 || static_cast<std::uint64_t>(frame) >= it->second.size())
        return PixelOffset::zero();
    return it->second[static_cast<size_t>(frame)];
}

// name → [[dx, dy], …]; any entry of another shape empties the whole table.
BaseMeta::OffsetTable readTable(const JsonObject &o, std::string_view key)
{
    const Json *value = o.find(key);
    if (!value || !value->is_object())
        return {};
    BaseMeta::OffsetTable table;
    try {
        for (auto it = value->begin(); it != value->end(); ++it) {
            const JsonValue frames(it.value(), o.keyPath(key) + "." + it.key());
            std::vector<PixelOffset> offsets;
            for (const JsonValue &frame : frames.asArray()) {
                PixelOffset offset;
                const std::vector<JsonValue> numbers = frame.asArray();
                // Every number is read as an integer, even those past the second, which are then
                // dropped: [3, 4, 5] gives dx 3 and dy 4. A shorter list leaves the remaining
                // fields at their defaults.
                for (size_t i = 0; i < numbers.size(); ++i) {
                    const std::int64_t n = numbers[i].asInt();
                    if (i == 0)
                        offset.dx = n;
                    else if (i == 1)
                        offset.dy = n;
                }
                offsets.push_back(offset);
            }
            table.emplace(it.key(), std::move(offsets));
        }
    } catch (const DecodingError &) {
        // Offsets gathered before the error are discarded too, so a table is complete or empty.
        // The other table is read separately and is not affected.
        return {};
    }
    return table;
}

Json writeTable(const BaseMeta::OffsetTable &table)
{
    Json out = Json::object();
    for (const auto &[anim, offsets] : table) {
        Json frames = Json::array();
        for (const PixelOffset &offset : offsets)
            frames.push_back(Json::array({offset.dx, offset.dy}));
        out[anim] = std::move(frames);
    }
    return out;
}

} // namespace

PixelOffset BaseMeta::headOffset(std::string_view anim, std::int64_t frame) const
{
    return lookup(head, anim, frame);
}

PixelOffset BaseMeta::bodyOffset(std::string_view anim, std::int64_t frame) const
{
    return lookup(body, anim, frame);
}

PixelOffset BaseMeta::offset(LayerKind kind, std::string_view anim, std::int64_t frame) const
{
    switch (kind) {
    case LayerKind::Eyes:
    case LayerKind::Mouths:
    case LayerKind::Accessories:
        return headOffset(anim, frame);
    case LayerKind::Outfits:
    case LayerKind::Held:
        return bodyOffset(anim, frame);
    // The base is the layer the offsets belong to, so it is not shifted itself.
    case LayerKind::Bases:
        break;
    }
    return PixelOffset::zero();
}

BaseMeta BaseMeta::fromJson(const JsonValue &value)
{
    const JsonObject o = value.asObject();
    BaseMeta meta;
    meta.id = o.optionalString("id").value_or("");
    // The name falls back to the id, so the id has to be read first.
    meta.name = o.optionalString("name").value_or(meta.id);
    meta.head = readTable(o, "head");
    meta.body = readTable(o, "body");
    return meta;
}

Json BaseMeta::toJson() const
{
    return Json::object(
        {{"id", id}, {"name", name}, {"head", writeTable(head)}, {"body", writeTable(body)}});
}

// Errors from reading the file or parsing its text are not caught here and reach the caller; only
// a malformed offset table is absorbed, in readTable.
BaseMeta BaseMeta::load(const QString &path)
{
    const std::string text = readWholeFile(path);
    const Json document = PomeletJSON::parse(text);
    return fromJson(JsonValue(document));
}

} // namespace pomelet
