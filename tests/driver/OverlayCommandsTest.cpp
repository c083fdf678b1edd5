// The overlay command on the offscreen platform: arguments, and what runs while shown and
// while hidden.
#include "support/DriverProcess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using pomelet::test::DriverRun;

namespace {

// Keeps the inherited environment and replaces only the Qt platform, so the overlay can run
// without a display.
DriverRun run(const QStringList &args)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return pomelet::test::runDriver(QStringList{QStringLiteral("overlay")} + args, {}, environment);
}

// The report shares standard output with plain lines such as "hidden", so the first line that
// opens with a brace is taken. Without one the result is an empty object, whose values read as 0
// and fail the frame count check.
QJsonObject statsOf(const std::string &out)
{
    for (const QByteArray &line : QByteArray::fromStdString(out).split('\n'))
        if (line.startsWith('{'))
            return QJsonDocument::fromJson(line).object();
    return {};
}

TEST(OverlayCommands, refusesArgumentsItDoesNotKnow)
{
    // An unknown option, an option without its value, a value that is not a number, and a negative
    // time.
    for (const QStringList &args :
         {QStringList{QStringLiteral("--bogus")}, QStringList{QStringLiteral("--seconds")},
          QStringList{QStringLiteral("--seconds"), QStringLiteral("x")},
          QStringList{QStringLiteral("--hide-after"), QStringLiteral("-1")}}) {
        const DriverRun r = run(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.starts_with("usage: pomelet-driver overlay [--partner]")) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(OverlayCommands, runsAtThirtyFramesWhileShownAndNothingWhileHidden)
{
    // The overlay is hidden after 1.5 of its 2.5 seconds, which leaves about one second in which
    // stray ticks would be counted.
    const DriverRun r = run({QStringLiteral("--partner"), QStringLiteral("--report"),
                             QStringLiteral("--hide-after"), QStringLiteral("1.5"),
                             QStringLiteral("--seconds"), QStringLiteral("2.5")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("box mine "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("box theirs "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("hidden\n"), std::string::npos) << r.out;
    const QJsonObject stats = statsOf(r.out);
    const double frames = stats.value(QStringLiteral("frames")).toDouble();
    EXPECT_GT(frames, 25); // 1.5 s at 30 per second, however slow the machine
    // 1.5 seconds at 30 frames make 45, so 50 leaves a little slack while 60 per second, about 90
    // frames, would fail.
    EXPECT_LT(frames, 50);
    EXPECT_GT(stats.value(QStringLiteral("mouse_ticks")).toDouble(), 0);
    // The average frame must repaint less than a twentieth of the window, so repainting all of it
    // each time fails.
    EXPECT_LT(stats.value(QStringLiteral("painted_area")).toDouble() / frames,
              stats.value(QStringLiteral("window_area")).toDouble() / 20);
    EXPECT_EQ(stats.value(QStringLiteral("hidden_frames")).toDouble(), 0);
    EXPECT_EQ(stats.value(QStringLiteral("hidden_mouse_ticks")).toDouble(), 0);
    EXPECT_EQ(stats.value(QStringLiteral("hidden_watchdog_ticks")).toDouble(), 0);
}

} // namespace
