/*
 * Makes outside text fit for one log line by escaping control bytes and limiting the length. The
 * QUrl overload passes its text to the QString one, which passes UTF-8 to the string_view one,
 * where the work is done.
 */
#include "app/controller/UpdateLogText.h"

#include <cstdio>

namespace pomelet {

std::string updateLogText(std::string_view text)
{
    constexpr std::size_t limit = 300;
    std::string out;
    for (char c : text) {
        // Stopping once past the limit keeps the work small for huge input. An escape adds four
        // bytes, so out holds at most 304 here.
        if (out.size() > limit)
            break;
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    if (out.size() > limit) {
        // Cut before the character that crosses the limit, never inside it.
        out.resize(limit);
        // Continuation bytes go first, then their lead byte. With 299 ASCII bytes and a two-byte
        // character, the cut at 300 leaves a lone lead byte, and 299 bytes remain.
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80)
            out.pop_back();
        if (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0xC0)
            out.pop_back();
    }
    return out;
}

std::string updateLogText(const QString &text)
{
    return updateLogText(std::string_view(text.toStdString()));
}

std::string updateLogText(const QUrl &url)
{
    return updateLogText(url.toString(QUrl::RemoveUserInfo));
}

} // namespace pomelet
