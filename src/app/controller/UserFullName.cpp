/*
 * Finds the current user's full name in the password database; an absent entry, an empty name or a
 * lookup error gives none.
 */
#include "app/controller/UserFullName.h"

#include <cerrno>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace pomelet::UserFullName {

// Takes the text before the first comma: "Full Name,Room 1" gives "Full Name". Without a comma,
// find returns npos and the whole text is used.
std::optional<std::string> fromGecos(std::string_view gecos)
{
    const std::string_view name = gecos.substr(0, gecos.find(','));
    if (name.empty())
        return std::nullopt;
    return std::string(name);
}

std::optional<std::string> current()
{
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may give -1 for no fixed limit, hence the fallback size.
    std::vector<char> buffer(suggested > 0 ? std::size_t(suggested) : 16384);
    struct passwd entry;
    struct passwd *found = nullptr;
    while (true) {
        const int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
        // ERANGE means the buffer was too small. It doubles until it has reached 1 MiB, where a
        // further ERANGE ends the search.
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // A missing entry is no error for getpwuid_r: it returns 0 and leaves found null.
        if (error != 0 || !found || !found->pw_gecos)
            return std::nullopt;
        // pw_gecos points into buffer, so the name has to be copied out before returning, as
        // fromGecos does.
        return fromGecos(found->pw_gecos);
    }
}

} // namespace pomelet::UserFullName
