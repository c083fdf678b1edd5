// The waiting times between the live connection's attempts: a randomised delay that doubles
// with every consecutive failure, never below `base` and never above `cap`, and starts over
// after `reset`. A plain value: copying it copies the counter and the random source's state.
#pragma once

#include "core/records/AnyRandom.h"

#include <cstdint>

namespace pomelet {

class Backoff
{
public:
    // Both in seconds, finite and not negative.
    Backoff(double base, double cap, AnyRandom rng);

    double base() const { return m_base; }
    void setBase(double seconds) { m_base = seconds; }
    double cap() const { return m_cap; }
    void setCap(double seconds) { m_cap = seconds; }
    // Delays drawn since the last reset.
    std::int64_t attempt() const { return m_attempt; }

    // base × 2^min(attempt, 30), or `cap` when that is not smaller.
    double nominalDelay(std::int64_t attempt) const;

    // Draws from [nominal / 2, nominal], raises the draw to `base` and lowers it to `cap`;
    // counts one more attempt.
    double nextDelay();

    void reset() { m_attempt = 0; }

private:
    double m_base;
    double m_cap;
    std::int64_t m_attempt = 0;
    AnyRandom m_rng;
};

} // namespace pomelet
