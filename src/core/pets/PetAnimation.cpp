/*
 * Holds the built-in name and timing of the pet animations in one table, which serves text
 * conversion, JSON and the default specs. Lookups by text search the names, while the loop flag
 * and default spec are read by using the enum value as an index.
 */
#include "core/pets/PetAnimation.h"

#include "core/records/EnumTable.h"

#include <string>

namespace pomelet {

namespace {

struct Row
{
    PetAnimation value;
    std::string_view text;
    std::int64_t frames;
    double fps;
    bool loop;
};

// In declaration order: the index is the sheet row.
constexpr std::array<Row, 10> builtIn = {{
    {PetAnimation::Idle, "idle", 4, 4.0, true},
    {PetAnimation::Walk, "walk", 6, 8.0, true},
    {PetAnimation::Sit, "sit", 4, 3.0, true},
    {PetAnimation::Sleep, "sleep", 4, 2.0, true},
    {PetAnimation::Focus, "focus", 4, 4.0, true},
    {PetAnimation::Happy, "happy", 6, 10.0, false},
    {PetAnimation::Poked, "poked", 6, 12.0, false},
    {PetAnimation::Sad, "sad", 4, 4.0, false},
    {PetAnimation::Wave, "wave", 6, 8.0, false},
    {PetAnimation::Cuddle, "cuddle", 4, 3.0, true},
}};
// Stops the build if a row is missing or out of order, since the indexed reads below would then
// return another animation's timing.
static_assert(enumValues(builtIn) == allPetAnimations);

} // namespace

std::string_view rawValue(PetAnimation animation)
{
    return enumText(builtIn, animation);
}

std::optional<PetAnimation> petAnimationFromRawValue(std::string_view text)
{
    return enumFromText(builtIn, text);
}

bool isOneShot(PetAnimation animation)
{
    return !builtIn[static_cast<size_t>(animation)].loop;
}

AnimSpec defaultSpec(PetAnimation animation)
{
    const size_t i = static_cast<size_t>(animation);
    const Row &row = builtIn[i];
    // The index doubles as the sheet row: Sad gives row 7, 4 frames at 4 fps.
    return {std::string(row.text), static_cast<std::int64_t>(i), row.frames, row.fps, row.loop};
}

PetAnimation petAnimationFromJson(const JsonValue &value)
{
    return enumFromJson(builtIn, value, "not an animation name");
}

Json toJson(PetAnimation animation)
{
    return std::string(rawValue(animation));
}

} // namespace pomelet
