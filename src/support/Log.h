// The program's one logging path: every line goes to the system log (syslog, ident "pomelet")
// and to standard error as "[pomelet] " or "[pomelet] error: " + message, in one write.
// Safe to call from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pomelet::Log {

void info(std::string_view message);
void error(std::string_view message);

enum class Level { Info, Error };

// The bytes written to standard error for one call.
std::string standardErrorLine(Level level, std::string_view message);

// A text from outside (the server, the partner, a D-Bus peer) made fit for a log line: URL
// user-info removed, control characters, line separators and invalid UTF-8 escaped, then cut
// to at most outsideLimit bytes on a character boundary ("…" marks the cut), so it cannot
// forge a line or leak a password.
inline constexpr std::size_t outsideLimit = 300;
std::string outside(std::string_view text);

} // namespace pomelet::Log
