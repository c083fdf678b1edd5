// The two files of a profile that hold the pairing and the user's pet: session.json (the
// Session, readable by the user only) and recipe.json (the Recipe). Both are replaced in one
// rename, so a reader never sees a partial file. A file that exists but cannot be used is
// logged as damaged and reads as none; a missing file reads as none silently.
#pragma once

#include "core/net/Session.h"
#include "core/records/ProfilePaths.h"
#include "core/records/Recipe.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace pomelet {

class SessionStore
{
public:
    explicit SessionStore(ProfilePaths paths);

    const ProfilePaths &paths() const { return m_paths; }

    // The stored session. One that still names the server's former host comes back with the
    // default host and is saved again (a failure of that save is logged and ignored).
    std::optional<Session> loadSession() const;
    // Throws std::filesystem::filesystem_error (or EncodingError); the old file then stays.
    void saveSession(const Session &session) const;
    // Removes session.json when it exists; throws std::filesystem::filesystem_error.
    void clearSession() const;

    std::optional<Recipe> loadRecipe() const;
    // Throws std::filesystem::filesystem_error (or EncodingError); the old file then stays.
    void saveRecipe(const Recipe &recipe) const;

private:
    // Creates the profile folder, writes the bytes to a new owner-only file beside the target,
    // flushes it to disk, renames it over the target and flushes the folder.
    static void writePrivate(const QByteArray &data, const QString &target,
                             const ProfilePaths &paths);

    ProfilePaths m_paths;
};

} // namespace pomelet
