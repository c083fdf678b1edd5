/*
 * Unpacks a zip held in memory into a new folder, in two phases. readChecked() loads the entries
 * into memory while checking names, types and sizes, so a refused archive leaves nothing on disk.
 * extract() then creates the destination, and writeEntry() works from its open descriptor one
 * folder at a time, without following links. Refusals are StickerCacheErrors with a status; file
 * system failures are runtime errors, and what was written before one stays on disk.
 */
#include "core/stickers/PackArchive.h"

#include "core/stickers/StickerCacheError.h"

#include <QByteArrayView>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pomelet::PackArchive {
namespace {

struct Entry
{
    std::vector<std::string> components; // the path inside the pack, never empty for a file
    bool isFolder = false;
    QByteArray data;
};

// Frees the reader on every way out of readChecked(), throws included.
struct ReadArchive
{
    archive *handle = archive_read_new();
    ~ReadArchive() { archive_read_free(handle); }
};

// Owns one file descriptor, with -1 for none; moving from it leaves -1 behind, so each descriptor
// is closed once.
struct Descriptor
{
    int fd = -1;
    explicit Descriptor(int value) : fd(value) {}
    Descriptor(Descriptor &&other) noexcept : fd(other.fd) { other.fd = -1; }
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        // The old descriptor moves into the source, whose destructor closes it. In writeEntry()
        // this releases the previous folder once the next one is open.
        std::swap(fd, other.fd);
        return *this;
    }
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Takes the error by value so that building the message cannot change errno first.
[[noreturn]] void fileFailure(const char *action, const std::string &path, int error)
{
    throw std::runtime_error(std::string("cannot ") + action + " " + path + ": " +
                             std::strerror(error));
}

// The path's steps inside the pack; false for a path that leaves it.
bool splitInside(const char *path, std::vector<std::string> &components)
{
    if (!path || path[0] == '/')
        return false;
    // Empty steps and "." are skipped: "a/./b//c" gives a, b, c. Any ".." is refused, even in
    // "a/../b", which would stay inside.
    std::string_view rest(path);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view step = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (step.empty() || step == ".")
            continue;
        if (step == "..")
            return false;
        components.emplace_back(step);
    }
    return true;
}

