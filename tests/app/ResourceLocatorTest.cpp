/*
 * Tests how resource folders are listed and how one is picked from the list. The first test gives
 * the lister fixed paths and compares the ordered result as strings; the second builds real
 * folders in a temporary directory, because the choice depends on what is on disk. It also
 * captures standard error, since the choice is reported there in one line.
 */
#include "app/pets/ResourceLocator.h"

#include "app/QtPrinters.h"
#include "support/StandardErrorCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pomelet;

namespace {

class ResourceLocatorTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }
    // The folder is made in both cases; only the pets entry inside it decides how choose ranks it.
    QString folder(const QString &name, bool withPets)
    {
        const QString path = root.filePath(name);
        QDir().mkpath(path);
        if (withPets)
            QDir().mkpath(path + "/pets");
        return path;
    }
    QString file(const QString &name)
    {
        QFile f(root.filePath(name));
        // Opening for writing is what creates the empty file; it closes when f goes out of scope.
        f.open(QIODevice::WriteOnly);
        return f.fileName();
    }
    // Removed with its contents when the fixture is destroyed, so the tests share no folders.
    QTemporaryDir root;
};

TEST_F(ResourceLocatorTest, candidatesPutTheOverrideFirstAndResolveRelativePaths)
{
    const QString cwd = root.path();
    // A relative override is joined to the working directory, so mine/res becomes cwd/mine/res,
    // while the absolute paths pass unchanged.
    EXPECT_EQ(ResourceLocator::candidates(QString("mine/res"), QString("/opt/p/share/pomelet"),
                                          "/src/resources", cwd),
              QStringList({cwd + "/mine/res", "/opt/p/share/pomelet", "/src/resources",
                           cwd + "/resources"}));
    // Unset or empty override and no installed build: neither is a candidate.
    const QStringList bare = {"/src/resources", cwd + "/resources"};
    EXPECT_EQ(ResourceLocator::candidates(std::nullopt, std::nullopt, "/src/resources", cwd), bare);
    EXPECT_EQ(ResourceLocator::candidates(QString(), std::nullopt, "/src/resources", cwd), bare);
}

TEST_F(ResourceLocatorTest, choosesTheFirstFolderWithPetsElseTheFirstFolder)
{
    const QString withPets = folder("with", true);
    const QString otherWithPets = folder("other", true);
    const QString without = folder("without", false);
    const QString alsoWithout = folder("also", false);
    const QString plainFile = file("plain");
    const QString missing = root.filePath("missing");
    const QString petsIsAFile = folder("petsfile", false);
    // Here pets is an empty file inside a folder that was made without one.
    QFile(petsIsAFile + "/pets").open(QIODevice::WriteOnly);

    struct Case
    {
        const char *what;
        QStringList candidates;
        std::optional<QString> chosen;
    } cases[] = {
        {"both have pets: the first", {withPets, otherWithPets}, withPets},
        {"first lacks pets: the one that has them", {without, withPets}, withPets},
        {"none has pets: the first folder", {missing, without, alsoWithout}, without},
        {"a pets file counts", {without, petsIsAFile}, petsIsAFile},
        {"plain files and missing paths are skipped", {plainFile, missing, without}, without},
        {"nothing exists", {plainFile, missing}, std::nullopt},
        {"no candidates", {}, std::nullopt},
    };
    for (const Case &c : cases) {
        // Made anew for each case and before choose runs, so the text compared below comes from
        // this case alone.
        test::StandardErrorCapture capture;
        EXPECT_EQ(ResourceLocator::choose(c.candidates), c.chosen) << c.what;
        const QString expectedLine =
            c.chosen ? "[pomelet] resources: " + *c.chosen + "\n"
                     : "[pomelet] error: resources: none found; using placeholders\n";
        EXPECT_EQ(capture.text(), expectedLine) << c.what;
    }
}

} // namespace
