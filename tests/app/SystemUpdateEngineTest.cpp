/*
 * Runs the real updater and its engine against a local file server, with signed feeds, real files
 * on disk and a clock that moves only when told to. A test publishes a feed with its signature,
 * starts the updater, runs a check to its end and then looks at the offered version, the download
 * and the installed program. The feed has to be in place before the check, and a replacement for
 * the rename function before the updater is started, because the engine's configuration copies it
 * then. Relaunching and quitting are only recorded. The last test stands apart and starts a real
 * program once another process has ended.
 */
#include "app/controller/SystemUpdateEngine.h"
#include "UpdateTestKey.h"
#include "app/controller/UpdateTransfer.h"
#include "app/controller/Updater.h"
#include "core/records/PomeletJSON.h"
#include "support/ManualScheduler.h"
#include "support/StandardErrorCapture.h"
#include "support/TestFileServer.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace pomelet;
using namespace std::chrono_literals;

namespace {

// The two programs differ in content, so reading the installed file tells which one is there.
const QByteArray oldProgram = "#!/bin/sh\necho old\n";
const QByteArray newProgram = "#!/bin/sh\necho new version 0.2.0\n";

// A missing file gives a text of its own, so it can't be mistaken for an empty one and a failed
// comparison says what happened.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The mask drops the file type and keeps the permission bits: 0100750 for a regular file becomes
// 0750. A file that can't be examined gives 0.
mode_t modeOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A loopback feed signed by a key of the test, a stand-in installed program, a profile folder,
// and the real Updater around the real engine.
class UpdateFixture : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(key.isValid());
        ASSERT_TRUE(server.listen());
        ASSERT_TRUE(QDir().mkpath(profile()));
        ASSERT_TRUE(QDir().mkpath(bin()));
        QFile program(executable());
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write(oldProgram);
        program.close();
        // This mode differs from the 0600 of a download, so after an install it shows whose mode
        // the program ended up with.
        ASSERT_EQ(::chmod(QFile::encodeName(executable()).constData(), 0750), 0);
        server.setFile("/release", newProgram);
    }

    QString profile() const { return dir.filePath("profile"); }
    QString bin() const { return dir.filePath("opt/bin"); }
    QString executable() const { return dir.filePath("opt/bin/pomelet"); }
    QString feedURL() const { return server.baseURL() + "/feed.json"; }

    // Size and hash are computed from the given bytes and not from what the server holds. A test
    // can thus describe other bytes than it serves and get a feed that is well signed but doesn't
    // match.
    static Json feedFor(const QString &release, const std::string &version = "0.2.0",
                        const QByteArray &bytes = newProgram)
    {
        return Json{
            {"version", version},
            {"url", release.toStdString()},
            {"size", bytes.size()},
            {"sha256",
             QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString()}};
    }

    void publish(const Json &feed)
    {
        // The signature covers exact bytes, so the feed is turned into text once and the same
        // bytes are both served and signed.
        const QByteArray bytes = QByteArray::fromStdString(feed.dump());
        server.setFile("/feed.json", bytes);
        server.setFile("/feed.json.sig", key.sign(bytes));
    }
    // Changes only the version the feed names. What /release serves stays as it is, so tests that
    // need another program replace that file themselves.
    void publishVersion(const std::string &version)
    {
        publish(feedFor(server.baseURL() + "/release", version));
    }

    void startUpdater()
    {
        Updater::Conditions conditions;
        conditions.build = Updater::Conditions::Build::Installed;
        conditions.settings = {feedURL().toStdString(), key.publicKeyBase64(),
                               executable().toStdString()};
        conditions.isWritable = [](const std::string &) { return true; };
        updater = std::make_unique<Updater>(
            conditions, [this](const UpdateSettings &settings) -> std::unique_ptr<UpdateEngine> {
                SystemUpdateEngine::Config config;
                config.settings = settings;
                config.downloadDirectory = profile();
                // The running version that each feed is compared with: 0.2.0 is newer, while
                // 0.1.0-beta comes before it.
                config.currentVersion = *SemVer::parse("0.1.0");
                config.arguments = {"--profile", "two words"};
                config.relaunch = [this](const QString &program, const QStringList &arguments) {
                    // The bar between the arguments shows where each one ends, so "two words" can
                    // be seen to have stayed a single argument.
                    relaunches.push_back(program + " " + arguments.join('|'));
                    return true;
                };
                config.quit = [this] { ++quits; };
                config.rename = rename;
                auto created =
                    std::make_unique<SystemUpdateEngine>(std::move(config), &network, scheduler);
                // The updater takes ownership of the engine. This pointer is only borrowed, and it
                // is stale once the updater is reset, until the next start sets it again.
                engine = created.get();
                return created;
            });
        // One test starts several updaters in turn, so the records of the previous one are dropped
        // here.
        reminders.clear();
        changes = 0;
        QObject::connect(updater.get(), &Updater::pendingChanged, [this] { ++changes; });
        QObject::connect(updater.get(), &Updater::reminderDue,
                         [this](const QString &version) { reminders.push_back(version); });
    }

    // Runs one check and waits for its session to end.
    void checkAndWait()
    {
        updater->checkNow();
        // The check must be running as soon as checkNow() returns. Without this, the wait below
        // would end at once for a check that never began.
        ASSERT_TRUE(engine->isChecking());
        ASSERT_TRUE(test::waitUntil([&] { return !engine->isChecking(); }))
            << "the check never ended";
    }

    // Uses the engine's own rule for the names of its downloads, so other files in the profile
    // folder don't count.
    QStringList downloads() const
    {
        QStringList names;
        for (const QString &name : QDir(profile()).entryList(QDir::Files | QDir::Hidden))
            if (UpdateTransfer::isReleaseFileName(name))
                names << name;
        return names;
    }

    // Hidden files are listed too, so a staging file left under a name with a leading dot would
    // show up.
    QStringList binFiles() const { return QDir(bin()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir;
    test::UpdateTestKey key;
    test::TestFileServer server;
    QNetworkAccessManager network;
    ManualClock clock;
    test::ManualScheduler scheduler{clock};
    // The real rename unless a test sets another before startUpdater().
    UpdateInstall::RenameFunction rename = ::rename;
    // Declared after the network and the scheduler that its engine uses, so it is destroyed before
    // them.
    std::unique_ptr<Updater> updater;
    SystemUpdateEngine *engine = nullptr;
    std::vector<QString> reminders;
    int changes = 0;
    std::vector<QString> relaunches;
    int quits = 0;
};

} // namespace

