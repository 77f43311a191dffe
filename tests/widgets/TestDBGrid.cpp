#include "WidgetFixture.h"
#include "widgets/DBGrid.h"
#include "widgets/DataSource.h"
#include "widgets/GridHeader.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QToolTip>

using widgets::DataSource;
using widgets::DBGrid;
using widgets::ModelColumn;

namespace {

QStringList columnTexts(const DBGrid& grid, int column)
{
    QStringList texts;
    for (int row = 0; row < grid.model()->rowCount(); ++row)
        texts << grid.model()->index(row, column).data().toString();
    return texts;
}

bool isSortedForTheUser(const QStringList& texts)
{
    for (int i = 1; i < texts.size(); ++i)
        if (QString::localeAwareCompare(texts.at(i - 1), texts.at(i)) > 0)
            return false;
    return true;
}

int selectedDatasetRow(const DBGrid& grid)
{
    const QModelIndexList rows = grid.selectionModel()->selectedRows();
    return rows.size() == 1 ? grid.datasetRow(rows.first().row()) : -2;
}

void clickRow(DBGrid& grid, int row)
{
    const QRect rect = grid.visualRect(grid.model()->index(row, 0));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

// The staff grid of the persons page.
struct StaffGrid
{
    explicit StaffGrid(WidgetFixture& f) : figure(&f.dm.Figure)
    {
        grid.setDataSource(&figure);
        grid.setColumns({{.field = "RAGSOC"},
                         {.field = "LUOGO_NASCITA"},
                         {.field = "DATA_NASCITA"},
                         {.field = "ID", .hidden = true},
                         {.field = "PASSWORD", .hidden = true}});
        grid.setFitColumns(true);
        grid.sortByField("RAGSOC");
        grid.resize(569, 300);
        grid.show();
    }
    DataSource figure;
    DBGrid grid;
};

} // namespace

class TestDBGrid : public QObject
{
    Q_OBJECT
private slots:
    void listsRowsSortedByTheChosenColumnWithTheirLabels()
    {
        WidgetFixture f;
        StaffGrid s(f);
        const QStringList names = columnTexts(s.grid, 0);
        QCOMPARE(names.size(), 12);
        // The database returns them by key: Sartorelli, Ferrandi, Bellotto, Zanatta...
        QCOMPARE(names.mid(0, 4), QStringList({"Dott. Sartorelli Guido", "Dott.ssa Bellotto Chiara",
                                               "Ing. Zanatta Luca", "Rag. Ferrandi Marta"}));
        QVERIFY(isSortedForTheUser(names));
        QCOMPARE(s.grid.model()->index(0, 2).data().toString(), QString("14/05/1961"));
        QCOMPARE(s.grid.model()->headerData(0, Qt::Horizontal).toString(), QString("Cognome e Nome"));
        QCOMPARE(s.grid.model()->headerData(1, Qt::Horizontal).toString(), QString("Luogo di nascita"));
        QCOMPARE(s.grid.model()->headerData(2, Qt::Horizontal).toString(), QString("Data di nascita"));
        QVERIFY(s.grid.isColumnHidden(3) && s.grid.isColumnHidden(4));
        QVERIFY(!s.grid.isColumnHidden(0));

        // An edited name takes its place in the order once it changes.
        f.dm.Figure.moveTo(0);
        f.dm.Figure.edit();
        f.dm.Figure.fieldByName("RAGSOC").setAsString("Arch. Sartorelli Guido");
        f.dm.Figure.post();
        QCOMPARE(columnTexts(s.grid, 0).first(), QString("Arch. Sartorelli Guido"));
        QCOMPARE(selectedDatasetRow(s.grid), 0);

        s.grid.sortByField(QString()); // back to the dataset's order
        QCOMPARE(columnTexts(s.grid, 0).at(1), QString("Rag. Ferrandi Marta"));
    }

