#include "support/AppEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace pomelet::AppEnvironment {

namespace {

std::string procSelfExe()
{
    std::error_code ec;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

std::optional<std::string> prefixOf(const std::string &exe)
{
    const std::filesystem::path path(exe);
    if (!path.is_absolute() || path.parent_path().filename() != "bin")
        return std::nullopt;
    return path.parent_path().parent_path().string();
}

bool directoryExists(const std::string &path)
{
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

std::optional<std::string> appImageVariable()
{
    const char *value = std::getenv("APPIMAGE");
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

} // namespace

bool isInstalledBuild(const std::string &exe, const std::optional<std::string> &appImage,
                      const std::function<bool(const std::string &)> &isDirectory)
{
    if (appImage && !appImage->empty())
        return true;
    const auto prefix = prefixOf(exe);
    return prefix && isDirectory(*prefix + "/share/pomelet");
}

bool isBundled()
{
    static const bool value = isInstalledBuild(procSelfExe(), appImageVariable(), directoryExists);
    return value;
}

Installation installation()
{
    return isBundled() ? Installation::Installed : Installation::NotInstalled;
}

std::string executablePath()
{
    if (const auto appImage = appImageVariable())
        return *appImage;
    return procSelfExe();
}

std::optional<std::string> installedPrefix()
{
    const auto prefix = prefixOf(procSelfExe());
    if (prefix && directoryExists(*prefix + "/share/pomelet"))
        return prefix;
    return std::nullopt;
}

} // namespace pomelet::AppEnvironment
