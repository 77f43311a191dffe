/*
 * Tests DBLookupComboBox, a combo box that shows the row of a list dataset whose key is stored in
 * a field of another dataset, and writes the chosen row's key back into that field. TitolareBox
 * wires one box to the company dataset's TITOLARE_ID. Its list source is the person list, with ID
 * as the key, RAGSOC as the shown text, and three drop-down columns. Each test builds a
 * WidgetFixture first, because the box reads the fixture's data module. The tests drive the box
 * with key clicks and showPopup, then check the bound dataset's state and field, the committed
 * value, the drop-down's columns and the fixture's last message.
 */
#include "WidgetFixture.h"
#include "core/Error.h"
#include "widgets/DBLookupComboBox.h"
#include "widgets/DataSource.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>

using widgets::DataSource;
using widgets::DBLookupComboBox;

namespace {

// The "Titolare" box of the company page: persons of the project, key ID, showing the name.
struct TitolareBox
{
    // The list's ID column is matched against TITOLARE_ID of the current company row, and RAGSOC
    // is the text shown. The declared widths 250 + 220 + 90 = 560 are the least drop-down width
    // the popup test accepts.
    explicit TitolareBox(WidgetFixture& f) : anagrafica(&f.dm.Anagrafica), titolari(&f.dm.titolari)
    {
        box.setDataSource(&anagrafica);
        box.setDataField("TITOLARE_ID");
        box.setListSource(&titolari, "ID", "RAGSOC");
        box.setListColumns({{.field = "RAGSOC", .caption = "Cognome e Nome", .width = 250},
                            {.field = "LUOGO_NASCITA", .caption = "Luogo di Nascita", .width = 220},
                            {.field = "DATA_NASCITA", .caption = "Data di Nascita", .width = 90}});
    }
    // Declared before box, so the box is destroyed first and never outlives the data sources it
    // points to.
    DataSource anagrafica;
    DataSource titolari;
    DBLookupComboBox box;
};

// Adds a person through another attachment, committed, so that only a reopened list can know him.
void addPersonElsewhere(WidgetFixture& f, const QString& name)
{
    // A separate OpenDatabase on the same file, so the insert is made and committed outside the
    // fixture's own transaction.
    OpenDatabase other(f.program.file(f.file));
    db::Query q(&other.transaction);
    q.setSql("insert into FIGURE (PROJECT_ID, USERID, \"PASSWORD\", RAGSOC, LUOGO_NASCITA, DATA_NASCITA, "
             "INCARICO_ID) values (1, 'nuovo', 'x', :NAME, 'Asolo (TV)', '1999-01-01', 56)");
    q.setParameter("NAME", name);
    q.execute();
    other.transaction.commit();
}

// Item texts in list order, as the box holds them now. This shows whether the list was reloaded
// and what upper case does to the items.
QStringList listTexts(const DBLookupComboBox& box)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts << box.itemText(i);
    return texts;
}

} // namespace

class TestDBLookupComboBox : public QObject
{
    Q_OBJECT
private slots:
    // Key_Down moves from key 101 to the next item, key 102, and starts an edit. Typing "Ing"
    // jumps to key 104. After post and commitRetaining, 104 is the stored value, so the later
    // Key_Up starts a fresh edit whose cancel returns to the 104 row, not to 101.
    void showsTheChosenRowsTextAndWritesItsKey()
    {
        WidgetFixture f;
        TitolareBox t(f);
        QCOMPARE(t.box.keyValue().toInt(), 101);
        QCOMPARE(t.box.shownText(), QString("Dott. Sartorelli Guido"));
        // Showing the stored choice alone must not start an edit.
        QCOMPARE(f.dm.Anagrafica.state(), db::Dataset::Browse);

        QTest::keyClick(&t.box, Qt::Key_Down); // the next person in the list
        QCOMPARE(f.dm.Anagrafica.state(), db::Dataset::Edit);
        QCOMPARE(f.dm.Anagrafica.fieldByName("TITOLARE_ID").asInteger(), 102);
        QCOMPARE(t.box.shownText(), QString("Rag. Ferrandi Marta"));

        QTest::keyClicks(&t.box, "Ing"); // typing the first letters picks the row
        QCOMPARE(f.dm.Anagrafica.fieldByName("TITOLARE_ID").asInteger(), 104);
        QCOMPARE(t.box.shownText(), QString("Ing. Zanatta Luca"));

        // The commitRetaining comes before committedValue reads the value, so the check covers
        // what the file holds rather than the row buffer.
        f.dm.Anagrafica.post();
        f.dm.DefTR.commitRetaining();
        QCOMPARE(f.committedValue("select TITOLARE_ID from ANAGRAFICA").toInt(), 104);

        // Cancelling an edit shows the stored choice again.
        QTest::keyClick(&t.box, Qt::Key_Up);
        QCOMPARE(t.box.shownText(), QString("Dott.ssa Bellotto Chiara"));
        // Cancel restores 104, because the earlier post made 104 the stored value.
        f.dm.Anagrafica.cancel();
        QCOMPARE(t.box.shownText(), QString("Ing. Zanatta Luca"));
    }

