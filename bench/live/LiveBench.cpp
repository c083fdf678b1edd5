// Latency of one poke from client A through the test pairing server to client B on loopback:
// from A's send to B's consumer seeing the envelope, with median and 99th percentile.
#include "core/net/APIClient.h"
#include "core/net/WebSocketClient.h"
#include "core/records/SeededRandom.h"
#include "support/TestPairingServer.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QTimer>

#include "QtBenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using namespace pomelet;
using test::waitUntil;

namespace {

// Holds a pairing server and the two clients connected to it, all in this process. pairUp() starts
// the server, creates a room as A, joins it as B with the returned code, and connects one client
// with each token. The benchmark then sends one poke at a time from a and runs an event loop until
// b's events contain it or a time limit passes. The times are collected for the percentiles.
struct Couple
{
    // Declared before the clients so that it is destroyed after them.
    test::TestPairingServer server;
    std::unique_ptr<WebSocketClient> a;
    std::unique_ptr<WebSocketClient> b;
};

std::unique_ptr<WebSocketClient> connectClient(Couple &couple, const std::string &token)
{
    auto client = std::make_unique<WebSocketClient>(couple.server.baseURL(), token, 25,
                                                    Backoff(1, 30, AnyRandom(SeededRandom(1))));
    client->start();
    waitUntil([&] { return client->state() == ConnectionState::Connected{}; });
    return client;
}

std::unique_ptr<Couple> pairUp()
{
    auto couple = std::make_unique<Couple>();
    if (!couple->server.listen())
        return nullptr;
    QNetworkAccessManager network;
    const APIClient api(couple->server.baseURL(), std::nullopt, &network);
    std::optional<CreateRoomResponse> created;
    api.createRoom("A", nullptr, [&](auto r) {
        // A failed reply leaves created empty, so the wait below runs to its time limit and
        // pairUp() returns null. The join works the same way.
        if (r.ok())
            created = r.value();
    });
    if (!waitUntil([&] { return created.has_value(); }))
        return nullptr;
    std::optional<JoinRoomResponse> joined;
    api.joinRoom(created->code, "B", nullptr, [&](auto r) {
        if (r.ok())
            joined = r.value();
    });
    if (!waitUntil([&] { return joined.has_value(); }))
        return nullptr;
    couple->a = connectClient(*couple, created->token);
    couple->b = connectClient(*couple, joined->token);
    waitUntil([] { return false; }, 50); // let the welcomes and online notices settle
    // Drops what gathered during the set-up, so the first timed poke doesn't start with old events
    // in the queue.
    couple->a->takeEvents();
    couple->b->takeEvents();
    return couple;
}

void pokeAcrossTheServer(benchmark::State &state)
{
    const std::unique_ptr<Couple> couple = pairUp();
    if (!couple || couple->b->state() != ConnectionState::Connected{}) {
        state.SkipWithError("could not pair two clients");
        return;
    }
    QEventLoop loop;
    bool arrived = false;
    // The loop is the connection's context object: it is destroyed before couple, which ends the
    // connection before the clients go. Each signal empties the whole queue, and events other than
    // pokes are ignored.
    QObject::connect(couple->b.get(), &WebSocketClient::eventsAvailable, &loop, [&] {
        for (const WebSocketEvent &event : couple->b->takeEvents())
            if (event.message() && event.message()->message.as<WireMessage::Poke>())
                arrived = true;
        if (arrived)
            loop.quit();
    });
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);

    const WireMessage poke = WireMessage::Poke{PokeKind::Pat};
    std::vector<double> samples;
    for (auto _ : state) {
        // Cleared before the send, or the previous poke would count as this one's arrival.
        arrived = false;
        const auto start = std::chrono::steady_clock::now();
        couple->a->sendIfConnected(poke);
        // Starting the timer again replaces the last deadline, so every poke gets its own 5 s.
        giveUp.start(5000);
        // quit() has no effect on a loop that isn't running, so the flag and the timer decide, not
        // the return of exec(). A single-shot timer is inactive once it has fired, which ends the
        // wait for a lost poke.
        while (!arrived && giveUp.isActive())
            loop.exec();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (!arrived) {
            state.SkipWithError("a poke did not arrive");
            return;
        }
        state.SetIterationTime(took.count());
        samples.push_back(took.count());
    }
    std::sort(samples.begin(), samples.end());
    // Takes the sample at the rounded-down position: with 3000 samples the median is index 1499
    // (0.5 × 2999 = 1499.5) and the 99th percentile index 2969. It needs sorted samples and at
    // least one of them.
    const auto at = [&](double q) { return samples[std::size_t(q * double(samples.size() - 1))]; };
    state.counters["median_ms"] = at(0.5) * 1000;
    state.counters["p99_ms"] = at(0.99) * 1000;
}

} // namespace

// The count is fixed, so the percentiles rest on 3000 samples. Manual time makes the reported
// figure the send-to-arrival time alone.
BENCHMARK(pokeAcrossTheServer)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return pomelet::runQtBenchmarks<QCoreApplication>(argc, argv);
}
