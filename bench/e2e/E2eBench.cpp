// Two paired pomelet programs, each on its own screen of one Xvfb with a compositor: a poke
// clicked (through the X Test extension) on A's partner pet until B's overlay shows the poke's
// emote, split at the server's records into click → A's frame at the server, the server's relay
// to B, and relay → the emote in B's window; and both programs' CPU share and resident memory
// while they idle together.
#include "QtBenchmarkMain.h"
#include "support/ProcessUsage.h"
#include "support/TwoPartnersDesktop.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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

    QTemporaryDir shots;
    TwoPartnersDesktop desktop;
    bool ready = false;
};

// One poke's way, in seconds on the server's clock.
struct PokeTimes
{
    double toServer = 0; // the click until A's frame reached the server
    double relay = 0;    // received from A until sent on to B
    double shown = 0;    // sent to B until the emote was in B's window
    double total() const { return toServer + relay + shown; }
};

// The time of the first "poke" frame of that member and direction recorded from `from` on.
std::optional<TimePoint> pokeFrameAt(const TestPairingServer &server, std::size_t from,
                                     const std::string &memberID,
                                     RecordedFrame::Direction direction,
                                     std::string *kind = nullptr)
{
    const std::vector<RecordedFrame> &frames = server.frames();
    for (std::size_t i = from; i < frames.size(); ++i) {
        const RecordedFrame &f = frames[i];
        if (f.direction != direction || f.memberID != memberID)
            continue;
        const Json j = f.json();
        if (!j.is_object() || j.value("t", "") != "poke")
            continue;
        if (kind)
            *kind = j.value("kind", "");
        return f.at;
    }
    return std::nullopt;
}

// Where the emote over B's pets rises: the pets' tops (two cuddling pets are one blob) with some
// room above and beside, in the overlay window's coordinates.
QRect emoteArea(const std::vector<Blob> &pets, const XWindow &overlay)
{
    QRect area;
    for (const Blob &pet : pets)
        area |= QRect(pet.left - 40, pet.top - 50, pet.width() + 80, 50 + pet.height() / 2);
    return area.translated(-overlay.frame.topLeft());
}

enum class Outcome { Shown, NotAPoke, Missed };

// Rests the pointer on one of A's pets, clicks, and watches the server and B's window closely;
// a click on A's own pet (a boop) or one that took no click is no measure.
Outcome clickAndWatch(TwoPartnersDesktop &desktop, QPoint at, PokeTimes &times)
{
    const std::optional<XWindow> overlay = desktop.b.overlay();
    const std::vector<Blob> petsOfB = desktop.b.pets();
    if (!overlay || petsOfB.empty() || !desktop.a.pointer->moveTo(at))
        return Outcome::Missed;
    spin(150); // the overlay's pointer tracking makes the window take the click
    const QRect area = emoteArea(petsOfB, *overlay);
    const int baseline = inkPixels(desktop.b.display->grabWindow(overlay->id, area), Ink::Alarm);
    const std::size_t before = desktop.server.frames().size();
    const Clock &clock = SystemClock::shared(); // the server's
    const TimePoint clicked = clock.now();
    if (!desktop.a.pointer->click())
        return Outcome::Missed;
    std::optional<TimePoint> received;
    std::optional<TimePoint> relayed;
    std::string kind;
    while (clock.now() - clicked < 3) {
        QCoreApplication::processEvents(); // the server in this process reads and relays
        if (!received) {
            received = pokeFrameAt(desktop.server, before, desktop.idA,
                                   RecordedFrame::Direction::FromClient, &kind);
            if (received && kind != "poke")
                return Outcome::NotAPoke;
            if (!received && clock.now() - clicked > 1)
                return Outcome::Missed;
        }
        if (received && !relayed)
            relayed = pokeFrameAt(desktop.server, before, desktop.idB,
                                  RecordedFrame::Direction::ToClient);
        if (relayed && inkPixels(desktop.b.display->grabWindow(overlay->id, area), Ink::Alarm) >=
                           baseline + 25) {
            const TimePoint seen = clock.now();
            times = {*received - clicked, *relayed - *received, seen - *relayed};
            return Outcome::Shown;
        }
        // Close enough to time a frame, far from a busy loop in Xvfb.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return Outcome::Missed;
}

void putFigures(benchmark::State &state, const std::string &name, std::vector<double> seconds)
{
    if (seconds.empty())
        return;
    std::sort(seconds.begin(), seconds.end());
    const auto at = [&](double share) {
        const auto i = std::size_t(std::ceil(share * double(seconds.size()))) - 1;
        return seconds[std::min(i, seconds.size() - 1)] * 1000;
    };
    state.counters[name + "_median_ms"] = at(0.5);
    state.counters[name + "_p90_ms"] = at(0.9);
}

void pokeUntilTheOtherPetReacts(benchmark::State &state)
{
    Pair pair;
    if (!pair.ready) {
        state.SkipWithError("the two programs did not pair");
        return;
    }
    TwoPartnersDesktop &desktop = pair.desktop;
    std::vector<PokeTimes> pokes;
    std::size_t partnerPet = 0; // which of A's two pets, left to right, was the partner's
    for (auto _ : state) {
        std::optional<PokeTimes> poke;
        for (int attempt = 0; attempt < 6 && !poke; ++attempt) {
            spin(1300); // the last emote fades
            const std::optional<std::vector<Blob>> found = desktop.standingPets(desktop.a, 2);
            if (!found)
                continue;
            PokeTimes times;
            switch (clickAndWatch(desktop, (*found)[partnerPet].body(), times)) {
            case Outcome::Shown:
                poke = times;
                break;
            case Outcome::NotAPoke:
                partnerPet = 1 - partnerPet; // the pets changed places
                break;
            case Outcome::Missed:
                break;
            }
        }
        if (!poke) {
            state.SkipWithError("B never showed the poke");
            return;
        }
        state.SetIterationTime(poke->total());
        pokes.push_back(*poke);
    }
    const auto figures = [&](const std::string &name, double PokeTimes::*part) {
        std::vector<double> seconds;
        for (const PokeTimes &p : pokes)
            seconds.push_back(p.*part);
        putFigures(state, name, seconds);
    };
    std::vector<double> totals;
    for (const PokeTimes &p : pokes)
        totals.push_back(p.total());
    putFigures(state, "click_to_shown", totals);
    figures("click_to_server", &PokeTimes::toServer);
    figures("relay", &PokeTimes::relay);
    figures("relayed_to_shown", &PokeTimes::shown);
}
BENCHMARK(pokeUntilTheOtherPetReacts)
    ->UseManualTime()
    ->Iterations(20)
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
        spin(2000); // start-up left out
        const qint64 pids[2] = {pair.desktop.a.run->process.processId(),
                                pair.desktop.b.run->process.processId()};
        const double before[2] = {cpuSeconds(pids[0]), cpuSeconds(pids[1])};
        spin(int(seconds * 1000));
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
