// The overlay command on the offscreen platform: arguments, and what runs while shown and
// while hidden.
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

struct Result
{
    int exitCode;
    QByteArray out;
    QByteArray err;
};

Result run(const QStringList &args)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(POMELET_DRIVER_PATH),
                  QStringList{QStringLiteral("overlay")} + args);
    process.waitForFinished(30000);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QJsonObject statsOf(const QByteArray &out)
{
    for (const QByteArray &line : out.split('\n'))
        if (line.startsWith('{'))
            return QJsonDocument::fromJson(line).object();
    return {};
}

TEST(OverlayCommands, refusesArgumentsItDoesNotKnow)
{
    for (const QStringList &args :
         {QStringList{QStringLiteral("--bogus")}, QStringList{QStringLiteral("--seconds")},
          QStringList{QStringLiteral("--seconds"), QStringLiteral("x")},
          QStringList{QStringLiteral("--hide-after"), QStringLiteral("-1")}}) {
        const Result r = run(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.startsWith("usage: pomelet-driver overlay [--partner]"));
        EXPECT_TRUE(r.out.isEmpty());
    }
}

TEST(OverlayCommands, runsAtThirtyFramesWhileShownAndNothingWhileHidden)
{
    const Result r = run({QStringLiteral("--partner"), QStringLiteral("--report"),
                          QStringLiteral("--hide-after"), QStringLiteral("1.5"),
                          QStringLiteral("--seconds"), QStringLiteral("2.5")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("box mine "));
    EXPECT_TRUE(r.out.contains("box theirs "));
    EXPECT_TRUE(r.out.contains("hidden\n"));
    const QJsonObject stats = statsOf(r.out);
    const double frames = stats.value(QStringLiteral("frames")).toDouble();
    EXPECT_GT(frames, 25); // 1.5 s at 30 per second, however slow the machine
    EXPECT_LT(frames, 50);
    EXPECT_GT(stats.value(QStringLiteral("mouse_ticks")).toDouble(), 0);
    EXPECT_LT(stats.value(QStringLiteral("painted_area")).toDouble() / frames,
              stats.value(QStringLiteral("window_area")).toDouble() / 20);
    EXPECT_EQ(stats.value(QStringLiteral("hidden_frames")).toDouble(), 0);
    EXPECT_EQ(stats.value(QStringLiteral("hidden_mouse_ticks")).toDouble(), 0);
    EXPECT_EQ(stats.value(QStringLiteral("hidden_watchdog_ticks")).toDouble(), 0);
}

} // namespace
