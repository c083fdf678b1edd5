/*
 * Chooses, checks and rewrites server addresses as plain text. An address is accepted by
 * normalizedBaseURL(), with QUrl serving only as the judge. The rewriting functions instead cut
 * the text with splitURL(), change single parts and glue it together with joinURL(), so that
 * everything they leave alone keeps its spelling.
 */
#include "core/net/ServerConfig.h"

#include "support/BuildInfo.h"

#include <QString>
#include <QUrl>

#include <algorithm>
#include <cctype>

namespace pomelet::ServerConfig {
namespace {

// A URL text cut into its parts without touching their spelling, so that an address can be
// rewritten and still read as the user typed it.
struct URLText
{
    std::string scheme;
    std::string authority;
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    // Offsets of the host inside the authority.
    std::size_t hostBegin = 0;
    // One past the host's last character. Both offsets fit only the authority that splitURL()
    // measured; once the host has been replaced by one of another length, host() must not be used.
    std::size_t hostEnd = 0;

    std::string host() const { return authority.substr(hostBegin, hostEnd - hostBegin); }
};

std::optional<URLText> splitURL(std::string_view text)
{
    // The scheme must start with a letter and be followed by "//". "example.com:8080" passes the
    // character checks up to its colon, but is refused because "80" follows.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(uchar(text[0])))
        return std::nullopt;
    for (std::size_t i = 1; i < colon; ++i) {
        const char c = text[i];
        if (!std::isalnum(uchar(c)) && c != '+' && c != '-' && c != '.')
            return std::nullopt;
    }
    if (text.substr(colon + 1, 2) != "//")
        return std::nullopt;
    URLText url;
    url.scheme = std::string(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 3);

    // Without a delimiter find_first_of() returns npos, which min() turns into the whole rest.
    const std::size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
    url.authority = std::string(rest.substr(0, authorityEnd));
    rest = rest.substr(authorityEnd);

    // The fragment comes off before the query because it may itself contain "?": "/a#b?c" has the
    // fragment "b?c" and no query.
    const std::size_t fragmentStart = rest.find('#');
    if (fragmentStart != std::string_view::npos) {
        url.fragment = std::string(rest.substr(fragmentStart + 1));
        rest = rest.substr(0, fragmentStart);
    }
    const std::size_t queryStart = rest.find('?');
    if (queryStart != std::string_view::npos) {
        url.query = std::string(rest.substr(queryStart + 1));
        rest = rest.substr(0, queryStart);
    }
    url.path = std::string(rest);

    // User information ends at the last "@". A bracketed IPv6 host contains colons, so it has to
    // end at "]" and not at the first ":". In "user@[::1]:8080" the host runs from offset 5 to 10
    // and the port stays outside it.
    const std::size_t at = url.authority.rfind('@');
    url.hostBegin = at == std::string::npos ? 0 : at + 1;
    if (url.hostBegin < url.authority.size() && url.authority[url.hostBegin] == '[') {
        const std::size_t close = url.authority.find(']', url.hostBegin);
        url.hostEnd = close == std::string::npos ? url.authority.size() : close + 1;
    } else {
        url.hostEnd = std::min(url.authority.find(':', url.hostBegin), url.authority.size());
    }
    return url;
}

std::string joinURL(const URLText &url)
{
    std::string text = url.scheme + "://" + url.authority + url.path;
    if (url.query)
        text += "?" + *url.query;
    if (url.fragment)
        text += "#" + *url.fragment;
    return text;
}

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

} // namespace

const std::string &defaultBaseURL()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::string url = BuildInfo::defaultServer;
    return url;
}

const std::string &legacyHost()
{
    static const std::string host = lowered(BuildInfo::formerServerHost);
    return host;
}

std::string trimmingTrailingSlashes(std::string_view text)
{
    while (!text.empty() && text.back() == '/')
        text.remove_suffix(1);
    return std::string(text);
}

std::optional<std::string> normalizedBaseURL(std::string_view text)
{
    // Blanks and slashes are taken off in turn until neither is left at the end, so that an
    // accepted address reads back as itself ("…/ /" loses the blank as well).
    std::string candidate =
        QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed().toStdString();
    for (std::string previous; previous != candidate;) {
        previous = candidate;
        candidate = trimmingTrailingSlashes(candidate);
        candidate = QString::fromStdString(candidate).trimmed().toStdString();
    }
    if (candidate.empty())
        return std::nullopt;
    // Strict mode refuses malformed text where the tolerant default would repair it. The text is
    // what gets returned, so a silent repair would go unnoticed.
    const QUrl url(QString::fromStdString(candidate), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    if (url.host().isEmpty())
        return std::nullopt;
    return candidate;
}

std::string resolveBaseURL(const std::map<std::string, std::string> &environment,
                           const std::optional<std::string> &storedSetting)
{
    const auto fromEnvironment = environment.find(environmentKey);
    if (fromEnvironment != environment.end()) {
        if (auto url = normalizedBaseURL(fromEnvironment->second))
            return *url;
    }
    if (storedSetting) {
        if (auto url = normalizedBaseURL(*storedSetting))
            return *url;
    }
    return defaultBaseURL();
}

std::string migratedBaseURL(const std::string &url)
{
    std::optional<URLText> parts = splitURL(url);
    // An empty host is turned away before the comparison, so it cannot match an empty legacy host.
    if (!parts || parts->host().empty() || lowered(parts->host()) != legacyHost())
        return url;
    const std::optional<URLText> target = splitURL(defaultBaseURL());
    if (!target || target->host().empty())
        return url;
    // Just the host's range is exchanged: user information, port, path, query and fragment remain
    // those of the old address.
    parts->authority.replace(parts->hostBegin, parts->hostEnd - parts->hostBegin, target->host());
    return joinURL(*parts);
}

std::string webSocketURL(const std::string &baseURL)
{
    std::optional<URLText> parts = splitURL(baseURL);
    // Text that cannot be cut still yields an address, by plain appending.
    if (!parts)
        return trimmingTrailingSlashes(baseURL) + "/ws";
    parts->scheme = lowered(parts->scheme) == "http" ? "ws" : "wss";
    parts->path = trimmingTrailingSlashes(parts->path) + "/ws";
    parts->query.reset();
    return joinURL(*parts);
}

} // namespace pomelet::ServerConfig