    void aLookupColumnShowsAndSortsByTheLookedUpText()
    {
        WidgetFixture f;
        f.dm.Struttura.open();
        f.dm.Persone.open();
        DataSource persone(&f.dm.Persone), figure(&f.dm.Figure), struttura(&f.dm.Struttura);
        DBGrid grid;
        grid.setDataSource(&persone);
        grid.setColumns(
            {{.field = "FIGURA_ID", .lookupSource = &figure, .lookupKey = "ID", .lookupResult = "RAGSOC"},
             {.field = "STRUTTURA_ID",
              .lookupSource = &struttura,
              .lookupKey = "ID",
              .lookupResult = "STRUTTURA"},
             {.field = "STRUMENTI", .multiLine = true},
             {.field = "ID", .hidden = true}});
        grid.sortByField("FIGURA_ID");

        const QStringList names = columnTexts(grid, 0);
        QCOMPARE(names.size(), 12);
        QVERIFY(isSortedForTheUser(names));
        // Sorted by name, not by the stored person key (102 comes after 103 and 104).
        QCOMPARE(names.at(3), QString("Rag. Ferrandi Marta"));
        QCOMPARE(grid.model()->index(3, 0).data(widgets::DatasetModel::ValueRole).toInt(), 102);
        QCOMPARE(grid.model()->index(3, 1).data().toString(), QString("Amministrazione e contabilità"));
        QCOMPARE(grid.model()->index(0, 1).data().toString(), QString("Direzione generale"));

        // The looked-up text follows its own dataset, and so does the order.
        f.dm.Figure.moveTo(1); // Ferrandi
        f.dm.Figure.edit();
        f.dm.Figure.fieldByName("RAGSOC").setAsString("Sig.ra Zuccon Marta");
        f.dm.Figure.post();
        QCOMPARE(columnTexts(grid, 0).last(), QString("Sig.ra Zuccon Marta"));
        QVERIFY(isSortedForTheUser(columnTexts(grid, 0)));

        // Closing the list dataset leaves the keys without text; reopening brings it back.
        f.dm.Struttura.close();
        QCOMPARE(grid.model()->index(0, 1).data().toString(), QString());
        f.dm.Struttura.open();
        QCOMPARE(grid.model()->index(0, 1).data().toString(), QString("Direzione generale"));
    }

    void selectionAndCurrentRowMoveTogether()
    {
        WidgetFixture f;
        StaffGrid s(f);
        QCOMPARE(selectedDatasetRow(s.grid), 0);

        clickRow(s.grid, 5);
        QCOMPARE(f.dm.Figure.currentRow(), s.grid.datasetRow(5));
        QCOMPARE(selectedDatasetRow(s.grid), f.dm.Figure.currentRow());

        QTest::keyClick(&s.grid, Qt::Key_Down);
        QCOMPARE(f.dm.Figure.currentRow(), s.grid.datasetRow(6));

        f.dm.Figure.moveTo(9);
        QCOMPARE(selectedDatasetRow(s.grid), 9);
        QCOMPARE(s.grid.currentIndex().row(), s.grid.gridRow(9));

        // A new row is listed and selected; cancelling it removes it and selects the current row again.
        f.dm.Figure.append();
        QCOMPARE(s.grid.model()->rowCount(), 13);
        QCOMPARE(selectedDatasetRow(s.grid), 12);
        f.dm.Figure.cancel();
        QCOMPARE(s.grid.model()->rowCount(), 12);
        QCOMPARE(selectedDatasetRow(s.grid), f.dm.Figure.currentRow());
        // The selection moving off the removed row did not try to post it.
        QVERIFY(core::MessageBox::history().isEmpty());

        f.dm.Figure.close();
        QCOMPARE(s.grid.model()->rowCount(), 0);
        QVERIFY(s.grid.selectionModel()->selectedRows().isEmpty());
        f.dm.Figure.open();
        QCOMPARE(selectedDatasetRow(s.grid), 0);
        // Reading the rows again keeps the grid's shape: the order and the hidden columns.
        QVERIFY(isSortedForTheUser(columnTexts(s.grid, 0)));
        QVERIFY(s.grid.isColumnHidden(3) && !s.grid.isColumnHidden(1));

        // Pointed at another dataset, the grid lists and follows that one.
        f.dm.titolari.moveTo(4);
        s.figure.setDataset(&f.dm.titolari);
        QCOMPARE(s.grid.model()->rowCount(), f.dm.titolari.recordCount());
        QCOMPARE(selectedDatasetRow(s.grid), 4);
        clickRow(s.grid, 0);
        QCOMPARE(f.dm.titolari.currentRow(), s.grid.datasetRow(0));
        QCOMPARE(f.dm.Figure.currentRow(), 0);
    }

