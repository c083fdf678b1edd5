// The sticker store's heavy paths: one sync that downloads and installs a 1 MiB pack from the
// test pairing server over loopback (download, digest, unpack, install, reload), and a reload
// of the index with 50 installed packs.
#include "core/net/APIClient.h"
#include "core/stickers/StickerCache.h"

#include "support/StickerFixtures.h"
#include "support/TestPairingServer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include "QtBenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

using namespace pomelet;

namespace {

// The empty fourth field means no prerelease part; both benchmarks hand this version to their
// cache.
const SemVer appVersion{1, 0, 0, std::nullopt};

// The server, archive and client are built once, outside the loop. Each pass gets a new temporary
// folder and cache, so the sync never finds the pack already installed by an earlier pass.
void installOneMebibytePack(benchmark::State &state)
{
    test::TestPairingServer server;
    server.listen();
    const QByteArray zip = test::packZip("big", "Big", {"hi", "wave", "hop"}, 1024 * 1024);
    const test::Json served = server.addPack("big", zip, 1);
    const CatalogEntry entry = CatalogEntry::fromJson(JsonValue(served));
    QNetworkAccessManager network;
    const APIClient client(server.baseURL(), std::nullopt, &network);

    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir temp;
        StickerCache cache(temp.filePath("stickers").toStdString(), {}, appVersion);
        std::optional<StickerSyncReport> report;
        state.ResumeTiming();

        QEventLoop loop;
        // The callback writes to locals by reference, which is sound because exec() holds this
        // scope open until quit(). It has to arrive once exec() is running: a quit() before that
        // has no effect, and the pass would hang.
        cache.sync({entry}, client, nullptr, [&](StickerSyncReport r) {
            report = std::move(r);
            loop.quit();
        });
        loop.exec();
        if (!report || report->installed.size() != 1)
            state.SkipWithError("the pack did not install");
    }
    // Throughput counts the archive's size as downloaded, not the size of the unpacked files.
    state.SetBytesProcessed(state.iterations() * zip.size());
}
// The main thread mostly waits in its event loop, so its CPU time would miss work done elsewhere;
// wall time is measured instead.
BENCHMARK(installOneMebibytePack)->Unit(benchmark::kMillisecond)->UseRealTime();

void reloadFiftyPacks(benchmark::State &state)
{
    QTemporaryDir temp;
    const QString stickers = temp.filePath("stickers");
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i)
        names.push_back("sticker" + std::to_string(i));
    for (int i = 0; i < 50; ++i) {
        const std::string id = "pack" + std::to_string(i);
        // Each pack sits in a folder named by its id, then "3", as in stickers/pack7/3. All must
        // be written before the cache is built, because its packs are counted straight after
        // construction.
        test::writePackFolder(stickers + "/" + QString::fromStdString(id) + "/3",
                              test::manifestJson(id, "Pack " + std::to_string(i), names),
                              std::string(64, 'a'));
    }
    StickerCache cache(stickers.toStdString(), {}, appVersion);
    if (cache.packs().size() != 50)
        state.SkipWithError("the packs did not load");
    for (auto _ : state) {
        // A reload is a job of the store's queue: the figure includes the hop to its thread.
        QEventLoop loop;
        cache.reload(nullptr, [&]() { loop.quit(); });
        loop.exec();
        benchmark::DoNotOptimize(cache.pack("pack7"));
    }
    // One pass counts as 50 items, so the rate reads as packs per second.
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(reloadFiftyPacks)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return pomelet::runQtBenchmarks<QCoreApplication>(argc, argv);
}
