#include "core/records/TimerAction.h"

namespace pomelet {

std::string_view rawValue(TimerAction action)
{
    return action == TimerAction::Start ? "start" : "stop";
}

std::optional<TimerAction> timerActionFromRawValue(std::string_view text)
{
    if (text == "start")
        return TimerAction::Start;
    if (text == "stop")
        return TimerAction::Stop;
    return std::nullopt;
}

TimerAction timerActionFromJson(const JsonValue &value)
{
    if (auto action = timerActionFromRawValue(value.asString()))
        return *action;
    value.fail(DecodingError::Kind::DataCorrupted, "expected the timer action start or stop");
}

} // namespace pomelet