TEST_F(UpdateFixture, offersANewerVersionOnlyOnceDownloadedAndVerified)
{
    publishVersion("0.2.0");
    startUpdater();
    ASSERT_TRUE(updater->isEnabled());
    checkAndWait();

    ASSERT_EQ(updater->pending(), (Updater::Pending{"0.2.0", true}));
    // One change and one reminder for the whole check: the version is announced once it is
    // complete, not also when it is first found.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(reminders, std::vector<QString>{"0.2.0"});
    const QStringList files = downloads();
    ASSERT_EQ(files.size(), 1);
    const QString download = QDir(profile()).filePath(files.at(0));
    EXPECT_EQ(readAll(download), newProgram);
    EXPECT_EQ(modeOf(download), 0600u);
    EXPECT_EQ(readAll(executable()), oldProgram) << "nothing is installed before quitting";

    // The same version again: no second download or publication, the banner stays.
    const int published = changes;
    checkAndWait();
    // The second check asks for the feed and its signature again, but it recognizes the version it
    // already holds and leaves the release alone.
    EXPECT_EQ(server.requestCount("/feed.json.sig"), 2);
    EXPECT_EQ(server.requestCount("/release"), 1);
    EXPECT_EQ(changes, published);
    EXPECT_EQ(reminders, std::vector<QString>{"0.2.0"});
    EXPECT_EQ(updater->pending(), (Updater::Pending{"0.2.0", true}));

    // A newer one replaces the download and reminds again.
    server.setFile("/release", newProgram + "# 0.3.0\n");
    // The added line changes both size and hash, so the feed has to be built from the same longer
    // bytes that are served.
    publish(feedFor(server.baseURL() + "/release", "0.3.0", newProgram + "# 0.3.0\n"));
    checkAndWait();
    EXPECT_EQ(updater->pending(), (Updater::Pending{"0.3.0", true}));
    EXPECT_EQ(reminders, (std::vector<QString>{"0.2.0", "0.3.0"}));
    // A single file is left, so the 0.2.0 download was removed when 0.3.0 took its place.
    EXPECT_EQ(downloads().size(), 1);
}

