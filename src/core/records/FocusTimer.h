// The couple's shared focus countdown: at most one at a time, started or stopped by either
// partner and mirrored through the live "timer" messages. It has no clock of its own; every
// question about time takes the current time.
#pragma once

#include "core/records/Clock.h"
#include "core/records/Hashing.h"
#include "core/records/TimerState.h"
#include "core/records/WireMessage.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace pomelet {

struct FocusTimer
{
    std::optional<TimerState> state; // none: no timer

    // The menu's start buttons: 25 and 50 minutes.
    static constexpr std::array<std::int64_t, 2> presetDurations = {1500, 3000};

    // Folds a received "timer", "welcome" or "partner_left" into the state; `from` is the
    // envelope's sender. True when the state changed.
    bool apply(const WireMessage &message, const std::optional<std::string> &from);

    void startLocally(std::int64_t duration, const std::string &by, TimePoint now);
    void stopLocally() { state.reset(); }

    // A timer whose end has passed keeps its state; it only stops running.
    bool isRunning(TimePoint now) const;
    // Seconds left, never negative.
    double remaining(TimePoint now) const;
    // The fraction of the countdown gone, 0…1; 0 without a usable countdown.
    double progress(TimePoint now) const;
    // The seconds left, rounded up, as a clock text.
    std::string remainingString(TimePoint now) const;

    // "MM:SS" below an hour, else "H:MM:SS"; negative counts as 0.
    static std::string format(std::int64_t seconds);

    bool operator==(const FocusTimer &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::FocusTimer>
{
    std::size_t operator()(const pomelet::FocusTimer &t) const
    {
        return pomelet::hashFields(t.state);
    }
};
