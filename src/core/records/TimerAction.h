// What a live "timer" message does to the shared focus timer: start it or stop it.
#pragma once

#include "core/records/JsonValue.h"

#include <functional>
#include <optional>
#include <string_view>

namespace pomelet {

enum class TimerAction { Start, Stop };

std::string_view rawValue(TimerAction action);
// Exact, case-sensitive match; none for any other text.
std::optional<TimerAction> timerActionFromRawValue(std::string_view text);
// There is no default action: anything but "start" or "stop" fails.
TimerAction timerActionFromJson(const JsonValue &value);

} // namespace pomelet

template <>
struct std::hash<pomelet::TimerAction>
{
    std::size_t operator()(pomelet::TimerAction action) const
    {
        return std::hash<int>{}(static_cast<int>(action));
    }
};
