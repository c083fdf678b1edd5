// The pomelet program's shell on a private X server: the menu window at launch without a tray,
// the tray icon in a real XEmbed tray (trayer) with its popup and context menu, a second launch
// of the same profile, the development windows, and the quit steps seen by the pairing server.
#include "core/net/APIClient.h"
#include "core/net/Session.h"
#include "core/net/SessionStore.h"
#include "core/records/ProfilePaths.h"
#include "support/TestPairingServer.h"
#include "support/WaitUntil.h"
#include "support/XWindowList.h"
#include "support/XvfbServer.h"

#include "QtPrinters.h"

#include <QDir>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using namespace pomelet;

#ifdef POMELET_BINARY_PATH

namespace {

// menuWindows() picks out the menu by this exact width, so it has to equal the width the program
// gives its menu; otherwise the waits for a menu window time out.
constexpr int menuWidth = 340;

// One run of the program with its standard error collected while the event loop spins.
class ProgramRun
{
public:
    // The lambda keeps a pointer to this object, so a run has to stay where it was built; launch()
    // therefore hands it out in a unique_ptr.
    ProgramRun(const QProcessEnvironment &environment, const QStringList &arguments)
    {
        process.setProcessEnvironment(environment);
        QObject::connect(&process, &QProcess::readyReadStandardError,
                         [this] { log += process.readAllStandardError(); });
        process.start(QStringLiteral(POMELET_BINARY_PATH), arguments);
    }
    // A test that stops at a failed ASSERT can leave the program running. It is ended here while
    // log still exists: log is destroyed before process, and the lambda appends to it.
    ~ProgramRun()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // Searches everything logged since the start, so text that came before the call counts too.
    // The text may be just part of a line.
    bool waitForLine(const QByteArray &text, int timeoutMs = 20000)
    {
        return test::waitUntil([&] { return log.contains(text); }, timeoutMs);
    }
    bool waitForExit(int timeoutMs = 10000)
    {
        return test::waitUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    }
    // The state is checked first because a process that is still running also reports NormalExit
    // and code 0. Death by an unhandled signal counts as CrashExit, so after SIGTERM this holds
    // only if the program caught the signal and returned 0.
    bool exitedCleanly() const
    {
        return process.state() == QProcess::NotRunning &&
               process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    QProcess process;
    QByteArray log;
};

class ShellProgramXvfbTest : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, which a check in a constructor could
    // not do.
    void SetUp() override
    {
        ASSERT_TRUE(xvfb.isRunning()) << xvfb.error().toStdString();
        ASSERT_TRUE(server.listen());
        ASSERT_TRUE(display.isOpen());
    }

    // Also runs when SetUp failed or the test never started trayer, hence the look at the state.
    // The X server is a member and is still up at this point.
    void TearDown() override
    {
        if (trayer.state() != QProcess::NotRunning) {
            trayer.kill();
            trayer.waitForFinished(5000);
        }
    }

