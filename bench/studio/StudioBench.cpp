// The Pet Studio with the built-in art: opening it with every thumbnail still to be drawn
// (from a new renderer, with and without the sheets already decoded), and one keystroke in
// its name field, each on the offscreen platform with a real controller.
#include "app/windows/PetStudioView.h"
#include "core/records/SeededRandom.h"
#include "support/AppModelHarness.h"

#include "QtBenchmarkMain.h"
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <benchmark/benchmark.h>

using namespace pomelet;

namespace {

QString resourcesFolder()
{
    return QStringLiteral(POMELET_SOURCE_DIR "/resources");
}

test::AppModelHarness &harness()
{
    static test::AppModelHarness h;
    return h;
}

AppModel &model()
{
    static std::unique_ptr<AppModel> m = harness().make();
    return *m;
}

// Builds and shows the window, lets it lay out and paint once, then closes it.
void openOnce(PetAssets &assets, PetRenderer &renderer, benchmark::State &state)
{
    auto view =
        std::make_unique<PetStudioView>(model(), assets, renderer, AnyRandom(SeededRandom(1)));
    view->show();
    QApplication::sendPostedEvents();
    view->repaint();
    state.PauseTiming();
    view.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
}

// A new renderer on sheets already decoded: the thumbnails and the preview are drawn anew.
void openStudioColdThumbnails(benchmark::State &state)
{
    PetAssets assets(resourcesFolder());
    {
        PetRenderer warmUp(assets);
        PetStudioView(model(), assets, warmUp, AnyRandom(SeededRandom(1))).show();
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto renderer = std::make_unique<PetRenderer>(assets);
        state.ResumeTiming();
        openOnce(assets, *renderer, state);
    }
}
BENCHMARK(openStudioColdThumbnails)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Everything from the files as well: the tables, the catalog and every sheet's PNG.
void openStudioFromDisk(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto assets = std::make_unique<PetAssets>(resourcesFolder());
        auto renderer = std::make_unique<PetRenderer>(*assets);
        state.ResumeTiming();
        // Reading the tables is part of a first opening too.
        benchmark::DoNotOptimize(assets->catalog());
        openOnce(*assets, *renderer, state);
    }
}
BENCHMARK(openStudioFromDisk)->Unit(benchmark::kMillisecond)->Repetitions(5);

// One typed letter or one backspace in the name field, with the repaints it causes.
void nameKeystroke(benchmark::State &state)
{
    PetAssets assets(resourcesFolder());
    PetRenderer renderer(assets);
    PetStudioView view(model(), assets, renderer, AnyRandom(SeededRandom(1)));
    view.show();
    QApplication::processEvents();
    QLineEdit *field = view.nameField();
    bool typing = true;
    for (auto _ : state) {
        QKeyEvent press = typing ? QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a")
                                 : QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(field, &press);
        // The repaints it asks for: the field and the two buttons.
        QApplication::sendPostedEvents();
        typing = !typing;
    }
    state.counters["thumbnails drawn"] = double(renderer.thumbnailCount());
}
BENCHMARK(nameKeystroke)->Unit(benchmark::kMicrosecond)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return pomelet::runQtBenchmarks<QApplication>(argc, argv);
}
