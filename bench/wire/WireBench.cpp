// Reading and writing live frames as the connection does. The mix follows a paired session:
// mostly pair positions while a pet is dragged, presence, pokes, notes, stickers, timer and
// keep-alive answers, with one welcome and one recipe as after a reconnect.
#include "core/records/PomeletJSON.h"
#include "core/records/WireEnvelope.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace pomelet;

namespace {

const char *const welcome =
    R"({"t":"welcome","member_id":"m-1","partner":{"member_id":"m-2","name":"Sam","online":true,"presence":{"state":"active","since":1766100000}},"timer":null,"pair":{"x":0.5,"y":0},"me":{"prefs":{"name":"Ada","showPet":true,"bandHeight":"medium","stickerRecents":[{"pack":"ours","id":"wave"}]},"prefs_updated_at":1766100000000}})";
const char *const recipe =
    R"({"t":"recipe","recipe":{"base":"cat","palette":{"body":"#F2B880","belly":"#FFF1DE","accent":"#7A4B2A","blush":"#FF8FA3"},"eyes":"dot","mouth":"smile","outfit":null,"accessory":["bow"],"held":null,"name":"Miso"},"from":"m-2","ts":1766100001500})";

std::vector<std::string> frameMix()
{
    std::vector<std::string> mix = {
        welcome,
        recipe,
        R"({"t":"presence","state":"focusing","since":1766100000,"from":"m-2","ts":1766100000123})",
        R"({"t":"poke","kind":"pat","from":"m-2","ts":1766100000456})",
        R"({"t":"note","text":"lunch at 1? https://example.org/menu","from":"m-2","ts":1766100001000})",
        R"({"t":"sticker","pack":"ours","id":"wave","caption":"hi!","from":"m-2","ts":1766100001200})",
        R"({"t":"timer","action":"start","ends_at":1766101500,"duration":1500,"from":"m-2","ts":1766100001300})",
        R"({"t":"partner_online","ts":1766100001600})",
    };
    for (int i = 0; i < 4; ++i)
        mix.push_back(R"({"t":"pong","ts":176610000)" + std::to_string(1700 + i) + "}");
    // A drag: one position every tenth of a second.
    for (int i = 0; i < 12; ++i)
        mix.push_back(R"({"t":"pairpos","x":)" + std::to_string(0.4375 + i / 256.0) +
                      R"(,"y":0.25,"from":"m-2","ts":)" + std::to_string(1766100002000 + 100 * i) +
                      "}");
    return mix;
}

void decodeAndEncodeFrameMix(benchmark::State &state)
{
    const std::vector<std::string> mix = frameMix();
    size_t i = 0;
    for (auto _ : state) {
        const WireEnvelope envelope = WireEnvelope::decode(mix[i]);
        std::string out = envelope.message.encodedString();
        benchmark::DoNotOptimize(out);
        i = (i + 1) % mix.size();
    }
    state.SetItemsProcessed(state.iterations());
}

// Single kinds, and the JSON parser alone on the same text, for comparison.
void decodeAndEncodeOneKind(benchmark::State &state)
{
    const std::string frame = frameMix()[state.range(0)];
    for (auto _ : state) {
        std::string out = WireEnvelope::decode(frame).message.encodedString();
        benchmark::DoNotOptimize(out);
    }
    state.SetLabel(std::string(WireEnvelope::decode(frame).message.type()));
    state.SetItemsProcessed(state.iterations());
}

void parseOnly(benchmark::State &state)
{
    const std::string frame = frameMix()[state.range(0)];
    for (auto _ : state) {
        Json json = PomeletJSON::parse(frame);
        benchmark::DoNotOptimize(json);
    }
    state.SetLabel(std::string(WireEnvelope::decode(frame).message.type()));
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(decodeAndEncodeFrameMix);
BENCHMARK(decodeAndEncodeOneKind)->DenseRange(0, 8)->Arg(12);
BENCHMARK(parseOnly)->Arg(3)->Arg(8)->Arg(12);
BENCHMARK_MAIN();
