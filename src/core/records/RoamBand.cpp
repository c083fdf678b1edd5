#include "core/records/RoamBand.h"

#include <string>

namespace pomelet {

std::string_view rawValue(RoamBand band)
{
    switch (band) {
    case RoamBand::Short:
        return "short";
    case RoamBand::Medium:
        return "medium";
    case RoamBand::Tall:
        return "tall";
    }
    return "medium";
}

double points(RoamBand band)
{
    switch (band) {
    case RoamBand::Short:
        return 160.0;
    case RoamBand::Medium:
        return 320.0;
    case RoamBand::Tall:
        return 640.0;
    }
    return 320.0;
}

std::string_view title(RoamBand band)
{
    switch (band) {
    case RoamBand::Short:
        return "Short (bottom strip)";
    case RoamBand::Medium:
        return "Medium";
    case RoamBand::Tall:
        return "Tall";
    }
    return "Medium";
}

std::optional<RoamBand> roamBandFromRawValue(std::string_view text)
{
    for (const RoamBand band : allRoamBands)
        if (rawValue(band) == text)
            return band;
    return std::nullopt;
}

RoamBand roamBandNamed(std::optional<std::string_view> text)
{
    if (!text)
        return defaultRoamBand;
    return roamBandFromRawValue(*text).value_or(defaultRoamBand);
}

RoamBand roamBandFromJson(const JsonValue &value)
{
    const std::string text = value.asString();
    if (auto band = roamBandFromRawValue(text))
        return *band;
    value.fail(DecodingError::Kind::DataCorrupted, "unknown roam band");
}

Json toJson(RoamBand band)
{
    return std::string(rawValue(band));
}

} // namespace pomelet
