/*
 * GUI tests that drive the whole wizard through the Program fixture, mostly from the keyboard. F3
 * moves to the next page, F2 to the previous one and F5 starts generation, while goToPage jumps
 * directly. After each step the tests read what was committed to the database with committedValue,
 * the state of the datasets in p.dm, the MessageBox history and the page widgets. Small helpers
 * read the texts of drop-down lists and grids, find the dataset and column behind a labelled
 * editor, reach the record navigator with Shift+Tab, and fill a run of fields by typing and
 * tabbing.
 */
#include "WizardProgram.h"

#include "documents/TWord.h"
#include "support/WhenModal.h"

#include "widgets/DBCardList.h"
#include "widgets/DBDateEdit.h"
#include "widgets/DBGrid.h"
#include "widgets/DBLookupComboBox.h"
#include "widgets/DBMemo.h"
#include "widgets/DBNav.h"
#include "widgets/DBTextEdit.h"
#include "widgets/DataSource.h"
#include "widgets/GridHeader.h"
#include "wizard/AssignmentPage.h"
#include "wizard/CompanyPage.h"
#include "wizard/ConnectivityPage.h"
#include "wizard/HelpIcon.h"
#include "wizard/HelpView.h"
#include "wizard/MeasurePage.h"
#include "wizard/PCPage.h"
#include "wizard/ProcessingPage.h"
#include "wizard/StaffPage.h"
#include "wizard/StructurePage.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <cmath>

using core::MessageBox;
using widgets::DBLookupComboBox;

namespace {

// The full text that the guard against deleting the titolare must show; titolareCannotBeDeleted
// compares it whole.
const QString kTitolareGuard = QStringLiteral(
    "Impossibile eliminare questo incaricato perchè è il titolare del trattamento assegnato nei "
    "dati principali, modificare il titolare del trattamento e quindi eliminare questo incaricato.");

// A fresh user file: the titolare seeded from the first-run data is its only person, no company row yet.
Program firstRun()
{
    // The fixture callback sets MainData Initialized to "False"; tests that start this way count
    // zero ANAGRAFICA rows before page 1 is entered.
    return Program(QStringLiteral("db/privacydb.fdb"),
                   [](ProgramFixture& f) { f.set("MainData", "Initialized", "False"); });
}

// Reads every row of the box's model at its modelColumn, that is the list as it was last loaded,
// without opening the popup. The tests use this to show that a list is out of date before
// showPopup() and up to date after it.
QStringList listTexts(const DBLookupComboBox* box)
{
    QStringList texts;
    for (int row = 0; row < box->model()->rowCount(); ++row)
        texts << box->model()->index(row, box->modelColumn()).data().toString();
    return texts;
}

// Returns the display texts of one model column in the model's row order, which is the order the
// grid shows and the order gridOrders compares.
QStringList gridColumn(const widgets::DBGrid* grid, int column)
{
    QStringList texts;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts << grid->model()->index(row, column).data().toString();
    return texts;
}

// The dataset and column that a labelled editor writes.
QPair<db::Dataset*, QString> fieldOf(QWidget* editor)
{
    // Generic so that one body serves every editor class that has dataSource() and dataField();
    // each qobject_cast below tries one such class in turn.
    const auto take = [](auto* e) {
        return QPair<db::Dataset*, QString>(e->dataSource()->dataset(), e->dataField());
    };
    if (auto* e = qobject_cast<widgets::DBTextEdit*>(editor))
        return take(e);
    if (auto* e = qobject_cast<widgets::DBDateEdit*>(editor))
        return take(e);
    if (auto* e = qobject_cast<widgets::DBMemo*>(editor))
        return take(e);
    if (auto* e = qobject_cast<DBLookupComboBox*>(editor))
        return take(e);
    // Any other widget gives a null dataset and an empty column name, which makes boldLabels fail
    // on that label.
    return {};
}

// The navigator reached on the keyboard with Shift+Tab, one of its buttons pressed, and Tab back to the
// page's editors.
void pressNav(DBNav::Button button)
{
    // At most 40 Shift+Tab presses, stopping once the widget named "DBNav" has focus or nothing
    // has focus; the bound stops a broken tab chain from looping forever. On failure the message
    // names the class of the widget that ended up with focus.
    for (int i = 0; i < 40 && Program::focus() && Program::focus()->objectName() != QLatin1String("DBNav");
         ++i)
        Program::press(Qt::Key_Tab, Qt::ShiftModifier);
    QVERIFY2(Program::focus() && Program::focus()->objectName() == QLatin1String("DBNav"),
             Program::focus() ? Program::focus()->metaObject()->className() : "nothing");
    // Home selects the first button and one Right press is made per unit of the enum value, so the
    // value of `button` is taken as the button's position. Space presses it and Tab returns to the
    // page's editors.
    Program::press(Qt::Key_Home);
    for (int i = 0; i < button; ++i)
        Program::press(Qt::Key_Right);
    Program::press(Qt::Key_Space);
    Program::press(Qt::Key_Tab);
}

// Each entry is typed into the focused field and followed by Tab; an empty entry leaves that field
// as it is. For example {"2026", "", "x"} fills the first and third fields and skips the second.
void typeAndTab(const QStringList& fields)
{
    for (const QString& text : fields) {
        if (!text.isEmpty())
            Program::type(text);
        Program::press(Qt::Key_Tab);
    }
}

} // namespace

