// The entry of a benchmark program that needs a Qt application object (event loop, sockets,
// images): App is QCoreApplication or QGuiApplication.
#pragma once

#include <benchmark/benchmark.h>

namespace pomelet {

template <class App>
int runQtBenchmarks(int argc, char **argv)
{
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace pomelet