TEST_F(UpdateFixture, refusesOlderEqualUnsignedAndMismatchedReleasesWithNothingInstalled)
{
    // Each row spoils one thing about the release. The function gets the fixture as an argument,
    // because the table's lambdas capture nothing.
    struct Case
    {
        const char *proves;
        std::function<void(UpdateFixture &)> publish;
    };
    const std::vector<Case> cases = {
        {"an older version", [](auto &f) { f.publishVersion("0.0.9"); }},
        {"the running version", [](auto &f) { f.publishVersion("0.1.0"); }},
        {"a pre-release of the running version", [](auto &f) { f.publishVersion("0.1.0-beta"); }},
        {"a missing signature",
         [](auto &f) {
             // Starts from a valid feed for a newer version, so that the missing signature is the
             // only reason left to refuse it.
             f.publishVersion("0.2.0");
             f.server.removeFile("/feed.json.sig");
         }},
        {"a signature of another feed",
         [](auto &f) {
             f.publishVersion("0.2.0");
             // The key is the right one and the signature is well formed, but it covers other
             // bytes than the feed.
             f.server.setFile("/feed.json.sig", f.key.sign("{}"));
         }},
        {"a signature by another key",
         [](auto &f) {
             f.publishVersion("0.2.0");
             // Builds the same feed again and gets the same text. The new key's signature
             // therefore does match the feed, and only the key is wrong.
             const QByteArray feed =
                 QByteArray::fromStdString(feedFor(f.server.baseURL() + "/release").dump());
             f.server.setFile("/feed.json.sig", test::UpdateTestKey().sign(feed));
         }},
        {"a signature that is not base64",
         [](auto &f) {
             f.publishVersion("0.2.0");
             f.server.setFile("/feed.json.sig", "not a signature!");
         }},
        {"a wrong size",
         [](auto &f) {
             Json feed = feedFor(f.server.baseURL() + "/release");
             // The feed is signed after the change, so its signature holds and the check gets as
             // far as comparing sizes.
             feed["size"] = newProgram.size() + 1;
             f.publish(feed);
         }},
        {"a release larger than the feed says",
         [](auto &f) {
             Json feed = feedFor(f.server.baseURL() + "/release");
             // The server sends one byte more than announced, the opposite of the case above.
             feed["size"] = newProgram.size() - 1;
             f.publish(feed);
         }},
        {"a wrong SHA-256",
         [](auto &f) {
             // Swapping "new" for "NEW" keeps the length, so the size matches and only the hash
             // can give the difference away.
             const QByteArray sameSize = QByteArray(newProgram).replace("new", "NEW");
             f.publish(feedFor(f.server.baseURL() + "/release", "0.2.0", sameSize));
         }},
        {"a release over plain http from the network",
         [](auto &f) { f.publish(feedFor("http://updates.example.net/release")); }},
        {"a release redirected to plain http on the network",
         [](auto &f) {
             // The address in the feed is a local one that would be accepted. The refusal has to
             // come when the redirect leads elsewhere.
             f.server.setRedirect("/moved", "http://updates.example.net/release");
             f.publish(feedFor(f.server.baseURL() + "/moved"));
         }},
        {"a missing release file",
         [](auto &f) { f.publish(feedFor(f.server.baseURL() + "/nothing")); }},
        {"a signed document that is not a feed",
         [](auto &f) {
             Json feed = feedFor(f.server.baseURL() + "/release");
             // A good signature isn't enough: without the hash there would be nothing to compare
             // the download with.
             feed.erase("sha256");
             f.publish(feed);
         }},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.proves);
        // Every row publishes a feed together with a new signature before spoiling anything, so
        // the damage done by one row doesn't reach the next.
        row.publish(*this);
        startUpdater();
        checkAndWait();
        EXPECT_FALSE(updater->pending());
        EXPECT_TRUE(reminders.empty());
        EXPECT_TRUE(downloads().isEmpty());
        // Quitting with nothing on offer must leave the installed program and its folder
        // untouched.
        engine->installOnQuit();
        EXPECT_EQ(readAll(executable()), oldProgram);
        EXPECT_EQ(binFiles(), QStringList{"pomelet"});
        updater.reset();
    }
}

