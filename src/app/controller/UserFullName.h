// The user's full name as the system's account database knows it, for the default name of
// one's own pet.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pomelet::UserFullName {

// The GECOS field of the user running the process (getpwuid_r), up to its first ",".
std::optional<std::string> current();

// The full-name part of a GECOS field: up to the first ","; none when that is empty.
std::optional<std::string> fromGecos(std::string_view gecos);

} // namespace pomelet::UserFullName
