// The RTF model on the shipped template and the composition of the DPS on the sample database and on
// databases grown to many rows per table. Composition should cost no more than about three times a
// parse and write of the template, and grow linearly with the rows.
#include "compose/DpsComposer.h"
#include "core/Resources.h"
#include "data/TDMMain.h"
#include "db/ScriptRunner.h"
#include "richtext/RtfDocument.h"
#include "richtext/RtfTokenizer.h"
#include "support/ProgramFixture.h"
#include "support/TempDatabase.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

// Returns the template resource, or an empty array when it is not found; the benchmarks below then
// measure an empty input, and the bytes per second they report drop to zero.
QByteArray templateBytes()
{
    return core::Resources::find(QStringLiteral("DOCUMENTS"), QStringLiteral("DPS")).value_or(QByteArray());
}

// Each iteration builds a fresh tokenizer and drains it to the End token, so the whole template is
// read every time. The count goes to DoNotOptimize so that the loop is not dropped.
void BM_Tokenize(benchmark::State& state)
{
    const QByteArray rtf = templateBytes();
    for (auto _ : state) {
        richtext::RtfTokenizer tokenizer(rtf);
        qsizetype count = 0;
        for (auto token = tokenizer.next(); token.type != richtext::RtfToken::Type::End;
             token = tokenizer.next())
            ++count;
        benchmark::DoNotOptimize(count);
    }
    // Throughput is iterations times the template size, so the report shows bytes per second.
    state.SetBytesProcessed(state.iterations() * rtf.size());
}
BENCHMARK(BM_Tokenize)->Unit(benchmark::kMicrosecond);

// This is the parse-and-write baseline. A new document each iteration means nothing parsed earlier
// is reused, and the written RTF is kept alive by DoNotOptimize.
void BM_ParseAndWriteTemplate(benchmark::State& state)
{
    const QByteArray rtf = templateBytes();
    for (auto _ : state) {
        richtext::RtfDocument document;
        document.load(rtf);
        benchmark::DoNotOptimize(document.toRtf());
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
}
BENCHMARK(BM_ParseAndWriteTemplate)->Unit(benchmark::kMillisecond);

// `rows` rows in each of the five table sources and `rows` measures of each kind, added to the sample data.
QString growScript(int rows)
{
    // With zero rows there is no script, and BM_ComposeDPS then leaves the sample database
    // untouched.
    if (rows == 0)
        return QString();
    const QString n = QString::number(rows);
    return QStringLiteral(
               "SET TERM ^ ;\n"
               "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN\n"
               "  WHILE (I < %1) DO BEGIN\n"
               "    INSERT INTO STRUTTURE (ID, PROJECT_ID, STRUTTURA, DATI_TRATTATI, COMPITI) VALUES (10000 "
               "+ :I, 1,"
               "      'Struttura ' || :I, 'Trattamenti della struttura' || ASCII_CHAR(13) || ASCII_CHAR(10) "
               "||"
               "      'seconda riga', 'Compiti e responsabilita della struttura numero ' || :I);\n"
               "    INSERT INTO TRATTAMENTO (ID, PROJECT_ID, FINALITA, INTERESSATI, NATURA_ID, STRUTTURA_ID,"
               "      STRUMENTI, CONCORRENTI_ID) VALUES (100000 + :I, 1, 'Finalita ' || :I, 'Clienti e "
               "fornitori',"
               "      (SELECT MIN(ID) FROM NATURA_DATI), 10000 + :I, 'PC-01, SRV-01', 10000 + :I);\n"
               "    INSERT INTO PERSONE (ID, PROJECT_ID, STRUTTURA_ID, FIGURA_ID, STRUMENTI, RESPONSABILITA,"
               "      RESP_AGGIUNTIVA) VALUES (200000 + :I, 1, 10000 + :I, 101, 'PC-0' || MOD(:I, 9), "
               "'nessuna',"
               "      'Custodia delle chiavi');\n"
               "    INSERT INTO CONNETTIVITA (ID, PROJECT_ID, CONNESSIONE, APPARECCHIO, PROVIDER) VALUES"
               "      (300000 + :I, 1, 'Fibra ' || :I, 'Router e firewall', 'Fornitore');\n"
               "    INSERT INTO PC (ID, PROJECT_ID, CODICE, TIPO, OS, SW, CONNESSIONE) VALUES (400000 + :I, "
               "1,"
               "      'PC-' || :I, 'Desktop', 'Sistema operativo', 'Suite di ufficio', 'Rete locale');\n"
               "    INSERT INTO MISURE_ELETTRONICHE (ID, ORDINE, MISURA, TIPO) SELECT 500000 + :I * 5 + v.K,"
               "      100 + :I, 'Misura numero ' || :I, v.T FROM (SELECT 0 K, 'ELETTRONICA' T FROM "
               "RDB$DATABASE"
               "      UNION ALL SELECT 1, 'PASSWORD' FROM RDB$DATABASE UNION ALL SELECT 2, 'STRUMENTI' FROM "
               "      RDB$DATABASE UNION ALL SELECT 3, 'CONTROMISUREFISICO' FROM RDB$DATABASE UNION ALL "
               "SELECT 4,"
               "      'CONTROMISUREPROCEDURE' FROM RDB$DATABASE) v;\n"
               "    I = I + 1;\n"
               "  END\n"
               "END^\n"
               "SET TERM ; ^\n")
        .arg(n);
}

// The composition of the embedded template on the sample data grown by `rows` rows per table.
void BM_ComposeDPS(benchmark::State& state)
{
    ProgramFixture program;
    program.writeFirstRunData(QStringLiteral("True"));
    // This is the same version value the startup benchmark sets for a start that is not the first.
    program.set(QStringLiteral("DBUpdate"), QStringLiteral("Version"), QStringLiteral("261217"));
    const QString script = growScript(int(state.range(0)));
    if (!script.isEmpty()) {
        // The growth is written through a separate connection. It is committed, when a transaction
        // is still active after the script, before TDMMain opens the file, so the composer reads
        // the added rows.
        OpenDatabase db(program.file(QStringLiteral("db/esempio.fdb")));
        db::ScriptRunner(&db.transaction).run(script);
        if (db.transaction.isActive())
            db.transaction.commit();
    }
    TDMMain dm;
    // On failure the benchmark is skipped and the timed loop never runs.
    if (!dm.OpenDatabase(QStringLiteral("db/esempio.fdb"))) {
        state.SkipWithError("OpenDatabase failed");
        return;
    }
    // range(1) is the "whole" argument; range(0) is the row count.
    const bool whole = state.range(1) != 0;
    qsizetype size = 0;
    for (auto _ : state) {
        // When "whole" is 0, loading the template and writing the RTF run with timing paused, so
        // only ComposeDPS is measured.
        if (!whole)
            state.PauseTiming();
        richtext::RtfDocument document;
        DpsComposer::LoadDPSResource(QStringLiteral("DPS"), document);
        if (!whole)
            state.ResumeTiming();
        DpsComposer(dm).ComposeDPS(document);
        if (!whole)
            state.PauseTiming();
        // Only the last iteration's output size survives; it becomes the rtf_bytes counter.
        size = document.toRtf().size();
        if (!whole)
            state.ResumeTiming();
    }
    state.counters["rtf_bytes"] = double(size);
}
// rows per table; 1 = load, compose and write as tutelio-genera does, 0 = ComposeDPS alone.
BENCHMARK(BM_ComposeDPS)
    ->ArgNames({"rows", "whole"})
    ->ArgsProduct({{0, 100, 1000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The application object is created before the benchmarks and lives until main returns, so
    // every benchmark runs under it.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
