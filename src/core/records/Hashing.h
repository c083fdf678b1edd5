// One way to hash the fields of a record, for the std::hash specialisations of value types.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace pomelet {

inline void hashCombine(std::size_t &seed, std::size_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <class T>
std::size_t hashOf(const T &value)
{
    return std::hash<T>{}(value);
}

template <class T>
std::size_t hashOf(const std::optional<T> &value)
{
    return value ? hashOf(*value) + 1 : 0;
}

template <class T>
std::size_t hashOf(const std::vector<T> &values)
{
    std::size_t seed = values.size();
    for (const T &v : values)
        hashCombine(seed, hashOf(v));
    return seed;
}

// hashFields(a, b, c): the combined hash of every field given.
template <class... Fields>
std::size_t hashFields(const Fields &...fields)
{
    std::size_t seed = 0;
    (hashCombine(seed, hashOf(fields)), ...);
    return seed;
}

} // namespace pomelet
