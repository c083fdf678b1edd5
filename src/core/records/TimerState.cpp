/*
 * Reads and writes the shared countdown, replacing unreadable values with 0 or empty text.
 */
#include "core/records/TimerState.h"

namespace pomelet {

TimerState TimerState::fromJson(const JsonValue &value)
{
    const JsonObject object = value.asObject();
    // The values fill the struct by position, so their order must follow its field order.
    return {object.decodeLenientInt("ends_at").value_or(0),
            object.decodeLenientInt("duration").value_or(0),
            object.softID("started_by").value_or(std::string())};
}

Json TimerState::toJson() const
{
    return Json::object({{"ends_at", endsAt}, {"duration", duration}, {"started_by", startedBy}});
}

} // namespace pomelet
