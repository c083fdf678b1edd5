/*
 * Keeps the countdown as one optional TimerState, set by received messages or a local start, and
 * derives the rest from its end and the time passed in. Nothing ticks here: an expired timer stays
 * in the state until a message or a local call changes it.
 */
#include "core/records/FocusTimer.h"

#include "core/records/WholeSeconds.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>

namespace pomelet {

bool FocusTimer::apply(const WireMessage &message, const std::optional<std::string> &from)
{
    // Kept for comparison, so a repeated identical message reports no change.
    const std::optional<TimerState> before = state;
    if (const auto *timer = message.as<WireMessage::Timer>()) {
        if (timer->action == TimerAction::Stop)
            state.reset();
        else if (timer->endsAt)
            state = TimerState{*timer->endsAt, timer->duration.value_or(0),
                               from.value_or(std::string())};
    } else if (const auto *welcome = message.as<WireMessage::Welcome>()) {
        // A welcome without a timer clears the one held here.
        state = welcome->timer;
    } else if (message.as<WireMessage::PartnerLeft>()) {
        state.reset();
    }
    return state != before;
}

void FocusTimer::startLocally(std::int64_t duration, const std::string &by, TimePoint now)
{
    std::int64_t endsAt;
    // A sum beyond 64 bits sticks to the nearest limit instead of wrapping around.
    if (__builtin_add_overflow(truncatedSeconds(now), duration, &endsAt))
        endsAt = duration > 0 ? std::numeric_limits<std::int64_t>::max()
                              : std::numeric_limits<std::int64_t>::min();
    state = TimerState{endsAt, duration, by};
}

bool FocusTimer::isRunning(TimePoint now) const
{
    return state && static_cast<double>(state->endsAt) - now > 0;
}

double FocusTimer::remaining(TimePoint now) const
{
    if (!state)
        return 0;
    return std::max(static_cast<double>(state->endsAt) - now, 0.0);
}

double FocusTimer::progress(TimePoint now) const
{
    // Written as a negated comparison so that a NaN time also gives 0.
    if (!state || state->duration <= 0 || !(now < static_cast<double>(state->endsAt)))
        return 0;
    const double left = std::max(static_cast<double>(state->endsAt) - now, 0.0);
    // With a duration of 1500 and 375 seconds left this is 0.75; more left than the duration gives
    // 0.
    return std::clamp(1.0 - left / static_cast<double>(state->duration), 0.0, 1.0);
}

std::string FocusTimer::remainingString(TimePoint now) const
{
    // Rounded up, 0.2 seconds left still shows 00:01.
    return format(saturatingTruncate(std::ceil(remaining(now))));
}

std::string FocusTimer::format(std::int64_t seconds)
{
    const std::int64_t s = std::max<std::int64_t>(seconds, 0);
    char text[32];
    // 3599 gives 59:59 and 3600 gives 1:00:00.
    if (s < 3600)
        std::snprintf(text, sizeof text, "%02" PRId64 ":%02" PRId64, s / 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%" PRId64 ":%02" PRId64 ":%02" PRId64, s / 3600,
                      (s % 3600) / 60, s % 60);
    return text;
}

} // namespace pomelet
