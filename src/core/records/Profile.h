// Which profile this process runs: the last "--profile" argument, else POMELET_PROFILE, else
// "default", each cleaned to one safe folder name.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pomelet::Profile {

inline constexpr const char *defaultName = "default";
inline constexpr const char *environmentKey = "POMELET_PROFILE";

// Keeps only ASCII letters, digits, ".", "_" and "-", then trims full stops from both ends.
// The result (possibly empty) holds no separator and never names "." or "..".
std::string sanitize(std::string_view name);

// The arguments include the program's own path, which is scanned like the others. A source
// whose value sanitises to nothing falls through to the next. Never empty.
std::string resolve(const std::vector<std::string> &arguments,
                    const std::map<std::string, std::string> &environment);

} // namespace pomelet::Profile
