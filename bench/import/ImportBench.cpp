// Importing a 60-frame 256 × 256 animated GIF (a ball bouncing over a striped floor, 0.04 s a
// frame, 64 colours) as a sticker: the whole conversion, and its two halves (reading and
// thinning the frames, drawing and encoding the strip).
#include "app/stickers/StickerImport.h"
#include "support/GifWriter.h"

#include "QtBenchmarkMain.h"
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace pomelet;

namespace {

// Builds the GIF in memory, writes it once to a temporary folder and times three jobs on it. The
// benchmarks get the file through gifPath(), so whichever runs first pays for making it, before
// its timed loop begins. prepareGif and readFrames start from the file on each iteration, while
// fitStrip reads the frames once beforehand and times only the fitting.
constexpr int side = 256;
constexpr int frameCount = 60;

QByteArray bouncingBall()
{
    std::vector<test::GifColour> palette;
    for (int i = 0; i < 64; ++i)
        palette.push_back(
            {std::uint8_t(i * 4), std::uint8_t(255 - i * 3), std::uint8_t(i * 2 + 60)});
    std::vector<test::GifFrame> frames;
    for (int f = 0; f < frameCount; ++f) {
        test::GifFrame frame;
        frame.delay = 4;
        frame.pixels.resize(side * side);
        // The ball, 30 in radius, stays inside the picture: cx runs from 40 to 217 and cy between
        // 50 (f % 30 = 0) and 200 (f % 30 = 15).
        const int cx = 40 + f * 3;
        const int cy = 200 - std::abs((f % 30) - 15) * 10;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const int dx = x - cx, dy = y - cy;
                const bool ball = dx * dx + dy * dy < 30 * 30;
                // Diagonal stripes 16 pixels wide that move by one pixel a frame, so the
                // background changes too and not just the ball.
                const int floor = ((x + y + f) / 16) % 8;
                // Indexes must stay below the palette's 64. The floor gives 0 to 7 plus 8 for each
                // 64 rows, at most 31; in the ball dx + dy lies within ±42, which gives 42 to 52,
                // so the two share no colour.
                frame.pixels[std::size_t(y * side + x)] =
                    std::uint8_t(ball ? 40 + (dx + dy + 60) / 8 % 20 : floor + 8 * (y / 64));
            }
        frames.push_back(std::move(frame));
    }
    return test::gifFile(side, side, palette, frames);
}

const QString &gifPath()
{
    static QTemporaryDir dir;
    // Runs once, however often the benchmarks are entered. dir is declared first because the path
    // lies in it, and it removes the folder at exit. A file that can't be opened or written ends
    // the program here.
    static const QString path = [] {
        const QString file = dir.filePath("bounce.gif");
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bouncingBall()) < 0)
            std::abort();
        return file;
    }();
    return path;
}

void prepareGif(benchmark::State &state)
{
    const QString &path = gifPath();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const auto prepared = StickerImport::prepare(path);
        bytes = prepared.png.size();
        benchmark::DoNotOptimize(prepared);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["strip_bytes"] = double(bytes);
}
BENCHMARK(prepareGif)->Unit(benchmark::kMillisecond);

void readFrames(benchmark::State &state)
{
    const QString &path = gifPath();
    for (auto _ : state)
        benchmark::DoNotOptimize(StickerImport::readFrames(path));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(readFrames)->Unit(benchmark::kMillisecond);

void fitStrip(benchmark::State &state)
{
    const auto frames = StickerImport::readFrames(gifPath());
    for (auto _ : state)
        benchmark::DoNotOptimize(StickerImport::fit(frames));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(fitStrip)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the application object, which picks its platform plugin when constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return pomelet::runQtBenchmarks<QGuiApplication>(argc, argv);
}
