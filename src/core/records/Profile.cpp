/*
 * Picks the profile name from the arguments, the environment or the default, in that order. Each
 * candidate passes through sanitize, and one that comes out empty hands over to the next source.
 */
#include "core/records/Profile.h"

#include <optional>

namespace pomelet::Profile {

namespace {

bool isAllowed(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

} // namespace

std::string sanitize(std::string_view name)
{
    // Bytes of multi-byte UTF-8 sequences are all above 0x7F, so a byte filter drops
    // every non-ASCII scalar whole.
    std::string kept;
    for (char c : name)
        if (isAllowed(c))
            kept.push_back(c);
    const size_t first = kept.find_first_not_of('.');
    if (first == std::string::npos)
        return {};
    const size_t last = kept.find_last_not_of('.');
    // For "..a.b." first is 2 and last is 4, so three characters stay: "a.b".
    return kept.substr(first, last - first + 1);
}

std::string resolve(const std::vector<std::string> &arguments,
                    const std::map<std::string, std::string> &environment)
{
    static constexpr std::string_view option = "--profile";
    static constexpr std::string_view prefix = "--profile=";

    std::optional<std::string> candidate;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (argument == option) {
            // As the last argument the option has no value and an earlier candidate stays.
            // Otherwise the next argument is taken whatever it looks like, and the scan skips it.
            if (i + 1 < arguments.size())
                candidate = arguments[++i];
        } else if (argument.starts_with(prefix)) {
            candidate = argument.substr(prefix.size());
        }
    }
    // Only the last candidate is tried: if it cleans to nothing, an earlier usable one is not
    // looked at again.
    if (candidate) {
        if (std::string name = sanitize(*candidate); !name.empty())
            return name;
    }
    if (const auto it = environment.find(environmentKey); it != environment.end()) {
        if (std::string name = sanitize(it->second); !name.empty())
            return name;
    }
    return defaultName;
}

} // namespace pomelet::Profile
