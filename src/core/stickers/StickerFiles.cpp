/*
 * Wraps POSIX file calls for the sticker code, with care about links: type tests and deletion look
 * at the path itself, and files are opened without following a link in the last component. Failure
 * is told in two ways. makeFolders, writeRegularFile and rename throw through fail with the
 * system's error text, while the reading functions and remove answer with an empty optional or
 * false.
 */
#include "core/stickers/StickerFiles.h"

#include <QDir>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace pomelet::StickerFiles {
namespace {

[[noreturn]] void fail(const char *action, const std::string &path, int error)
{
    throw std::runtime_error(std::string("cannot ") + action + " " + path + ": " +
                             std::strerror(error));
}

bool lstatIs(const std::string &path, mode_t type)
{
    struct stat info;
    // A link matches neither type asked for here, even one that leads to a folder.
    return ::lstat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == type;
}

// Closes the descriptor when the scope ends.
struct OpenFile
{
    int fd;
    ~OpenFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

std::string join(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

bool isRegularFile(const std::string &path)
{
    return lstatIs(path, S_IFREG);
}

bool isDirectory(const std::string &path)
{
    return lstatIs(path, S_IFDIR);
}

std::optional<std::vector<std::string>> list(const std::string &folder)
{
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return std::nullopt;
    std::vector<std::string> names;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

std::optional<std::string> readRegularFile(const std::string &path)
{
    // O_NOFOLLOW refuses a link as the last component, and O_NONBLOCK keeps the open from hanging
    // on a pipe without a writer. The type is then checked on the descriptor, so replacing the
    // path meanwhile cannot change what is read.
    const OpenFile file{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK)};
    const int fd = file.fd;
    if (fd < 0)
        return std::nullopt;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    std::string content;
    content.reserve(std::size_t(info.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return content;
        content.append(buffer, std::size_t(got));
    }
}

void writeRegularFile(const std::string &path, std::string_view data)
{
    // No O_TRUNC: old content is cut off only after the descriptor has proved to be a regular
    // file. The mode counts only for a newly created file and is narrowed by the umask.
    const OpenFile file{
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644)};
    const int fd = file.fd;
    if (fd < 0)
        fail("write", path, errno);
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        fail("write", path, EINVAL);
    if (::ftruncate(fd, 0) != 0)
        fail("write", path, errno);
    std::size_t written = 0;
    while (written < data.size()) {
        const ssize_t put = ::write(fd, data.data() + written, data.size() - written);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            fail("write", path, errno);
        // write may take fewer bytes than asked: if 6 of 10 go out, the next round sends the 4
        // from offset 6.
        written += std::size_t(put);
    }
}

void makeFolders(const std::string &folder)
{
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    std::string prefix;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        // For "/a/b/" the trailing slash is already gone, and the rounds give "", "/a" and "/a/b",
        // so each parent exists before its child.
        prefix = path.substr(0, end);
        start = end + 1;
        if (prefix.empty())
            continue; // the root
        if (::mkdir(prefix.c_str(), 0755) == 0)
            continue;
        // Saved before lstat or stat can overwrite errno. An existing folder passes; an existing
        // file is reported as ENOTDIR.
        const int error = errno;
        struct stat info;
        // Parents may be links (a profile folder kept elsewhere); the last component may not.
        const bool last = end == path.size();
        const int got = last ? ::lstat(prefix.c_str(), &info) : ::stat(prefix.c_str(), &info);
        if (error != EEXIST || got != 0 || !S_ISDIR(info.st_mode))
            fail("create the folder", prefix, error == EEXIST ? ENOTDIR : error);
    }
}

void rename(const std::string &from, const std::string &to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        fail("rename", from, errno);
}

bool remove(const std::string &path)
{
    struct stat info;
    // A missing path counts as removed. With lstat a link to a folder takes the unlink branch, so
    // the link goes and its target stays.
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(info.st_mode))
        return ::unlink(path.c_str()) == 0;
    // Qt's recursive removal deletes links inside the tree without following them.
    return QDir(QString::fromUtf8(path)).removeRecursively();
}

} // namespace pomelet::StickerFiles