    // Tab leaves the grid (a page is walked on the keyboard) without moving the current row.
    void tabLeavesTheGrid()
    {
        WidgetFixture f;
        DataSource figure(&f.dm.Figure);
        QWidget page;
        auto* grid = new DBGrid(&page);
        grid->setDataSource(&figure);
        grid->setColumns({{.field = "RAGSOC"}, {.field = "LUOGO_NASCITA"}});
        auto* after = new QLineEdit(&page);
        after->move(0, 200);
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Down);
        const int row = f.dm.Figure.currentRow();
        QCOMPARE(row, 1);
        QTest::keyClick(grid, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
        QCOMPARE(f.dm.Figure.currentRow(), row);
    }

    void aRefusedPostKeepsTheEditedRowSelected()
    {
        WidgetFixture f;
        StaffGrid s(f);
        f.dm.Figure.moveTo(2);
        f.dm.Figure.edit();
        f.dm.Figure.fieldByName("RAGSOC").clear();
        clickRow(s.grid, 7);
        QCOMPARE(f.lastMessage(), QString("Il campo \"Cognome e Nome\" deve essere compilato."));
        QCOMPARE(f.dm.Figure.currentRow(), 2);
        QCOMPARE(f.dm.Figure.state(), db::Dataset::Edit);
        QTRY_COMPARE(selectedDatasetRow(s.grid), 2);
    }

    void columnWidths_data()
    {
        QTest::addColumn<bool>("fit");
        QTest::addRow("fitted to the grid") << true;
        QTest::addRow("fixed") << false;
    }