TEST_F(UpdateFixture, followsRedirectsOnThisComputerAndJoinsARunningCheck)
{
    server.setRedirect("/moved", (server.baseURL() + "/release").toUtf8());
    publish(feedFor(server.baseURL() + "/moved"));
    startUpdater();
    // The background check is still running when checkAndWait() asks for another. The second
    // request joins it, which is why the feed is fetched only once.
    updater->checkInBackground();
    checkAndWait();
    EXPECT_EQ(server.requestCount("/feed.json"), 1);
    EXPECT_EQ(server.requestCount("/release"), 1);
    EXPECT_EQ(updater->pending(), (Updater::Pending{"0.2.0", true}));
}

TEST_F(UpdateFixture, installOnQuitReplacesTheProgramAtomicallyKeepingItsMode)
{
    publishVersion("0.2.0");
    startUpdater();
    checkAndWait();
    ASSERT_TRUE(updater->pending());

    // Capturing starts after the check, so the log holds nothing but the lines of the install.
    test::StandardErrorCapture capture;
    engine->installOnQuit();
    EXPECT_EQ(readAll(executable()), newProgram);
    EXPECT_EQ(modeOf(executable()), 0750u);
    EXPECT_EQ(binFiles(), QStringList{"pomelet"}) << "no staging file is left";
    // The download is used up by the install and doesn't stay behind in the profile folder.
    EXPECT_TRUE(downloads().isEmpty());
    EXPECT_EQ(capture.logLines().toStdString(), "[pomelet] updates: installed 0.2.0\n");
    // Installing on quit only replaces the file. Starting the program again belongs to install(),
    // which the user asks for.
    EXPECT_TRUE(relaunches.empty());
}

namespace {
// Fails the way the system call does, with -1 and the reason in errno. Passed in as the engine's
// rename function, it makes the install fail at the point where the new file would take the old
// one's place.
int failingRename(const char *, const char *)
{
    errno = EACCES;
    return -1;
}
} // namespace

TEST_F(UpdateFixture, aFailedInstallLeavesTheOldProgramAndTheBanner)
{
    rename = failingRename;
    publishVersion("0.2.0");
    startUpdater();
    checkAndWait();

    test::StandardErrorCapture capture;
    updater->install();
    EXPECT_EQ(readAll(executable()), oldProgram);
    EXPECT_EQ(modeOf(executable()), 0750u);
    // The rename failed after the new program had been made ready, so this also shows that the
    // staging file was cleared away.
    EXPECT_EQ(binFiles(), QStringList{"pomelet"});
    // The version is still on offer, and the application neither quits nor relaunches when the
    // program couldn't be replaced.
    EXPECT_EQ(updater->pending(), (Updater::Pending{"0.2.0", true}));
    EXPECT_TRUE(relaunches.empty());
    EXPECT_EQ(quits, 0);
    const QString lines = capture.logLines();
    // The comparison stops before the path, which lies in a temporary folder and changes from run
    // to run.
    EXPECT_TRUE(lines.startsWith("[pomelet] updates: installing 0.2.0 and relaunching\n"
                                 "[pomelet] error: updates: couldn't install 0.2.0: couldn't "
                                 "replace "))
        << lines.toStdString();
}

