/*
 * Checks how the session and the recipe are kept as JSON files in a profile folder. A save creates
 * the folder with owner-only rights, writes a temporary file and renames it over the target, so a
 * reader meets a whole old or a whole new file. A load returns none for a missing or damaged file;
 * damage is logged and the damaged file stays. An address on the former host is changed on load
 * and saved again. The helpers look at the disk directly, so that the store is not its own
 * witness.
 */
#include "core/net/SessionStore.h"

#include "core/records/PomeletJSON.h"
#include "support/BuildInfo.h"
#include "support/StandardErrorCapture.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pomelet;
using pomelet::test::StandardErrorCapture;

namespace {

// The mask drops the file type and keeps the permission bits. A failed stat gives 0, which matches
// neither 0600 nor 0700, so a missing file fails the check.
mode_t modeOf(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first, since opening a file does not. A failed ASSERT leaves this
// helper only and the calling test goes on. The destructor of file closes it, so the bytes are
// written out on return.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Hidden entries are listed too, so a left-over temporary shows up even if its name starts with a
// dot.
QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

Session sampleSession(const std::string &token = "tok-1")
{
    return {"room-1", "member-1", token, "http://127.0.0.1:8080/pomelet/"};
}

class SessionStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // A profile folder two levels below the temporary folder, not yet created.
    ProfilePaths paths() const
    {
        return ProfilePaths("p", dir.path() + QStringLiteral("/data/Pomelet"));
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(SessionStoreTest, savesPrivatelyAndLoadsTheSameSession)
{
    const SessionStore store(paths());
    StandardErrorCapture capture;
    EXPECT_EQ(store.loadSession(), std::nullopt);
    EXPECT_EQ(capture.text(), "");
    EXPECT_FALSE(QFileInfo::exists(paths().root())) << "loading must create nothing";

    store.saveSession(sampleSession());
    EXPECT_EQ(modeOf(paths().root()), 0700u);
    EXPECT_EQ(modeOf(dir.path() + QStringLiteral("/data/Pomelet")), 0700u);
    EXPECT_EQ(modeOf(paths().sessionPath()), 0600u);
    // The exact text pins the format: keys in alphabetical order, two blanks of indent and no
    // newline at the end.
    EXPECT_EQ(readFile(paths().sessionPath()).toStdString(),
              "{\n"
              "  \"member_id\": \"member-1\",\n"
              "  \"room_id\": \"room-1\",\n"
              "  \"server_url\": \"http://127.0.0.1:8080/pomelet/\",\n"
              "  \"token\": \"tok-1\"\n"
              "}");
    EXPECT_EQ(store.loadSession(), sampleSession());
    EXPECT_EQ(folderEntries(paths().root()), QStringList{QStringLiteral("session.json")});
}

TEST_F(SessionStoreTest, replacesAnOlderFileAndNarrowsItsPermissions)
{
    const SessionStore store(paths());
    writeFile(paths().sessionPath(), "{}");
    // Set explicitly, because the rights of a new file depend on the umask. The saves below must
    // bring 0644 down to 0600.
    ASSERT_EQ(::chmod(QFile::encodeName(paths().sessionPath()).constData(), 0644), 0);

    store.saveSession(sampleSession("first"));
    store.saveSession(sampleSession("second"));
    EXPECT_EQ(modeOf(paths().sessionPath()), 0600u);
    EXPECT_EQ(store.loadSession(), sampleSession("second"));
    EXPECT_EQ(folderEntries(paths().root()), QStringList{QStringLiteral("session.json")});
}

TEST_F(SessionStoreTest, damagedSessionReadsAsNoneWithALogLineAndStays)
{
    // One bad field spoils the whole session: a wrong type, a missing or null value, an empty or
    // relative address. The last entry is refused although n is no session field, because 1e400 is
    // beyond the range of a double and the document fails as a whole.
    const char *cases[] = {
        "",
        "not json",
        "[]",
        R"({"room_id":7,"member_id":"m","token":"t","server_url":"http://h"})",
        R"({"room_id":"r","member_id":"m","server_url":"http://h"})",
        R"({"room_id":"r","member_id":"m","token":null,"server_url":"http://h"})",
        R"({"room_id":"r","member_id":"m","token":"t","server_url":""})",
        R"({"room_id":"r","member_id":"m","token":"t","server_url":"relative/path"})",
        R"({"room_id":"r","member_id":"m","token":"t","server_url":42})",
        R"({"room_id":"r","member_id":"m","token":"t","server_url":"http://h","n":1e400})",
    };
    const SessionStore store(paths());
    for (const char *text : cases) {
        writeFile(paths().sessionPath(), text);
        StandardErrorCapture capture;
        EXPECT_EQ(store.loadSession(), std::nullopt) << text;
        const std::string log = capture.text().toStdString();
        EXPECT_NE(log.find("[pomelet] error: session: session.json is damaged"), std::string::npos)
            << text << " logged: " << log;
        // The documents with a string token hold it as "t" with its quotes, so finding that would
        // mean the text leaked into the log.
        EXPECT_EQ(log.find("\"t\""), std::string::npos) << "the file's content must not be logged";
        EXPECT_EQ(readFile(paths().sessionPath()), QByteArray(text));
    }
}

TEST_F(SessionStoreTest, ignoresUnknownKeysAndKeepsTheAddressText)
{
    writeFile(
        paths().sessionPath(),
        R"({"room_id":"r","member_id":"m","token":"t","server_url":"HTTP://Example.COM:81/a/","x":1})");
    EXPECT_EQ(SessionStore(paths()).loadSession(),
              (Session{"r", "m", "t", "HTTP://Example.COM:81/a/"}));
}

TEST_F(SessionStoreTest, migratesTheFormerHostAndSavesTheSessionAgain)
{
    const std::string former = std::string("https://") + BuildInfo::formerServerHost + "/base";
    const std::string expected =
        QUrl(QString::fromUtf8(BuildInfo::defaultServer)).host().toStdString();
    const SessionStore store(paths());
    Session old = sampleSession();
    old.serverURL = former;
    store.saveSession(old);

    const std::optional<Session> loaded = store.loadSession();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->serverURL, "https://" + expected + "/base");
    EXPECT_EQ(loaded->token, old.token);
    // Read straight from disk: another loadSession() would migrate the address again and hide a
    // missing save.
    const Json onDisk = PomeletJSON::parse(readFile(paths().sessionPath()).toStdString());
    EXPECT_EQ(onDisk["server_url"].get<std::string>(), loaded->serverURL);
    EXPECT_EQ(modeOf(paths().sessionPath()), 0600u);
    EXPECT_EQ(store.loadSession(), loaded);
}

TEST_F(SessionStoreTest, failedRenameLeavesTheTargetAndNoTemporaryFile)
{
    const SessionStore store(paths());
    // A folder that is not empty stands where session.json belongs: rename cannot replace it.
    writeFile(paths().sessionPath() + QStringLiteral("/keep"), "x");
    try {
        store.saveSession(sampleSession());
        FAIL() << "the save must fail";
    } catch (const std::filesystem::filesystem_error &error) {
        EXPECT_NE(error.code().value(), 0);
    }
    EXPECT_EQ(folderEntries(paths().root()), QStringList{QStringLiteral("session.json")});
    EXPECT_EQ(readFile(paths().sessionPath() + QStringLiteral("/keep")), "x");
}

TEST_F(SessionStoreTest, unusableProfileFolderFailsBothWritesAndWritesNothing)
{
    // A plain file where the profile folder should be.
    writeFile(paths().root().chopped(1), "file");
    const SessionStore store(paths());
    EXPECT_THROW(store.saveSession(sampleSession()), std::filesystem::filesystem_error);
    EXPECT_THROW(store.saveRecipe(Recipe::defaultRecipe()), std::filesystem::filesystem_error);
    // root() ends in a slash; without chopping it the path would name a folder, not the plain
    // file.
    EXPECT_EQ(readFile(paths().root().chopped(1)), "file");
}

TEST_F(SessionStoreTest, clearRemovesTheFileAndToleratesItsAbsence)
{
    const SessionStore store(paths());
    EXPECT_NO_THROW(store.clearSession());
    store.saveSession(sampleSession());
    store.clearSession();
    EXPECT_FALSE(QFileInfo::exists(paths().sessionPath()));
    EXPECT_EQ(store.loadSession(), std::nullopt);
    EXPECT_NO_THROW(store.clearSession());
}

TEST_F(SessionStoreTest, aProcessKilledWhileSavingLeavesOneCompleteSession)
{
    const SessionStore store(paths());
    const Session first = sampleSession("first");
    const Session second = sampleSession(std::string(20000, 's')); // several pages to write
    store.saveSession(first);
    // A killed writer that leaves its temporary behind was stopped between creating it and
    // the rename: in the middle of a save.
    QSet<QString> temporaries;
    int killedMidSave = 0;
    // The pause before the kill grows from 300 to 300 + 24 * 400 = 9900 microseconds, so the kills
    // fall at different points of a save.
    for (int round = 0; round < 25; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child stays in this loop until it is killed. On an error it leaves through
            // _exit(), which runs no destructors; an ordinary return would let the child delete
            // the temporary folder it shares with the parent.
            for (int i = 0;; ++i) {
                try {
                    store.saveSession(i % 2 ? first : second);
                } catch (...) {
                    ::_exit(3);
                }
            }
        }
        ::usleep(useconds_t(300 + round * 400));
        ::kill(child, SIGKILL);
        // Waiting first makes sure the writer is gone before its files are read. An exit with code
        // 3 is not a signal, so a failed save stops the test here.
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed instead of being killed";

        const std::optional<Session> loaded = store.loadSession();
        ASSERT_TRUE(loaded) << "round " << round;
        ASSERT_TRUE(*loaded == first || *loaded == second) << "round " << round;
        EXPECT_EQ(modeOf(paths().sessionPath()), 0600u);
        bool leftOne = false;
        // Temporaries pile up over the rounds, so names already seen are skipped and a round
        // counts at most once, when it left a new one.
        for (const QString &name : folderEntries(paths().root()))
            if (name.endsWith(QLatin1String(".tmp")) && !temporaries.contains(name)) {
                temporaries.insert(name);
                leftOne = true;
            }
        killedMidSave += leftOne;
    }
    // Without this the test could pass with every kill falling between two saves, having proved
    // nothing.
    EXPECT_GT(killedMidSave, 0) << "no kill landed while a save was under way";
    // Left-over temporaries of killed writers never stand in the way of the next save.
    store.saveSession(sampleSession("after"));
    EXPECT_EQ(store.loadSession(), sampleSession("after"));
}

TEST_F(SessionStoreTest, savesTheRecipeCreatingTheFolder)
{
    const SessionStore store(paths());
    EXPECT_EQ(store.loadRecipe(), std::nullopt);
    Recipe recipe = Recipe::defaultRecipe();
    recipe.name = "Mochi";
    recipe.accessory = {"bow", "scarf"};
    store.saveRecipe(recipe);
    EXPECT_EQ(modeOf(paths().root()), 0700u);
    EXPECT_EQ(store.loadRecipe(), recipe);
    recipe.name = "Mochi 2";
    store.saveRecipe(recipe);
    EXPECT_EQ(store.loadRecipe(), recipe);
    EXPECT_EQ(folderEntries(paths().root()), QStringList{QStringLiteral("recipe.json")});
    const std::string text = readFile(paths().recipePath()).toStdString();
    // rfind() with position 0 can match at the start only, so this is a prefix test.
    EXPECT_EQ(text.rfind("{\n  \"accessory\": [", 0), 0u) << text;
}

TEST_F(SessionStoreTest, damagedRecipeReadsAsNoneWithALogLineAndStays)
{
    const SessionStore store(paths());
    // The first text is cut off, the next three are valid JSON but no object, and 1e400 does not
    // fit a double.
    for (const char *text : {"{\"base\": ", "7", "null", "[\"cat\"]", "{\"scale\": 1e400}"}) {
        writeFile(paths().recipePath(), text);
        StandardErrorCapture capture;
        EXPECT_EQ(store.loadRecipe(), std::nullopt) << text;
        EXPECT_NE(capture.text().indexOf(u"[pomelet] error: recipe: recipe.json is damaged"), -1)
            << text;
        EXPECT_EQ(readFile(paths().recipePath()), QByteArray(text));
    }
    // A readable object with odd fields is still the user's pet, repaired field by field.
    writeFile(paths().recipePath(), R"({"name":"Bun","base":""})");
    // Unlike a session, a recipe survives a bad field: the empty base is replaced by the default
    // and the name stays.
    const std::optional<Recipe> repaired = store.loadRecipe();
    ASSERT_TRUE(repaired);
    EXPECT_EQ(repaired->name, "Bun");
    EXPECT_EQ(repaired->base, Recipe::defaultRecipe().base);
}