class TestPages : public QObject
{
    Q_OBJECT
private slots:
    // Entering page 1 of a file without company row starts the row; leaving it with "Ragione Sociale"
    // empty is refused and keeps the page and the row; filled, leaving posts and commits it.
    void companyRowOnPage1()
    {
        // No company row exists yet, so the row must come from entering the page.
        Program p = firstRun();
        QCOMPARE(p.committedValue("select count(*) from ANAGRAFICA").toInt(), 0);
        // F3 from the opening page moves to page 1, and the Anagrafica dataset is already
        // inserting, with focus on the year.
        p.key(Qt::Key_F3);
        QCOMPARE(p.dm.Anagrafica.state(), db::Dataset::Insert);
        CompanyPage* page = p.form<CompanyPage>(TWinMain::PageDatiPrincipali);
        QCOMPARE(Program::focus(), page->AnnoDps);
        // Year, date, name left empty, second name, address, post code, town, province, VAT, tax code.
        typeAndTab({"2026", "31032026", "", "", "Via Roma 1", "35100", "Padova", "PD", "01234567890", ""});
        QCOMPARE(Program::focus(), page->cxDBLookupComboBox1);
        // The titolare box already shows the seeded person without any typing, so the stored
        // TITOLARE_ID must equal DefaultTitolareId.
        QCOMPARE(page->cxDBLookupComboBox1->shownText(), QStringLiteral("Sig. Marco Bellin"));
        Program::press(Qt::Key_Tab);
        Program::type(QStringLiteral("Sede unica."));

        // The first F3 is refused: the wizard and the NB stack both stay at index 1, the insert
        // goes on, exactly one message names the missing "Ragione Sociale" and nothing is
        // committed.
        p.key(Qt::Key_F3);
        QCOMPARE(p.w().currentPage(), 1);
        QCOMPARE(p.child<QStackedWidget>("NB")->currentIndex(), 1);
        QCOMPARE(p.dm.Anagrafica.state(), db::Dataset::Insert);
        QCOMPARE(MessageBox::history().size(), 1);
        QVERIFY2(p.lastMessage().contains(QStringLiteral("Ragione Sociale")), qPrintable(p.lastMessage()));
        QCOMPARE(p.committedValue("select count(*) from ANAGRAFICA").toInt(), 0);

        // Once the name is filled, the same F3 posts the row, commits it and moves to page 2 with
        // the dataset back in Browse.
        page->RagSoc->setFocus();
        Program::type(QStringLiteral("Officina Brenta S.r.l."));
        p.key(Qt::Key_F3);
        QCOMPARE(p.w().currentPage(), 2);
        QCOMPARE(p.dm.Anagrafica.state(), db::Dataset::Browse);
        const QList<db::Row> rows = p.committed(
            "select RAGSOC, ANNO_DPS, EMISSIONE, CAP, LOCALITA, PROVINCIA, PIVA, CF, TITOLARE_ID, NOTE "
            "from ANAGRAFICA");
        QCOMPARE(rows.size(), 1);
        const db::Row& row = rows.first();
        QCOMPARE(row.value(0).toString(), QStringLiteral("Officina Brenta S.r.l."));
        QCOMPARE(row.value(1).toString(), QStringLiteral("2026"));
        QCOMPARE(row.value(2).toDate(), QDate(2026, 3, 31));
        QCOMPARE(row.value(3).toString(), QStringLiteral("35100"));
        QCOMPARE(row.value(4).toString(), QStringLiteral("Padova"));
        QCOMPARE(row.value(5).toString(), QStringLiteral("PD"));
        QCOMPARE(row.value(6).toString(), QStringLiteral("01234567890"));
        // The tax code was skipped with an empty entry, so it is stored as NULL rather than as an
        // empty string.
        QVERIFY(row.value(7).isNull());
        QCOMPARE(row.value(8).toInt(), p.dm.DefaultTitolareId);
        QCOMPARE(row.value(9).toString(), QStringLiteral("Sede unica."));
    }

    // A person added on page 2 is offered by the "Titolare" drop-down the next time it opens, and can be
    // chosen there.
    void personOfferedAsTitolare()
    {
        // The default Program already has a company row, so page 2 can be reached directly.
        Program p;
        QVERIFY(p.w().goToPage(2));
        StaffPage* staff = p.form<StaffPage>(TWinMain::PagePersonale);
        QCOMPARE(Program::focus(), staff->RagSoc);
        // After Insert is pressed through the navigator, focus comes back to the first staff
        // editor, ready for typing.
        pressNav(DBNav::Insert);
        QCOMPARE(p.dm.Figure.state(), db::Dataset::Insert);
        QCOMPARE(Program::focus(), staff->RagSoc);
        Program::type(QStringLiteral("Rossi Anna"));
        Program::press(Qt::Key_Tab);
        Program::type(QStringLiteral("amm")); // the first letters pick the role
        QCOMPARE(staff->cxDBLookupComboBox7->shownText(), QStringLiteral("AMMINISTRATORE DELLA RETE"));
        Program::press(Qt::Key_Tab);
        // Fills birthplace and birth date, skips address, post code, town and province, and fills
        // the user ID, which leaves focus on the password.
        typeAndTab({"Vicenza", "02041980", "", "", "", "", "arossi"});
        QCOMPARE(Program::focus(), staff->Password);
        QCOMPARE(staff->Password->echoMode(), QLineEdit::Password);
        Program::type(QStringLiteral("segreta"));

        // F2 goes back to page 1 and commits the new person; the query requires it to be stored
        // with INCARICO_ID 53.
        p.key(Qt::Key_F2);
        QCOMPARE(p.w().currentPage(), 1);
        const QVariant id =
            p.committedValue("select ID from FIGURE where RAGSOC = 'Rossi Anna' and INCARICO_ID = 53");
        QVERIFY(id.isValid());
        DBLookupComboBox* titolare = p.form<CompanyPage>(TWinMain::PageDatiPrincipali)->cxDBLookupComboBox1;
        // The titolare list was loaded before the person was added, so it lacks the person until
        // the popup is opened and closed.
        QVERIFY(!listTexts(titolare).contains(QStringLiteral("Rossi Anna")));
        titolare->showPopup();
        titolare->hidePopup();
        QVERIFY(listTexts(titolare).contains(QStringLiteral("Rossi Anna")));
        titolare->setFocus();
        // Typing the first letters selects the person in the box; F3 then commits the company row
        // with that person's ID, and no message is shown.
        Program::type(QStringLiteral("Rossi"));
        p.key(Qt::Key_F3);
        QCOMPARE(p.w().currentPage(), 2);
        QCOMPARE(p.committedValue("select TITOLARE_ID from ANAGRAFICA").toInt(), id.toInt());
        QVERIFY(MessageBox::history().isEmpty());
    }

    // Deleting the person who is the company's titolare is refused with kTitolareGuard, and the
    // person stays current and committed.
    void titolareCannotBeDeleted()
    {
        Program p;
        QVERIFY(p.w().goToPage(2));
        // Scans Figure until the current row is the titolare; the check after the loop confirms a
        // match was found, since the loop alone would end on the last row either way.
        const int titolare = p.dm.Anagrafica.fieldByName("TITOLARE_ID").asInteger();
        for (int row = 0; row < p.dm.Figure.recordCount(); ++row) {
            p.dm.Figure.moveTo(row);
            if (p.dm.Figure.fieldByName("ID").asInteger() == titolare)
                break;
        }
        QCOMPARE(p.dm.Figure.fieldByName("ID").asInteger(), titolare);
        const int persons = p.committedValue("select count(*) from FIGURE").toInt();
        // The answer is queued before the click; two messages are recorded, the last being the
        // guard with the program's caption, and the count of persons stays the same.
        MessageBox::setNextAnswer(MessageBox::Ok);
        QTest::mouseClick(p.child<DBNav>("DBNav")->button(DBNav::Delete), Qt::LeftButton);
        QCOMPARE(MessageBox::history().size(), 2);
        QCOMPARE(MessageBox::history().constLast().text, kTitolareGuard);
        QCOMPARE(MessageBox::history().constLast().caption, QStringLiteral("Tutelio by Norvallo"));
        QCOMPARE(p.dm.Figure.fieldByName("ID").asInteger(), titolare);
        QCOMPARE(p.committedValue("select count(*) from FIGURE").toInt(), persons);
    }

