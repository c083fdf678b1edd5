#include "core/net/Backoff.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace pomelet {

Backoff::Backoff(double base, double cap, AnyRandom rng)
    : m_base(base), m_cap(cap), m_rng(std::move(rng))
{}

double Backoff::nominalDelay(std::int64_t attempt) const
{
    // The exponent stops at 30 so that the product stays finite; counts below 0 do not occur.
    const int exponent = int(std::clamp<std::int64_t>(attempt, 0, 30));
    const double nominal = std::ldexp(m_base, exponent);
    return nominal < m_cap ? nominal : m_cap;
}

double Backoff::nextDelay()
{
    const double nominal = nominalDelay(m_attempt);
    ++m_attempt;
    const double drawn = m_rng.uniformReal(nominal * 0.5, nominal);
    const double raised = m_base <= drawn ? drawn : m_base;
    return raised < m_cap ? raised : m_cap;
}

} // namespace pomelet
