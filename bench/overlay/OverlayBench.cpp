// The pets on a 1920 × 1080 Xvfb screen with a compositor, for 30 s (POMELET_BENCH_SECONDS to
// change it): two walking pets, one, two that stay in place, and two with the partner's
// stickers, notes and hearts. Each gives the CPU time of the overlay process and of the X
// server over the same window, how often the process slept and woke (voluntary context
// switches of all its threads) against the frames that painted, the average area repainted
// per frame, the window's area, the resident memory, and then, with the pets hidden, whether
// any timer still fires. Set POMELET_SCREENSHOT to a .png path to keep a picture of the
// desktop (taken during the run with effects).
#include "support/ProcessUsage.h"
#include "support/XvfbServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QThread>
#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

using namespace pomelet;
using test::cpuSeconds;
using test::residentMegabytes;
using test::voluntarySwitches;

namespace {

constexpr double settle = 1.5; // start-up left out of the measurement
constexpr double hidden = 5;

double measuredSeconds()
{
    bool ok = false;
    const double seconds = qEnvironmentVariable("POMELET_BENCH_SECONDS").toDouble(&ok);
    return ok && seconds > 5 ? seconds : 30;
}

// The driver of the same build: bench/bench-overlay → pomelet-driver.
QString driverPath()
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")))
        .dir()
        .filePath(QStringLiteral("../pomelet-driver"));
}

void sleepFor(double seconds)
{
    QThread::usleep(static_cast<unsigned long>(seconds * 1e6));
}

xcb_window_t rootOf(xcb_connection_t *c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// A calm desktop: a gradient with one plain window on it, set as the root's background.
void paintDesktop(xcb_connection_t *c)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 1080);
    sky.setColorAt(0, QColor(0x7f, 0xb8, 0xd8));
    sky.setColorAt(1, QColor(0xf3, 0xd9, 0xc4));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawRoundedRect(QRect(286, 126, 900, 560), 10, 10);
    painter.setBrush(QColor(0xfb, 0xfb, 0xfb));
    painter.drawRoundedRect(QRect(280, 120, 900, 560), 10, 10);
    painter.setBrush(QColor(0xe4, 0xe4, 0xea));
    painter.drawRect(QRect(280, 130, 900, 30));
    painter.drawRoundedRect(QRect(280, 120, 900, 30), 10, 10);
    painter.setBrush(QColor(0xd6, 0xdb, 0xe6));
    for (int i = 0; i < 9; ++i)
        painter.drawRoundedRect(QRect(320, 190 + i * 50, 500 + (i * 97) % 300, 18), 6, 6);
    painter.end();

    const xcb_window_t root = rootOf(c);
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, 24, pixmap, root, 1920, 1080);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    for (int y = 0; y < 1080; y += 60) // in bands: a request has a size limit
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, 1920, 60, 0, int16_t(y), 0, 24,
                      1920 * 60 * 4, image.constScanLine(y));
    xcb_change_window_attributes(c, root, XCB_CW_BACK_PIXMAP, &pixmap);
    // Where compositors look for the desktop's picture.
    const char *name = "_XROOTPMAP_ID";
    xcb_intern_atom_reply_t *a =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (a)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, a->atom, XCB_ATOM_PIXMAP, 32, 1,
                            &pixmap);
    std::free(a);
    xcb_clear_area(c, 0, root, 0, 0, 0, 0);
    xcb_free_gc(c, gc);
    xcb_flush(c);
}

void screenshot(xcb_connection_t *c, const QString &path)
{
    xcb_get_image_reply_t *reply = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, rootOf(c), 0, 0, 1920, 1080, ~0u), nullptr);
    if (!reply)
        return;
    const QImage image(xcb_get_image_data(reply), 1920, 1080, 1920 * 4, QImage::Format_RGB32);
    image.copy().save(path);
    std::free(reply);
}

enum class Pets { Two, One, TwoStill, TwoWithEffects };

