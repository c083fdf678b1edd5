// The pomelet program itself on a private X server: started with a profile in a temporary home,
// it logs its start, puts the pets on the screen and ends cleanly when terminated.
#include "support/XvfbServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

#ifdef POMELET_BINARY_PATH

// Asks for at most 64 four-byte units, so 256 bytes of the title. A missing property comes back
// with format 0 and a vanished window as a null reply, and both give an empty name. The reply
// belongs to the caller, and free accepts null.
std::string windowName(xcb_connection_t *c, xcb_window_t w)
{
    xcb_get_property_reply_t *r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
    std::string name;
    if (r && r->format == 8)
        name.assign(static_cast<const char *>(xcb_get_property_value(r)),
                    std::size_t(xcb_get_property_value_length(r)));
    std::free(r);
    return name;
}

// The widest mapped top-level window titled "Pomelet" (the menu window has that title too), with
// its size.
std::optional<QSize> overlayWindow(xcb_connection_t *c, xcb_window_t root)
{
    std::optional<QSize> found;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree)
        return found;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    // Only direct children of the root are examined, so a window reparented into a frame would not
    // be found by its own title.
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        // A window may disappear between the tree query and this request; the reply is then null
        // and the window counts as not viewable.
        xcb_get_window_attributes_reply_t *a =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        if (!viewable || windowName(c, children[i]) != "Pomelet")
            continue;
        xcb_get_geometry_reply_t *g =
            xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr);
        // The comparison is strict, so of two equally wide windows the first in tree order is
        // kept.
        if (g && (!found || g->width > found->width()))
            found = QSize(g->width, g->height);
        std::free(g);
    }
    // The child list points into this reply, so it can be freed only after the loop.
    std::free(tree);
    return found;
}

// A loopback port that nothing listens on.
quint16 unusedPort()
{
    // Port 0 lets the system choose. The number is read before the probe's destructor closes the
    // socket, after which connections to that port are refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Each test calls launch and then endWith, which share the process and the log text collected from
// its standard error. The same process object can be started again once endWith has seen it
// finish.
class PomeletProgramXvfbTest : public ::testing::Test
{
protected:
    // A fatal failure here skips the test body, so nothing is launched without a display.
    void SetUp() override { ASSERT_TRUE(xvfb.isRunning()) << xvfb.error().toStdString(); }

    // Starts the program with a profile and waits for its "starting:" line.
    void launch()
    {
        // The display settings come from the private server; the home, data, config and runtime
        // paths are then pointed into the temporary directory, away from the real user's files.
        QProcessEnvironment env = xvfb.environment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), data);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        env.insert(QStringLiteral("POMELET_SERVER"), server);
        // Values inherited from the shell that runs the tests must not reach the program.
        for (const char *name : {"POMELET_PROFILE", "POMELET_DEV_NAME", "POMELET_DEV_JOIN_CODE",
                                 "POMELET_DEV_OPEN", "POMELET_RESOURCES"})
            env.remove(QLatin1String(name));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(POMELET_BINARY_PATH),
                      {QStringLiteral("--profile"), QStringLiteral("trial")});
        // A fatal assertion leaves only this method, so callers wrap launch in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(program.waitForStarted(5000));

        // The closing newline is part of the expected text, so a half-read line or a longer port
        // number does not match.
        const QByteArray starting =
            (QStringLiteral("[pomelet] starting: profile trial, state ") + data +
             QStringLiteral("/Pomelet/trial, server ") + server + u'\n')
                .toUtf8();
        QElapsedTimer waited;
        waited.start();
        // Ends when the line is seen, after 20 s, or as soon as the program dies, so an early
        // crash does not cost the whole wait.
        while (!log.contains(starting) && waited.elapsed() < 20000 &&
               program.state() == QProcess::Running) {
            program.waitForReadyRead(100);
            log += program.readAllStandardError();
        }
        ASSERT_TRUE(log.contains(starting)) << log.toStdString();
    }

    // Sends the signal and expects a normal exit with code 0.
    void endWith(int signal)
    {
        ::kill(pid_t(program.processId()), signal);
        ASSERT_TRUE(program.waitForFinished(10000));
        log += program.readAllStandardError();
        // Death by an unhandled signal counts as a crash exit, so a normal exit shows that the
        // program dealt with the signal itself.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << log.toStdString();
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_FALSE(log.contains("[pomelet] error:")) << log.toStdString();
    }

    void TearDown() override
    {
        // After a failed assertion the program may still be running; it is killed and waited for
        // before the members are destroyed.
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    // Members are destroyed in reverse order, so the display outlives the program that draws on
    // it.
    pomelet::test::XvfbServer xvfb{true, {1280, 800}};
    QTemporaryDir home;
    // Built from home, which must therefore be declared first.
    const QString data = home.filePath(QStringLiteral("data"));
    const QString server = QStringLiteral("http://127.0.0.1:%1").arg(unusedPort());
    QProcess program;
    QByteArray log;
};

TEST_F(PomeletProgramXvfbTest, startsWithItsProfileShowsThePetsAndEndsOnTerminate)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    EXPECT_TRUE(QFileInfo(data + QStringLiteral("/Pomelet/trial")).isDir());

    xcb_connection_t *c = xcb_connect(xvfb.display().toLocal8Bit().constData(), nullptr);
    // xcb_connect returns a connection object even on failure, so the error state has to be asked
    // for.
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Holds the result of the latest look. After a timeout it may be empty or hold the size of a
    // narrower window, which the size check then rejects.
    std::optional<QSize> window;
    QElapsedTimer waited;
    waited.start();
    // Wider than the 340-pixel menu window.
    while (!((window = overlayWindow(c, root)) && window->width() > 400) &&
           waited.elapsed() < 10000)
        QThread::msleep(50);
    xcb_disconnect(c);
    ASSERT_TRUE(window) << "no overlay window";
    // The bottom strip of the screen: the medium band, the pet and the effects' headroom.
    EXPECT_EQ(*window, QSize(1280, 716));

    endWith(SIGTERM);
}

TEST_F(PomeletProgramXvfbTest, interruptAndHangUpQuitAsCleanly)
{
    for (int signal : {SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        // Without this the second launch would find the first run's starting line and return
        // before the new process has written its own.
        log.clear();
        ASSERT_NO_FATAL_FAILURE(launch());
        endWith(signal);
    }
}

#else

// The fixture is not compiled in this branch, so a plain TEST under the same name reports the
// skip.
TEST(PomeletProgramXvfbTest, startsWithItsProfileShowsThePetsAndEndsOnTerminate)
{
    GTEST_SKIP() << "the pomelet program is not built";
}

#endif

} // namespace