    // Points the program's home, data, config and runtime directories into the temporary home, so
    // launches within one test share a profile and its instance socket but stay apart from the
    // user's own. Variables inherited from the developer's shell are removed.
    QProcessEnvironment environment(const QString &devOpen = QString()) const
    {
        QProcessEnvironment env = xvfb.environment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), data);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        env.insert(QStringLiteral("POMELET_SERVER"), QString::fromStdString(server.baseURL()));
        for (const char *name :
             {"POMELET_PROFILE", "POMELET_DEV_NAME", "POMELET_DEV_JOIN_CODE", "POMELET_DEV_OPEN",
              "POMELET_RESOURCES", "DBUS_SESSION_BUS_ADDRESS"})
            env.remove(QLatin1String(name));
        // Has to follow the loop above, which removes this same variable. A null string leaves it
        // unset, while an empty but non-null one would still set it.
        if (!devOpen.isNull())
            env.insert(QStringLiteral("POMELET_DEV_OPEN"), devOpen);
        return env;
    }

    // Uses EXPECT because ASSERT needs a function returning void. The run is returned even if the
    // line never came, and the test goes on to its own waits.
    std::unique_ptr<ProgramRun> launch(const QString &devOpen = QString())
    {
        auto run = std::make_unique<ProgramRun>(
            environment(devOpen),
            QStringList{QStringLiteral("--profile"), QStringLiteral("trial")});
        EXPECT_TRUE(run->waitForLine("[pomelet] starting: profile trial"))
            << run->log.toStdString();
        return run;
    }

    // A real XEmbed tray at the top of the screen.
    void startTrayer()
    {
        trayer.setProcessEnvironment(xvfb.environment());
        // The top edge and the height of 24 are what trayIcon() relies on to find the icon.
        trayer.start(QStringLiteral("trayer"),
                     {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                      QStringLiteral("right"), QStringLiteral("--widthtype"),
                      QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("24")});
        ASSERT_TRUE(trayer.waitForStarted(5000)) << "trayer is not installed";
        // A started process is not yet a tray. Owning this selection is how a tray announces
        // itself on screen 0, and a program launched earlier could find no tray and open its menu
        // window instead.
        ASSERT_TRUE(test::waitUntil(
            [&] { return display.hasSelectionOwner("_NET_SYSTEM_TRAY_S0"); }, 10000))
            << "no tray selection owner";
    }

    // Windows named "Pomelet" as wide as the menu: the popup and the plain menu window.
    std::vector<test::XWindow> menuWindows(const QString &name = QStringLiteral("Pomelet")) const
    {
        std::vector<test::XWindow> found;
        for (const test::XWindow &w : display.viewable(name)) {
            if (w.frame.width() == menuWidth)
                found.push_back(w);
        }
        return found;
    }

    // Takes screen coordinates; button 1 is left and 3 is right. A failed ASSERT leaves only this
    // function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void click(QPoint at, int button)
    {
        QProcess xdotool;
        xdotool.setProcessEnvironment(xvfb.environment());
        xdotool.start(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(at.x()),
                       QString::number(at.y()), QStringLiteral("click"), QString::number(button)});
        ASSERT_TRUE(xdotool.waitForFinished(5000));
        ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
    }

    // The embedded icon: a viewable window inside trayer's panel.
    std::optional<test::XWindow> trayIcon() const
    {
        const std::vector<test::XWindow> all = display.windows();
        for (const test::XWindow &w : all) {
            // The class name alone could match other windows of the program. The limit of 64 rules
            // out the 340 wide menu, and a top below 24 means the window begins within the panel's
            // height.
            if (w.viewable && w.className == QStringLiteral("Pomelet") && w.frame.width() <= 64 &&
                w.frame.height() <= 64 && w.frame.top() < 24)
                return w;
        }
        return std::nullopt;
    }

    // The order of these members matters: display is built from xvfb and data from home, and
    // destruction runs in reverse. The tests' 640 and 1280 come from this screen width.
    test::XvfbServer xvfb{false, {1280, 800}};
    test::XDisplay display{xvfb.display()};
    test::TestPairingServer server;
    QTemporaryDir home;
    const QString data = home.filePath(QStringLiteral("data"));
    QProcess trayer;
};

} // namespace

TEST_F(ShellProgramXvfbTest, withoutATrayTheMenuWindowOpensAtLaunch)
{
    auto run = launch();
    ASSERT_TRUE(test::waitUntil([&] { return menuWindows().size() == 1; }, 10000))
        << run->log.toStdString();
    const QRect frame = menuWindows().front().frame;
    // A 340 wide window centred on 1280 spans x 470 to 809, and QRect rounds its centre down to
    // 639, so a small tolerance is needed.
    EXPECT_LE(std::abs(frame.center().x() - 640), 2) << "centred";

    ::kill(pid_t(run->process.processId()), SIGTERM);
    ASSERT_TRUE(run->waitForExit());
    EXPECT_TRUE(run->exitedCleanly());
}

TEST_F(ShellProgramXvfbTest, aSecondLaunchOpensTheFirstOnesMenuWindowAndExits)
{
    ASSERT_NO_FATAL_FAILURE(startTrayer());
    auto first = launch();
    ASSERT_TRUE(test::waitUntil([&] { return trayIcon().has_value(); }, 10000))
        << "no icon in the tray\n"
        << first->log.toStdString();
    // Makes sure that the window seen further down can only be the result of the second launch.
    EXPECT_TRUE(menuWindows().empty()) << "with a tray nothing opens at launch";

    // Built directly instead of through launch(), which expects the "starting:" line that this run
    // must not write.
    ProgramRun second(environment(), {QStringLiteral("--profile"), QStringLiteral("trial")});
    ASSERT_TRUE(second.waitForExit());
    EXPECT_TRUE(second.exitedCleanly()) << second.log.toStdString();
    EXPECT_FALSE(second.log.contains("starting:")) << "the second one never started a controller";
    // The second process has already ended, so this window belongs to the first.
    ASSERT_TRUE(test::waitUntil([&] { return menuWindows().size() == 1; }, 10000));
    EXPECT_EQ(first->process.state(), QProcess::Running);
}

