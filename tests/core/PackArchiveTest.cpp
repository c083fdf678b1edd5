#include "core/stickers/PackArchive.h"

#include "core/stickers/StickerCacheError.h"

#include "support/CommittedArchive.h"
#include "support/StickerFixtures.h"
#include "support/ZipWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace pomelet;
using pomelet::test::committedArchive;
using pomelet::test::zipArchive;
using pomelet::test::ZipFile;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry below the folder, recursively, as relative paths.
QStringList everything(const QString &folder)
{
    QStringList found;
    QDir dir(folder);
    for (const QFileInfo &info :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        found << info.fileName();
        if (info.isDir() && !info.isSymLink()) {
            for (const QString &inner : everything(info.filePath()))
                found << info.fileName() + "/" + inner;
        }
    }
    found.sort();
    return found;
}

// The exit status of a refused archive, or -1 when it was unpacked.
int refusalStatus(const QByteArray &archive, const std::string &destination,
                  const PackArchive::Limits &limits = {})
{
    try {
        PackArchive::extract(archive, destination, "p", limits);
        return -1;
    } catch (const StickerCacheError &e) {
        const auto *failed = std::get_if<StickerCacheError::UnzipFailed>(&e.value());
        EXPECT_TRUE(failed);
        EXPECT_EQ(failed->pack, "p");
        return failed ? failed->status : -2;
    }
}

} // namespace

TEST(PackArchive, unpacksFoldersAndRegularFilesWithPlainModes)
{
    QTemporaryDir temp;
    const QString destination = temp.filePath("out");
    const QByteArray archive = zipArchive({{"pack.json", "{\"id\":\"p\"}"},
                                           {"sheets/wave.png", "wave"},
                                           {"./cover.png", "cover"},
                                           {"sheets//deep/x.png", "x"}});
    PackArchive::extract(archive, destination.toStdString(), "p");

    EXPECT_EQ(everything(destination),
              (QStringList{"cover.png", "pack.json", "sheets", "sheets/deep", "sheets/deep/x.png",
                           "sheets/wave.png"}));
    EXPECT_EQ(readFile(destination + "/sheets/wave.png"), "wave");
    EXPECT_EQ(readFile(destination + "/pack.json"), "{\"id\":\"p\"}");
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(destination + "/cover.png").constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST(PackArchive, refusesHostileArchivesWholeAndWritesNothing)
{
    struct Case
    {
        const char *fixture;
        int status;
        const char *why;
    };
    const Case cases[] = {
        {"zip-slip.zip", PackArchive::unsafeEntryStatus, "a path that climbs out with .."},
        {"absolute-path.zip", PackArchive::unsafeEntryStatus, "an absolute path"},
        {"symlink.zip", PackArchive::unsafeEntryStatus, "a sheet that is a link"},
        {"sha256-link.zip", PackArchive::unsafeEntryStatus, "a .sha256 that is a link"},
        {"huge-entry.zip", PackArchive::tooLargeStatus, "an entry beyond the size limit"},
        {"non-utf8-name.zip", PackArchive::unsafeEntryStatus, "a name that is not UTF-8"},
    };
    for (const Case &c : cases) {
        QTemporaryDir temp;
        const QString destination = temp.filePath("staging");
        EXPECT_EQ(refusalStatus(committedArchive(c.fixture), destination.toStdString()), c.status)
            << c.why;
        EXPECT_EQ(everything(temp.path()), QStringList{}) << c.why;
    }
    EXPECT_FALSE(QFileInfo::exists("/tmp/pomelet-absolute-evil.txt"));
}

TEST(PackArchive, refusesDamagedArchivesAndArchivesPastTheLimits)
{
    QByteArray noise(3000, Qt::Uninitialized);
    QRandomGenerator random(11);
    for (char &c : noise)
        c = char(random.bounded(256));
    const QByteArray good =
        zipArchive({{"pack.json", "{}"}, {"a.png", noise}, {"b.png", QByteArray(3000, 'b')}});
    // Noise does not compress, so the middle of a.png's entry is its data.
    QByteArray corrupted = good;
    const qsizetype middle = good.indexOf("a.png") + 1500;
    corrupted[middle] = char(corrupted[middle] ^ 0x5a);

    struct Case
    {
        QByteArray archive;
        PackArchive::Limits limits;
        int status;
        const char *why;
    };
    const Case cases[] = {
        {"not a zip at all", {}, PackArchive::unreadableStatus, "not an archive"},
        {good.left(good.size() / 2), {}, PackArchive::unreadableStatus, "cut short"},
        {corrupted, {}, PackArchive::unreadableStatus, "damaged data"},
        {good, {2, 1 << 20}, PackArchive::tooLargeStatus, "one entry too many"},
        {good, {3, 6001}, PackArchive::tooLargeStatus, "one byte too many"},
        {good, {3, 6002}, -1, "exactly at the limits"},
    };
    for (const Case &c : cases) {
        QTemporaryDir temp;
        const QString destination = temp.filePath("staging");
        EXPECT_EQ(refusalStatus(c.archive, destination.toStdString(), c.limits), c.status) << c.why;
        EXPECT_EQ(QFileInfo::exists(destination), c.status == -1) << c.why;
    }
}

TEST(PackArchive, writesOnlyIntoANewFolderAndFailsOnClashingEntries)
{
    QTemporaryDir temp;
    const QString destination = temp.filePath("staging");
    // An entry that is a folder of the same name as a file written before cannot be created.
    const QByteArray clash = zipArchive({{"pack.json", "{}"}, {"pack.json/inner.png", "x"}});
    EXPECT_THROW(PackArchive::extract(clash, destination.toStdString(), "p"), std::runtime_error);
    // The destination must be new: an existing folder, or a link, is never unpacked into.
    const QString outside = temp.filePath("outside");
    QDir().mkpath(outside);
    QFile::link(outside, temp.filePath("link"));
    EXPECT_THROW(PackArchive::extract(zipArchive({{"pack.json", "{}"}}),
                                      temp.filePath("link").toStdString(), "p"),
                 std::runtime_error);
    EXPECT_EQ(everything(outside), QStringList{});
}

TEST(PackArchive, refusesNamesThatAreNotUtf8)
{
    // The store removes folders by their text names; a file whose name has no text form
    // would stay behind for ever.
    const std::string names[] = {"sheets/\xFF\xFE.png", "\xC0\xAF.png", "a/\xED\xA0\x80/b.png",
                                 "\xE2\x82.png"};
    for (const std::string &name : names) {
        QTemporaryDir temp;
        const QString destination = temp.filePath("staging");
        const QByteArray archive = zipArchive({{"pack.json", "{}"}, {name, "x"}});
        EXPECT_EQ(refusalStatus(archive, destination.toStdString()), PackArchive::unsafeEntryStatus)
            << name;
        EXPECT_EQ(everything(temp.path()), QStringList{}) << name;
    }
    QTemporaryDir temp;
    const QString destination = temp.filePath("staging");
    PackArchive::extract(zipArchive({{"sheets/\xC3\xA9t\xC3\xA9.png", "x"}}),
                         destination.toStdString(), "p");
    EXPECT_EQ(readFile(destination + QString::fromUtf8("/sheets/\xC3\xA9t\xC3\xA9.png")), "x");
}
