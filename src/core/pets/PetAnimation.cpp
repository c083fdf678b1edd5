#include "core/pets/PetAnimation.h"

#include <string>

namespace pomelet {

namespace {

struct Row
{
    std::string_view name;
    std::int64_t frames;
    double fps;
    bool loop;
};

// In declaration order: the index is the sheet row.
constexpr std::array<Row, 10> builtIn = {{
    {"idle", 4, 4.0, true},
    {"walk", 6, 8.0, true},
    {"sit", 4, 3.0, true},
    {"sleep", 4, 2.0, true},
    {"focus", 4, 4.0, true},
    {"happy", 6, 10.0, false},
    {"poked", 6, 12.0, false},
    {"sad", 4, 4.0, false},
    {"wave", 6, 8.0, false},
    {"cuddle", 4, 3.0, true},
}};

} // namespace

std::string_view rawValue(PetAnimation animation)
{
    return builtIn[static_cast<size_t>(animation)].name;
}

std::optional<PetAnimation> petAnimationFromRawValue(std::string_view text)
{
    for (size_t i = 0; i < builtIn.size(); ++i)
        if (builtIn[i].name == text)
            return static_cast<PetAnimation>(i);
    return std::nullopt;
}

bool isOneShot(PetAnimation animation)
{
    return !builtIn[static_cast<size_t>(animation)].loop;
}

AnimSpec defaultSpec(PetAnimation animation)
{
    const size_t i = static_cast<size_t>(animation);
    const Row &row = builtIn[i];
    return {std::string(row.name), static_cast<std::int64_t>(i), row.frames, row.fps, row.loop};
}

PetAnimation petAnimationFromJson(const JsonValue &value)
{
    const std::string text = value.asString();
    if (auto animation = petAnimationFromRawValue(text))
        return *animation;
    value.fail(DecodingError::Kind::DataCorrupted, "not an animation name");
}

Json toJson(PetAnimation animation)
{
    return std::string(rawValue(animation));
}

} // namespace pomelet
