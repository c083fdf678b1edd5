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

// A text from outside (the server, the partner, a file) made fit for a log line: user-info of
// any URL in it removed, control characters and backslashes escaped ("\n", "\x1b"), invalid
// UTF-8 bytes escaped, and the result cut at a character boundary to at most `outsideLimit`
// bytes, with "…" marking a cut. It can never start a second line.
std::string outside(std::string_view text);
inline constexpr std::size_t outsideLimit = 300;

// A URL text without its user-info ("https://user:pw@host/" → "https://host/"); other texts
// unchanged.
std::string withoutUserInfo(std::string_view url);

} // namespace pomelet::Log
