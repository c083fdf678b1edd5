#include "support/Log.h"

#include <cerrno>
#include <mutex>
#include <string>
#include <syslog.h>
#include <unistd.h>

namespace pomelet::Log {

namespace {

std::once_flag syslogOpened;

void toSystemLog(int priority, std::string_view message)
{
    std::call_once(syslogOpened, [] { openlog("pomelet", LOG_PID, LOG_USER); });
    const std::string text(message);
    syslog(priority, "%s", text.c_str());
}

void toStandardError(const std::string &line)
{
    // One write per line keeps lines of different threads apart; a short write is finished
    // rather than lost, and a failing standard error is ignored.
    const char *data = line.data();
    size_t left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
}

void write(Level level, std::string_view message)
{
    toSystemLog(level == Level::Error ? LOG_ERR : LOG_INFO, message);
    toStandardError(standardErrorLine(level, message));
}

} // namespace

std::string standardErrorLine(Level level, std::string_view message)
{
    std::string line = level == Level::Error ? "[pomelet] error: " : "[pomelet] ";
    line.append(message);
    line.push_back('\n');
    return line;
}

void info(std::string_view message)
{
    write(Level::Info, message);
}

void error(std::string_view message)
{
    write(Level::Error, message);
}

} // namespace pomelet::Log
