// Chooses, once per process, the folder that holds the pet art, presets and built-in sticker
// packs, from candidates that cover an override, the installed program and a development build.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace pomelet::ResourceLocator {

// The candidates in order of preference: the POMELET_RESOURCES folder (when set and not empty,
// relative to the working directory), the installed <prefix>/share/pomelet (only when running the
// installed build), the source tree's resources/ folder, and resources/ in the working directory.
QStringList candidates(const std::optional<QString> &overrideFolder,
                       const std::optional<QString> &installedFolder, const QString &sourceFolder,
                       const QString &workingDirectory);

// The first existing folder that has an entry named "pets", else the first existing folder, else
// none. Logs the outcome.
std::optional<QString> choose(const QStringList &candidates);

// The choice for this process, made on first use from the environment and the build.
const std::optional<QString> &directory();

} // namespace pomelet::ResourceLocator
