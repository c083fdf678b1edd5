/*
 * Loads and saves a profile's session and recipe files. Reading goes through readExisting() and
 * then a decoder, and damage ends in a log line and an empty result. Saving encodes the record
 * first and then replaces the file: the recipe through QSaveFile, the session through
 * writePrivate(), which controls permissions and flushing itself. Loading a session can also
 * write, when its server address needs migrating.
 */
#include "core/net/SessionStore.h"

#include "core/net/ServerConfig.h"
#include "core/records/PomeletJSON.h"
#include "support/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace pomelet {
namespace {

std::filesystem::path fsPath(const QString &path)
{
    // encodeName() gives the file name in the bytes the system calls here use, so an error reports
    // the same path.
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

[[noreturn]] void fail(const std::string &what, const QString &path, int error)
{
    // The number is an errno value, which the generic category translates into its message.
    throw std::filesystem::filesystem_error(what, fsPath(path),
                                            std::error_code(error, std::generic_category()));
}

void ensureFolder(const ProfilePaths &paths)
{
    if (const std::error_code error = paths.ensureExists())
        throw std::filesystem::filesystem_error("couldn't create the profile folder",
                                                fsPath(paths.root()), error);
}

// The whole file, or none when there is no file; other read failures are logged.
std::optional<QByteArray> readExisting(const QString &path, const char *area)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        Log::error(std::string(area) + ": couldn't read " +
                   QFileInfo(path).fileName().toStdString() + ": " +
                   file.errorString().toStdString());
        return std::nullopt;
    }
    return file.readAll();
}

void logDamaged(const char *area, const QString &path, const std::string &reason)
{
    Log::error(std::string(area) + ": " + QFileInfo(path).fileName().toStdString() +
               " is damaged (" + reason + "); ignoring it");
}

// Writes everything or returns false with errno still telling why, which writePrivate() relies on.
bool writeAll(int fd, const QByteArray &data)
{
    const char *at = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        // write() may take fewer bytes than offered. If 60 of 100 are taken, the next round offers
        // the remaining 40 from offset 60. An interruption by a signal (EINTR) has written nothing
        // and is simply retried.
        const ssize_t written = ::write(fd, at, std::size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        at += written;
        left -= written;
    }
    return true;
}

} // namespace

SessionStore::SessionStore(ProfilePaths paths) : m_paths(std::move(paths))
{}

std::optional<Session> SessionStore::loadSession() const
{
    const QString path = m_paths.sessionPath();
    const std::optional<QByteArray> bytes = readExisting(path, "session");
    if (!bytes)
        return std::nullopt;
    Session session;
    try {
        session = PomeletJSON::decode<Session>(bytes->toStdString());
    } catch (const DecodingError &error) {
        logDamaged("session", path, error.description());
        return std::nullopt;
    }
    // An unchanged address comes back as equal text, so an ordinary load writes nothing.
    const std::string migrated = ServerConfig::migratedBaseURL(session.serverURL);
    if (migrated == session.serverURL)
        return session;
    session.serverURL = migrated;
    // The session in memory is usable whether or not the save works, so a failure must not cost
    // the user the pairing. While the file still names the former host, the next load tries again.
    try {
        saveSession(session);
    } catch (const std::exception &error) {
        Log::error(std::string("session: couldn't save the new server address: ") + error.what());
    }
    return session;
}

void SessionStore::saveSession(const Session &session) const
{
    // Encoding comes before any file is touched, so a failure in it leaves the stored session
    // alone.
    const std::string text = PomeletJSON::encodePretty(session.toJson());
    writePrivate(QByteArray::fromStdString(text), m_paths.sessionPath(), m_paths);
}

void SessionStore::clearSession() const
{
    const QByteArray path = QFile::encodeName(m_paths.sessionPath());
    // A file that is already gone counts as success, so clearing twice is harmless.
    if (::unlink(path.constData()) != 0 && errno != ENOENT)
        fail("couldn't remove the session", m_paths.sessionPath(), errno);
}

std::optional<Recipe> SessionStore::loadRecipe() const
{
    const QString path = m_paths.recipePath();
    const std::optional<QByteArray> bytes = readExisting(path, "recipe");
    if (!bytes)
        return std::nullopt;
    try {
        const Json document = PomeletJSON::parse(bytes->toStdString());
        // The recipe reader makes a pet of anything; a file that holds no object at all is
        // damaged, and must not pass for a saved pet that would replace the server's copy.
        if (!document.is_object()) {
            logDamaged("recipe", path, "not a JSON object");
            return std::nullopt;
        }
        return Recipe::fromJson(JsonValue(document));
    } catch (const DecodingError &error) {
        logDamaged("recipe", path, error.description());
        return std::nullopt;
    }
}

void SessionStore::saveRecipe(const Recipe &recipe) const
{
    // QSaveFile puts its temporary file beside the target, so the folder has to exist first.
    ensureFolder(m_paths);
    const std::string text = PomeletJSON::encodePretty(recipe.toJson());
    const QString path = m_paths.recipePath();
    // The data reaches the target only in commit(). A failed open or a short write stops the
    // condition before that, and the destructor then discards the temporary file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit())
        fail("couldn't write the recipe: " + file.errorString().toStdString(), path, EIO);
}

void SessionStore::writePrivate(const QByteArray &data, const QString &target,
                                const ProfilePaths &paths)
{
    ensureFolder(paths);
    const QFileInfo info(target);
    // The temporary file shares the target's folder because rename() cannot cross file systems.
    // The UUID keeps simultaneous saves from choosing the same name.
    const QString temporary =
        info.absolutePath() + QLatin1String("/.") + info.fileName() + QLatin1Char('.') +
        QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QLatin1String(".tmp");
    const QByteArray temporaryName = QFile::encodeName(temporary);

    // O_EXCL insists on a new file, so an existing file or link of that name is not written
    // through. Passing 0600 at creation means the token is at no moment readable by group or
    // others.
    const int fd = ::open(temporaryName.constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        fail("couldn't create the temporary file", temporary, errno);
    // The umask may have taken bits away; the file must be exactly owner read and write.
    const bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    // Taken at once, because close() and unlink() may overwrite errno.
    const int writeError = errno;
    // close() stands first so that it runs even after a failed write; otherwise the descriptor
    // would leak. It can also report a late write error of its own.
    if (::close(fd) != 0 || !written) {
        // The earliest failure is the one reported: the write's if there was one, else that of
        // close(). EIO stands in when no number was left.
        const int error = written ? errno : writeError;
        ::unlink(temporaryName.constData());
        fail("couldn't write the temporary file", temporary, error ? error : EIO);
    }

    // By now the data has been flushed, so the name never moves to a file whose contents are still
    // on their way to disk.
    if (::rename(temporaryName.constData(), QFile::encodeName(target).constData()) != 0) {
        const int error = errno;
        ::unlink(temporaryName.constData());
        fail("couldn't replace the file", target, error);
    }

    // The rename itself must reach the disk too.
    const int folder = ::open(QFile::encodeName(info.absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so a folder that cannot be opened only skips the extra
    // flush.
    if (folder < 0)
        return;
    // Some file systems cannot flush a folder and answer EINVAL, which is not treated as a
    // failure.
    const bool synced = ::fsync(folder) == 0 || errno == EINVAL;
    // Saved before close() can change it.
    const int syncError = errno;
    ::close(folder);
    if (!synced)
        fail("couldn't flush the profile folder", info.absolutePath(), syncError);
}

} // namespace pomelet
