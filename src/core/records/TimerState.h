// The couple's shared focus countdown: when it ends, how long it runs and who started it.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/JsonValue.h"

#include <cstdint>
#include <string>

namespace pomelet {

struct TimerState
{
    std::int64_t endsAt = 0;   // seconds since 1970
    std::int64_t duration = 0; // seconds; 0 when not given
    std::string startedBy;     // member id; empty when not given

    static TimerState fromJson(const JsonValue &value);
    Json toJson() const;

    bool operator==(const TimerState &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::TimerState>
{
    std::size_t operator()(const pomelet::TimerState &t) const
    {
        return pomelet::hashFields(t.endsAt, t.duration, t.startedBy);
    }
};
