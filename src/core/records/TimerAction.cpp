/*
 * Maps the timer actions to their texts and back; a text lookup reports an unknown action as none,
 * while the JSON reader fails with a message.
 */
#include "core/records/TimerAction.h"

#include "core/records/EnumTable.h"

namespace pomelet {

namespace {

// Both directions read this table, so a new action needs a row here.
constexpr std::array<EnumText<TimerAction>, 2> texts = {{
    {TimerAction::Start, "start"},
    {TimerAction::Stop, "stop"},
}};

} // namespace

std::string_view rawValue(TimerAction action)
{
    return enumText(texts, action, TimerAction::Stop);
}

std::optional<TimerAction> timerActionFromRawValue(std::string_view text)
{
    return enumFromText(texts, text);
}

TimerAction timerActionFromJson(const JsonValue &value)
{
    return enumFromJson(texts, value, "expected the timer action start or stop");
}

} // namespace pomelet
