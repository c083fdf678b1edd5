// Two paired pomelet programs, each on its own screen of one Xvfb with a compositor: a poke
// clicked on A's partner pet until B's overlay shows the poke's emote (wall time per poke), and
// both programs' CPU share and resident memory while they idle together.
#include "QtBenchmarkMain.h"
#include "support/ProcessUsage.h"
#include "support/TwoPartnersDesktop.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <optional>

using namespace pomelet;
using namespace pomelet::test;

namespace {

// Both programs paired and showing two pets each.
class Pair
{
public:
    Pair()
        : desktop(QCoreApplication::applicationDirPath() + QStringLiteral("/../pomelet"),
                  shots.path())
    {
        ready = desktop.setUpError().isEmpty() && desktop.launchPaired();
    }

    size_t pokesFromA() const
    {
        size_t count = 0;
        for (const Json &poke : desktop.framesFrom(desktop.idA, "poke"))
            count += poke.value("kind", "") == "poke";
        return count;
    }

    QTemporaryDir shots;
    TwoPartnersDesktop desktop;
    bool ready = false;
};

void pokeUntilTheOtherPetReacts(benchmark::State &state)
{
    Pair pair;
    if (!pair.ready) {
        state.SkipWithError("the two programs did not pair");
        return;
    }
    std::vector<double> toServer;
    for (auto _ : state) {
        // A's partner pet: the one whose click sends a poke rather than a boop, tried in turn.
        std::optional<double> seen;
        for (int attempt = 0; attempt < 4 && !seen; ++attempt) {
            pause(1300); // the last emote fades
            const std::optional<std::vector<Blob>> found =
                pair.desktop.standingPets(pair.desktop.a, 2);
            if (!found)
                continue;
            const QPoint at = (*found)[std::size_t(attempt % 2)].body();
            pair.desktop.xdotool(pair.desktop.a,
                                 {QStringLiteral("mousemove"), QStringLiteral("--screen"),
                                  QStringLiteral("0"), QString::number(at.x()),
                                  QString::number(at.y())});
            pause(150);
            const size_t before = pair.pokesFromA();
            const int baseline = inkPixels(pair.desktop.b.overlayImage(), Ink::Alarm);
            QElapsedTimer clock;
            clock.start();
            pair.desktop.xdotool(pair.desktop.a, {QStringLiteral("click"), QStringLiteral("1")});
            std::optional<double> sent;
            waitUntil(
                [&] {
                    if (!sent && pair.pokesFromA() > before)
                        sent = double(clock.nsecsElapsed()) / 1e9;
                    if (sent &&
                        inkPixels(pair.desktop.b.overlayImage(), Ink::Alarm) >= baseline + 25)
                        seen = double(clock.nsecsElapsed()) / 1e9;
                    return seen.has_value() || (!sent && clock.elapsed() > 1000);
                },
                3000);
            if (seen && sent)
                toServer.push_back(*sent);
        }
        if (!seen) {
            state.SkipWithError("B never showed the poke");
            return;
        }
        state.SetIterationTime(*seen);
    }
    if (!toServer.empty()) {
        std::sort(toServer.begin(), toServer.end());
        state.counters["click_to_server_median_ms"] = toServer[toServer.size() / 2] * 1000;
    }
}
BENCHMARK(pokeUntilTheOtherPetReacts)
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

void idleTogether(benchmark::State &state)
{
    Pair pair;
    if (!pair.ready) {
        state.SkipWithError("the two programs did not pair");
        return;
    }
    constexpr double seconds = 20;
    for (auto _ : state) {
        pause(2000); // start-up left out
        const qint64 pids[2] = {pair.desktop.a.run->process.processId(),
                                pair.desktop.b.run->process.processId()};
        const double before[2] = {cpuSeconds(pids[0]), cpuSeconds(pids[1])};
        pause(int(seconds * 1000));
        for (int i = 0; i < 2; ++i) {
            const std::string who = i == 0 ? "A" : "B";
            state.counters[who + "_cpu_percent"] =
                (cpuSeconds(pids[i]) - before[i]) / seconds * 100;
            state.counters[who + "_rss_mb"] = residentMegabytes(pids[i]);
        }
    }
}
BENCHMARK(idleTogether)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QCoreApplication>(argc, argv);
}
