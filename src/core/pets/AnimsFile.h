// The animation table of the pet sheets (pets/anims.json): the cell size, the cells per row
// and one entry per animation, kept sorted by sheet row. Lookups by name fall back to the
// built-in table, so a sparse or empty file still animates every pet.
#pragma once

#include "core/pets/AnimSpec.h"
#include "core/pets/PetAnimation.h"
#include "core/pets/PixelRect.h"
#include "core/records/Hashing.h"
#include "core/records/JsonValue.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pomelet {

class AnimsFile
{
public:
    // The built-in table: 48 × 48 cells, 8 columns, the ten animations in row order.
    AnimsFile();
    // Sorts the entries by row, keeping the given order among equal rows.
    AnimsFile(std::int64_t frameWidth, std::int64_t frameHeight, std::int64_t columns,
              std::vector<AnimSpec> anims);

    static const AnimsFile &builtIn();

    std::int64_t frameWidth() const { return m_frameWidth; }
    std::int64_t frameHeight() const { return m_frameHeight; }
    std::int64_t columns() const { return m_columns; }
    const std::vector<AnimSpec> &anims() const { return m_anims; }

    // The first entry of that name in row order, else the built-in one of that name, else none.
    std::optional<AnimSpec> spec(std::string_view name) const;
    AnimSpec spec(PetAnimation animation) const;

    // The cell of a frame of the named animation, the frame clamped to the animation's frames;
    // never wraps into another row.
    std::optional<PixelRect> frameRect(std::string_view anim, std::int64_t frame) const;

    // Entries with a negative row take their position in the list as read.
    static void fixRows(std::vector<AnimSpec> &anims);

    // Either a list of entries or an object (see AnimsFile.cpp). Fails only when the top level
    // is neither an object nor a list of objects.
    static AnimsFile fromJson(const JsonValue &value);
    Json toJson() const;

    // Reads and decodes a file; throws FileReadError or DecodingError.
    static AnimsFile load(const QString &path);

    bool operator==(const AnimsFile &) const = default;

private:
    std::int64_t m_frameWidth = 48;
    std::int64_t m_frameHeight = 48;
    std::int64_t m_columns = 8;
    std::vector<AnimSpec> m_anims;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::AnimsFile>
{
    std::size_t operator()(const pomelet::AnimsFile &t) const
    {
        return pomelet::hashFields(t.frameWidth(), t.frameHeight(), t.columns(), t.anims());
    }
};
