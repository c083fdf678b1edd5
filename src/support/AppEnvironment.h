// Whether this process is the installed Pomelet (rather than a development build or a test):
// it gates notifications, launch at login, software updates and the installed resource folder.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace pomelet::AppEnvironment {

// Computed once per process.
bool isBundled();

// The same answer as a value that the services gated by it take, so tests can hand in either.
enum class Installation { Installed, NotInstalled };
Installation installation();

// The file that starts this program again: $APPIMAGE when set (an AppImage runs from a
// temporary mount), else the target of /proc/self/exe; empty when neither is known.
std::string executablePath();

// The decision itself: an AppImage, or an executable in <prefix>/bin beside <prefix>/share/pomelet.
bool isInstalledBuild(const std::string &executablePath, const std::optional<std::string> &appImage,
                      const std::function<bool(const std::string &)> &isDirectory);

// The installed prefix of the running executable, when it is installed.
std::optional<std::string> installedPrefix();

} // namespace pomelet::AppEnvironment
