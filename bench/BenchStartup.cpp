// Start-up to the main window shown: the dialog hidden by the settings, the database opened, the main
// window created, shown and exposed, in a fresh copy of the program folder each time.
#include "GuiBenchmarkMain.h"
#include "app/Application.h"
#include "app/Startup.h"
#include "support/ProgramFixture.h"
#include "wizard/TWinMain.h"

#include <QElapsedTimer>
#include <QWindow>
#include <benchmark/benchmark.h>

namespace {

bool waitExposed(QWidget* window)
{
    QElapsedTimer timer;
    timer.start();
    while (!(window->windowHandle() && window->windowHandle()->isExposed())) {
        if (timer.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // The queued start-up call that loads the two help documents.
    QCoreApplication::processEvents();
    return true;
}

void startup(benchmark::State& state, bool firstRun)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            ProgramFixture program;
            program.writeFirstRunData(firstRun ? QStringLiteral("False") : QStringLiteral("True"));
            program.set("MainData", "HideFirst_Checked", "True");
            program.set("DBUpdate", "Version", firstRun ? "0" : "261217");
            Startup s;
            state.ResumeTiming();
            if (!s.run() || !waitExposed(s.mainWindow()))
                state.SkipWithError("the main window did not appear");
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

void BM_StartupToMainWindow(benchmark::State& state)
{
    startup(state, false);
}
BENCHMARK(BM_StartupToMainWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

// The first start also runs the schema update script and seeds the titolare.
void BM_FirstStartupToMainWindow(benchmark::State& state)
{
    startup(state, true);
}
BENCHMARK(BM_FirstStartupToMainWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return runGuiBenchmarks<Application>(argc, argv);
}
