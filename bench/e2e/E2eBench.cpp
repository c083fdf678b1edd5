// Two paired pomelet programs, each on its own screen of one Xvfb with a compositor: a poke
// clicked on A's partner pet until B's overlay shows the poke's emote (wall time per poke), and
// both programs' CPU share and resident memory while they idle together.
#include "QtBenchmarkMain.h"
#include "app/XWindowList.h"
#include "core/net/APIClient.h"
#include "core/net/SessionStore.h"
#include "core/records/ProfilePaths.h"
#include "support/TestPairingServer.h"
#include "support/WaitUntil.h"
#include "support/XvfbServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <unistd.h>

// The window helpers of the application tests.
#include "app/XWindowList.cpp"

using namespace pomelet;

namespace {

constexpr QSize screenSize{1280, 800};

double cpuSeconds(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = file.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

double residentMegabytes(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
    return 0;
}

QString programPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../pomelet");
}

// The red of ❗️, the emote of a received poke.
int pokeEmotePixels(const QImage &overlay)
{
    int count = 0;
    for (int y = 0; y < overlay.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(overlay.constScanLine(y));
        for (int x = 0; x < overlay.width(); ++x) {
            const QRgb c = line[x];
            count += qAlpha(c) >= 200 && qRed(c) > 190 && qGreen(c) < 90 && qBlue(c) < 100;
        }
    }
    return count;
}

// Column runs of opaque pixels in the lower half: the pets, left to right.
std::vector<QRect> pets(const QImage &overlay)
{
    std::vector<QRect> found;
    std::optional<QRect> open;
    int gap = 0;
    for (int x = 0; x < overlay.width(); ++x) {
        int top = -1, bottom = -1;
        for (int y = overlay.height() / 2; y < overlay.height(); ++y) {
            if (qAlpha(overlay.pixel(x, y)) > 128) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        }
        if (top < 0) {
            if (open && ++gap > 6) {
                found.push_back(*open);
                open.reset();
            }
            continue;
        }
        gap = 0;
        open = open ? open->united(QRect(x, top, 1, bottom - top + 1))
                    : QRect(x, top, 1, bottom - top + 1);
    }
    if (open)
        found.push_back(*open);
    std::erase_if(found, [](const QRect &r) { return r.width() < 20; });
    return found;
}

class Pair
{
public:
    Pair()
    {
        if (!xvfb.isRunning() || !server.listen())
            return;
        for (int i = 0; i < 2; ++i)
            displays[i] = std::make_unique<test::XDisplay>(xvfb.display(i));
        const APIClient client(server.baseURL(), std::nullopt, &network);
        std::optional<APIResult<CreateRoomResponse>> created;
        client.createRoom("Ann", nullptr, [&](APIResult<CreateRoomResponse> r) { created = r; });
        if (!test::waitUntil([&] { return created.has_value(); }) || !created->ok())
            return;
        std::optional<APIResult<JoinRoomResponse>> joined;
        client.joinRoom(created->value().code, "Bo", nullptr,
                        [&](APIResult<JoinRoomResponse> r) { joined = r; });
        if (!test::waitUntil([&] { return joined.has_value(); }) || !joined->ok())
            return;
        const CreateRoomResponse &room = created->value();
        const JoinRoomResponse &join = joined->value();
        ids = {room.memberID, join.memberID};
        const Session sessions[2] = {
            Session{room.roomID, room.memberID, room.token, server.baseURL()},
            Session{join.roomID, join.memberID, join.token, server.baseURL()}};
        for (int i = 0; i < 2; ++i) {
            const QString data = homes[i].filePath(QStringLiteral("data"));
            const ProfilePaths paths(i == 0 ? "ann" : "bo", data + QStringLiteral("/Pomelet"));
            if (paths.ensureExists())
                return;
            SessionStore(paths).saveSession(sessions[i]);
            QProcessEnvironment env = xvfb.environment(i);
            env.insert(QStringLiteral("HOME"), homes[i].path());
            env.insert(QStringLiteral("XDG_DATA_HOME"), data);
            env.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       homes[i].filePath(QStringLiteral("config")));
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), homes[i].path());
            env.insert(QStringLiteral("POMELET_SERVER"), QString::fromStdString(server.baseURL()));
            env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
            programs[i].setProcessEnvironment(env);
            programs[i].setStandardErrorFile(QProcess::nullDevice());
            programs[i].start(programPath(), {QStringLiteral("--profile"),
                                              QString::fromStdString(paths.profile())});
        }
        ready = test::waitUntil(
            [&] {
                return server.isOnline(ids[0]) && server.isOnline(ids[1]) &&
                       pets(overlay(0)).size() == 2 && pets(overlay(1)).size() == 2;
            },
            30000);
    }
    ~Pair()
    {
        for (QProcess &p : programs) {
            if (p.state() != QProcess::NotRunning) {
                p.terminate();
                if (!p.waitForFinished(5000))
                    p.kill();
            }
        }
    }

    QImage overlay(int i) const
    {
        for (const test::XWindow &w : displays[i]->windows()) {
            if (w.viewable && w.pid == std::uint32_t(programs[i].processId()) &&
                w.name == QStringLiteral("Pomelet") && w.frame.width() == screenSize.width() &&
                w.frame.bottom() == screenSize.height() - 1 && w.frame.height() > 100) {
                // Placed where it shows, on a screen-sized image.
                const QImage own = displays[i]->grabWindow(w.id);
                QImage screen(screenSize, QImage::Format_ARGB32_Premultiplied);
                screen.fill(Qt::transparent);
                QPainter painter(&screen);
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.drawImage(w.frame.topLeft(), own);
                return screen;
            }
        }
        return {};
    }

    void xdotool(const QStringList &arguments)
    {
        QProcess x;
        x.setProcessEnvironment(xvfb.environment(0));
        x.start(QStringLiteral("xdotool"), arguments);
        x.waitForFinished(5000);
    }

    size_t pokesFromA() const
    {
        size_t count = 0;
        for (const test::RecordedFrame &f : server.framesFrom(ids[0]))
            count += f.direction == test::RecordedFrame::Direction::FromClient &&
                     f.json().value("t", "") == "poke" && f.json().value("kind", "") == "poke";
        return count;
    }

    test::XvfbServer xvfb{true, screenSize, 2};
    test::TestPairingServer server;
    QNetworkAccessManager network;
    QTemporaryDir homes[2];
    std::unique_ptr<test::XDisplay> displays[2];
    QProcess programs[2];
    std::array<std::string, 2> ids;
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
            test::waitUntil([] { return false; }, 1300); // the last emote fades
            std::vector<QRect> found = pets(pair.overlay(0));
            // Cuddling pets touch: one run twice a pet's width, cut in its middle.
            if (found.size() == 1 && found[0].width() > 110) {
                const QRect both = found[0];
                found = {QRect(both.left(), both.top(), both.width() / 2, both.height()),
                         QRect(both.left() + both.width() / 2, both.top(), both.width() / 2,
                               both.height())};
            }
            if (found.size() != 2)
                continue;
            const QRect target = found[std::size_t(attempt % 2)];
            const QPoint at(target.center().x(), target.bottom() - target.height() / 3);
            pair.xdotool({QStringLiteral("mousemove"), QStringLiteral("--screen"),
                          QStringLiteral("0"), QString::number(at.x()), QString::number(at.y())});
            test::waitUntil([] { return false; }, 150);
            const size_t before = pair.pokesFromA();
            const int baseline = pokeEmotePixels(pair.overlay(1));
            QElapsedTimer clock;
            clock.start();
            pair.xdotool({QStringLiteral("click"), QStringLiteral("1")});
            std::optional<double> sent;
            test::waitUntil(
                [&] {
                    if (!sent && pair.pokesFromA() > before)
                        sent = double(clock.nsecsElapsed()) / 1e9;
                    if (sent && pokeEmotePixels(pair.overlay(1)) >= baseline + 25)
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
        test::waitUntil([] { return false; }, 2000); // start-up left out
        const qint64 pids[2] = {pair.programs[0].processId(), pair.programs[1].processId()};
        const double before[2] = {cpuSeconds(pids[0]), cpuSeconds(pids[1])};
        test::waitUntil([] { return false; }, int(seconds * 1000));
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