void pets(benchmark::State &state, Pets pets)
{
    const bool effects = pets == Pets::TwoWithEffects;
    const double measured = measuredSeconds();
    for (auto _ : state) {
        test::XvfbServer xvfb(true);
        if (!xvfb.isRunning()) {
            state.SkipWithError(xvfb.error().toStdString().c_str());
            return;
        }
        xcb_connection_t *c = xcb_connect(xvfb.display().toLocal8Bit().constData(), nullptr);
        paintDesktop(c);

        QProcess driver;
        driver.setProcessEnvironment(xvfb.environment());
        driver.setStandardErrorFile(QProcess::nullDevice());
        const double total = settle + measured + hidden + 1;
        QStringList args{QStringLiteral("overlay"), QStringLiteral("--seconds"),
                         QString::number(total), QStringLiteral("--hide-after"),
                         QString::number(settle + measured + 0.5)};
        if (pets != Pets::One)
            args << QStringLiteral("--partner");
        args << (pets == Pets::TwoStill ? QStringLiteral("--still") : QStringLiteral("--walking"));
        if (!effects)
            args << QStringLiteral("--plain");
        driver.start(driverPath(), args);
        if (!driver.waitForStarted(5000)) {
            state.SkipWithError("the driver does not start");
            return;
        }
        const qint64 pid = driver.processId();
        sleepFor(settle);
        const double cpu0 = cpuSeconds(pid);
        const double server0 = cpuSeconds(xvfb.serverPid());
        const double switches0 = voluntarySwitches(pid);
        QElapsedTimer wall;
        wall.start();
        // The picture is taken while a sticker of the partner's is up.
        const bool picture = effects && qEnvironmentVariableIsSet("POMELET_SCREENSHOT");
        sleepFor(picture ? measured - 2.5 : measured);
        if (picture)
            screenshot(c, qEnvironmentVariable("POMELET_SCREENSHOT"));
        sleepFor(picture ? 2.5 : 0);
        const double seconds = wall.nsecsElapsed() / 1e9;
        const double cpu = cpuSeconds(pid) - cpu0;
        const double server = cpuSeconds(xvfb.serverPid()) - server0;
        const double switches = voluntarySwitches(pid) - switches0;
        const double rss = residentMegabytes(pid);

        sleepFor(1.5); // hidden by now
        const double hiddenCpu0 = cpuSeconds(pid);
        sleepFor(hidden - 1.5);
        const double hiddenCpu = cpuSeconds(pid) - hiddenCpu0;
        driver.waitForFinished(int(total * 1000) + 10000);
        QJsonObject stats;
        for (const QByteArray &line : driver.readAllStandardOutput().split('\n'))
            if (line.startsWith('{'))
                stats = QJsonDocument::fromJson(line).object();
        xcb_disconnect(c);

        const double frames = stats.value(QStringLiteral("frames")).toDouble();
        state.counters["process_cpu_percent"] = 100 * cpu / seconds;
        state.counters["xserver_cpu_percent"] = 100 * server / seconds;
        state.counters["resident_MB"] = rss;
        state.counters["fps"] = frames / (settle + measured + 0.5);
        state.counters["wakeups_per_s"] = switches / seconds;
        state.counters["painted_frames_per_s"] =
            stats.value(QStringLiteral("painted_frames")).toDouble() / (settle + measured + 0.5);
        state.counters["painted_px_per_frame"] =
            frames > 0 ? stats.value(QStringLiteral("painted_area")).toDouble() / frames : 0;
        state.counters["window_px"] = stats.value(QStringLiteral("window_area")).toDouble();
        state.counters["hidden_timer_ticks"] =
            stats.value(QStringLiteral("hidden_frames")).toDouble() +
            stats.value(QStringLiteral("hidden_mouse_ticks")).toDouble() +
            stats.value(QStringLiteral("hidden_watchdog_ticks")).toDouble();
        state.counters["hidden_cpu_percent"] = 100 * hiddenCpu / (hidden - 1.5);
        state.SetIterationTime(seconds);
    }
}

} // namespace

BENCHMARK_CAPTURE(pets, twoWalking, Pets::Two)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(pets, oneWalking, Pets::One)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(pets, twoInPlace, Pets::TwoStill)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(pets, twoWithEffects, Pets::TwoWithEffects)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
