// The letters of appointment for 10, 100 and 1,000 persons: prepared from the database and laid out on
// pages, and the preview with its first page painted. Ten times the persons should take at most eleven
// times the time (the ratio is printed after the table), and the preview of 100 letters is on screen in
// under half a second.
#include "GuiBenchmarkMain.h"
#include "RatioReporter.h"
#include "data/TDMMain.h"
#include "documents/ReportPreview.h"
#include "reports/StaffReports.h"
#include "richtext/qt/RtfPagedLayout.h"
#include "support/ProgramFixture.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

// A program folder on a copy of the sample database with `persons` more persons, the shipped layouts and
// letters beside it.
struct Staff
{
    ProgramFixture program;
    TDMMain dm;
    bool ok = false;

    explicit Staff(int persons)
    {
        program.writeFirstRunData(QStringLiteral("True"));
        program.set("DBUpdate", "Version", "261217");
        program.copyReports();
        if (!dm.OpenDatabase(QStringLiteral("db/esempio.fdb")))
            return;
        dm.Figure.open();
        for (int i = 0; i < persons; ++i) {
            dm.Figure.append();
            dm.Figure.fieldByName(QStringLiteral("RAGSOC"))
                .setAsString(QStringLiteral("Persona %1").arg(i, 4, 10, QLatin1Char('0')));
            dm.Figure.fieldByName(QStringLiteral("USERID")).setAsString(QStringLiteral("u%1").arg(i));
            dm.Figure.fieldByName(QStringLiteral("PASSWORD")).setAsString(QStringLiteral("p%1").arg(i));
            dm.Figure.fieldByName(QStringLiteral("LUOGO_NASCITA")).setAsString(QStringLiteral("Vicenza"));
            dm.Figure.fieldByName(QStringLiteral("DATA_NASCITA")).setAsDate(QDate(1970, 1, 1).addDays(i));
            dm.Figure.fieldByName(QStringLiteral("INCARICO_ID")).setAsInteger(51 + i % 6); // codes 2 to 7
            dm.Figure.post();
        }
        ok = true;
    }
};

void BM_PrepareAndLayLetters(benchmark::State& state)
{
    Staff staff(int(state.range(0)));
    if (!staff.ok) {
        state.SkipWithError("the sample database did not open");
        return;
    }
    int pages = 0;
    for (auto _ : state) {
        const richtext::RtfPagedLayout layout(StaffReports::prepareLetters(staff.dm).rendering);
        pages = layout.pageCount();
    }
    state.counters["pages"] = pages;
    state.SetComplexityN(state.range(0));
}
// Three seconds a case, so that the 1,000 letters are an average of several runs and not one cold run.
BENCHMARK(BM_PrepareAndLayLetters)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->MinTime(3)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_PreviewFirstPageShown(benchmark::State& state)
{
    Staff staff(int(state.range(0)));
    if (!staff.ok) {
        state.SkipWithError("the sample database did not open");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        ReportPreview preview(StaffReports::prepareLetters(staff.dm));
        preview.show();
        preview.repaint();
        QCoreApplication::processEvents();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::nanoseconds(clock.nsecsElapsed())).count());
    }
}
BENCHMARK(BM_PreviewFirstPageShown)->Arg(100)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter({{"BM_PrepareAndLayLetters/1000/min_time:3.000",
                             "BM_PrepareAndLayLetters/100/min_time:3.000", 10, 11}});
    return runGuiBenchmarks<QApplication>(argc, argv, &reporter);
}
