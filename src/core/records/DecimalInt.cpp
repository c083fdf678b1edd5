/*
 * Parses decimal text digit by digit, checking the range before each step so that nothing
 * overflows.
 */
#include "core/records/DecimalInt.h"

#include <limits>

namespace pomelet {

std::optional<std::int64_t> parseDecimalInt(std::string_view text)
{
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    // Accumulated downwards so that the most negative value fits.
    std::int64_t value = 0;
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = c - '0';
        // With digit 8 the bound is -922337203685477580, with 9 it is -922337203685477579, so the
        // smallest value passes and one below it does not.
        if (value < (min + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // The smallest value has no positive counterpart.
    if (value == min)
        return std::nullopt;
    return -value;
}

} // namespace pomelet
