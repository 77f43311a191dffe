// The grid's model over a dataset of 1,000 rows: reading the rows again with the grid sorted by a text
// column (what entering a page costs), resetting and sorting the model alone, sorting by a lookup column
// whose text comes from a second 1,000-row dataset, and the whole grid widget with its row heights.
#include "db/Dataset.h"
#include "support/TempDatabase.h"
#include "widgets/DBGrid.h"
#include "widgets/DataSource.h"
#include "widgets/DatasetModel.h"

#include <QApplication>
#include <QSortFilterProxyModel>
#include <benchmark/benchmark.h>

namespace {

// 7919 and 31 share no factor with 1000, so mod(i*7919, 1000) and mod(i*31, 1000) each visit 0 to
// 999 exactly once. Names therefore come out of ID order (i=1 gives 919, i=2 gives 838), and every
// incarico's persona_id matches one person; for example, i=33 gives 1023 mod 1000 = 23.
const char* kScript =
    "create table persone (id integer not null primary key, ragsoc varchar(80), nato date,\n"
    "  note blob sub_type text);\n"
    "create table incarichi (id integer not null primary key, persona_id integer,\n"
    "  strumenti blob sub_type text);\n"
    "SET TERM ^ ;\n"
    "execute block as declare i integer = 0; begin\n"
    "  while (i < 1000) do begin\n"
    "    insert into persone values (:i, 'Cognome ' || mod(:i * 7919, 1000) || ' Nome',\n"
    "      dateadd(:i day to date '1950-01-01'),\n"
    "      'Prima riga delle note' || ascii_char(10) || 'seconda riga, un poco piu lunga');\n"
    "    insert into incarichi values (:i, mod(:i * 31, 1000), 'PC-' || :i);\n"
    "    i = i + 1;\n"
    "  end\n"
    "end^\n"
    "SET TERM ; ^\n"
    "commit;\n";

// Members are built in declaration order: the database from the script, then the connection on its
// path, then the datasets on that transaction, then their sources. Reordering them would use a
// member before it exists. The constructor body runs last and opens both datasets.
struct Data
{
    Data()
    {
        persone.setSelectSql("select id, ragsoc, nato, note from persone");
        incarichi.setSelectSql("select id, persona_id, strumenti from incarichi");
        persone.open();
        incarichi.open();
    }
    TempDatabase temp{QString::fromLatin1(kScript)};
    OpenDatabase open{temp.path};
    db::Dataset persone{"persone", &open.transaction};
    db::Dataset incarichi{"incarichi", &open.transaction};
    widgets::DataSource dsPersone{&persone};
    widgets::DataSource dsIncarichi{&incarichi};
};

// NOTE holds two lines, so it is marked multi-line. ID is loaded but hidden.
const QList<widgets::ModelColumn> kPersonColumns = {{.field = "RAGSOC"},
                                                    {.field = "NATO"},
                                                    {.field = "NOTE", .multiLine = true},
                                                    {.field = "ID", .hidden = true}};

// The proxy is sorted once before the loop. Each close and open must then bring the rows back
// through the model and have the proxy sort them again, which the read of the first cell waits on.
void BM_ReopenSortedByText(benchmark::State& state)
{
    Data data;
    widgets::DatasetModel model;
    model.setDataSource(&data.dsPersone);
    model.setColumns(kPersonColumns);
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(&model);
    sorted.setSortRole(widgets::DatasetModel::SortRole);
    sorted.setSortLocaleAware(true);
    sorted.sort(0);
    for (auto _ : state) {
        data.persone.close();
        data.persone.open();
        benchmark::DoNotOptimize(sorted.index(0, 0).data());
    }
    // A count other than 1,000 after the loop means the reopen lost rows, so the run is reported
    // as an error.
    if (sorted.rowCount() != 1000)
        state.SkipWithError("rows missing");
}
BENCHMARK(BM_ReopenSortedByText)->Unit(benchmark::kMillisecond);

void BM_ModelResetAndSort(benchmark::State& state)
{
    Data data;
    widgets::DatasetModel model;
    model.setDataSource(&data.dsPersone);
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(&model);
    sorted.setSortRole(widgets::DatasetModel::SortRole);
    sorted.setSortLocaleAware(true);
    sorted.sort(0);
    for (auto _ : state) {
        model.setColumns(kPersonColumns); // resets the model; the proxy sorts again
        benchmark::DoNotOptimize(sorted.index(0, 0).data());
    }
}
BENCHMARK(BM_ModelResetAndSort)->Unit(benchmark::kMillisecond);

void BM_SortByLookupText(benchmark::State& state)
{
    Data data;
    widgets::DatasetModel model;
    model.setDataSource(&data.dsIncarichi);
    // PERSONA_ID is shown as the RAGSOC of the persone row whose ID equals it, so sorting by this
    // column sorts by a second dataset's text.
    model.setColumns({{.field = "PERSONA_ID",
                       .lookupSource = &data.dsPersone,
                       .lookupKey = "ID",
                       .lookupResult = "RAGSOC"},
                      {.field = "STRUMENTI", .multiLine = true}});
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(&model);
    sorted.setSortRole(widgets::DatasetModel::SortRole);
    sorted.setSortLocaleAware(true);
    for (auto _ : state) {
        // Clearing the sort returns the proxy to source order, so each sort(0) does a full sort
        // rather than starting from the already sorted order.
        sorted.sort(-1);
        // A changed list dataset makes the looked-up texts stale: they are read again while sorting.
        data.persone.refresh();
        sorted.sort(0);
        benchmark::DoNotOptimize(sorted.index(0, 0).data());
    }
}
BENCHMARK(BM_SortByLookupText)->Unit(benchmark::kMillisecond);

// The grid widget as a page shows it: reopening fits every row to its two-line text.
void BM_GridReopen(benchmark::State& state)
{
    Data data;
    widgets::DBGrid grid;
    grid.setDataSource(&data.dsPersone);
    grid.setColumns(kPersonColumns);
    grid.setFitColumns(true);
    grid.sortByField("RAGSOC");
    // The offscreen grid is shown at a fixed size, so row heights are fitted against a real
    // viewport.
    grid.resize(569, 162);
    grid.show();
    for (auto _ : state) {
        data.persone.close();
        data.persone.open();
        // Reading the first row's height after the reopen takes in the refitting of every row.
        benchmark::DoNotOptimize(grid.rowHeight(0));
    }
}
BENCHMARK(BM_GridReopen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is used unless one is already set, so the benchmark runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A QApplication, not a QCoreApplication, is needed because BM_GridReopen creates and shows a
    // widget.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
