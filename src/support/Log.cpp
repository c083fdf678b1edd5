#include "support/Log.h"

#include <cerrno>
#include <cstdio>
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

// Every "scheme://user@host" in the text loses its "user@"; the authority ends at "/", "?", "#"
// or white space.
std::string strippingUserInfo(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t done = 0;
    for (std::size_t mark = text.find("://"); mark != std::string_view::npos;
         mark = text.find("://", mark + 3)) {
        const std::size_t begin = mark + 3;
        if (begin < done)
            continue;
        std::size_t end = begin;
        while (end < text.size() &&
               std::string_view("/?# \t\r\n").find(text[end]) == std::string_view::npos)
            ++end;
        const std::size_t at = text.substr(begin, end - begin).rfind('@');
        if (at == std::string_view::npos)
            continue;
        out.append(text.substr(done, begin - done));
        done = begin + at + 1;
    }
    out.append(text.substr(done));
    return out;
}

// The length of the UTF-8 sequence at `i` and its code point, or 0 for an invalid byte.
std::size_t sequenceAt(std::string_view text, std::size_t i, char32_t &codePoint)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, codePoint = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codePoint = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codePoint = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (byte(i + k) & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint < 0xE000))
        return 0;
    return length;
}

std::string hexEscape(const char *prefix, unsigned value, int digits)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%s%0*X", prefix, digits, value);
    return buffer;
}

// One character as it may stand in a log line.
std::string escaped(std::string_view text, std::size_t i, std::size_t &length)
{
    char32_t c = 0;
    length = sequenceAt(text, i, c);
    if (length == 0) {
        length = 1;
        return hexEscape("\\x", static_cast<unsigned char>(text[i]), 2);
    }
    switch (c) {
    case '\\':
        return "\\\\";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default:
        break;
    }
    if (c < 0x20 || c == 0x7F)
        return hexEscape("\\x", unsigned(c), 2);
    // C1 controls and the Unicode line and paragraph separators also end lines somewhere.
    if ((c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029)
        return hexEscape("\\u", unsigned(c), 4);
    return std::string(text.substr(i, length));
}

} // namespace

std::string outside(std::string_view text)
{
    const std::string plain = strippingUserInfo(text);
    static constexpr std::string_view ellipsis = "\u2026";
    std::string out;
    std::size_t lastFit = 0; // the longest whole-character prefix that leaves room for "…"
    for (std::size_t i = 0; i < plain.size() && out.size() <= outsideLimit;) {
        std::size_t length = 0;
        out.append(escaped(plain, i, length));
        i += length;
        if (out.size() + ellipsis.size() <= outsideLimit)
            lastFit = out.size();
    }
    if (out.size() <= outsideLimit)
        return out;
    out.resize(lastFit);
    out.append(ellipsis);
    return out;
}

std::string withoutUserInfo(std::string_view url)
{
    return strippingUserInfo(url);
}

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
