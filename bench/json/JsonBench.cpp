// Decode + re-encode of small objects like those on the wire and in the asset files.
#include "core/records/PomeletJSON.h"

#include <benchmark/benchmark.h>

using namespace pomelet;

namespace {

// Each iteration parses one of these texts, views it as an object, looks up one integer and writes
// the value back as compact text. The texts are taken in turn, so the time per iteration is an
// average over short and long objects and not the cost of one shape.
const char *const frames[] = {
    R"({"t":"presence","state":"focusing","since":1766100000,"from":"m-2","ts":1766100000123})",
    R"({"t":"poke","kind":"pat","from":"m-2","ts":1766100000456})",
    R"({"t":"pairpos","x":0.4375,"y":0.25,"from":"m-2","ts":1766100000789})",
    R"({"t":"note","text":"lunch at 1? https://example.org/menu","from":"m-2","ts":1766100001000})",
    R"({"base":"cat","palette":{"body":"#F2B880","belly":"#FFF1DE","accent":"#7A4B2A","blush":"#FF8FA3"},"eyes":"dot","mouth":"smile","accessories":["bow"],"name":"Miso"})",
};

void decodeAndEncode(benchmark::State &state)
{
    size_t i = 0;
    for (auto _ : state) {
        const Json json = PomeletJSON::parse(frames[i]);
        const JsonObject o = JsonValue(json).asObject();
        // The last text has no "ts", so one lookup in five is for a missing key.
        benchmark::DoNotOptimize(o.decodeLenientInt("ts"));
        std::string out = PomeletJSON::encodeCompact(json);
        benchmark::DoNotOptimize(out);
        // Steps 0 to 4 and back to 0.
        i = (i + 1) % std::size(frames);
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(decodeAndEncode);
BENCHMARK_MAIN();
