// The program's one logging path: every line goes to the system log (syslog, ident "pomelet")
// and to standard error as "[pomelet] " or "[pomelet] error: " + message, in one write.
// Safe to call from any thread.
#pragma once

#include <string>
#include <string_view>

namespace pomelet::Log {

void info(std::string_view message);
void error(std::string_view message);

enum class Level { Info, Error };

// The bytes written to standard error for one call.
std::string standardErrorLine(Level level, std::string_view message);

} // namespace pomelet::Log
