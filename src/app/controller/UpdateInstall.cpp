/*
 * Replaces an installed program file with a downloaded release and launches a program after a
 * given process ends. replaceFile resolves the target, stages a checked copy beside it, and
 * renames that copy into place; each step runs only if the ones before it succeeded, and the first
 * error is the one returned. startAfterExit is independent of it and hands the waiting to a
 * detached shell, so the calling process is free to quit.
 */
#include "app/controller/UpdateInstall.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QUuid>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace pomelet::UpdateInstall {
namespace {

// Reads errno, so it must be called right after the failed system call, before another call can
// change it.
UpdateError systemError(const std::string &what)
{
    return UpdateError{what + ": " + std::strerror(errno)};
}

// Owns one descriptor and closes it on scope exit. A negative value means none is held, so a
// failed open can be wrapped and then tested through get().
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { release(); }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }
    // Closes now and reports the result, which the destructor cannot do. Setting -1 keeps the
    // destructor from closing the same number again.
    int release()
    {
        const int result = m_fd >= 0 ? ::close(m_fd) : 0;
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

// write may take fewer bytes than asked, so the loop advances by what was accepted: 100 bytes with
// 60 written leaves 40 for the next round. An interrupted call is repeated; after another error
// errno is left for the caller's message.
bool writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Copies while hashing; the copy must be exactly the expected file.
std::optional<UpdateError> copyChecked(const QString &release, int to, std::int64_t size,
                                       const QByteArray &sha256)
{
    const QByteArray path = QFile::encodeName(release);
    FileDescriptor from(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (from.get() < 0)
        return systemError("couldn't open the download");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::int64_t copied = 0;
    char buffer[64 * 1024];
    while (true) {
        const ssize_t n = ::read(from.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return systemError("couldn't read the download");
        if (n == 0)
            break;
        copied += n;
        // Stops before the surplus block is written, so the copy never outgrows the expected size.
        // The count is then above size and the check after the loop reports the mismatch.
        if (copied > size)
            break;
        hash.addData(QByteArrayView(buffer, n));
        if (!writeAll(to, buffer, static_cast<std::size_t>(n)))
            return systemError("couldn't write the new program");
    }
    if (copied != size || hash.result() != sha256)
        return UpdateError{"the download changed since it was verified"};
    return std::nullopt;
}

// Following links here makes the rename replace the real file and not the link that names it. If
// realpath fails, the path is returned unchanged and the stat in replaceFile decides.
std::string resolved(const std::string &target)
{
    char buffer[PATH_MAX];
    return ::realpath(target.c_str(), buffer) ? std::string(buffer) : target;
}

// Syncing the folder makes the rename itself durable. It is best effort: the new program is
// already in place, so an error here is not reported.
void syncFolder(const std::string &folder)
{
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

} // namespace

std::optional<UpdateError> replaceFile(const QString &release, const std::string &target,
                                       std::int64_t size, const QByteArray &sha256,
                                       RenameFunction rename)
{
    const std::string path = resolved(target);
    struct stat old;
    if (::stat(path.c_str(), &old) != 0)
        return systemError("couldn't read " + path);
    if (!S_ISREG(old.st_mode))
        return UpdateError{path + " is not a file"};
    const std::filesystem::path file(path);
    const std::string folder = file.parent_path().string();
    const std::string staged =
        (file.parent_path() / ("." + file.filename().string() + ".update-" +
                               QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()))
            .string();
    // O_EXCL refuses an existing name, and mode 0600 keeps the unfinished copy private until
    // fchmod gives it the old permissions.
    FileDescriptor out(
        ::open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.get() < 0)
        return systemError("couldn't create " + staged);

    std::optional<UpdateError> failure = copyChecked(release, out.get(), size, sha256);
    // fchmod is not subject to the umask, unlike the mode given to open. The mask keeps the nine
    // permission bits: 0100755 becomes 0755.
    if (!failure && ::fchmod(out.get(), old.st_mode & 0777) != 0)
        failure = systemError("couldn't set the mode of " + staged);
    if (!failure && ::fsync(out.get()) != 0)
        failure = systemError("couldn't save " + staged);
    // Closed by hand before the rename because close can still report a write error, and a copy
    // that failed to save must not replace the target.
    if (!failure && out.release() != 0)
        failure = systemError("couldn't save " + staged);
    if (!failure && rename(staged.c_str(), path.c_str()) != 0)
        failure = systemError("couldn't replace " + path);
    if (failure) {
        ::unlink(staged.c_str());
        return failure;
    }
    syncFolder(folder);
    return std::nullopt;
}

bool startAfterExit(const QString &program, const QStringList &arguments, std::int64_t pid)
{
    // The shell only waits; the program and its arguments reach exec as they are.
    static const QString script =
        QStringLiteral("while kill -0 \"$1\" 2>/dev/null; do sleep 0.2; done; shift; exec \"$@\"");
    // After -c and the script, sh takes the next word as $0, then the pid as $1; shift leaves the
    // program and its arguments in "$@". An argument such as "a b" therefore stays one word. kill
    // -0 sends no signal and only tests whether the process can be signalled.
    QStringList shellArguments{QStringLiteral("-c"), script, QStringLiteral("pomelet-relaunch"),
                               QString::number(pid), program};
    shellArguments += arguments;
    return QProcess::startDetached(QStringLiteral("/bin/sh"), shellArguments);
}

} // namespace pomelet::UpdateInstall
