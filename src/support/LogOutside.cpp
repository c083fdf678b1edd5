#include "support/Log.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace pomelet::Log {

namespace {

constexpr std::string_view ellipsis = "\u2026";

bool endsAuthority(char c)
{
    return c == '/' || c == '?' || c == '#' || c == ' ' || static_cast<unsigned char>(c) < 0x20 ||
           c == 0x7f;
}

// "scheme://user:password@host/..." loses "user:password@", wherever it stands in the text.
std::string withoutUserInfo(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        const std::size_t mark = text.find("://", pos);
        if (mark == std::string_view::npos)
            break;
        const std::size_t start = mark + 3;
        std::size_t end = start;
        while (end < text.size() && !endsAuthority(text[end]))
            ++end;
        const std::size_t at = text.substr(start, end - start).rfind('@');
        out.append(text.substr(pos, start - pos));
        pos = at == std::string_view::npos ? start : start + at + 1;
    }
    out.append(text.substr(pos));
    return out;
}

// The length of the valid UTF-8 sequence at the front of text, with its code point; 0 when
// the first byte does not start one.
std::size_t decodeOne(std::string_view text, char32_t &codePoint)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2, codePoint = lead & 0x1f, minimum = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3, codePoint = lead & 0x0f, minimum = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4, codePoint = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (byte(i) & 0x3f);
    }
    if (codePoint < minimum || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
        return 0;
    return length;
}

std::string hexEscape(const char *format, unsigned value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// What one character of the text becomes in the log line.
std::string escaped(std::string_view sequence, char32_t codePoint)
{
    switch (codePoint) {
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default:
        break;
    }
    if (codePoint < 0x20 || codePoint == 0x7f)
        return hexEscape("\\x%02X", static_cast<unsigned>(codePoint));
    if ((codePoint >= 0x80 && codePoint <= 0x9f) || codePoint == 0x2028 || codePoint == 0x2029)
        return hexEscape("\\u%04X", static_cast<unsigned>(codePoint));
    return std::string(sequence);
}

} // namespace

std::string outside(std::string_view text)
{
    const std::string plain = withoutUserInfo(text);
    std::string out;
    out.reserve(plain.size());
    std::size_t lastFit = 0; // the longest prefix of whole characters that leaves room for "…"
    std::string_view rest = plain;
    while (!rest.empty()) {
        char32_t codePoint = 0;
        const std::size_t length = decodeOne(rest, codePoint);
        const std::string piece = length == 0
                                      ? hexEscape("\\x%02X", static_cast<unsigned char>(rest[0]))
                                      : escaped(rest.substr(0, length), codePoint);
        rest.remove_prefix(length == 0 ? 1 : length);
        if (out.size() + piece.size() > outsideLimit) {
            out.resize(lastFit);
            out.append(ellipsis);
            return out;
        }
        out.append(piece);
        if (out.size() + ellipsis.size() <= outsideLimit)
            lastFit = out.size();
    }
    return out;
}

} // namespace pomelet::Log