    void columnWidths()
    {
        QFETCH(bool, fit);
        WidgetFixture f;
        f.dm.Struttura.open();
        DataSource struttura(&f.dm.Struttura);
        DBGrid grid;
        grid.setDataSource(&struttura);
        grid.setColumns({{.field = "STRUTTURA", .width = 268},
                         {.field = "DATI_TRATTATI", .width = 151, .multiLine = true},
                         {.field = "COMPITI", .width = 148, .multiLine = true},
                         {.field = "ID", .width = 500, .hidden = true}});
        grid.setFitColumns(fit);
        // The structure page's width, where every title fits its column in proportion (narrower, a column
        // too narrow for its title takes width from the others: see columnTitles).
        grid.resize(569, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const int total = grid.columnWidth(0) + grid.columnWidth(1) + grid.columnWidth(2);
        if (fit) {
            QCOMPARE(total, grid.viewport()->width());
            QVERIFY(qAbs(grid.columnWidth(0) * 151 - grid.columnWidth(1) * 268) < 268 * 2);
        } else {
            QCOMPARE(grid.columnWidth(0), 268);
            QCOMPARE(grid.columnWidth(1), 151);
            QCOMPARE(grid.columnWidth(2), 148);
            QVERIFY(grid.horizontalScrollBar()->maximum() > 0); // wider than the grid: it scrolls
        }
    }

    // A new user read "ruttura di riferime" and "dice Inventari": titles too wide for their columns lost
    // both ends. A title that does not fit ends in "…" and shows whole in its tooltip; where the grid has
    // room, the columns are sized so that every title shows whole.
    void columnTitles_data()
    {
        QTest::addColumn<QList<ModelColumn>>("columns");
        QTest::addColumn<bool>("fit");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("whole"); // every visible title shown whole, else the widest one elided
        const QList<ModelColumn> connections = {{.field = "CONNESSIONE", .width = 251},
                                                {.field = "APPARECCHIO", .width = 171, .multiLine = true},
                                                {.field = "PROVIDER"},
                                                {.field = "ID", .hidden = true}};
        QTest::addRow("connections on their page") << connections << false << 569 << true;
        QTest::addRow("connections squeezed into a narrow fitted grid")
            << connections << true << 220 << false;
        QTest::addRow("a code column of default width")
            << QList<ModelColumn>{{.field = "CODICE"}, {.field = "OS", .width = 248}} << false << 569 << true;
        // In proportion the last two would be 60 pixels wide; the first has room to give.
        QTest::addRow("a fitted grid gives room to narrow titles")
            << QList<ModelColumn>{{.field = "CONNESSIONE", .width = 400},
                                  {.field = "APPARECCHIO", .width = 60},
                                  {.field = "PROVIDER", .width = 60}}
            << true << 569 << true;
    }
    void columnTitles()
    {
        QFETCH(QList<ModelColumn>, columns);
        QFETCH(bool, fit);
        QFETCH(int, width);
        QFETCH(bool, whole);
        WidgetFixture f;
        db::Dataset& dataset = columns.first().field == "CODICE" ? f.dm.PC : f.dm.Connessioni;
        dataset.open();
        DataSource source(&dataset);
        DBGrid grid;
        grid.setColumns(columns);
        grid.setDataSource(&source);
        grid.setFitColumns(fit);
        grid.resize(width, 162);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        widgets::GridHeader& header = *grid.header();
        QCOMPARE(static_cast<QHeaderView*>(&header), grid.horizontalHeader());

        int used = 0, widest = -1;
        for (int i = 0; i < columns.size(); ++i) {
            if (grid.isColumnHidden(i))
                continue;
            used += grid.columnWidth(i);
            const QString title = grid.model()->headerData(i, Qt::Horizontal).toString();
            if (widest < 0 ||
                title.size() > grid.model()->headerData(widest, Qt::Horizontal).toString().size())
                widest = i;
            const QString shown = header.shownTitle(i);
            if (whole) {
                QCOMPARE(shown, title);
                QVERIFY(grid.columnWidth(i) >= header.titleWidth(i));
            } else if (shown != title) {
                // Cut at the end only: the beginning is there, followed by the ellipsis.
                QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
                QVERIFY2(title.startsWith(shown.chopped(1)), qPrintable(shown));
            }
        }
        if (fit)
            QCOMPARE(used, grid.viewport()->width());
        if (!whole)
            QVERIFY(header.shownTitle(widest) != grid.model()->headerData(widest, Qt::Horizontal).toString());

        // The tooltip of the widest title is the whole title, whether cut or not.
        const QString title = grid.model()->headerData(widest, Qt::Horizontal).toString();
        const QPoint at(header.sectionViewportPosition(widest) + header.sectionSize(widest) / 2,
                        header.height() / 2);
        QHelpEvent help(QEvent::ToolTip, at, header.viewport()->mapToGlobal(at));
        QApplication::sendEvent(header.viewport(), &help);
        QTRY_COMPARE(QToolTip::text(), title);
        QToolTip::hideText();
    }

    void rowsGrowWithTheirMultiLineText()
    {
        WidgetFixture f;
        f.dm.Struttura.open();
        DataSource struttura(&f.dm.Struttura);
        DBGrid wrapped, single;
        for (DBGrid* grid : {&wrapped, &single}) {
            grid->setDataSource(&struttura);
            grid->resize(569, 300);
            grid->setFitColumns(true);
        }
        wrapped.setColumns({{.field = "STRUTTURA", .width = 268},
                            {.field = "DATI_TRATTATI", .width = 151, .multiLine = true}});
        single.setColumns({{.field = "STRUTTURA", .width = 268}, {.field = "DATI_TRATTATI", .width = 151}});
        wrapped.show();
        single.show();
        const int line = wrapped.fontMetrics().height();
        for (int row = 0; row < wrapped.model()->rowCount(); ++row) {
            wrapped.scrollTo(wrapped.model()->index(row, 0)); // rows are measured as they come into view
            QVERIFY2(wrapped.rowHeight(row) > 3 * line, qPrintable(QString::number(wrapped.rowHeight(row))));
            QVERIFY(single.rowHeight(row) < 2 * line);
        }
        // An edit that lengthens the text grows its row.
        const int before = wrapped.rowHeight(wrapped.gridRow(0));
        f.dm.Struttura.moveTo(0);
        f.dm.Struttura.edit();
        f.dm.Struttura.fieldByName("DATI_TRATTATI")
            .setAsString(f.dm.Struttura.fieldByName("DATI_TRATTATI").asString().repeated(3));
        QVERIFY(wrapped.rowHeight(wrapped.gridRow(0)) > before);
    }
};

QTEST_MAIN(TestDBGrid)
#include "TestDBGrid.moc"