TEST_F(UpdateFixture, installNowReplacesAndStartsTheNewProgramWithTheSameArguments)
{
    publishVersion("0.2.0");
    startUpdater();
    checkAndWait();

    updater->install();
    EXPECT_EQ(readAll(executable()), newProgram);
    EXPECT_EQ(relaunches, std::vector<QString>{executable() + " --profile|two words"});
    EXPECT_EQ(quits, 1);
    // Quitting afterwards installs nothing more.
    QFile::remove(executable());
    // The program was just deleted, so a second install would show itself by bringing the file
    // back.
    engine->installOnQuit();
    EXPECT_FALSE(QFile::exists(executable()));
}

TEST_F(UpdateFixture, checksRunOnTheScheduleAndDropLeftoverDownloads)
{
    // The name follows the pattern of the engine's own downloads, as if an earlier run had ended
    // before clearing up.
    QFile leftover(
        QDir(profile()).filePath("pomelet-update-0b7e3cf2-8f4c-4b51-9d44-3f0f1e2a7c11.download"));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    publishVersion("0.2.0");
    startUpdater();
    // Starting is enough to remove the leftover; no check has run yet and the feed hasn't been
    // asked for.
    EXPECT_FALSE(leftover.exists());
    EXPECT_EQ(server.requestCount("/feed.json"), 0);

    // The first check is due within ten seconds of the start, and the next one a day later. The
    // first is awaited to its end before the clock moves on, so the two can't merge into one.
    scheduler.advance(10s);
    ASSERT_TRUE(test::waitUntil([&] { return updater->pending().has_value(); }));
    scheduler.advance(24h);
    ASSERT_TRUE(test::waitUntil([&] { return server.requestCount("/feed.json") == 2; }));
}

TEST(UpdateInstall, startsTheProgramWithItsArgumentsOnceTheOldProcessHasEnded)
{
    QTemporaryDir dir;
    const QString output = dir.filePath("arguments.txt");
    const QString program = dir.filePath("program");
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Writes each argument on a line of its own into the script's folder. The quoted "$@" keeps an
    // argument with a space in one piece.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments.txt\"\n");
    script.close();
    ASSERT_EQ(::chmod(QFile::encodeName(program).constData(), 0755), 0);

    QProcess old;
    // Sleeps far longer than the wait below, so the old process ends only when the test kills it.
    old.start("/bin/sleep", {"30"});
    ASSERT_TRUE(old.waitForStarted());
    // The argument $HOME must arrive as these five characters. If a shell expanded it on the way,
    // the output would hold a folder name instead.
    ASSERT_TRUE(UpdateInstall::startAfterExit(program, {"--profile", "two words", "$HOME"},
                                              old.processId()));
    test::waitUntil([] { return false; }, 300);
    EXPECT_FALSE(QFile::exists(output)) << "started while the old process still ran";
    old.kill();
    // Waiting for the end also collects the child process. Until then its id would still exist,
    // although it had been killed.
    ASSERT_TRUE(old.waitForFinished());
    // The shell creates the output file before printf fills it, so the test waits for the last
    // argument and not just for the file to exist.
    ASSERT_TRUE(test::waitUntil([&] { return readAll(output).endsWith("$HOME\n"); }));
    EXPECT_EQ(readAll(output), "--profile\ntwo words\n$HOME\n");
}