    // A structure added on page 3 is in the structure lists of pages 4 and 5 as soon as they are entered.
    void structureOfferedOnPages4And5()
    {
        Program p;
        QVERIFY(p.w().goToPage(3));
        // Insert on page 3 puts focus on the structure name, and the three entries fill name, data
        // processed and tasks in that order.
        pressNav(DBNav::Insert);
        QCOMPARE(Program::focus(), p.form<StructurePage>(TWinMain::PageStruttura)->Struttura);
        typeAndTab({"Ufficio legale", "Contratti e contenzioso", "Archiviazione delle pratiche"});
        p.key(Qt::Key_F3);
        QCOMPARE(p.w().currentPage(), 4);
        QVERIFY(listTexts(p.form<AssignmentPage>(TWinMain::PageAssegnazione)->cxDBLookupComboBox3)
                    .contains("Ufficio legale"));
        // The assignments list names persons and structures, ordered by the person's name.
        const widgets::DBGrid* assignments =
            p.form<AssignmentPage>(TWinMain::PageAssegnazione)->ElencoAssegnazioni;
        // More than one row is needed for the order check to mean anything, since a single row is
        // always sorted.
        QVERIFY(assignments->model()->rowCount() > 1);
        for (int column : {0, 1}) {
            for (const QString& text : gridColumn(assignments, column)) {
                // Every shown cell must be non-empty text that does not parse as an integer, so a
                // raw ID such as "12" in place of a name fails.
                bool number = false;
                text.toInt(&number);
                QVERIFY2(!text.isEmpty() && !number, qPrintable(text));
            }
        }
        const QStringList persons = gridColumn(assignments, 0);
        // Neighbours that compare equal pass; only a name that sorts before the one above it
        // fails.
        QVERIFY(std::is_sorted(persons.cbegin(), persons.cend(), [](const QString& a, const QString& b) {
            return QString::localeAwareCompare(a, b) < 0;
        }));
        p.key(Qt::Key_F3);
        QCOMPARE(p.w().currentPage(), 5);
        // On page 5 both the structure in charge and the other-structures box must offer the new
        // structure.
        QVERIFY(listTexts(p.form<ProcessingPage>(TWinMain::PageTrattamenti)->cxDBLookupComboBox5)
                    .contains("Ufficio legale"));
        QVERIFY(listTexts(p.form<ProcessingPage>(TWinMain::PageTrattamenti)->cxDBLookupComboBox6)
                    .contains("Ufficio legale"));
        // Exactly one stored row: moving from page 3 to 4 and on to 5 did not post it twice.
        QCOMPARE(
            p.committedValue("select count(*) from STRUTTURE where STRUTTURA = 'Ufficio legale'").toInt(), 1);
        QVERIFY(MessageBox::history().isEmpty());
    }

    // Each drop-down reads its list again before it opens: rows stored since the page was entered are
    // offered (a role in upper case).
    void dropDownsReadTheirListsAgain_data()
    {
        // Each row names the page, the objectName of the drop-down, an SQL insert run after the
        // page is entered, and the text the reloaded list must then offer.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("offered");
        // The select from PROJECTS gives the new row its project ID, one row per PROJECTS row.
        const QString person =
            "insert into FIGURE (PROJECT_ID, USERID, \"PASSWORD\", RAGSOC, LUOGO_NASCITA, "
            "DATA_NASCITA, INCARICO_ID) select ID, 'nuova', 'pw', 'Nuova Persona', 'Asolo', "
            "'1990-01-01', 56 from PROJECTS";
        const QString structure =
            "insert into STRUTTURE (PROJECT_ID, STRUTTURA, DATI_TRATTATI, COMPITI) select ID, "
            "'Nuova struttura', 'Dati', 'Compiti' from PROJECTS";
        QTest::addRow("titolare") << 1 << "cxDBLookupComboBox1" << person << "Nuova Persona";
        // The role is inserted in mixed case but must be offered upper-cased, so the expected text
        // differs from the stored one.
        QTest::addRow("role")
            << 2 << "cxDBLookupComboBox7"
            << "insert into INCARICHI (ID, INCARICO, PASS) values (99, 'Revisore esterno', 8)"
            << "REVISORE ESTERNO";
        QTest::addRow("assigned person") << 4 << "cxDBLookupComboBox2" << person << "Nuova Persona";
        QTest::addRow("assigned structure") << 4 << "cxDBLookupComboBox3" << structure << "Nuova struttura";
        QTest::addRow("nature") << 5 << "cxDBLookupComboBox4"
                                << "insert into NATURA_DATI (ID, NATURA) values (99, 'Dati biometrici')"
                                << "Dati biometrici";
        QTest::addRow("other structures") << 5 << "cxDBLookupComboBox6" << structure << "Nuova struttura";
    }
    // The insert goes straight to the database, past the datasets, so only the reload when the
    // popup opens can bring it into the list.
    void dropDownsReadTheirListsAgain()
    {
        QFETCH(int, page);
        QFETCH(QString, box);
        QFETCH(QString, insert);
        QFETCH(QString, offered);
        Program p;
        QVERIFY(p.w().goToPage(page));
        auto* combo = p.form(page)->findChild<DBLookupComboBox*>(box);
        QVERIFY(combo);
        p.execute({insert});
        QVERIFY(!listTexts(combo).contains(offered));
        combo->showPopup();
        combo->hidePopup();
        QVERIFY(listTexts(combo).contains(offered));
        // For the other-structures box, the one reload must also show in the structure-in-charge
        // box on the same page.
        if (box == QLatin1String("cxDBLookupComboBox6")) // the structure box shares the list
            QVERIFY(listTexts(p.form<ProcessingPage>(TWinMain::PageTrattamenti)->cxDBLookupComboBox5)
                        .contains(offered));
        QVERIFY(MessageBox::history().isEmpty());
    }

