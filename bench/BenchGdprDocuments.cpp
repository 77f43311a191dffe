// The register of processing activities of 100 and of 1,000 processing operations, read from a copy of the
// sample database and written as PDF (RTF rendered and paged like the DPS) and as ODS. Ten times the rows
// should take at most eleven times the time: the ratios are printed after the table.
#include "RatioReporter.h"
#include "data/TDMMain.h"
#include "db/Query.h"
#include "reports/ProcessingRegister.h"
#include "reports/TableDocumentExport.h"
#include "support/ProgramFixture.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

// The sample database with as many more processing operations as make `total`, each with the texts of an
// ordinary office's row.
struct Register
{
    ProgramFixture program;
    TDMMain dm;
    bool ok = false;

    explicit Register(int total)
    {
        program.writeFirstRunData(QStringLiteral("True"));
        if (!dm.OpenDatabase(QStringLiteral("db/esempio.fdb")))
            return;
        db::Query count(&dm.DefTR);
        count.setSql(QStringLiteral("select count(*) from TRATTAMENTO"));
        count.execute();
        const int more = total - count.rows().front().front().toInt();
        db::Query insert(&dm.DefTR);
        insert.setVerbatimSql(
            QStringLiteral(
                "execute block as declare i integer = 0; begin while (i < %1) do begin "
                "insert into TRATTAMENTO (PROJECT_ID, FINALITA, INTERESSATI, NATURA_ID, UBICAZIONELOGICA, "
                "UBICAZIONEFISICA, COPIESICUREZZA, UBICAZIONECOPIE, STRUTTURA_ID, STRUMENTI, CONCORRENTI_ID) "
                "values (1, 'Trattamento ' || :i || ': gestione delle pratiche dei clienti e della "
                "corrispondenza', 'Clienti, fornitori e loro referenti', 2 + mod(:i, 4), 'Gestionale sul "
                "server SRV-01, cartella condivisa della struttura', 'Uffici al primo piano, armadi chiusi a "
                "chiave', 'Copia giornaliera su NAS e settimanale su disco esterno cifrato', 'Armadio "
                "ignifugo della direzione', 201 + mod(:i, 5), 'PC-0' || mod(:i, 7) || ', SRV-01', "
                "201 + mod(:i + 1, 5)); i = i + 1; end end")
                .arg(more));
        insert.execute();
        dm.DefTR.commitRetaining();
        ok = true;
    }
};

void registerIn(benchmark::State& state, TableDocumentExport::Format format)
{
    Register data(int(state.range(0)));
    if (!data.ok) {
        state.SkipWithError("the sample database did not open");
        return;
    }
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray file = TableDocumentExport::write(ProcessingRegister::build(data.dm), format);
        bytes = file.size();
    }
    state.counters["KB"] = double(bytes) / 1024;
}

void BM_RegisterPdf(benchmark::State& state)
{
    registerIn(state, TableDocumentExport::Format::Pdf);
}
// several seconds each, so that the ratio is of averages: one run of the larger case is at the mercy of
// whatever else the machine does for those seconds
BENCHMARK(BM_RegisterPdf)->ArgName("rows")->Arg(100)->Arg(1000)->MinTime(6)->Unit(benchmark::kMillisecond);

void BM_RegisterOds(benchmark::State& state)
{
    registerIn(state, TableDocumentExport::Format::Ods);
}
BENCHMARK(BM_RegisterOds)->ArgName("rows")->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"BM_RegisterPdf/rows:1000/min_time:6.000", "BM_RegisterPdf/rows:100/min_time:6.000", 10, 11},
                            {"BM_RegisterOds/rows:1000", "BM_RegisterOds/rows:100", 10, 11}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