    // A NULL key matches no item, so there is no current index and no text even though the list is
    // not empty. Key_Down then moves from index -1 to index 0, the only item.
    void aKeyMissingFromTheListShowsNothing()
    {
        WidgetFixture f(true); // no company row: the key is NULL
        TitolareBox t(f);
        QCOMPARE(t.box.currentIndex(), -1);
        QCOMPARE(t.box.shownText(), QString());
        QCOMPARE(t.box.count(), 1); // the seeded titolare
        QTest::keyClick(&t.box, Qt::Key_Down);
        // Choosing on an empty dataset starts its row, which then holds the chosen key.
        QCOMPARE(f.dm.Anagrafica.state(), db::Dataset::Insert);
        QCOMPARE(f.dm.Anagrafica.fieldByName("TITOLARE_ID").asInteger(), f.dm.DefaultTitolareId);
        QCOMPARE(t.box.shownText(), QString("Sig. Marco Bellin"));
    }

    // The handler given to setPopupHandler runs once inside showPopup, before the view appears.
    // Here it closes and reopens the list dataset; the items are rebuilt from it, while the bound
    // row keeps its key, its text and its Browse state.
    void thePopupHandlerRefreshesTheListBeforeItDropsDown()
    {
        WidgetFixture f;
        TitolareBox t(f);
        int calls = 0;
        t.box.setPopupHandler([&] {
            ++calls;
            f.dm.titolari.close();
            f.dm.titolari.open();
        });
        addPersonElsewhere(f, "Sig. Nuovo Arrivato");
        QVERIFY(!listTexts(t.box).contains("Sig. Nuovo Arrivato"));

        t.box.show();
        t.box.showPopup();
        QCOMPARE(calls, 1);
        QVERIFY(t.box.view()->isVisible());
        QVERIFY(listTexts(t.box).contains("Sig. Nuovo Arrivato"));
        // The reopened list does not change what the edited row holds.
        QCOMPARE(t.box.shownText(), QString("Dott. Sartorelli Guido"));
        QCOMPARE(f.dm.Anagrafica.state(), db::Dataset::Browse);
        // The drop-down is as wide as its three columns, with their headers.
        QVERIFY2(t.box.view()->width() >= 250 + 220 + 90, qPrintable(QString::number(t.box.view()->width())));
        // With list columns set, the view is a QTableView with a visible horizontal header;
        // section 1 carries the second column's caption.
        auto* table = qobject_cast<QTableView*>(t.box.view());
        QVERIFY(table && table->horizontalHeader()->isVisible());
        QCOMPARE(table->model()->headerData(1, Qt::Horizontal).toString(), QString("Luogo di Nascita"));
        t.box.hidePopup();
    }

    // Every title shows whole, however narrow its column was made; columns that fit long texts share a
    // width that keeps the drop-down within the screen, the whole of a memo's text in its tooltip.
    void theDropDownShowsItsTitlesAndStaysOnTheScreen()
    {
        WidgetFixture f;
        TitolareBox t(f);
        t.box.show();
        t.box.showPopup();
        auto* table = qobject_cast<QTableView*>(t.box.view());
        QVERIFY(table);
        // sectionSizeHint is the width a caption needs, so each column is at least that wide even
        // where its declared width is smaller.
        for (int i = 0; i < 3; ++i)
            QVERIFY2(table->columnWidth(i) >= table->horizontalHeader()->sectionSizeHint(i),
                     qPrintable(table->model()->headerData(i, Qt::Horizontal).toString()));
        t.box.hidePopup();

        // 21 characters repeated 40 times gives 840 characters. With no where clause, they are
        // written into COMPITI of every STRUTTURE row.
        const QString longText = QString("Compito molto lungo; ").repeated(40);
        {
            OpenDatabase other(f.program.file(f.file));
            db::Query q(&other.transaction);
            q.setSql("update STRUTTURE set COMPITI = :C");
            q.setParameter("C", longText);
            q.execute();
            other.transaction.commit();
        }
        // These columns are given only a field name, with no caption or width. The check is that
        // the view still fits the screen's available width.
        DataSource persone(&f.dm.Persone);
        DataSource struttura(&f.dm.Struttura);
        f.dm.Struttura.open();
        f.dm.Persone.open();
        DBLookupComboBox structures;
        structures.setDataSource(&persone);
        structures.setDataField("STRUTTURA_ID");
        structures.setListSource(&struttura, "ID", "STRUTTURA");
        structures.setListColumns({{.field = "STRUTTURA"}, {.field = "COMPITI"}, {.field = "DATI_TRATTATI"}});
        structures.show();
        structures.showPopup();
        const QRect screen = structures.screen()->availableGeometry();
        QVERIFY2(structures.view()->width() <= screen.width(), qPrintable(QString::number(structures.view()->width())));
        // The COMPITI cell gives the whole 840-character text as its tooltip; the STRUTTURA cell
        // gives no tooltip at all.
        QCOMPARE(structures.view()->model()->index(0, 1).data(Qt::ToolTipRole).toString(), longText);
        QVERIFY(!structures.view()->model()->index(0, 0).data(Qt::ToolTipRole).isValid());
        structures.hidePopup();
    }

