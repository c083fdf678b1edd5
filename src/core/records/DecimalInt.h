// Reading a signed 64-bit integer written in decimal, for lenient integer strings and version
// numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pomelet {

// An optional '+' or '-' and one or more ASCII digits, the whole text, within the signed 64-bit
// range; none for anything else.
std::optional<std::int64_t> parseDecimalInt(std::string_view text);

} // namespace pomelet
