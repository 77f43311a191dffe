// A page change of the wizard (leave handler, enter handler, the page shown and painted) on a database whose
// project holds 1,000 rows in each table: persons, structures, assignments, processing operations, PCs,
// connections and the measures of the kind shown.
#include "GuiBenchmarkMain.h"
#include "app/Application.h"
#include "core/MessageBox.h"
#include "data/TDMMain.h"
#include "db/Query.h"
#include "support/ProgramFixture.h"
#include "wizard/PageManager.h"
#include "wizard/TWinMain.h"

#include <QElapsedTimer>
#include <QStackedWidget>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

const char* const kFill[] = {
    "execute block as declare p integer; declare i integer = 0; begin "
    "select first 1 ID from PROJECTS into :p; "
    "while (i < 1000) do begin "
    "insert into FIGURE (PROJECT_ID, USERID, \"PASSWORD\", RAGSOC, LUOGO_NASCITA, DATA_NASCITA, INCARICO_ID) "
    "values (:p, 'u' || :i, 'pw', 'Persona di prova ' || (1000 - :i), 'Padova', '1980-01-01', 56); "
    "insert into STRUTTURE (PROJECT_ID, STRUTTURA, DATI_TRATTATI, COMPITI) "
    "values (:p, 'Struttura ' || (1000 - :i), 'Dati trattati' || ascii_char(10) || 'su due righe', "
    "'Compiti'); "
    "insert into PC (PROJECT_ID, CODICE, TIPO, OS, SW, CONNESSIONE) "
    "values (:p, 'PC-' || (1000 - :i), 'Desktop', 'Linux', 'Suite per ufficio', 'LAN'); "
    "insert into CONNETTIVITA (PROJECT_ID, CONNESSIONE, APPARECCHIO, PROVIDER) "
    "values (:p, 'Linea ' || :i, 'Router', 'Fornitore'); "
    "insert into MISURE_ELETTRONICHE (ORDINE, MISURA, TIPO) values (100 + :i, 'Misura di prova', "
    "'ELETTRONICA'); "
    "i = i + 1; end end",
    "execute block as declare p integer; declare i integer = 0; declare f integer; declare s integer; begin "
    "select first 1 ID from PROJECTS into :p; "
    "select first 1 ID from FIGURE where PROJECT_ID = :p into :f; "
    "select first 1 ID from STRUTTURE where PROJECT_ID = :p into :s; "
    "while (i < 1000) do begin "
    "insert into PERSONE (PROJECT_ID, STRUTTURA_ID, FIGURA_ID, STRUMENTI) values (:p, :s, :f, 'Computer'); "
    "insert into TRATTAMENTO (PROJECT_ID, FINALITA, INTERESSATI, NATURA_ID, STRUTTURA_ID, STRUMENTI, "
    "CONCORRENTI_ID) values (:p, 'Finalita ' || :i, 'Clienti', 2, :s, 'Gestionale', :s); "
    "i = i + 1; end end",
};

struct Wizard
{
    Wizard()
    {
        program.writeFirstRunData(QStringLiteral("True"));
        program.set("DBUpdate", "Version", "261217");
        if (!dm.OpenDatabase(QStringLiteral("db/esempio.fdb")))
            qFatal("OpenDatabase: %s", qPrintable(dm.lastError()));
        for (const char* sql : kFill) {
            db::Query q(&dm.DefTR);
            q.setVerbatimSql(QString::fromLatin1(sql));
            q.execute();
        }
        dm.DefTR.commitRetaining();
        window = std::make_unique<TWinMain>(dm);
        window->show();
        QElapsedTimer timer;
        timer.start();
        while (!(window->windowHandle() && window->windowHandle()->isExposed()) && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
    }

    // Moves to the page and lets it paint.
    bool go(int page)
    {
        const bool moved = window->goToPage(page);
        window->repaint();
        QCoreApplication::processEvents();
        return moved;
    }

    ProgramFixture program;
    TDMMain dm;
    std::unique_ptr<TWinMain> window;
};

Wizard& wizard()
{
    static Wizard w;
    return w;
}

// One change into the page given by the argument, from the page before it.
void BM_PageChange(benchmark::State& state)
{
    Wizard& w = wizard();
    const int page = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const bool ready = w.go(page - 1);
        state.ResumeTiming();
        if (!ready || !w.go(page))
            state.SkipWithError("the page change failed");
    }
    state.SetLabel(
        w.window->findChild<QWidget*>(QStringLiteral("Page%1").arg(page))->windowTitle().toStdString());
    if (!core::MessageBox::history().isEmpty())
        state.SkipWithError(core::MessageBox::history().constLast().text.toStdString().c_str());
}
BENCHMARK(BM_PageChange)->DenseRange(1, 13)->Unit(benchmark::kMillisecond)->Iterations(20);

// The share of the database in the slowest changes: the datasets that pages 4 and 5 close and open, read
// without any window (text BLOBs are read with their rows).
void BM_ReadAssignmentAndProcessingRows(benchmark::State& state)
{
    Wizard& w = wizard();
    w.go(0);
    for (auto _ : state) {
        for (db::Dataset* d : {&w.dm.Struttura, &w.dm.Persone, &w.dm.Natura, &w.dm.Trattamento}) {
            d->close();
            d->open();
        }
    }
    for (db::Dataset* d : {&w.dm.Struttura, &w.dm.Persone, &w.dm.Natura, &w.dm.Trattamento})
        d->close();
}
BENCHMARK(BM_ReadAssignmentAndProcessingRows)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return runGuiBenchmarks<Application>(argc, argv);
}
