// A profile's own folder and the files in it. By default the folder is
// <GenericDataLocation>/Pomelet/<profile>/ (~/.local/share/Pomelet/default/).
#pragma once

#include "core/records/Hashing.h"

#include <QHash>
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace pomelet {

class ProfilePaths
{
public:
    // The profile is sanitised again here; an empty result is "default". Without a base
    // folder the user's data folder + "Pomelet" is used.
    explicit ProfilePaths(std::string_view profile,
                          const std::optional<QString> &baseDirectory = std::nullopt);

    const std::string &profile() const { return m_profile; }
    // Absolute folder path, ending in "/".
    const QString &root() const { return m_root; }

    QString sessionPath() const { return m_root + QStringLiteral("session.json"); }
    QString recipePath() const { return m_root + QStringLiteral("recipe.json"); }
    QString stickersDirectory() const { return m_root + QStringLiteral("stickers/"); }

    // Creates the folder and any missing parents, each with mode 0700. An existing folder is
    // left as it is. Returns the file system's error, or an empty code on success.
    [[nodiscard]] std::error_code ensureExists() const;

    bool operator==(const ProfilePaths &) const = default;

private:
    std::string m_profile;
    QString m_root;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::ProfilePaths>
{
    std::size_t operator()(const pomelet::ProfilePaths &p) const noexcept
    {
        std::size_t seed = pomelet::hashOf(p.profile());
        pomelet::hashCombine(seed, qHash(p.root()));
        return seed;
    }
};