TEST_F(ShellProgramXvfbTest, theTrayIconTogglesThePopupAndItsMenuOpensAndQuits)
{
    ASSERT_NO_FATAL_FAILURE(startTrayer());
    auto run = launch();
    ASSERT_TRUE(test::waitUntil([&] { return trayIcon().has_value(); }, 10000))
        << run->log.toStdString();
    // Read once and used for every later click, so the icon has to keep its place in the panel.
    const QRect icon = trayIcon()->frame;
    ASSERT_TRUE(menuWindows().empty());

    ASSERT_NO_FATAL_FAILURE(click(icon.center(), 1));
    ASSERT_TRUE(test::waitUntil([&] { return menuWindows().size() == 1; }, 5000))
        << "no popup after a click on the icon";
    const QRect popup = menuWindows().front().frame;
    // With an icon whose last row is y = 23, the popup's top may lie no lower than y = 63.
    EXPECT_LE(std::abs(popup.top() - icon.bottom()), 40) << "the popup opens next to the icon";
    EXPECT_LE(popup.right(), 1280);
    if (!qEnvironmentVariableIsEmpty("POMELET_SCREENSHOT_DIR")) {
        // A window can be viewable before it has painted, so the grab waits a little.
        QThread::msleep(300);
        EXPECT_TRUE(display.grab().save(QDir(qEnvironmentVariable("POMELET_SCREENSHOT_DIR"))
                                            .filePath(QStringLiteral("tray-popup.png"))));
    }
    // Past the guard against the click that took the focus away, a click closes it again.
    QThread::msleep(400);
    ASSERT_NO_FATAL_FAILURE(click(icon.center(), 1));
    ASSERT_TRUE(test::waitUntil([&] { return menuWindows().empty(); }, 5000))
        << "the popup stayed open";

    // The context menu: Open shows the plain window in the middle of the screen.
    QThread::msleep(400);
    ASSERT_NO_FATAL_FAILURE(click(icon.center(), 3));
    std::optional<test::XWindow> contextMenu;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // Menus are override-redirect windows, which sets this one apart from ordinary windows
            // of the same class. The height limit leaves out lower ones such as the icon.
            for (const test::XWindow &w : display.windows()) {
                if (w.viewable && w.overrideRedirect && w.className == QStringLiteral("Pomelet") &&
                    w.frame.height() > 60)
                    contextMenu = w;
            }
            return contextMenu.has_value();
        },
        5000))
        << "no context menu";
    const QRect items = contextMenu->frame;
    // Lands 12 pixels below the menu's top edge, inside the first entry: a menu at (1000, 24) is
    // clicked at (1020, 36).
    ASSERT_NO_FATAL_FAILURE(click(items.topLeft() + QPoint(20, 12), 1));
    ASSERT_TRUE(test::waitUntil(
        [&] {
            for (const test::XWindow &w : menuWindows()) {
                // The popup has the same name and width, so only the position in the middle of the
                // screen proves that this is the plain window.
                if (std::abs(w.frame.center().x() - 640) <= 2)
                    return true;
            }
            return false;
        },
        5000))
        << "Open showed no menu window";

    // Quit is the last entry.
    ASSERT_NO_FATAL_FAILURE(click(icon.center(), 3));
    ASSERT_TRUE(test::waitUntil(
        [&] {
            for (const test::XWindow &w : display.windows()) {
                // contextMenu still holds the window from the first search, so has_value() alone
                // would prove nothing. The predicate turns true only after assigning a window
                // found in this pass.
                if (w.viewable && w.overrideRedirect && w.className == QStringLiteral("Pomelet") &&
                    w.frame.height() > 60)
                    return (contextMenu = w).has_value();
            }
            return false;
        },
        5000));
    ASSERT_NO_FATAL_FAILURE(click(contextMenu->frame.bottomLeft() + QPoint(20, -12), 1));
    ASSERT_TRUE(run->waitForExit()) << "Quit did not end the program";
    EXPECT_TRUE(run->exitedCleanly());
}

