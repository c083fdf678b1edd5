/*
 * Parses hex colour texts, formats them and scales the channels. Parsing first cuts the text into
 * user-perceived characters, so lengths are counted in those and not in bytes; fromJson adds an
 * error that quotes a bounded part of the bad text.
 */
#include "core/records/RGBColor.h"

#include <QString>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <cmath>
#include <cstdio>
#include <vector>

namespace pomelet {

namespace {

// A decoding error quotes the offending text, but never more than this much of it.
constexpr std::size_t maxQuotedBytes = 64;

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isPrintableAscii(std::string_view text)
{
    // Where char is signed, bytes above 0x7F are negative and fail the first test; where it is
    // unsigned they fail the second.
    for (const char c : text)
        if (c < 0x20 || c > 0x7e)
            return false;
    return true;
}

// The text cut into user-perceived characters, trimmed of Unicode white space at both ends.
std::vector<std::string> characters(std::string_view text)
{
    std::vector<std::string> out;
    if (isPrintableAscii(text)) {
        // Every printable ASCII byte is a character of its own, and the blank is the only
        // white space among them.
        std::size_t begin = text.find_first_not_of(' ');
        if (begin == std::string_view::npos)
            return out;
        const std::size_t end = text.find_last_not_of(' ');
        for (std::size_t i = begin; i <= end; ++i)
            out.emplace_back(1, text[i]);
        return out;
    }
    const QString trimmed =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
    // A letter with a combining mark stays one piece of several bytes, which fromHex then rejects
    // instead of reading the letter alone.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    qsizetype start = 0;
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
        if (next > start)
            out.push_back(trimmed.mid(start, next - start).toStdString());
        start = next;
    }
    return out;
}

std::uint8_t channel(double p)
{
    if (std::isnan(p))
        return 255;
    // Clamping comes before the cast because converting an out-of-range double to an integer is
    // undefined. 127.5 rounds to 128, and infinity ends at 255.
    const double rounded = std::round(p);
    if (rounded < 0)
        return 0;
    if (rounded >= 255)
        return 255;
    return static_cast<std::uint8_t>(rounded);
}

std::string quoted(const std::string &text)
{
    if (text.size() <= maxQuotedBytes)
        return text;
    // Steps back to the first byte of a UTF-8 character so that none is split: with a three-byte
    // one starting at byte 63, cut goes from 64 to 63.
    std::size_t cut = maxQuotedBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80)
        --cut;
    return text.substr(0, cut) + "…";
}

} // namespace

std::optional<RGBColor> RGBColor::fromHex(std::string_view text)
{
    std::vector<std::string> chars = characters(text);
    if (!chars.empty() && chars.front() == "#")
        chars.erase(chars.begin());
    // "1AF" becomes "11AAFF"; of eight characters the last two are dropped before the digits are
    // checked, so they may be anything.
    if (chars.size() == 3)
        chars = {chars[0], chars[0], chars[1], chars[1], chars[2], chars[2]};
    else if (chars.size() == 8)
        chars.resize(6);
    if (chars.size() != 6)
        return std::nullopt;
    std::uint32_t n = 0;
    for (const std::string &c : chars) {
        const int digit = c.size() == 1 ? hexDigit(c[0]) : -1;
        if (digit < 0)
            return std::nullopt;
        n = n * 16 + static_cast<std::uint32_t>(digit);
    }
    // Six digits fill 24 bits, and each cast keeps the lowest byte: 0x11AAFF gives 0x11, 0xAA and
    // 0xFF.
    return RGBColor{static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 8),
                    static_cast<std::uint8_t>(n)};
}

std::string RGBColor::hex() const
{
    // Seven characters and the closing zero fill the buffer exactly.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", unsigned(r), unsigned(g), unsigned(b));
    return text;
}

RGBColor RGBColor::scaled(double factor) const
{
    return {channel(r * factor), channel(g * factor), channel(b * factor)};
}

RGBColor::UnitComponents RGBColor::unitComponents() const
{
    return {r / 255.0, g / 255.0, b / 255.0};
}

RGBColor RGBColor::fromJson(const JsonValue &value)
{
    const std::string text = value.asString();
    if (auto color = fromHex(text))
        return *color;
    value.fail(DecodingError::Kind::DataCorrupted, "bad hex colour " + quoted(text));
}

} // namespace pomelet
