// The program as `cmake --install` lays it out, started from its prefix on a private X server:
// it finds the installed resources and counts as the installed Pomelet (notifications on),
// where the same program run from the build tree does not.
#include "support/WaitUntil.h"
#include "support/XvfbServer.h"

#include "support/InstallIntoPrefix.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

#ifdef POMELET_BINARY_PATH

const QByteArray notInstalled =
    "[pomelet] notifications disabled (not running from the installed Pomelet)\n";

class InstalledProgramXvfbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(xvfb.isRunning()) << xvfb.error().toStdString();
        ASSERT_TRUE(prefix.isValid());
        ASSERT_NO_FATAL_FAILURE(pomelet::test::installInto(prefix.path()));
    }

    // Runs the program until it has started, then terminates it; returns its log.
    QByteArray runUntilStarted(const QString &program)
    {
        QProcessEnvironment env = xvfb.environment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        env.insert(QStringLiteral("POMELET_SERVER"), QStringLiteral("http://127.0.0.1:9"));
        for (const char *name : {"POMELET_PROFILE", "POMELET_DEV_OPEN", "POMELET_RESOURCES",
                                 "POMELET_DEV_JOIN_CODE", "APPIMAGE"})
            env.remove(QLatin1String(name));
        QProcess process;
        process.setProcessEnvironment(env);
        // Away from the source tree, so only the installed resources can be found.
        process.setWorkingDirectory(home.path());
        QByteArray log;
        QObject::connect(&process, &QProcess::readyReadStandardError,
                         [&] { log += process.readAllStandardError(); });
        process.start(program, {QStringLiteral("--profile"), QStringLiteral("installed")});
        EXPECT_TRUE(
            pomelet::test::waitUntil([&] { return log.contains("[pomelet] starting:"); }, 20000))
            << log.toStdString();
        ::kill(pid_t(process.processId()), SIGTERM);
        EXPECT_TRUE(pomelet::test::waitUntil(
            [&] { return process.state() == QProcess::NotRunning; }, 10000));
        EXPECT_EQ(process.exitCode(), 0);
        log += process.readAllStandardError();
        return log;
    }

    pomelet::test::XvfbServer xvfb{false, {1280, 800}};
    QTemporaryDir prefix;
    QTemporaryDir home;
};

} // namespace

TEST_F(InstalledProgramXvfbTest, startsFromItsPrefixWithItsResourcesAndCountsAsInstalled)
{
    const QByteArray installed = runUntilStarted(prefix.filePath(QStringLiteral("bin/pomelet")));
    EXPECT_TRUE(installed.contains(
        "[pomelet] resources: " + prefix.filePath(QStringLiteral("share/pomelet")).toUtf8() + "\n"))
        << installed.toStdString();
    EXPECT_FALSE(installed.contains(notInstalled)) << installed.toStdString();

    const QByteArray built = runUntilStarted(QStringLiteral(POMELET_BINARY_PATH));
    EXPECT_TRUE(built.contains(notInstalled)) << built.toStdString();
    EXPECT_FALSE(built.contains("share/pomelet")) << built.toStdString();
}

#else

TEST(InstalledProgramXvfbTest, startsFromItsPrefix)
{
    GTEST_SKIP() << "the pomelet program is not built";
}

} // namespace

#endif
