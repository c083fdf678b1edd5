// A reproducible random source (SplitMix64) for replays and tests; the program itself draws
// from the system source.
#pragma once

#include "core/records/RandomDraws.h"

#include <cstdint>

namespace pomelet {

class SeededRandom : public RandomDraws<SeededRandom>
{
public:
    // Every 64-bit value, 0 included, is a valid seed; it is taken unmixed.
    explicit SeededRandom(std::uint64_t seed) : state(seed) {}

    std::uint64_t next()
    {
        state += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    using RandomDraws<SeededRandom>::next;

    std::uint64_t state;

    bool operator==(const SeededRandom &) const = default;
};

} // namespace pomelet
