// A table document written as ODS and as CSV at two lengths, 1,000 and 10,000 rows of eight columns, to
// see that the time grows with the rows and no faster. The cells are like a register's: short names, a
// longer text, a few with line breaks, spaces to keep and formula-looking starts.
#include "RatioReporter.h"
#include "report/CsvWriter.h"
#include "report/OdsWriter.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

// Builds one sheet of `rows` rows and eight columns, with rows numbered from 1.
report::TableSheet table(int rows)
{
    report::TableSheet sheet;
    sheet.name = QStringLiteral("Trattamenti");
    sheet.columns = {QStringLiteral("Trattamento"),
                     QStringLiteral("Finalità e base giuridica"),
                     QStringLiteral("Interessati"),
                     QStringLiteral("Categorie di dati"),
                     QStringLiteral("Destinatari"),
                     QStringLiteral("Trasferimenti"),
                     QStringLiteral("Termini di cancellazione"),
                     QStringLiteral("Misure di sicurezza")};
    sheet.rows.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        const QString n = QString::number(row + 1);
        // Every seventh row, starting with row 0, gets a Destinatari cell that begins with "=".
        // For 1,000 rows that is rows 0, 7, …, 994, which makes 143 such cells. The fourth and
        // eighth cells hold line breaks, and the seventh has a double space.
        sheet.rows.append(
            {QStringLiteral("Trattamento n. ") + n,
             QStringLiteral("Gestione del rapporto di lavoro; art. 6(1)(b) e (c)"),
             QStringLiteral("Dipendenti, collaboratori e loro familiari"),
             QStringLiteral("Dati anagrafici\nDati bancari\nDati relativi alla salute"),
             row % 7 == 0 ? QStringLiteral("=Enti previdenziali")
                          : QStringLiteral("Enti previdenziali; consulente"),
             QStringLiteral("Nessuno"),
             QStringLiteral("10 anni dalla cessazione del rapporto  (art. 2220 c.c.)"),
             QStringLiteral("- Autenticazione informatica\n- Copie di sicurezza settimanali\n- Armadi chiusi "
                            "a chiave nell'ufficio del personale")});
    }
    return sheet;
}

void BM_Ods(benchmark::State& state)
{
    // The document, with its title, two heading lines and the sheet, is built once outside the
    // loop, so only OdsWriter::write is timed.
    report::TableDocument document;
    document.title = QStringLiteral("Registro delle attività di trattamento");
    document.heading = {QStringLiteral("Titolare: Esempio S.r.l."), QStringLiteral("Contatti: da compilare")};
    document.sheets.append(table(int(state.range(0))));
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray ods = report::OdsWriter::write(document);
        // The size kept is the last iteration's; it becomes the bytes counter.
        bytes = ods.size();
        benchmark::DoNotOptimize(ods.constData());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_Ods)->ArgName("rows")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Csv(benchmark::State& state)
{
    // CSV gets the bare sheet with no title or heading, so the two writers do not receive
    // identical input.
    const report::TableSheet sheet = table(int(state.range(0)));
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray csv = report::CsvWriter::write(sheet);
        bytes = csv.size();
        benchmark::DoNotOptimize(csv.constData());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_Csv)->ArgName("rows")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Each pair compares 10,000 rows against 1,000. Ten times the work must take at most eleven
    // times the wall and the CPU time.
    RatioReporter reporter({{"BM_Ods/rows:10000", "BM_Ods/rows:1000", 10, 11},
                            {"BM_Csv/rows:10000", "BM_Csv/rows:1000", 10, 11}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
