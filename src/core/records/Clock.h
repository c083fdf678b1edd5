// Points in time as seconds since 1970 (double), read from an injected clock so that
// behaviour code is deterministic under test.
#pragma once

#include <chrono>

namespace pomelet {

using TimePoint = double;

// Finite stand-ins for "long ago" and "far ahead" (years 1 and 4001); never infinities.
inline constexpr TimePoint distantPast = -62135596800.0;
inline constexpr TimePoint distantFuture = 64092211200.0;

class Clock
{
public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
};

class SystemClock final : public Clock
{
public:
    TimePoint now() const override
    {
        using namespace std::chrono;
        return duration<double>(system_clock::now().time_since_epoch()).count();
    }

    static SystemClock &shared()
    {
        static SystemClock clock;
        return clock;
    }
};

// A clock that moves only when told to; for tests and replays.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(TimePoint start = 1766102400.0) : m_now(start) {}
    TimePoint now() const override { return m_now; }
    void set(TimePoint t) { m_now = t; }
    void advance(double seconds) { m_now += seconds; }

private:
    TimePoint m_now;
};

} // namespace pomelet
