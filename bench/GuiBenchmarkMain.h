#pragma once

#include "core/MessageBox.h"

#include <QtGlobal>
#include <benchmark/benchmark.h>

// Runs the registered benchmarks under an application object of type App: offscreen unless a platform is
// chosen, and with message boxes recorded, never waiting for a click. A reporter, when given, prints the
// results (see RatioReporter).
template <class App>
int runGuiBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter* reporter = nullptr)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    core::MessageBox::setPresenter({});
    benchmark::Initialize(&argc, argv);
    if (reporter)
        benchmark::RunSpecifiedBenchmarks(reporter);
    else
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
