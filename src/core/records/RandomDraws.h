// The two ways behaviour code turns a source's 64-bit outputs into numbers: an unbiased
// bounded integer and a uniform real in a closed range. Both are fixed integer arithmetic
// so that a seeded source gives the same numbers on every machine.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>

namespace pomelet {

template <class G>
concept RandomGenerator = requires(G &g)
{
    {
        g.next()
        } -> std::same_as<std::uint64_t>;
};

// An integer in 0 … upperBound − 1 (multiply-shift with rejection); 0 for a bound of 0.
template <RandomGenerator G>
std::uint64_t nextBelow(G &generator, std::uint64_t upperBound)
{
    using u128 = unsigned __int128;
    u128 product = static_cast<u128>(generator.next()) * upperBound;
    auto low = static_cast<std::uint64_t>(product);
    if (low < upperBound) {
        const std::uint64_t threshold = (0 - upperBound) % upperBound;
        while (low < threshold) {
            product = static_cast<u128>(generator.next()) * upperBound;
            low = static_cast<std::uint64_t>(product);
        }
    }
    return static_cast<std::uint64_t>(product >> 64);
}

// A uniform real in [lo, hi], both ends included. A range that is empty or not finite
// yields lo without drawing; callers validate their ranges where they are set.
template <RandomGenerator G>
double uniformReal(G &generator, double lo, double hi)
{
    if (!(lo <= hi) || !std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(hi - lo))
        return lo;
    constexpr std::uint64_t twoTo53 = std::uint64_t(1) << 53;
    const std::uint64_t i = nextBelow(generator, twoTo53 + 1);
    if (i == twoTo53)
        return hi;
    return lo + (hi - lo) * (static_cast<double>(i) * 0x1p-53);
}

// Gives a generator the bounded and real draws as members.
template <class Derived>
class RandomDraws
{
public:
    std::uint64_t next(std::uint64_t upperBound)
    {
        return nextBelow(static_cast<Derived &>(*this), upperBound);
    }
    double uniformReal(double lo, double hi)
    {
        return pomelet::uniformReal(static_cast<Derived &>(*this), lo, hi);
    }
};

} // namespace pomelet
