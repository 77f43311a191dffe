#pragma once

#include "core/MessageBox.h"

#include <QtGlobal>
#include <benchmark/benchmark.h>

// Runs the registered benchmarks under an application object of type App: offscreen unless a platform is
// chosen, and with message boxes recorded, never waiting for a click.
template <class App> int runGuiBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    core::MessageBox::setPresenter({});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
