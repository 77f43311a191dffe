// Opening the database the way start-up does, and one post committed with commit retaining, on copies of
// the shipped sample file in a temporary program folder.
#include "data/TDMMain.h"
#include "support/ProgramFixture.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

void prepare(ProgramFixture& program)
{
    program.writeFirstRunData(QStringLiteral("True"));
    program.set(QStringLiteral("DBUpdate"), QStringLiteral("Version"), QStringLiteral("261217"));
}

void BM_OpenDatabase(benchmark::State& state)
{
    ProgramFixture program;
    prepare(program);
    TDMMain dm;
    for (auto _ : state) {
        if (!dm.OpenDatabase(QStringLiteral("db/esempio.fdb")))
            state.SkipWithError("OpenDatabase failed");
    }
}
BENCHMARK(BM_OpenDatabase)->Unit(benchmark::kMillisecond);

// The first start: the update script runs on the main file and the titolare is seeded.
void BM_OpenDatabaseFirstRun(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            ProgramFixture program;
            program.writeFirstRunData();
            TDMMain dm;
            state.ResumeTiming();
            if (!dm.OpenDatabase(QStringLiteral("db/privacydb.fdb")))
                state.SkipWithError("OpenDatabase failed");
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenDatabaseFirstRun)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PostWithCommitRetaining(benchmark::State& state)
{
    ProgramFixture program;
    prepare(program);
    TDMMain dm;
    if (!dm.OpenDatabase(QStringLiteral("db/esempio.fdb"))) {
        state.SkipWithError("OpenDatabase failed");
        return;
    }
    dm.PC.open();
    dm.PC.first();
    int n = 0;
    for (auto _ : state) {
        dm.PC.edit();
        dm.PC.fieldByName(QStringLiteral("SW"))
            .setAsString(QStringLiteral("Suite d'ufficio, revisione %1").arg(++n));
        dm.PC.post(); // FigureAfterPost commits with retaining
    }
}
BENCHMARK(BM_PostWithCommitRetaining)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
