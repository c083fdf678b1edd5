/*
 * Checks how a profile name is chosen, cleaned and turned into folders on disk. Profile::resolve
 * takes a name from the arguments, then from the environment, then uses "default", moving on
 * whenever cleaning leaves nothing. Profile::sanitize does that cleaning, and ProfilePaths applies
 * the same rules before joining the name to a base folder. Finally, ensureExists creates the
 * folder chain with owner-only permissions and reports trouble as an error code instead of
 * throwing.
 */
#include "core/records/Profile.h"
#include "core/records/ProfilePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace pomelet;

namespace {

using Arguments = std::vector<std::string>;
using Environment = std::map<std::string, std::string>;

// Returns the permission bits without the file type, or 0 when stat fails, a value that matches
// none of the expected modes.
mode_t modeOf(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

} // namespace

TEST(Profile, resolvesTheLastArgumentThenTheEnvironmentThenDefault)
{
    const Environment none;
    const Environment env{{"POMELET_PROFILE", "fromenv"}};
    struct Case
    {
        Arguments arguments;
        Environment environment;
        const char *expected;
    };
    // The last usable form of the option wins, and a trailing --profile without a value is
    // ignored. An empty value still replaces an earlier "work", which then leads to the
    // environment. The word after --profile is taken even if it looks like an option, so
    // "--profile=x" becomes "--profilex" once '=' is removed. The first argument is examined too.
    const Case cases[] = {
        {{"program"}, none, "default"},
        {{"program"}, env, "fromenv"},
        {{"program", "--profile", "work"}, env, "work"},
        {{"program", "--profile=work"}, env, "work"},
        {{"program", "--profile", "a", "--profile=b"}, none, "b"},
        {{"program", "--profile=b", "--profile", "a"}, none, "a"},
        {{"program", "--profile", "work", "--profile"}, none, "work"},
        {{"program", "--profile", "work", "--profile="}, env, "fromenv"},
        {{"program", "--profile", "work", "--profile="}, none, "default"},
        {{"program", "--profile", "--profile=x"}, none, "--profilex"},
        {{"program", "--profile", "", "x"}, env, "fromenv"},
        {{"program", "--PROFILE=x"}, none, "default"},
        {{"program", "-profile", "x"}, none, "default"},
        {{"--profile=self"}, none, "self"},
        {{"program", "--profile", "..."}, env, "fromenv"},
        {{"program"}, {{"POMELET_PROFILE", ".."}}, "default"},
        {{"program", "--profile=../../etc"}, none, "etc"},
        {{}, {{"POMELET_PROFILE", " team/1 "}}, "team1"},
    };
    for (const auto &c : cases) {
        std::string shown;
        for (const auto &a : c.arguments)
            shown += "[" + a + "]";
        EXPECT_EQ(Profile::resolve(c.arguments, c.environment), c.expected) << shown;
    }
}

TEST(Profile, sanitizeKeepsOneSafeFolderName)
{
    // ASCII letters, digits, '-', '_' and '.' survive, then dots are trimmed from both ends:
    // "../../etc" becomes "....etc" and finally "etc", while the inner dots of "a..b" stay. A
    // precomposed accented letter vanishes whole, but a plain e followed by a combining accent
    // keeps the e.
    const std::pair<const char *, const char *> cases[] = {
        {" My Work ", "MyWork"},
        {"../../etc", "etc"},
        {"...", ""},
        {".hidden.", "hidden"},
        {"a..b", "a..b"},
        {"-x_", "-x_"},
        {"caf\xC3\xA9", "caf"},
        {"team/1", "team1"},
        {"a=b\tc\n", "abc"},
        {"", ""},
        {"e\xCC\x81x", "ex"},
        {"..a..", "a"},
    };
    for (const auto &[input, expected] : cases) {
        EXPECT_EQ(Profile::sanitize(input), expected) << input;
        // Cleaning a clean name must change nothing, since a resolved name is cleaned again when
        // paths are built from it.
        EXPECT_EQ(Profile::sanitize(Profile::sanitize(input)), expected) << input;
    }
}

TEST(ProfilePaths, buildsTheFolderAndItsFiles)
{
    const ProfilePaths paths("my profile!", QStringLiteral("/tmp/x"));
    EXPECT_EQ(paths.profile(), "myprofile");
    EXPECT_EQ(paths.root(), QStringLiteral("/tmp/x/myprofile/"));
    EXPECT_EQ(paths.sessionPath(), QStringLiteral("/tmp/x/myprofile/session.json"));
    EXPECT_EQ(paths.recipePath(), QStringLiteral("/tmp/x/myprofile/recipe.json"));
    EXPECT_EQ(paths.stickersDirectory(), QStringLiteral("/tmp/x/myprofile/stickers/"));
    // The name ".." cleans to nothing and becomes "default", and a base that already ends in a
    // slash does not get a second one.
    EXPECT_EQ(ProfilePaths("..", QStringLiteral("/tmp/x/")).root(),
              QStringLiteral("/tmp/x/default/"));

    const ProfilePaths standard("");
    EXPECT_EQ(standard.profile(), "default");
    EXPECT_EQ(standard.root(),
              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                  QStringLiteral("/Pomelet/default/"));

    // Equality uses the cleaned name, so "my profile!" and "myprofile" give equal paths under the
    // same base.
    EXPECT_EQ(paths, ProfilePaths("myprofile", QStringLiteral("/tmp/x")));
    EXPECT_NE(paths, ProfilePaths("myprofile", QStringLiteral("/tmp/y")));
    EXPECT_EQ(std::hash<ProfilePaths>{}(paths),
              std::hash<ProfilePaths>{}(ProfilePaths("myprofile", QStringLiteral("/tmp/x"))));
}

TEST(ProfilePaths, ensureExistsCreatesOwnerOnlyFoldersAndRefusesAFileInTheWay)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString base = temp.path() + QStringLiteral("/a/b/Pomelet");

    // The umask applies to the whole process, so it is put back before any check can end the test.
    // With 0022, a folder requested as 0777 would come out as 0755; seeing 0700 shows that the
    // tighter mode was applied, to newly made parents as well.
    const mode_t previous = ::umask(0022);
    const ProfilePaths paths("p", base);
    const std::error_code created = paths.ensureExists();
    ::umask(previous);
    EXPECT_FALSE(created) << created.message();
    for (const QString &folder : {temp.path() + QStringLiteral("/a"), base, paths.root()})
        EXPECT_EQ(modeOf(folder), 0700u) << folder.toStdString();

    // An existing folder is success and keeps its own permissions.
    ASSERT_EQ(::chmod(QFile::encodeName(paths.root()).constData(), 0755), 0);
    EXPECT_FALSE(paths.ensureExists());
    EXPECT_EQ(modeOf(paths.root()), 0755u);
    EXPECT_EQ(modeOf(temp.path() + QStringLiteral("/a")), 0700u);

    QFile blocker(temp.path() + QStringLiteral("/plain"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The plain file stands first in the place of the base folder, then in that of the profile
    // folder itself. Both give the same error, and the file must remain in place.
    const std::error_code onFile = ProfilePaths("p", blocker.fileName()).ensureExists();
    EXPECT_EQ(onFile, std::errc::not_a_directory);
    const std::error_code asRoot = ProfilePaths("plain", temp.path()).ensureExists();
    EXPECT_EQ(asRoot, std::errc::not_a_directory);
    EXPECT_TRUE(QFileInfo(blocker.fileName()).isFile());
}
