// scripts/start, the local trial, run from the source tree on a private X server with a home of
// its own: two paired trial profiles whose programs each show both pets, and how the script
// ends: a signal to it ends everything it started, the program's own ending ends the partner and
// the server, a partner's ending leaves the program running. With POMELET_SERVER set only the
// program runs.
#include "support/OverlayPixels.h"
#include "support/TestPairingServer.h"
#include "support/TwoPartnersDesktop.h"
#include "support/WaitUntil.h"
#include "support/XWindowList.h"
#include "support/XvfbServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <set>
#include <vector>

using namespace pomelet;

#ifdef POMELET_BINARY_PATH

namespace {

// The same size as the two-partner desktop, whose pixel helpers are used on this screen too.
constexpr QSize screenSize = test::TwoPartnersDesktop::screenSize;

// Direct children only, as the kernel lists them for the process's main thread. A process that has
// gone gives an empty list, the same as one without children.
std::vector<pid_t> children(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    std::vector<pid_t> found;
    if (!file.open(QIODevice::ReadOnly))
        return found;
    // The kernel ends the list with a space: "41 57 " splits into "41", "57" and an empty piece,
    // which must not become pid 0.
    for (const QByteArray &word : file.readAll().split(' ')) {
        if (!word.trimmed().isEmpty())
            found.push_back(pid_t(word.trimmed().toInt()));
    }
    return found;
}

// Walks the tree depth first, each parent before its own children. The processes keep running
// meanwhile, so this is a snapshot: one started or ended during the walk may be missed or already
// gone.
std::vector<pid_t> descendants(pid_t pid)
{
    std::vector<pid_t> found;
    for (pid_t child : children(pid)) {
        found.push_back(child);
        for (pid_t below : descendants(child))
            found.push_back(below);
    }
    return found;
}

// Resolves the link to the running binary. The result is empty when the process has gone, so it
// then equals no real program path.
QString executable(pid_t pid)
{
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath();
}

// The arguments are separated by NUL bytes with one at the end, so the list closes with an empty
// word. That does no harm to callers that look for a certain word.
QStringList commandLine(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList words;
    for (const QByteArray &word : file.readAll().split('\0'))
        words << QString::fromUtf8(word);
    return words;
}

// Gone, or a zombie nobody has reaped yet: either way it has ended.
bool hasEnded(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return true;
    // The state letter follows the command name, which stands in parentheses and may itself hold
    // spaces or parentheses, so the last ") " is the one to go by. In "812 (pomelet) Z 1" it is at
    // 12 and the letter at 14. No match means the process vanished between opening and reading.
    const QByteArray stat = file.readAll();
    const qsizetype end = stat.lastIndexOf(") ");
    return end < 0 || stat.mid(end + 2, 1) == "Z";
}

// What the script started, found among its children.
struct Started
{
    // Zero means not found, and the fields are tested as booleans. They must be checked before use
    // in kill(), where pid 0 would signal the test's own process group.
    pid_t server = 0;
    pid_t program = 0;
    pid_t partner = 0;
};

// Owns the X server, the home folder and the script's process. Output is gathered by signal
// handlers while a test waits in the event loop, so a test looks for text by polling out and log.
class LocalTrialXvfbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(xvfb.isRunning()) << xvfb.error().toStdString();
        ASSERT_TRUE(display.isOpen());
        // The script is pointed at this folder through TMPDIR, so it has to exist before the
        // script starts.
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("tmp")));
        // Standard error also carries the lines of the programs the script starts, so log holds
        // those of both partners mixed.
        QObject::connect(&script, &QProcess::readyReadStandardOutput,
                         [this] { out += script.readAllStandardOutput(); });
        QObject::connect(&script, &QProcess::readyReadStandardError,
                         [this] { log += script.readAllStandardError(); });
    }

    // Runs after failed assertions too, so a test that stops halfway leaves no programs behind.
    void TearDown() override
    {
        if (script.state() == QProcess::NotRunning)
            return;
        // The script's own way out first; whatever is left of it after that is killed.
        ::kill(pid_t(script.processId()), SIGTERM);
        if (!test::waitUntil([&] { return script.state() == QProcess::NotRunning; }, 15000)) {
            // The descendants are collected while the script still lives: once it is dead its
            // children get another parent and can't be found through it.
            for (pid_t pid : descendants(pid_t(script.processId())))
                ::kill(pid, SIGKILL);
            script.kill();
            script.waitForFinished(5000);
        }
    }

    // Everything the script and its programs write goes below the temporary home, and the build
    // folder is named so that the binaries under test are used.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = xvfb.environment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        env.insert(QStringLiteral("TMPDIR"), tmp());
        env.insert(QStringLiteral("POMELET_BUILD_DIR"), QStringLiteral(POMELET_BINARY_DIR));
        // Values from the developer's shell would change the trial: a server set there would keep
        // the script from starting its own, and a session bus address would lead the programs to
        // the real desktop.
        for (const char *name :
             {"POMELET_SERVER", "POMELET_PROFILE", "POMELET_DEV_NAME", "POMELET_DEV_JOIN_CODE",
              "POMELET_DEV_OPEN", "POMELET_RESOURCES", "DBUS_SESSION_BUS_ADDRESS"})
            env.remove(QLatin1String(name));
        return env;
    }

    // Returning means only that the process runs and has a pid; what the script has started by
    // then is still open, so callers poll for it.
    void start(const QStringList &arguments, const QProcessEnvironment &env)
    {
        script.setProcessEnvironment(env);
        script.start(QStringLiteral(POMELET_SOURCE_DIR "/scripts/start"), arguments);
        ASSERT_TRUE(script.waitForStarted(5000)) << script.errorString().toStdString();
    }

    QString tmp() const { return home.filePath(QStringLiteral("tmp")); }
    // The script's temporary folders that are still there.
    QStringList scratch() const
    {
        // Files, folders and hidden entries all count, so anything left under the script's name
        // pattern is noticed.
        return QDir(tmp()).entryList({QStringLiteral("pomelet-start.*")},
                                     QDir::AllEntries | QDir::Hidden);
    }

    // Tells the children apart by the binary they run. A child that has not yet switched from the
    // shell to its own binary matches none of them, so one look may come too early and callers
    // repeat it.
    Started started() const
    {
        Started found;
        const QString program = QFileInfo(QStringLiteral(POMELET_BINARY_PATH)).canonicalFilePath();
        const QString server =
            QFileInfo(QStringLiteral(POMELET_BINARY_DIR "/tests/pomelet-test-server"))
                .canonicalFilePath();
        for (pid_t pid : children(pid_t(script.processId()))) {
            const QString exe = executable(pid);
            // Both programs run the same binary and differ only in the "local-partner" word of
            // their command line, so that check comes before the plain one.
            if (exe == server)
                found.server = pid;
            else if (exe == program && commandLine(pid).contains(QStringLiteral("local-partner")))
                found.partner = pid;
            else if (exe == program)
                found.program = pid;
        }
        return found;
    }

    // Starts the paired trial and waits until both programs are paired in one room on the
    // script's server.
    void startPaired()
    {
        ASSERT_NO_FATAL_FAILURE(start({QStringLiteral("--pair")}, environment()));
        // A script that ended early has said why; there is no point waiting on.
        test::waitUntil(
            [&] {
                // Built anew on each poll, so a process that has ended drops out again instead of
                // keeping its old pid.
                trial = started();
                return (trial.server && trial.program && trial.partner) ||
                       script.state() == QProcess::NotRunning;
            },
            30000);
        ASSERT_TRUE(trial.server && trial.program && trial.partner)
            << out.toStdString() << log.toStdString();
        const QRegularExpression serverLine(QStringLiteral("^run: local test pairing server at "
                                                           "(\\S+)$"),
                                            QRegularExpression::MultilineOption);
        QString url;
        // Without a match captured(1) is empty, so the assignment inside the condition both tests
        // for the line and keeps the address for the comparison below.
        ASSERT_TRUE(test::waitUntil([&] {
            return !(url = serverLine.match(QString::fromUtf8(out)).captured(1)).isEmpty();
        })) << out.toStdString();

        const QRegularExpression paired(
            QStringLiteral("^\\[pomelet\\] paired: room (\\S+) as (\\S+) on (\\S+)$"),
            QRegularExpression::MultilineOption);
        std::set<QString> rooms;
        std::set<QString> members;
        const bool both = test::waitUntil(
            [&] {
                // Each poll reads the whole log again, so the sets start empty; being sets, they
                // count a repeated line once.
                rooms.clear();
                members.clear();
                for (const QRegularExpressionMatch &m :
                     paired.globalMatch(QString::fromUtf8(log))) {
                    // A pairing on some other server must not pass for one on the script's own.
                    if (m.captured(3) == url) {
                        rooms.insert(m.captured(1));
                        members.insert(m.captured(2));
                    }
                }
                // Two different members mean both programs have paired. Lines "room R as A" and
                // "room R as B" give two members and one room; had each made a room of its own,
                // the check after the wait would find two.
                return members.size() == 2;
            },
            30000);
        ASSERT_TRUE(both) << log.toStdString();
        EXPECT_EQ(rooms.size(), 1u) << log.toStdString();
    }

    // The pets that program's overlay window shows now.
    std::optional<int> petsOf(pid_t pid) const
    {
        // Takes the first viewable window of that process that reaches the bottom of the screen.
        // Without one the result is empty, which differs from 0, a window with no pets on it.
        for (const test::XWindow &w : display.windows()) {
            if (w.viewable && w.pid == std::uint32_t(pid) && test::coversTheBottom(w))
                return int(test::petBlobs(display.grabWindow(w.id)).size());
        }
        return std::nullopt;
    }

    // Unlike waiting on a child, this works for processes the test did not start itself, as it
    // only looks at their state in /proc.
    bool allEnded(const std::vector<pid_t> &pids, int timeoutMs) const
    {
        return test::waitUntil([&] { return std::all_of(pids.begin(), pids.end(), hasEnded); },
                               timeoutMs);
    }

    // The display is opened with the name the server gives, so the server has to be declared
    // before it; destruction then closes the display first.
    test::XvfbServer xvfb{true, screenSize};
    test::XDisplay display{xvfb.display()};
    QTemporaryDir home;
    QProcess script;
    QByteArray out;
    QByteArray log;
    // Filled by startPaired(); before that all pids are zero.
    Started trial;
};