    // A core::Error thrown by the handler does not leave showPopup. Its text reaches the message
    // box with a final period, and the list opens anyway with its 12 items unchanged.
    void aFailingPopupHandlerIsReportedAndTheListDropsDownAnyway()
    {
        WidgetFixture f;
        TitolareBox t(f);
        t.box.setPopupHandler([] { throw core::Error("Impossibile riaprire l'elenco"); });
        t.box.show();
        t.box.showPopup();
        QCOMPARE(f.lastMessage(), QString("Impossibile riaprire l'elenco."));
        QVERIFY(t.box.view()->isVisible());
        QCOMPARE(t.box.count(), 12);
        t.box.hidePopup();
    }

    // With setUpperCase both the shown text and every list item are upper case, while the stored
    // role keeps the case it was typed in. The box follows the current Figure row and a key
    // changed in Edit.
    void upperCaseRoleFollowsTheCurrentPerson()
    {
        WidgetFixture f;
        {
            // A role added by the user, written as he typed it.
            OpenDatabase other(f.program.file(f.file));
            db::Query q(&other.transaction);
            q.setSql("insert into INCARICHI (ID, INCARICO, PASS) values (60, 'Addetto alla reception', 8)");
            q.execute();
            other.transaction.commit();
        }
        f.dm.Incarichi.close(); // the data module keeps it open; reading it again lists the new role
        f.dm.Incarichi.open();
        DataSource figure(&f.dm.Figure);
        DataSource incarichi(&f.dm.Incarichi);
        DBLookupComboBox box;
        box.setDataSource(&figure);
        box.setDataField("INCARICO_ID");
        box.setListSource(&incarichi, "ID", "INCARICO");
        box.setUpperCase(true);
        QCOMPARE(box.shownText(), QString("TITOLARE DEL TRATTAMENTO"));
        f.dm.Figure.last();
        QCOMPARE(box.shownText(), QString("INCARICATO DEL TRATTAMENTO"));
        f.dm.Figure.edit();
        // The key is set on the field directly, not through the box, and the box still shows the
        // new role.
        f.dm.Figure.fieldByName("INCARICO_ID").setAsInteger(60);
        QCOMPARE(box.shownText(), QString("ADDETTO ALLA RECEPTION"));
        QVERIFY(listTexts(box).contains("ADDETTO ALLA RECEPTION"));
    }

    // While Anagrafica is closed, the box shows nothing and ignores Key_Down, and showPopup skips
    // the handler, so calls stays 0. Reopening shows the stored choice again without starting an
    // edit.
    void aClosedDatasetLeavesTheBoxInert()
    {
        WidgetFixture f;
        TitolareBox t(f);
        int calls = 0;
        t.box.setPopupHandler([&] { ++calls; });
        f.dm.Anagrafica.close();
        QCOMPARE(t.box.shownText(), QString());
        QTest::keyClick(&t.box, Qt::Key_Down);
        t.box.showPopup();
        QCOMPARE(calls, 0);
        QCOMPARE(t.box.shownText(), QString());
        f.dm.Anagrafica.open();
        QCOMPARE(t.box.shownText(), QString("Dott. Sartorelli Guido"));
        QCOMPARE(f.dm.Anagrafica.state(), db::Dataset::Browse);
    }
};

// QTEST_MAIN creates the application object the widgets need and runs each private slot as a test.
QTEST_MAIN(TestDBLookupComboBox)
#include "TestDBLookupComboBox.moc"
