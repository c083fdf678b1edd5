#include "core/records/ProfilePaths.h"

#include "core/records/Profile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>

namespace pomelet {

namespace {

QString dataFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.local/share");
    return folder;
}

QString withSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// Makes one folder level: an existing folder is fine, anything else in the way is not.
std::error_code makeLevel(const QByteArray &path)
{
    struct stat info;
    if (::stat(path.constData(), &info) == 0)
        return S_ISDIR(info.st_mode) ? std::error_code{}
                                     : std::make_error_code(std::errc::not_a_directory);
    if (errno != ENOENT)
        return {errno, std::generic_category()};
    if (::mkdir(path.constData(), 0700) == 0) {
        // mkdir's mode passes through the umask; the folder must be exactly owner-only.
        if (::chmod(path.constData(), 0700) != 0)
            return {errno, std::generic_category()};
        return {};
    }
    const int error = errno;
    if (error == EEXIST && ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode))
        return {};
    return {error, std::generic_category()};
}

} // namespace

ProfilePaths::ProfilePaths(std::string_view profile, const std::optional<QString> &baseDirectory)
    : m_profile(Profile::sanitize(profile))
{
    if (m_profile.empty())
        m_profile = Profile::defaultName;
    const QString base = baseDirectory ? *baseDirectory : dataFolder() + QStringLiteral("/Pomelet");
    m_root = withSlash(QDir::cleanPath(QDir(base).absolutePath())) +
             QString::fromStdString(m_profile) + QLatin1Char('/');
}

std::error_code ProfilePaths::ensureExists() const
{
    const QByteArray root = QFile::encodeName(m_root);
    // Every prefix ending before a "/" is one level, from the top down.
    for (qsizetype i = 1; i < root.size(); ++i) {
        if (root[i] != '/')
            continue;
        if (std::error_code error = makeLevel(root.left(i)))
            return error;
    }
    return {};
}

} // namespace pomelet