TEST_F(LocalTrialXvfbTest, pairedTrialShowsBothPetsOnEachSideAndEndsWithTheScriptOnTerminate)
{
    ASSERT_NO_FATAL_FAILURE(startPaired());
    EXPECT_EQ(scratch().size(), 1) << scratch().join(u' ').toStdString();

    // Each program's overlay shows its own pet and the partner's; the first frames may come
    // before anything is drawn, so each only has to show both once.
    bool programSeesTwo = false;
    bool partnerSeesTwo = false;
    EXPECT_TRUE(test::waitUntil(
        [&] {
            // Each sighting is kept once made, so the two need not happen in the same poll. An
            // overlay that isn't up yet gives an empty result, which doesn't equal 2.
            programSeesTwo = programSeesTwo || petsOf(trial.program) == 2;
            partnerSeesTwo = partnerSeesTwo || petsOf(trial.partner) == 2;
            return programSeesTwo && partnerSeesTwo;
        },
        30000))
        << "two pets seen on the program's overlay: " << programSeesTwo
        << ", on the partner's: " << partnerSeesTwo;

    // Recorded before the signal, because afterwards the tree can no longer be read from the
    // script's pid.
    std::vector<pid_t> everything = descendants(pid_t(script.processId()));
    // At least the server, the program and its partner; helpers of theirs may add to that.
    ASSERT_GE(everything.size(), 3u);
    ::kill(pid_t(script.processId()), SIGTERM);
    ASSERT_TRUE(test::waitUntil([&] { return script.state() == QProcess::NotRunning; }, 15000))
        << "the script still runs after SIGTERM";
    // QProcess reports death by a signal as CrashExit with the signal's number as the code. A
    // script that caught the signal and left with 128 + 15 = 143 would count as a normal exit and
    // fail here.
    EXPECT_EQ(script.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(script.exitCode(), SIGTERM) << "the script did not die of the signal";
    EXPECT_TRUE(allEnded(everything, 5000)) << "a process of the script outlived it";
    EXPECT_TRUE(scratch().isEmpty()) << scratch().join(u' ').toStdString();
}

TEST_F(LocalTrialXvfbTest, partnerEndingLeavesTheProgramAndTheProgramEndingEndsTheRest)
{
    ASSERT_NO_FATAL_FAILURE(startPaired());

    ::kill(trial.partner, SIGKILL);
    ASSERT_TRUE(allEnded({trial.partner}, 5000));
    // There is no event to wait for when nothing should happen, so the script gets a second in
    // which it could wrongly end.
    test::spin(1000);
    ASSERT_EQ(script.state(), QProcess::Running) << log.toStdString();
    EXPECT_FALSE(hasEnded(trial.program));
    EXPECT_FALSE(hasEnded(trial.server));

    // The user quits the program: the script ends with its status, the server with it.
    ::kill(trial.program, SIGTERM);
    ASSERT_TRUE(test::waitUntil([&] { return script.state() == QProcess::NotRunning; }, 15000))
        << "the script still runs after its program ended";
    // Here the signal went to the program and not to the script, so the script must end normally
    // and pass on the program's 0.
    EXPECT_EQ(script.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(script.exitCode(), 0) << log.toStdString();
    EXPECT_TRUE(allEnded({trial.program, trial.server}, 5000));
    EXPECT_TRUE(scratch().isEmpty()) << scratch().join(u' ').toStdString();
}

TEST_F(LocalTrialXvfbTest, withAServerSetOnlyTheProgramRunsAndPairingRefuses)
{
    test::TestPairingServer server;
    ASSERT_TRUE(server.listen());
    // The base environment removes POMELET_SERVER, so it can only be set on the copy afterwards.
    QProcessEnvironment env = environment();
    const QString url = QString::fromStdString(server.baseURL());
    env.insert(QStringLiteral("POMELET_SERVER"), url);

    ASSERT_NO_FATAL_FAILURE(start({QStringLiteral("--pair")}, env));
    ASSERT_TRUE(test::waitUntil([&] { return script.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(script.exitStatus(), QProcess::NormalExit);
    // The refusal is a status of its own, 2, together with a message that names the variable to
    // unset.
    EXPECT_EQ(script.exitCode(), 2);
    EXPECT_TRUE(log.contains(
        "run: --pair pairs two trial profiles on the local server; unset POMELET_SERVER\n"))
        << log.toStdString();
    // The same process object is used again; with the old text gone, the waits below can only be
    // met by the second run. out is kept, so its check further down covers both runs.
    log.clear();

    ASSERT_NO_FATAL_FAILURE(start({QStringLiteral("--profile"), QStringLiteral("solo")}, env));
    // Ends before the state's value, so the test doesn't depend on which state a new profile
    // starts in.
    const QByteArray starting = "[pomelet] starting: profile solo, state ";
    ASSERT_TRUE(test::waitUntil([&] { return log.contains(starting); }, 20000))
        << log.toStdString();
    EXPECT_TRUE(log.contains(", server " + url.toUtf8() + '\n')) << log.toStdString();
    // The script became the program: no server, no second program.
    const pid_t pid = pid_t(script.processId());
    // The pid the script was started under now runs the program's binary, so no shell is left in
    // between.
    EXPECT_EQ(executable(pid), QFileInfo(QStringLiteral(POMELET_BINARY_PATH)).canonicalFilePath());
    // The slash at the end keeps a neighbouring folder from matching: "/x/build/" is no prefix of
    // "/x/build2/tool".
    const QString built = QDir(QStringLiteral(POMELET_BINARY_DIR)).canonicalPath() + u'/';
    // The program may have helpers of its own, but none that comes from the build folder.
    for (pid_t child : descendants(pid))
        EXPECT_FALSE(executable(child).startsWith(built)) << executable(child).toStdString();
    EXPECT_FALSE(out.contains("run: local test pairing server")) << out.toStdString();
    EXPECT_TRUE(scratch().isEmpty());

    ::kill(pid, SIGTERM);
    ASSERT_TRUE(test::waitUntil([&] { return script.state() == QProcess::NotRunning; }, 10000));
    // With the shell replaced, the signal reaches the program directly, and its orderly exit is
    // what the test sees.
    EXPECT_EQ(script.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(script.exitCode(), 0) << log.toStdString();
}

} // namespace

#endif
