// One frame of the scene's behaviour: both pet brains, their reacting flags to the pair brain,
// the pair brain, the pending position and the due heart. The pair is paired, online, leads,
// wanders and has hearts on, as on a desk during a focus session.
#include "core/pets/PairBrain.h"
#include "core/pets/PetBrain.h"
#include "core/records/SeededRandom.h"

#include <benchmark/benchmark.h>

using namespace pomelet;

namespace {

void sceneFrame(benchmark::State &state)
{
    ManualClock clock;
    PetBrain mine(clock, AnyRandom(SeededRandom(1)), AnimsFile::builtIn());
    PetBrain theirs(clock, AnyRandom(SeededRandom(2)), AnimsFile::builtIn());
    PairBrain pair("a", clock, AnyRandom(SeededRandom(3)));
    mine.setWanders(false);
    theirs.setWanders(false);
    mine.setPartner(PresenceState::Active, true);
    theirs.setPartner(PresenceState::Active, true);
    pair.setMembers("a", "b");
    pair.setPartner(PresenceState::Active, true);
    pair.setGap(54);
    pair.setGeometry(1920, 36, 320);
    pair.setHearts(true);

    int frame = 0;
    for (auto _ : state) {
        clock.advance(1.0 / 30);
        if (++frame % 90 == 0)
            theirs.handle(PetEvent::poke(PokeKind::Pat));
        const PetOutput a = mine.update();
        const PetOutput b = theirs.update();
        pair.setReacting(a.isReacting, b.isReacting);
        const PairOutput p = pair.update();
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(pair.takePairPosition());
        benchmark::DoNotOptimize(pair.takeHeart());
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(sceneFrame);
BENCHMARK_MAIN();