std::vector<Entry> readChecked(const QByteArray &bytes, const std::string &pack,
                               const Limits &limits)
{
    const auto refuse = [&](std::int32_t status) {
        return StickerCacheError::unzipFailed(pack, status);
    };
    ReadArchive reader;
    archive_read_support_format_zip(reader.handle);
    if (archive_read_open_memory(reader.handle, bytes.constData(), std::size_t(bytes.size())) !=
        ARCHIVE_OK)
        throw refuse(unreadableStatus);

    std::vector<Entry> entries;
    std::int64_t total = 0;
    for (;;) {
        archive_entry *header = nullptr;
        const int status = archive_read_next_header(reader.handle, &header);
        if (status == ARCHIVE_EOF)
            break;
        // libarchive's codes fall as severity rises, so a mere warning passes while failed and
        // fatal headers are refused.
        if (status < ARCHIVE_WARN)
            throw refuse(unreadableStatus);
        // Folders count too; with a limit of 2, the third header is refused.
        if (std::int64_t(entries.size()) >= limits.maxEntries)
            throw refuse(tooLargeStatus);

        Entry entry;
        const char *utf8Name = archive_entry_pathname_utf8(header);
        const char *name = utf8Name ? utf8Name : archive_entry_pathname(header);
        // A name without a text form could never be removed again by the store.
        if (!name || !QByteArrayView(name).isValidUtf8() || !splitInside(name, entry.components))
            throw refuse(unsafeEntryStatus);
        const mode_t type = archive_entry_filetype(header);
        if (archive_entry_hardlink(header) || archive_entry_symlink(header) ||
            (type != AE_IFREG && type != AE_IFDIR))
            throw refuse(unsafeEntryStatus);
        entry.isFolder = type == AE_IFDIR;
        // A file needs a last component as its name, and writeEntry() subtracts one from the
        // count. A folder without components is allowed and stands for the destination itself.
        if (!entry.isFolder && entry.components.empty())
            throw refuse(unsafeEntryStatus);

        if (!entry.isFolder) {
            // Refuses early on the declared size. Comparing with what is left avoids an
            // overflowing sum: with a limit of 100 and 70 used, a declared 31 exceeds the
            // remaining 30.
            if (archive_entry_size_is_set(header) &&
                archive_entry_size(header) > limits.maxTotalBytes - total)
                throw refuse(tooLargeStatus);
            char buffer[65536];
            for (;;) {
                const la_ssize_t got = archive_read_data(reader.handle, buffer, sizeof buffer);
                if (got < 0)
                    throw refuse(unreadableStatus);
                if (got == 0)
                    break;
                // The bytes actually unpacked are counted across all entries, as the declared size
                // may be missing or wrong, and checked before they are appended.
                total += got;
                if (total > limits.maxTotalBytes)
                    throw refuse(tooLargeStatus);
                entry.data.append(buffer, qsizetype(got));
            }
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Opens (creating when missing) the folder `name` inside `parent`, never through a link.
Descriptor openFolder(const Descriptor &parent, const std::string &name, const std::string &path)
{
    // An existing name is accepted because entries often share folders; if it is not a folder,
    // O_DIRECTORY makes the open below fail.
    if (::mkdirat(parent.fd, name.c_str(), 0755) != 0 && errno != EEXIST)
        fileFailure("create the folder", path, errno);
    Descriptor folder(
        ::openat(parent.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.fd < 0)
        fileFailure("open the folder", path, errno);
    return folder;
}

void writeEntry(const Descriptor &root, const std::string &destination, const Entry &entry)
{
    std::string path = destination;
    // The file "a/b.png" has one folder to open, the folder "a/b" two.
    const std::size_t folders =
        entry.isFolder ? entry.components.size() : entry.components.size() - 1;
    // A duplicate, because the loop closes each parent it replaces and later entries still need
    // the root.
    Descriptor parent(::dup(root.fd));
    for (std::size_t i = 0; i < folders; ++i) {
        path += "/" + entry.components[i];
        parent = openFolder(parent, entry.components[i], path);
    }
    if (entry.isFolder)
        return;
    const std::string &name = entry.components.back();
    path += "/" + name;
    // A repeated path overwrites the earlier file's content. O_NONBLOCK keeps the open from
    // hanging on a pipe, and the check below then rejects anything but a regular file.
    Descriptor file(::openat(parent.fd, name.c_str(),
                             O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                             0644));
    if (file.fd < 0)
        fileFailure("write", path, errno);
    struct stat info;
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode))
        fileFailure("write", path, EINVAL);
    qsizetype written = 0;
    // write() may take only part of the data or be interrupted, so the loop resumes at the first
    // unwritten byte. An empty file skips it, having been created by the open.
    while (written < entry.data.size()) {
        const ssize_t put = ::write(file.fd, entry.data.constData() + written,
                                    std::size_t(entry.data.size() - written));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            fileFailure("write", path, errno);
        written += put;
    }
}

} // namespace

void extract(const QByteArray &archive, const std::string &destination, const std::string &pack,
             const Limits &limits)
{
    const std::vector<Entry> entries = readChecked(archive, pack, limits);
    // An existing destination is an error, so extraction starts in a folder made by this call; its
    // parent must already exist.
    if (::mkdir(destination.c_str(), 0755) != 0)
        fileFailure("create the folder", destination, errno);
    const Descriptor root(
        ::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (root.fd < 0)
        fileFailure("open the folder", destination, errno);
    for (const Entry &entry : entries)
        writeEntry(root, destination, entry);
}

} // namespace pomelet::PackArchive
