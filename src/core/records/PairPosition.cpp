#include "core/records/PairPosition.h"

#include <cmath>

namespace pomelet {

PairPosition PairPosition::clamped() const
{
    // fmax before fmin also turns a NaN into 0.
    return {std::fmin(std::fmax(x, 0.0), 1.0), std::fmin(std::fmax(y, 0.0), 1.0)};
}

PairPosition PairPosition::fromJson(const JsonValue &value)
{
    const JsonObject object = value.asObject();
    return {object.doubleOr("x", 0.5), object.doubleOr("y", 0.0)};
}

Json PairPosition::toJson() const
{
    return Json::object({{"x", x}, {"y", y}});
}

} // namespace pomelet
