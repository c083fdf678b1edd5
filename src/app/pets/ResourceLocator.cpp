/*
 * Gathers possible resource folders from the environment, the installation and the build, makes
 * them absolute, and tests them on disk in order. The outcome is kept for the life of the process.
 */
#include "app/pets/ResourceLocator.h"

#include "support/AppEnvironment.h"
#include "support/BuildInfo.h"
#include "support/Log.h"

#include <QDir>
#include <QFileInfo>

namespace pomelet::ResourceLocator {

namespace {

// An absolute path passes through unchanged apart from cleaning; only a relative one is joined to
// the working directory.
QString absoluteIn(const QString &workingDirectory, const QString &path)
{
    return QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(path));
}

std::optional<QString> environmentFolder()
{
    const QString value = qEnvironmentVariable("POMELET_RESOURCES");
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

std::optional<QString> installedFolder()
{
    if (!AppEnvironment::isBundled())
        return std::nullopt;
    const auto prefix = AppEnvironment::installedPrefix();
    // Falls back to the prefix set at build time when none is found at run time; /usr gives
    // /usr/share/pomelet.
    const QString root =
        prefix ? QString::fromStdString(*prefix) : QString::fromUtf8(BuildInfo::installPrefix);
    return root + QStringLiteral("/share/pomelet");
}

} // namespace

QStringList candidates(const std::optional<QString> &overrideFolder,
                       const std::optional<QString> &installed, const QString &sourceFolder,
                       const QString &workingDirectory)
{
    QStringList list;
    if (overrideFolder && !overrideFolder->isEmpty())
        list << absoluteIn(workingDirectory, *overrideFolder);
    if (installed)
        list << absoluteIn(workingDirectory, *installed);
    list << absoluteIn(workingDirectory, sourceFolder);
    list << absoluteIn(workingDirectory, QStringLiteral("resources"));
    return list;
}

std::optional<QString> choose(const QStringList &candidates)
{
    std::optional<QString> chosen;
    for (const QString &candidate : candidates) {
        if (!QFileInfo(candidate).isDir())
            continue;
        if (QFileInfo::exists(candidate + QStringLiteral("/pets"))) {
            chosen = candidate;
            break;
        }
        // Remembers the first existing folder but keeps looking: if the first lacks "pets" and the
        // third has it, the third wins.
        if (!chosen)
            chosen = candidate;
    }
    if (chosen)
        Log::info("resources: " + chosen->toStdString());
    else
        Log::error("resources: none found; using placeholders");
    return chosen;
}

const std::optional<QString> &directory()
{
    // Evaluated on the first call only, so later changes to the environment or working directory
    // have no effect.
    static const std::optional<QString> folder =
        choose(candidates(environmentFolder(), installedFolder(),
                          QString::fromUtf8(BuildInfo::sourceResources), QDir::currentPath()));
    return folder;
}

} // namespace pomelet::ResourceLocator
