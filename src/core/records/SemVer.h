// Semantic versions with a lenient parser, for the minimum application version of sticker
// packs, and the running application's own version.
//
// The ordering follows semantic-versioning precedence but is not a strict weak ordering
// (1.0.0-01 and 1.0.0-1 are unequal, yet neither is lower): never use it as a sort key or a
// map key.
#pragma once

#include "core/records/Hashing.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pomelet {

struct SemVer
{
    std::int64_t major = 0;
    std::int64_t minor = 0;
    std::int64_t patch = 0;
    std::optional<std::string> prerelease; // the label after "-"; never empty when parsed

    // None when the text is not a version. Build metadata after "+" is dropped.
    static std::optional<SemVer> parse(std::string_view text);

    // The running application's version parsed, or 0.1.0 when it does not parse.
    static SemVer current();
    // The same rule for a given version text.
    static SemVer currentFrom(std::string_view versionString);

    // "1.4.0", "2.0.0-beta.1".
    std::string description() const;

    bool operator==(const SemVer &) const = default;
};

// Precedence: numbers first, then a pre-release below its release, then the labels.
bool operator<(const SemVer &a, const SemVer &b);
inline bool operator>(const SemVer &a, const SemVer &b)
{
    return b < a;
}
inline bool operator<=(const SemVer &a, const SemVer &b)
{
    return !(b < a);
}
inline bool operator>=(const SemVer &a, const SemVer &b)
{
    return !(a < b);
}

// The build's version text (BuildInfo::version), or "0.1.0" when the build gives none.
const std::string &appVersionString();
// The same rule for a given build version text, taken unchanged when not empty.
std::string appVersionStringFrom(std::string_view buildVersion);

} // namespace pomelet

template <>
struct std::hash<pomelet::SemVer>
{
    std::size_t operator()(const pomelet::SemVer &v) const noexcept
    {
        return pomelet::hashFields(v.major, v.minor, v.patch, v.prerelease);
    }
};
