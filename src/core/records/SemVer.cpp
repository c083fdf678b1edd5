/*
 * Parses version texts and orders them by precedence. Parsing cuts the text down in stages (build
 * part, blanks, leading v, pre-release label) and then reads one to three dotted numbers, so a
 * short "1.4" becomes 1.4.0. Comparison settles on the numbers first and looks into the labels
 * only when both versions have one. The application's own version goes through the same parser,
 * with 0.1.0 as the fallback.
 */
#include "core/records/SemVer.h"

#include "core/records/DecimalInt.h"

#include "support/BuildInfo.h"

#include <QString>

#include <vector>

namespace pomelet {

namespace {

// One or more ASCII digits whose value fits a signed 64-bit integer: no sign.
std::optional<std::int64_t> digits(std::string_view s)
{
    // The first character is tested here because parseDecimalInt also accepts a sign, which
    // labelLess relies on. An empty piece, as in "1..2", is refused too.
    if (s.empty() || s.front() < '0' || s.front() > '9')
        return std::nullopt;
    return parseDecimalInt(s);
}

// Splits a label at its dots into views of the caller's text, which must outlive them. Empty
// identifiers are skipped, so "a..b" and "a.b" tie in labelLess although they are unequal as text.
std::vector<std::string_view> identifiers(std::string_view label)
{
    std::vector<std::string_view> out;
    size_t start = 0;
    while (start <= label.size()) {
        // With no further dot the end of the label stands in: "beta.1" cuts at 4 and then at 6,
        // and start becomes 7, which ends the loop.
        const size_t dot = std::min(label.find('.', start), label.size());
        if (dot > start)
            out.push_back(label.substr(start, dot - start));
        start = dot + 1;
    }
    return out;
}

// The first differing identifier decides: 2 is below 10 by value, and a number is below a word. If
// all shared ones match, the shorter label is lower, so "beta" comes before "beta.1".
bool labelLess(std::string_view x, std::string_view y)
{
    const auto xs = identifiers(x);
    const auto ys = identifiers(y);
    const size_t common = std::min(xs.size(), ys.size());
    for (size_t i = 0; i < common; ++i) {
        if (xs[i] == ys[i])
            continue;
        // A numeric identifier may carry a sign ("-1" is minus one).
        const auto nx = parseDecimalInt(xs[i]);
        const auto ny = parseDecimalInt(ys[i]);
        if (nx && ny)
            return *nx < *ny; // equal values (01 and 1): neither is lower
        if (nx || ny)
            return nx.has_value();
        // UTF-8 byte order is code-point order.
        return xs[i] < ys[i];
    }
    return xs.size() < ys.size();
}

} // namespace

std::optional<SemVer> SemVer::parse(std::string_view text)
{
    // The build part goes before trimming, so that blanks in front of it cannot end a label
    // that would not read back from its own text.
    if (const size_t plus = text.find('+'); plus != std::string_view::npos)
        text = text.substr(0, plus);
    // This string owns the text that rest and core only view, so it has to live until the parts
    // and the label are taken out.
    const std::string trimmed =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed().toStdString();
    std::string_view rest = trimmed;
    if (!rest.empty() && (rest.front() == 'v' || rest.front() == 'V'))
        rest.remove_prefix(1);

    std::optional<std::string> label;
    std::string_view core = rest;
    // Only the first dash splits, so "1.0.0-rc-1" has the label "rc-1". A dash with nothing after
    // it gives no label.
    if (const size_t dash = rest.find('-'); dash != std::string_view::npos) {
        core = rest.substr(0, dash);
        if (dash + 1 < rest.size())
            label = std::string(rest.substr(dash + 1));
    }

    std::int64_t parts[3] = {0, 0, 0};
    size_t count = 0;
    size_t start = 0;
    while (true) {
        const size_t dot = core.find('.', start);
        const std::string_view piece = core.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // A fourth piece is refused before it could be written past the end of parts.
        if (count == 3)
            return std::nullopt;
        const auto value = digits(piece);
        if (!value)
            return std::nullopt;
        parts[count++] = *value;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return SemVer{parts[0], parts[1], parts[2], std::move(label)};
}

SemVer SemVer::currentFrom(std::string_view versionString)
{
    return parse(versionString).value_or(SemVer{0, 1, 0, std::nullopt});
}

SemVer SemVer::current()
{
    return currentFrom(appVersionString());
}

std::string SemVer::description() const
{
    std::string out =
        std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    if (prerelease)
        out += "-" + *prerelease;
    return out;
}

bool operator<(const SemVer &a, const SemVer &b)
{
    if (a.major != b.major)
        return a.major < b.major;
    if (a.minor != b.minor)
        return a.minor < b.minor;
    if (a.patch != b.patch)
        return a.patch < b.patch;
    // With equal numbers, a version without a label is never lower, whether the other one has a
    // label or not. Past both tests the two labels exist and can be dereferenced.
    if (!a.prerelease)
        return false;
    if (!b.prerelease)
        return true;
    return labelLess(*a.prerelease, *b.prerelease);
}

std::string appVersionStringFrom(std::string_view buildVersion)
{
    if (buildVersion.empty())
        return "0.1.0";
    return std::string(buildVersion);
}

const std::string &appVersionString()
{
    // Built once, on the first call, so that a reference can be returned.
    static const std::string version = appVersionStringFrom(BuildInfo::version);
    return version;
}

} // namespace pomelet