    // Even with no other structure taking part, the operation needs one picked there; or the new row is
    // cancelled with the navigator, after which the page can be left.
    void processingNeedsOtherStructure_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addRow("picked") << false;
        QTest::addRow("cancelled") << true;
    }
    void processingNeedsOtherStructure()
    {
        QFETCH(bool, cancel);
        Program p;
        QVERIFY(p.w().goToPage(5));
        // The count before the insert; every outcome below is measured against it.
        const int before = p.committedValue("select count(*) from TRATTAMENTO").toInt();
        ProcessingPage* page = p.form<ProcessingPage>(TWinMain::PageTrattamenti);
        pressNav(DBNav::Insert);
        QCOMPARE(p.dm.Trattamento.state(), db::Dataset::Insert);
        Program::type(QStringLiteral("Gestione del personale"));
        Program::press(Qt::Key_Tab);
        Program::type(QStringLiteral("Dipendenti"));
        Program::press(Qt::Key_Tab);
        Program::type(QStringLiteral("Dati")); // the first nature whose name starts so
        // After Down the box must show the list's second entry.
        Program::press(Qt::Key_Down);
        QCOMPARE(page->cxDBLookupComboBox4->shownText(), listTexts(page->cxDBLookupComboBox4).value(1));
        Program::press(Qt::Key_Tab);
        Program::press(Qt::Key_Down); // the structure in charge
        QVERIFY(!page->cxDBLookupComboBox5->keyValue().isNull());
        Program::press(Qt::Key_Tab);
        // The first Tab leaves the structure in charge and the second passes over the
        // other-structures box without choosing, landing on the tools field.
        Program::press(Qt::Key_Tab); // no other structure
        QCOMPARE(Program::focus(), page->Strumenti);
        Program::type(QStringLiteral("Gestionale paghe"));

        // F3 is refused: the page stays 5, the insert goes on, the message names "Altre strutture"
        // and nothing is committed.
        p.key(Qt::Key_F3);
        QCOMPARE(p.w().currentPage(), 5);
        QCOMPARE(p.dm.Trattamento.state(), db::Dataset::Insert);
        QVERIFY2(p.lastMessage().contains(QStringLiteral("Altre strutture")), qPrintable(p.lastMessage()));
        QCOMPARE(p.committedValue("select count(*) from TRATTAMENTO").toInt(), before);

        if (cancel) {
            // Cancel through the navigator drops the unsaved row, after which F3 leaves the page
            // and the count is unchanged.
            pressNav(DBNav::Cancel);
            p.key(Qt::Key_F3);
            QCOMPARE(p.w().currentPage(), 6);
            QCOMPARE(p.committedValue("select count(*) from TRATTAMENTO").toInt(), before);
            return;
        }
        // Choosing an other structure with Down lets F3 commit the row with CONCORRENTI_ID set,
        // one row more than before.
        page->cxDBLookupComboBox6->setFocus();
        Program::press(Qt::Key_Down);
        p.key(Qt::Key_F3);
        QCOMPARE(p.w().currentPage(), 6);
        QCOMPARE(
            p.committedValue("select count(*) from TRATTAMENTO where FINALITA = 'Gestione del personale' "
                             "and CONCORRENTI_ID is not null")
                .toInt(),
            1);
        QCOMPARE(p.committedValue("select count(*) from TRATTAMENTO").toInt(), before + 1);
    }

    // A new measure takes the number after the highest of its kind, and stores the page's kind text.
    void measureNumbers_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QList<int>>("stored"); // the kind's numbers before the insert
        QTest::addColumn<int>("expected");
        // The expected number is the highest stored number of the kind plus one, or 1 when there
        // is none: {1, 2, 5} gives 6, not 4, so a count of rows would fail. The other kinds,
        // raised to 40 by the setup, must never influence the result.
        QTest::addRow("first of its kind") << 8 << "ELETTRONICA" << QList<int>{} << 1;
        QTest::addRow("after a gap") << 8 << "ELETTRONICA" << QList<int>{1, 2, 5} << 6;
        QTest::addRow("other kinds do not count") << 9 << "PASSWORD" << QList<int>{1} << 2;
        QTest::addRow("physical") << 11 << "CONTROMISUREFISICO" << QList<int>{3} << 4;
        QTest::addRow("procedural") << 12 << "CONTROMISUREPROCEDURE" << QList<int>{} << 1;
    }
    void measureNumbers()
    {
        QFETCH(int, page);
        QFETCH(QString, tipo);
        QFETCH(QList<int>, stored);
        QFETCH(int, expected);
        Program p;
        // Every other kind keeps a high number, so that a count across kinds would show.
        QStringList statements{
            QStringLiteral("delete from MISURE_ELETTRONICHE where TIPO = '%1'").arg(tipo),
            QStringLiteral("insert into MISURE_ELETTRONICHE (TIPO, ORDINE, MISURA) "
                           "select TIPO, 40, 'Alta' from MISURE_ELETTRONICHE where TIPO <> "
                           "'%1' group by TIPO")
                .arg(tipo)};
        // Runs after the delete, so the kind holds exactly these numbers; the statements run
        // before the page is entered, so it loads them.
        for (int number : stored)
            statements << QStringLiteral("insert into MISURE_ELETTRONICHE (TIPO, ORDINE, MISURA) values "
                                         "('%1', %2, 'Esistente')")
                              .arg(tipo)
                              .arg(number);
        p.execute(statements);

        QVERIFY(p.w().goToPage(page));
        MeasurePage* measures = p.form<MeasurePage>(page);
        // The page shows only its own kind: one card per stored number, not the extra rows of
        // other kinds.
        QCOMPARE(measures->Cards->cardCount(), stored.size());
        // ORDINE and TIPO are already set when Insert creates the row, before any text is typed or
        // posted, and the last card shows that number.
        p.child<DBNav>("DBNav")->click(DBNav::Insert);
        QCOMPARE(p.dm.Misure.fieldByName("ORDINE").asInteger(), expected);
        QCOMPARE(p.dm.Misure.fieldByName("TIPO").asString(), tipo);
        const int card = measures->Cards->cardCount() - 1;
        QCOMPARE(measures->Cards->cardNumber(card), QString::number(expected));
        // The typed text goes into the new row's MISURA; Post commits it with the same ORDINE.
        QTest::keyClicks(measures->Cards->cardEditor(card), "Nuova misura");
        p.child<DBNav>("DBNav")->click(DBNav::Post);
        QCOMPARE(p.committedValue(QStringLiteral("select ORDINE from MISURE_ELETTRONICHE where TIPO = '%1' "
                                                 "and MISURA = 'Nuova misura'")
                                      .arg(tipo))
                     .toInt(),
                 expected);
        QVERIFY(MessageBox::history().isEmpty());
    }

    // A card typed and not saved with the navigator is kept, however the page is left: the next page, the
    // previous one, a jump, or generation (which reads the measures anew).
    void unsavedMeasureKept_data()
    {
        // "how" holds the key that leaves the page, or 0 for a direct jump to page 3.
        QTest::addColumn<int>("how");
        QTest::addRow("F3") << int(Qt::Key_F3);
        QTest::addRow("F2") << int(Qt::Key_F2);
        QTest::addRow("jump") << 0;
        QTest::addRow("F5") << int(Qt::Key_F5);
    }
    void unsavedMeasureKept()
    {
        QFETCH(int, how);
        Program p;
        QVERIFY(p.w().goToPage(8));
        MeasurePage* measures = p.form<MeasurePage>(TWinMain::PageMisureElettroniche);
        // At least two cards, so card 1 exists.
        QVERIFY(measures->Cards->cardCount() > 1);
        QPlainTextEdit* editor = measures->Cards->cardEditor(1);
        // Clicking into card 1 makes its row the current one of the Misure dataset.
        QTest::mouseClick(editor->viewport(), Qt::LeftButton);
        QCOMPARE(p.dm.Misure.currentRow(), 1);
        // The expected text is the stored text with the suffix appended, because Ctrl+End puts the
        // cursor at the end before typing.
        const QString typed = p.dm.Misure.fieldByName("MISURA").asString() + QStringLiteral(" Da salvare.");
        const int id = p.dm.Misure.fieldByName("ID").asInteger();
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral(" Da salvare."));
        // Typing puts the dataset in Edit and nothing is posted yet.
        QCOMPARE(p.dm.Misure.state(), db::Dataset::Edit);
        if (how == Qt::Key_F5) {
            // The generation dialog is rejected as soon as it opens; seen() proves it opened, and
            // the wizard stays on page 8.
            WhenModal<TWord> shown([](TWord& word) { word.reject(); });
            p.key(Qt::Key_F5);
            QVERIFY(shown.seen());
            QCOMPARE(p.w().currentPage(), 8);
        } else if (how) {
            p.key(Qt::Key(how));
            // F3 reaches page 9 and F2 page 7.
            QCOMPARE(p.w().currentPage(), how == Qt::Key_F3 ? 9 : 7);
        } else {
            QVERIFY(p.w().goToPage(3));
        }
        // Every way out has committed the typed text, and no message was raised.
        QCOMPARE(
            p.committedValue(QStringLiteral("select MISURA from MISURE_ELETTRONICHE where ID = %1").arg(id))
                .toString(),
            typed);
        // Back on page 8, card 1 shows the saved text.
        QVERIFY(p.w().goToPage(8));
        QCOMPARE(measures->Cards->cardEditor(1)->toPlainText(), typed);
        QVERIFY2(MessageBox::history().isEmpty(), qPrintable(p.lastMessage()));
    }

    // A card emptied cannot be saved: leaving asks, and the user stays to correct it or leaves without it,
    // the stored text unchanged. Closing the program asks the same.
    void emptiedMeasureAsks_data()
    {
        QTest::addColumn<bool>("close");
        QTest::addColumn<int>("answer");
        QTest::addRow("leave, stay") << false << int(MessageBox::No);
        QTest::addRow("leave, drop") << false << int(MessageBox::Yes);
        QTest::addRow("close, stay") << true << int(MessageBox::No);
        QTest::addRow("close, drop") << true << int(MessageBox::Yes);
    }
    void emptiedMeasureAsks()
    {
        QFETCH(bool, close);
        QFETCH(int, answer);
        Program p;
        QVERIFY(p.w().goToPage(8));
        MeasurePage* measures = p.form<MeasurePage>(TWinMain::PageMisureElettroniche);
        QPlainTextEdit* editor = measures->Cards->cardEditor(0);
        QTest::mouseClick(editor->viewport(), Qt::LeftButton);
        const QString stored = p.dm.Misure.fieldByName("MISURA").asString();
        const int id = p.dm.Misure.fieldByName("ID").asInteger();
        // Selecting all and deleting empties MISURA, which keeps the dataset in Edit with a value
        // that cannot be posted.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QCOMPARE(p.dm.Misure.state(), db::Dataset::Edit);
        // No means stay and correct, Yes means leave without the change; the answer is queued
        // before the leave is tried.
        MessageBox::setNextAnswer(MessageBox::Button(answer));
        if (close)
            p.action("FileExit1")->trigger();
        else
            p.key(Qt::Key_F3);

        const bool stayed = answer == MessageBox::No;
        // Exactly one question, whose text names the action being tried: closing the program or
        // leaving the page.
        QCOMPARE(MessageBox::history().size(), 1);
        QCOMPARE(MessageBox::history().constFirst().icon, MessageBox::Question);
        QCOMPARE(p.lastMessage(), QStringLiteral("Le modifiche in corso non possono essere salvate: Il campo "
                                                 "\"Misura\" deve essere compilato.\n\nPer %1 le modifiche "
                                                 "andranno perse. Continuare senza salvarle?\n\nScegliere No per "
                                                 "restare e correggerle.")
                                      .arg(close ? "chiudere il programma" : "lasciare la pagina"));
        // Neither answer stores anything: staying keeps the edit unsaved, and dropping discards
        // it.
        QCOMPARE(
            p.committedValue(QStringLiteral("select MISURA from MISURE_ELETTRONICHE where ID = %1").arg(id))
                .toString(),
            stored);
        // On close the window stays visible only if the user chose to stay; on leave the page is 8
        // if the user stayed and 9 otherwise.
        if (close)
            QCOMPARE(p.w().isVisible(), stayed);
        else
            QCOMPARE(p.w().currentPage(), stayed ? 8 : 9);
        // Staying keeps the dataset in Edit and the card still empty, ready to be corrected.
        if (stayed) {
            QCOMPARE(p.dm.Misure.state(), db::Dataset::Edit);
            QVERIFY(measures->Cards->cardEditor(0)->toPlainText().isEmpty());
        }
    }

    // The PC list is by inventory code whatever order the database returns; the connections keep it.
    void gridOrders()
    {
        Program p;
        // The two codes sort to the two ends of the list but are added with the last one first, so
        // the dataset's order can differ from the sorted one, as the check below requires.
        p.execute({"insert into PC (PROJECT_ID, CODICE, TIPO, OS) select ID, 'ZZ-9', 'Portatile', 'Linux' "
                   "from PROJECTS",
                   "insert into PC (PROJECT_ID, CODICE, TIPO, OS) select ID, '00-1', 'Desktop', 'Linux' "
                   "from PROJECTS"});
        QVERIFY(p.w().goToPage(6));
        QStringList stored;
        // The codes in the dataset's row order.
        for (int row = 0; row < p.dm.PC.recordCount(); ++row)
            stored << p.dm.PC.value(row, p.dm.PC.fieldIndex("CODICE")).toString();
        QStringList sorted = stored;
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
        QVERIFY(stored != sorted);
        // The grid shows the codes sorted whatever the dataset's order, and column 1 is titled
        // with the operating system label.
        QCOMPARE(gridColumn(p.form<PCPage>(TWinMain::PagePC)->ElencoPC, 0), sorted);
        QCOMPARE(
            p.form<PCPage>(TWinMain::PagePC)->ElencoPC->model()->headerData(1, Qt::Horizontal).toString(),
            QStringLiteral("Sistema operativo installato"));

        // The connections grid must keep exactly the dataset's order, with no sorting of its own.
        QVERIFY(p.w().goToPage(7));
        QStringList connections;
        for (int row = 0; row < p.dm.Connessioni.recordCount(); ++row)
            connections << p.dm.Connessioni.value(row, p.dm.Connessioni.fieldIndex("CONNESSIONE")).toString();
        QCOMPARE(gridColumn(p.form<ConnectivityPage>(TWinMain::PageConnettivita)->ElencoConnessioni, 0),
                 connections);
    }

    void provinciaHoldsThree_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("dataset");
        QTest::addRow("company") << 1 << "Anagrafica";
        QTest::addRow("person") << 2 << "Figure";
    }
    void provinciaHoldsThree()
    {
        QFETCH(int, page);
        QFETCH(QString, dataset);
        Program p;
        QVERIFY(p.w().goToPage(page));
        auto* provincia = p.form(page)->findChild<widgets::DBTextEdit*>("Provincia");
        QVERIFY(provincia);
        provincia->setFocus();
        provincia->selectAll();
        // selectAll() makes the typing replace the stored value; of "VEXYZ" only three letters are
        // kept, both in the editor and in the dataset field.
        Program::type(QStringLiteral("VEXYZ"));
        QCOMPARE(provincia->text(), QStringLiteral("VEX"));
        // The dataset is chosen by page, and the name check confirms it matches the data row.
        db::Dataset* d = page == 1 ? &p.dm.Anagrafica : &p.dm.Figure;
        QCOMPARE(d->name(), dataset);
        QCOMPARE(d->fieldByName("PROVINCIA").asString(), QStringLiteral("VEX"));
        QVERIFY(MessageBox::history().isEmpty());
    }

    // Bold labels are exactly those of the columns that must be filled; both the texts and the data
    // layer's rule are checked.
    void boldLabels_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("bold");
        QTest::addRow("company") << 1
                                 << QStringList{"Anno di riferimento D.P.S.",
                                                "Data di Emissione",
                                                "Ragione Sociale",
                                                "Indirizzo",
                                                "C.a.p.",
                                                "Località",
                                                "Provincia",
                                                "Titolare"};
        QTest::addRow("staff") << 2 << QStringList{"Cognome e Nome",  "Incarico", "Luogo di Nascita",
                                                   "Data di Nascita", "User ID",  "Password"};
        QTest::addRow("structures") << 3
                                    << QStringList{"Descrizione struttura", "Descrizione delle attività",
                                                   "Compiti assegnati alla struttura"};
        QTest::addRow("assignments") << 4
                                     << QStringList{"Cognome e Nome Incaricato / Addetto",
                                                    "Struttura di riferimento", "Strumenti utilizzati"};
        QTest::addRow("processing") << 5
                                    << QStringList{"Finalità perseguita o attività svolta",
                                                   "Categorie di interessati",
                                                   "Natura dei dati",
                                                   "Struttura di riferimento",
                                                   "Altre strutture che concorrono al trattamento",
                                                   "Descrizione degli strumenti utilizzati"};
        QTest::addRow("pc") << 6
                            << QStringList{"Codice Inventariale", "Sistema operativo installato",
                                           "Tipo di personal computer"};
        QTest::addRow("connectivity")
            << 7 << QStringList{"Connettività", "Descrizione dell'apparecchiatura per la connessione",
                                "Provider utilizzato per la connessione"};
    }
    void boldLabels()
    {
        QFETCH(int, page);
        QFETCH(QStringList, bold);
        Program p;
        QVERIFY(p.w().goToPage(page));
        QStringList shownBold;
        // Only labels with a buddy are checked. Bold texts are gathered in the order findChildren
        // returns them, so the expected list must follow that order.
        for (QLabel* label : p.form(page)->findChildren<QLabel*>()) {
            if (!label->buddy())
                continue;
            if (label->font().bold())
                shownBold << label->text();
            // The buddy's dataset must be active and must hold the column, so every labelled
            // editor is bound to a real field.
            const auto [dataset, field] = fieldOf(label->buddy());
            QVERIFY2(dataset && dataset->isActive(), qPrintable(label->text()));
            const int index = dataset->fieldIndex(field);
            QVERIFY2(index >= 0, qPrintable(field));
            // a required field's label is bold; the equipment pages make optional ones bold too
            QVERIFY2(!dataset->fieldDef(index).required || label->font().bold(), qPrintable(label->text()));
        }
        QCOMPARE(shownBold, bold);
        // Section headings, labels named "Section", must be bold and drawn in the orange text
        // colour.
        for (QLabel* section : p.form(page)->findChildren<QLabel*>("Section")) {
            QVERIFY(section->font().bold());
            QCOMPARE(section->palette().color(QPalette::WindowText), QColor(255, 96, 0));
        }
    }

    // Tab walks each page's editors in their order, then the buttons; Shift+Tab from the first editor
    // reaches the navigator.
    void tabOrder_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("order");
        QTest::addRow("company") << 1 << QStringList{"AnnoDps",  "Emissione",           "RagSoc",
                                                     "RagSoc2",  "Indirizzo",           "Cap",
                                                     "Localita", "Provincia",           "Piva",
                                                     "Cf",       "cxDBLookupComboBox1", "Note"};
        QTest::addRow("staff") << 2 << QStringList{"RagSoc",      "cxDBLookupComboBox7", "LuogoNascita",
                                                   "DataNascita", "Indirizzo",           "Cap",
                                                   "Localita",    "Provincia",           "UserId",
                                                   "Password",    "ElencoPersonale"};
        QTest::addRow("structures") << 3
                                    << QStringList{"Struttura", "DatiTrattati", "Compiti", "ElencoStrutture"};
        QTest::addRow("assignments") << 4
                                     << QStringList{"cxDBLookupComboBox2", "cxDBLookupComboBox3", "Strumenti",
                                                    "RespAggiuntiva", "ElencoAssegnazioni"};
        QTest::addRow("processing") << 5 << QStringList{"Finalita",
                                                        "Interessati",
                                                        "cxDBLookupComboBox4",
                                                        "cxDBLookupComboBox5",
                                                        "cxDBLookupComboBox6",
                                                        "Strumenti",
                                                        "ElencoTrattamenti"};
        QTest::addRow("pc") << 6 << QStringList{"Codice", "Os", "Tipo", "Sw", "Connessione", "ElencoPC"};
        QTest::addRow("connectivity")
            << 7 << QStringList{"Connessione", "Apparecchio", "Provider", "ElencoConnessioni"};
        // Measure pages: one stop per card.
        QTest::addRow("measures") << 8 << QStringList{};
        QTest::addRow("procedural measures") << 12 << QStringList{};
    }
    void tabOrder()
    {
        QFETCH(int, page);
        QFETCH(QStringList, order);
        Program p;
        QVERIFY(p.w().goToPage(page));
        // On measure pages card editors are named by position as "card<i>"; other widgets are
        // named by objectName, and no focus reads "nothing".
        const auto name = [&](QWidget* w) -> QString {
            if (page >= TWinMain::PageMisureElettroniche) {
                const widgets::DBCardList* cards = p.form<MeasurePage>(page)->Cards;
                for (int i = 0; i < cards->cardCount(); ++i)
                    if (cards->cardEditor(i) == w)
                        return QStringLiteral("card%1").arg(i);
            }
            return w ? w->objectName() : QStringLiteral("nothing");
        };
        // Measure rows list no editors: the order becomes card0 up to the last card, and at least
        // two cards are required.
        if (order.isEmpty()) {
            const int cards = p.form<MeasurePage>(page)->Cards->cardCount();
            QVERIFY(cards > 1);
            for (int i = 0; i < cards; ++i)
                order << QStringLiteral("card%1").arg(i);
        }
        // After the last editor Tab must reach the previous and next buttons.
        order << "PrevBtn"
              << "NextBtn";
        // The first entry is the widget focused on entering the page, so the initial focus is
        // checked too; Tab is pressed until the list is as long as the expected one.
        QStringList visited{name(Program::focus())};
        while (visited.size() < order.size()) {
            Program::press(Qt::Key_Tab);
            visited << name(Program::focus());
        }
        QCOMPARE(visited, order);
        if (page == TWinMain::PageDatiPrincipali)
            return; // no navigator there
        // From the first control, Shift+Tab must land on the navigator.
        p.form(page)->firstControl()->setFocus();
        Program::press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(name(Program::focus()), QStringLiteral("DBNav"));
    }

    // The whole wizard filled on the keyboard alone: typing, Tab, the navigator through Shift+Tab, arrows
    // and Space, the first letters in the drop-downs, F3 to move on.
    void keyboardWalk()
    {
        Program p = firstRun();
        // The first F3 enters page 1. The entries fill year, date and name, skip the second name,
        // and fill address, post code, town and province, leaving the titolare at its default.
        p.key(Qt::Key_F3);
        typeAndTab({"2026", "01022026", "Studio Riva", "", "Via Garibaldi 12", "36100", "Vicenza", "VI"});
        p.key(Qt::Key_F3);
        QCOMPARE(p.w().currentPage(), 2);

        pressNav(DBNav::Insert);
        Program::type(QStringLiteral("Rossi Anna"));
        Program::press(Qt::Key_Tab);
        // The first letters pick the role; it is checked at the end as the upper-case role name.
        Program::type(QStringLiteral("cust"));
        Program::press(Qt::Key_Tab);
        typeAndTab({"Vicenza", "02041980", "", "", "", "", "arossi"});
        Program::type(QStringLiteral("segreta"));
        p.key(Qt::Key_F3);
        QCOMPARE(p.w().currentPage(), 3);

        pressNav(DBNav::Insert);
        typeAndTab({"Segreteria", "Anagrafiche dei pazienti"});
        Program::type(QStringLiteral("Accettazione e appuntamenti"));
        p.key(Qt::Key_F3);
        QCOMPARE(p.w().currentPage(), 4);

        pressNav(DBNav::Insert);
        // On page 4 the prefixes pick the person and the structure in the two drop-downs, then the
        // tools are typed.
        typeAndTab({"Ross", "Seg"});
        Program::type(QStringLiteral("Computer della segreteria"));
        p.key(Qt::Key_F3);
        QCOMPARE(p.w().currentPage(), 5);

        pressNav(DBNav::Insert);
        // On page 5 the same structure prefix is typed in both structure boxes, so STRUTTURA_ID
        // and CONCORRENTI_ID name the same structure, as the join below requires.
        typeAndTab({"Gestione appuntamenti", "Pazienti", "Dati", "Seg", "Seg"});
        Program::type(QStringLiteral("Agenda elettronica"));
        p.key(Qt::Key_F3);
        QCOMPARE(p.w().currentPage(), 6);

        pressNav(DBNav::Insert);
        // Code, operating system, type and software are filled, and the connection is typed last
        // before F3.
        typeAndTab({"PC-01", "Linux", "Desktop", "Suite per ufficio"});
        Program::type(QStringLiteral("ADSL"));
        p.key(Qt::Key_F3);
        QCOMPARE(p.w().currentPage(), 7);

        pressNav(DBNav::Insert);
        typeAndTab({"ADSL", "Router"});
        Program::type(QStringLiteral("Fornitore locale"));
        p.key(Qt::Key_F3);
        QCOMPARE(p.w().currentPage(), 8);

        // The first card completed and saved by moving to the next, then a new one added with the navigator
        // and saved by moving back to the card before it.
        const widgets::DBCardList* cards = p.form<MeasurePage>(TWinMain::PageMisureElettroniche)->Cards;
        // Entering page 8 focuses the first card; Tab to the next card posts the edit, leaving the
        // dataset in Browse.
        QCOMPARE(Program::focus(), cards->cardEditor(0));
        const int firstId = p.dm.Misure.fieldByName("ID").asInteger();
        Program::press(Qt::Key_End, Qt::ControlModifier);
        Program::type(QStringLiteral(" Verificato."));
        Program::press(Qt::Key_Tab);
        QCOMPARE(p.dm.Misure.state(), db::Dataset::Browse);
        // The new card is focused after Insert; Shift+Tab back to the card before posts it too.
        pressNav(DBNav::Insert);
        const int added = cards->cardCount() - 1;
        QCOMPARE(Program::focus(), cards->cardEditor(added));
        Program::type(QStringLiteral("Cifratura dei portatili."));
        Program::press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(p.dm.Misure.state(), db::Dataset::Browse);
        // Pages 9 through 13 are passed with F3, and no message appears along the whole walk.
        for (int page = 9; page <= 13; ++page) {
            p.key(Qt::Key_F3);
            QCOMPARE(p.w().currentPage(), page);
        }
        QVERIFY2(MessageBox::history().isEmpty(), qPrintable(p.lastMessage()));

        // The date typed as "01022026" is stored as 2026-02-01, which the concatenation shows.
        QCOMPARE(p.committedValue("select RAGSOC || '/' || PROVINCIA || '/' || EMISSIONE from ANAGRAFICA")
                     .toString(),
                 QStringLiteral("Studio Riva/VI/2026-02-01"));
        QCOMPARE(p.committedValue("select i.INCARICO from FIGURE f join INCARICHI i on i.ID = f.INCARICO_ID "
                                  "where f.RAGSOC = 'Rossi Anna' and f.DATA_NASCITA = '1980-04-02'")
                     .toString(),
                 QStringLiteral("CUSTODE DELLE PASSWORD"));
        QCOMPARE(p.committedValue("select count(*) from PERSONE p join FIGURE f on f.ID = p.FIGURA_ID "
                                  "join STRUTTURE s on s.ID = p.STRUTTURA_ID "
                                  "where f.RAGSOC = 'Rossi Anna' and s.STRUTTURA = 'Segreteria'")
                     .toInt(),
                 1);
        QCOMPARE(
            p.committedValue("select count(*) from TRATTAMENTO t join STRUTTURE s on s.ID = t.STRUTTURA_ID "
                             "and s.ID = t.CONCORRENTI_ID where t.NATURA_ID is not null")
                .toInt(),
            1);
        QCOMPARE(p.committedValue("select CODICE || '/' || OS || '/' || CONNESSIONE from PC").toString(),
                 QStringLiteral("PC-01/Linux/ADSL"));
        QCOMPARE(p.committedValue("select PROVIDER from CONNETTIVITA").toString(),
                 QStringLiteral("Fornitore locale"));
        QVERIFY(p.committedValue(
                     QStringLiteral("select MISURA from MISURE_ELETTRONICHE where ID = %1").arg(firstId))
                    .toString()
                    .endsWith(QLatin1String(" Verificato.")));
        // The card added last is the highest ORDINE of the ELETTRONICA kind.
        QCOMPARE(
            p.committedValue("select MISURA from MISURE_ELETTRONICHE where TIPO = 'ELETTRONICA' and ORDINE = "
                             "(select max(ORDINE) from MISURE_ELETTRONICHE where TIPO = 'ELETTRONICA')")
                .toString(),
            QStringLiteral("Cifratura dei portatili."));
    }

    // The help icon beside the password shows the credentials' help until the next page change.
    void helpIcon()
    {
        Program p;
        QVERIFY(p.w().goToPage(2));
        HelpIcon* icon = p.form<StaffPage>(TWinMain::PagePersonale)->Image1;
        // The icon is 24 by 24 with a pointing-hand cursor; the help view starts on DEFHELP and
        // shows UID after a click.
        QCOMPARE(icon->size(), QSize(24, 24));
        QCOMPARE(icon->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(p.child<HelpView>("Help")->resourceName(), QStringLiteral("DEFHELP"));
        QTest::mouseClick(icon, Qt::LeftButton);
        QCOMPARE(p.child<HelpView>("Help")->resourceName(), QStringLiteral("UID"));
    }

    // Every grid of the pages shows its column titles whole: the page has the room ("ruttura di riferime"
    // and "dice Inventari" were cut at both ends). The longest nature of the data shows whole in its box.
    void titlesAndNaturesShowWhole_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("grid");
        QTest::addRow("staff") << int(TWinMain::PagePersonale) << "ElencoPersonale";
        QTest::addRow("structures") << int(TWinMain::PageStruttura) << "ElencoStrutture";
        QTest::addRow("assignments") << int(TWinMain::PageAssegnazione) << "ElencoAssegnazioni";
        QTest::addRow("processing") << int(TWinMain::PageTrattamenti) << "ElencoTrattamenti";
        QTest::addRow("PCs") << int(TWinMain::PagePC) << "ElencoPC";
        QTest::addRow("connections") << int(TWinMain::PageConnettivita) << "ElencoConnessioni";
    }
    void titlesAndNaturesShowWhole()
    {
        QFETCH(int, page);
        QFETCH(QString, grid);
        Program p;
        QVERIFY(p.w().goToPage(page));
        const auto* list = p.form(page)->findChild<widgets::DBGrid*>(grid);
        QVERIFY(list && list->isVisible());
        int shown = 0;
        // Hidden columns are skipped; for each shown one, the title the header draws must equal
        // the model's full title, and at least three columns must be shown.
        for (int i = 0; i < list->model()->columnCount(); ++i) {
            if (list->isColumnHidden(i))
                continue;
            ++shown;
            QCOMPARE(list->header()->shownTitle(i), list->model()->headerData(i, Qt::Horizontal).toString());
        }
        QVERIFY(shown >= 3);
        // Only the processing page goes on to check the nature box.
        if (page != TWinMain::PageTrattamenti)
            return;
        DBLookupComboBox* box = p.form<ProcessingPage>(TWinMain::PageTrattamenti)->cxDBLookupComboBox4;
        // The room is the width of the edit field that the style computes for this box, using an
        // option built from the box and its editable flag.
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        const int room = box->style()
                             ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box)
                             .width();
        const QStringList natures = listTexts(box);
        // That nature must be in the list, and every nature's text width must fit within the room.
        QVERIFY(natures.contains("Dati idonei a rivelare lo stato di salute"));
        for (const QString& nature : natures)
            QVERIFY2(box->fontMetrics().horizontalAdvance(nature) <= room, qPrintable(nature));
    }

    // What can be typed into looks so: its text stands out from the field (at least the 4.5:1 contrast
    // asked of normal text) and differs from the text of a disabled field. The mid grey that the
    // credentials had read as disabled.
    void editorsLookEditable()
    {
        // Each channel from 0 to 1 is linearised (v/12.92 up to 0.03928, otherwise
        // ((v+0.055)/1.055)^2.4) and the channels are weighted 0.2126, 0.7152 and 0.0722; black
        // gives 0 and white gives 1.
        const auto luminance = [](const QColor& c) {
            const auto channel = [](float v) {
                return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
            };
            return 0.2126f * channel(c.redF()) + 0.7152f * channel(c.greenF()) + 0.0722f * channel(c.blueF());
        };
        // The ratio of the lighter plus 0.05 to the darker plus 0.05, from 1 to 21; black on white
        // gives 1.05/0.05 = 21.
        const auto contrast = [&](const QColor& a, const QColor& b) {
            const float la = luminance(a);
            const float lb = luminance(b);
            return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
        };
        Program p;
        QStringList checked;
        // On pages 1 to 12, every visible, enabled and writable line edit needs a contrast of at
        // least 4.5 between active text and base, and a text colour that differs from the disabled
        // one.
        for (int page = 1; page <= 12; ++page) {
            QVERIFY(p.w().goToPage(page));
            for (const QLineEdit* edit : p.form(page)->findChildren<QLineEdit*>()) {
                if (!edit->isVisible() || !edit->isEnabled() || edit->isReadOnly())
                    continue;
                checked << edit->objectName();
                const QPalette& colours = edit->palette();
                const QColor text = colours.color(QPalette::Active, QPalette::Text);
                const QString where = QStringLiteral("page %1, %2")
                                          .arg(page)
                                          .arg(edit->parentWidget()->objectName() + "/" + edit->objectName());
                QVERIFY2(contrast(text, colours.color(QPalette::Active, QPalette::Base)) >= 4.5f,
                         qPrintable(where + ": " + text.name()));
                QVERIFY2(text != colours.color(QPalette::Disabled, QPalette::Text), qPrintable(where));
            }
        }
        // The credentials are among the fields checked.
        QVERIFY(checked.contains(QStringLiteral("UserId")) && checked.contains(QStringLiteral("Password")));
    }

    // The measure pages: list colour, card size, note under the list.
    void measurePages_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("noteStart");
        QTest::addColumn<int>("noteWidth");
        // Each row gives the page's list colour and the start and width of its note; an empty
        // start means the page has no note.
        QTest::addRow("electronic") << 8 << QColor(0xFF, 0x80, 0x00) << "Le misure di carattere elettronico"
                                    << 553;
        QTest::addRow("password") << 9 << QColor(0x7A, 0x96, 0xDF) << "La password è un elemento" << 557;
        QTest::addRow("tools") << 10 << QColor(0x1C, 0x8E, 0x0F) << "" << 0;
        QTest::addRow("physical") << 11 << QColor(0xEF, 0xEE, 0xB8) << "" << 0;
        QTest::addRow("procedural") << 12 << QColor(0xB7, 0xF0, 0xF0) << "" << 0;
    }
    void measurePages()
    {
        QFETCH(int, page);
        QFETCH(QColor, color);
        QFETCH(QString, noteStart);
        QFETCH(int, noteWidth);
        Program p;
        QVERIFY(p.w().goToPage(page));
        const MeasurePage* measures = p.form<MeasurePage>(page);
        QCOMPARE(measures->Cards->listColor(), color);
        // The card list and card sizes are the same on every measure page.
        QCOMPARE(measures->Cards->size(), QSize(557, 322));
        QCOMPARE(measures->Cards->cardSize(), QSize(540, 107));
        QCOMPARE(measures->Note != nullptr, !noteStart.isEmpty());
        if (measures->Note) {
            QVERIFY(measures->Note->text().startsWith(noteStart));
            QCOMPARE(measures->Note->width(), noteWidth);
            QVERIFY(measures->Note->isVisible());
            // Every wrapped line of the note shows: none is cut at the top or the bottom.
            QVERIFY2(measures->Note->height() >= measures->Note->heightForWidth(noteWidth),
                     qPrintable(QString::number(measures->Note->height())));
        }
        // Entering the page focuses the first card. Across the measure pages from
        // PageMisureElettroniche to PageContromisureProcedurali, only the page shown has cards, as
        // many as Misure holds; the others have none.
        QCOMPARE(Program::focus(), measures->Cards->cardEditor(0));
        // Only the page shown follows the shared dataset.
        for (int other = TWinMain::PageMisureElettroniche; other <= TWinMain::PageContromisureProcedurali;
             ++other)
            QCOMPARE(p.form<MeasurePage>(other)->Cards->cardCount(),
                     other == page ? p.dm.Misure.recordCount() : 0);
    }
};

// QTEST_MAIN supplies main() and runs each private slot, the data-driven ones once per row.
QTEST_MAIN(TestPages)
#include "TestPages.moc"