TEST_F(ShellProgramXvfbTest, theDevelopmentWindowsOpenPlacedAndLogged)
{
    // Only the last two entries are valid: "nope" is unknown, and " Menu" differs from "menu" by a
    // space and a capital.
    auto run = launch(QStringLiteral("nope, Menu,menu,studio"));
    // The closing newline keeps a half-received line from matching with a cut-off number.
    const QRegularExpression line(QStringLiteral("\\[pomelet\\] dev window (\\w+): id (\\d+)\n"));
    ASSERT_TRUE(test::waitUntil([&] { return run->log.count("dev window") == 2; }, 10000))
        << run->log.toStdString();
    std::map<QString, quint32> logged;
    for (const QRegularExpressionMatch &m : line.globalMatch(QString::fromUtf8(run->log)))
        logged[m.captured(1)] = m.captured(2).toUInt();
    ASSERT_EQ(logged.size(), 2u) << "only the exact \"menu\" and \"studio\" open";

    // Each piece i at x = 80 + 40 i; no window manager, so the visible frame starts at 0.
    const std::map<QString, QPoint> placed = {{QStringLiteral("menu"), QPoint(160, 40)},
                                              {QStringLiteral("studio"), QPoint(200, 40)}};
    // The positions fit the places in the list given to launch(), rejected entries included:
    // "menu" has i = 2, so 80 + 80 = 160, and "studio" has i = 3, so 80 + 120 = 200.
    for (const auto &[piece, topLeft] : placed) {
        SCOPED_TRACE(piece.toStdString());
        std::vector<test::XWindow> windows;
        ASSERT_TRUE(test::waitUntil(
            [&] {
                // Stores the list it tested, so the checks below look at the same snapshot that
                // ended the wait.
                return !(windows = display.viewable(QStringLiteral("Pomelet dev: ") + piece))
                            .empty();
            },
            5000));
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_EQ(windows.front().id, logged[piece]) << "the logged number is the window's";
        EXPECT_EQ(windows.front().frame.topLeft(), topLeft);
    }
    EXPECT_EQ(display.viewable(QStringLiteral("Pomelet dev: menu")).front().frame.width(),
              menuWidth);
}

TEST_F(ShellProgramXvfbTest, terminatingRunsTheQuitStepsAndTheServerSeesTheClientGo)
{
    // A stored pairing, which the program resumes at start.
    QNetworkAccessManager network;
    // The client is given a pointer to network, which is declared first so that it outlives the
    // client.
    const APIClient client(server.baseURL(), std::nullopt, &network);
    std::optional<APIResult<CreateRoomResponse>> created;
    client.createRoom("Ann", nullptr, [&](APIResult<CreateRoomResponse> r) { created = r; });
    ASSERT_TRUE(test::waitUntil([&] { return created.has_value(); }));
    ASSERT_TRUE(created->ok());
    const CreateRoomResponse &room = created->value();
    // Both parts must agree with launch(): the profile name is the one passed to --profile, and
    // the directory lies under the XDG_DATA_HOME it sets. Otherwise the program would not find the
    // session.
    const ProfilePaths paths("trial", data + QStringLiteral("/Pomelet"));
    // A false result means that the directories are there.
    ASSERT_FALSE(paths.ensureExists());
    SessionStore(paths).saveSession(
        Session{room.roomID, room.memberID, room.token, server.baseURL()});

    auto run = launch();
    // Being online shows that the stored session was resumed. Terminating sooner could leave the
    // server without a connection whose close code it could report.
    ASSERT_TRUE(test::waitUntil([&] { return server.isOnline(room.memberID); }, 15000))
        << run->log.toStdString();
    ::kill(pid_t(run->process.processId()), SIGTERM);
    ASSERT_TRUE(run->waitForExit());
    EXPECT_TRUE(run->exitedCleanly());
    EXPECT_FALSE(run->log.contains("[pomelet] error:")) << run->log.toStdString();
    // The server runs in this process and may handle the close only after the program has exited,
    // so the code is waited for.
    ASSERT_TRUE(test::waitUntil([&] { return server.closeCode(room.memberID).has_value(); }));
    // 1001 is the WebSocket code for "going away". It arrives only if the client closes the
    // connection itself; a dropped connection carries no such code.
    EXPECT_EQ(server.closeCode(room.memberID), 1001) << "the client said it went away";
}

#else

// Stands in when POMELET_BINARY_PATH is not defined, so the suite shows up as skipped instead of
// vanishing. It is a plain TEST because the fixture is not compiled in that case.
TEST(ShellProgramXvfbTest, runsThePomeletProgram)
{
    GTEST_SKIP() << "the pomelet program is not built";
}

#endif
