// The pack archive extractor, into a fresh folder with a canary file beside it. A refused
// archive writes nothing; an accepted one writes only folders and regular files with plain
// modes inside the folder, never a link, and the store's own removal deletes all of it.
#include "FuzzCheck.h"

#include "core/stickers/PackArchive.h"
#include "core/stickers/StickerCacheError.h"
#include "core/stickers/StickerFiles.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace pomelet;

namespace {

const std::string canaryText = "canary";

std::vector<std::string> names(const std::string &folder)
{
    std::vector<std::string> found;
    DIR *dir = ::opendir(folder.c_str());
    FUZZ_CHECK(dir != nullptr);
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            found.push_back(name);
    }
    ::closedir(dir);
    return found;
}

// Every entry below the folder is a folder (0755) or a regular file (0644), never a link.
void checkTree(const std::string &folder)
{
    for (const std::string &name : names(folder)) {
        const std::string path = folder + "/" + name;
        struct stat info;
        FUZZ_CHECK(::lstat(path.c_str(), &info) == 0);
        if (S_ISDIR(info.st_mode)) {
            FUZZ_CHECK((info.st_mode & 07777) == 0755);
            checkTree(path);
        } else {
            FUZZ_CHECK(S_ISREG(info.st_mode));
            FUZZ_CHECK((info.st_mode & 07777) == 0644);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    ::umask(022);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray archive(reinterpret_cast<const char *>(data), qsizetype(size));
    QTemporaryDir temp;
    FUZZ_CHECK(temp.isValid());
    const std::string parent = temp.path().toStdString();
    const std::string canary = parent + "/canary";
    const std::string destination = parent + "/staging";
    StickerFiles::writeRegularFile(canary, canaryText);

    try {
        PackArchive::extract(archive, destination, "fuzz", {64, 1 << 20});
    } catch (const StickerCacheError &) {
        FUZZ_CHECK(!StickerFiles::isDirectory(destination)); // refused whole, nothing written
    } catch (const std::runtime_error &) {
        // Clashing entries: the partly written folder is the caller's to remove.
    }
    FUZZ_CHECK(StickerFiles::readRegularFile(canary) == canaryText);
    const std::vector<std::string> beside = names(parent);
    FUZZ_CHECK(beside.size() == (StickerFiles::isDirectory(destination) ? 2u : 1u));
    if (StickerFiles::isDirectory(destination)) {
        checkTree(destination);
        FUZZ_CHECK(StickerFiles::remove(destination));
        FUZZ_CHECK(names(parent) == std::vector<std::string>{"canary"});
    }
    return 0;
}
