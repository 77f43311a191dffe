/*
 * Tests the data-aware editors: the text edit, date and date-time edits, memo, check box and
 * choice box, each bound through a DataSource to one field of a data module dataset. It also tests
 * the navigator's posting of a detail and the introduction label. The tests type, click and press
 * keys, then compare three places: the widget's text, the dataset's field value and state, and the
 * value committed to the database file. retype and play script key and click input on a QLineEdit.
 * Host places editors in a shown, active window for the tests that depend on focus, Tab or click
 * positions. The MessageBox history shows whether a step raised an error.
 */
#include "WidgetFixture.h"
#include "widgets/DBCheckBox.h"
#include "widgets/DBChoiceBox.h"
#include "widgets/DBDateEdit.h"
#include "widgets/DBDateTimeEdit.h"
#include "widgets/DBMemo.h"
#include "widgets/DBNav.h"
#include "widgets/DBTextEdit.h"
#include "widgets/DataSource.h"
#include "widgets/DateEdit.h"
#include "widgets/IntroLabel.h"

#include "support/ClickAt.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

using widgets::DataSource;

namespace {

// selectAll then Backspace empties the editor first, so the typed text replaces the whole value;
// with an empty text it only empties the field.
void retype(QLineEdit& edit, const QString& text)
{
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClicks(&edit, text);
}

// Runs steps on a date editor: "type:DIGITS", "click:POSITION", "home", "right", "Backspace" or "Delete".
// The separators are narrow: a click is aimed at a digit's side of them, the arrows reach them.
void play(QLineEdit& edit, const QStringList& steps)
{
    // mid(5) and mid(6) drop the "type:" and "click:" prefixes; any other unknown step fails the
    // test, naming the step.
    for (const QString& step : steps) {
        if (step.startsWith("type:"))
            QTest::keyClicks(&edit, step.mid(5));
        else if (step.startsWith("click:"))
            clickAt(edit, step.mid(6).toInt());
        else if (step == "home")
            QTest::keyClick(&edit, Qt::Key_Home);
        else if (step == "right")
            QTest::keyClick(&edit, Qt::Key_Right);
        else if (step == "Backspace")
            QTest::keyClick(&edit, Qt::Key_Backspace);
        else if (step == "Delete")
            QTest::keyClick(&edit, Qt::Key_Delete);
        else
            QFAIL(qPrintable("unknown step " + step));
    }
}

// A shown window, so that focus and Tab behave as for the user.
struct Host
{
    Host()
    {
        window.setLayout(new QVBoxLayout);
        window.resize(400, 300);
    }
    // addWidget reparents the widget to the window, which then deletes it, so tests can pass raw
    // new pointers.
    template <typename W> W* add(W* widget)
    {
        window.layout()->addWidget(widget);
        return widget;
    }
    void show()
    {
        window.show();
        // The window is made active and waited for before a test sets focus. On failure QVERIFY
        // returns from show() only and marks the test failed.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    QWidget window;
};

} // namespace

class TestDataEditors : public QObject
{
    Q_OBJECT
private slots:
    // Typing puts Figure into Edit with the whole new text at once, while the file keeps the old
    // text until the post. moveTo(1) is the person the query finds as ID 102.
    void typingEditsTheRowAndPostStoresIt()
    {
        WidgetFixture f;
        DataSource ds(&f.dm.Figure);
        widgets::DBTextEdit edit(&ds, "RAGSOC");
        f.dm.Figure.moveTo(1);
        QCOMPARE(edit.text(), QString("Rag. Ferrandi Marta"));
        QCOMPARE(f.dm.Figure.state(), db::Dataset::Browse);

        QTest::keyClicks(&edit, " Luisa");
        QCOMPARE(f.dm.Figure.state(), db::Dataset::Edit);
        QCOMPARE(f.dm.Figure.fieldByName("RAGSOC").asString(), QString("Rag. Ferrandi Marta Luisa"));
        // Nothing reaches the file before the post.
        QCOMPARE(f.committedValue("select RAGSOC from FIGURE where ID = 102").toString(),
                 QString("Rag. Ferrandi Marta"));
        f.dm.Figure.post(); // the data module commits each post of a person
        QCOMPARE(f.committedValue("select RAGSOC from FIGURE where ID = 102").toString(),
                 QString("Rag. Ferrandi Marta Luisa"));
        QCOMPARE(edit.text(), QString("Rag. Ferrandi Marta Luisa"));
    }

    // Moving the master posts the pending edit of its details. A refusal is reported from inside the
    // master's signal: one box, and everything after the detail on that signal still follows the master (a
    // refusal that unwound through the signal left the master's own editors on the row it had left). The
    // detail keeps its edit, and the next actions work: completed, it posts into its own project.
    void masterMoveWithARefusedDetailPost()
    {
        WidgetFixture f;
        {
            // A second project is inserted and committed so the master has a row to move to; the
            // refresh makes Projects list both rows.
            db::Query second(&f.dm.DefTR);
            second.setSql("insert into PROJECTS (ID, NICK, NAME) values (2, 'altro', 'Secondo progetto')");
            second.execute();
            f.dm.DefTR.commitRetaining();
        }
        f.dm.Projects.refresh();
        QCOMPARE(f.dm.Projects.recordCount(), 2);
        DataSource projects(&f.dm.Projects);
        widgets::DBTextEdit name(&projects, "NAME");
        DBNav nav;
        nav.setDataSource(&f.dm.Projects);
        const QString firstName = name.text();
        db::Dataset& figure = f.dm.Figure;
        const int persons = figure.recordCount();

        // The appended person has only RAGSOC, so the post set off by the master's move is refused
        // for the fields still empty.
        figure.append();
        figure.fieldByName("RAGSOC").setAsString("Sig.ra Nuova Persona");
        nav.click(DBNav::Next);
        QCOMPARE(f.dm.Projects.currentRow(), 1);
        QCOMPARE(name.text(), QString("Secondo progetto"));
        QCOMPARE(core::MessageBox::history().size(), 1);
        QVERIFY2(f.lastMessage().contains("deve essere compilato"), qPrintable(f.lastMessage()));
        QCOMPARE(figure.state(), db::Dataset::Insert);

        // With every required field filled, the post succeeds. Moving back then shows the first
        // project's name, the person count grows by one, and no second message appears.
        figure.fieldByName("USERID").setAsString("nuova");
        figure.fieldByName("PASSWORD").setAsString("segreta");
        figure.fieldByName("LUOGO_NASCITA").setAsString("Padova");
        figure.fieldByName("DATA_NASCITA").setAsDate(QDate(1990, 5, 4));
        figure.fieldByName("INCARICO_ID").setAsInteger(56);
        figure.post();
        nav.click(DBNav::Prior);
        QCOMPARE(name.text(), firstName);
        QCOMPARE(figure.recordCount(), persons + 1);
        QCOMPARE(core::MessageBox::history().size(), 1);
    }

    // Two editors on one field share the row buffer: retyping one shows at once in the other, and
    // cancel returns both to the stored text.
    void followsTheCurrentRowOtherEditorsAndTheDatasetsState()
    {
        WidgetFixture f;
        DataSource ds(&f.dm.Figure);
        widgets::DBTextEdit edit(&ds, "LUOGO_NASCITA");
        widgets::DBTextEdit other(&ds, "LUOGO_NASCITA");
        QCOMPARE(edit.text(), QString("Treviso (TV)"));
        f.dm.Figure.moveTo(3);
        QCOMPARE(edit.text(), QString("Padova (PD)"));

        retype(other, "Vicenza (VI)");
        QCOMPARE(edit.text(), QString("Vicenza (VI)"));
        f.dm.Figure.cancel();
        QCOMPARE(edit.text(), QString("Padova (PD)"));
        QCOMPARE(other.text(), QString("Padova (PD)"));

        // While closed, the editor is empty and read-only and ignores typing; reopening makes it
        // editable again on the first row.
        f.dm.Figure.close();
        QCOMPARE(edit.text(), QString());
        QVERIFY(edit.isReadOnly());
        QTest::keyClicks(&edit, "x");
        QCOMPARE(edit.text(), QString());
        f.dm.Figure.open();
        QVERIFY(!edit.isReadOnly());
        QCOMPARE(edit.text(), QString("Treviso (TV)"));

        // Pointing the data source at another dataset rebinds the editor.
        f.dm.titolari.last();
        ds.setDataset(&f.dm.titolari);
        QCOMPARE(edit.text(), QString("Pordenone (PN)"));
        ds.setDataset(nullptr);
        QCOMPARE(edit.text(), QString());
        QVERIFY(edit.isReadOnly());
    }

    // Each column's length caps what typing can enter: PROVINCIA takes 3 characters, CAP 8 and
    // ANNO_DPS 4, while a CF of 16 characters fits whole.
    void typingStopsAtTheColumnsLength_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::addRow("Provincia") << "PROVINCIA"
                                   << "TVX9"
                                   << "TVX";
        QTest::addRow("C.a.p.") << "CAP"
                                << "3110012345"
                                << "31100123";
        QTest::addRow("year") << "ANNO_DPS"
                              << "20251"
                              << "2025";
        QTest::addRow("within the length") << "CF"
                                           << "BLLMRC70A01L407X"
                                           << "BLLMRC70A01L407X";
    }

    // Extra keys are dropped without a message, and the field holds the same shortened text as the
    // editor.
    void typingStopsAtTheColumnsLength()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        WidgetFixture f;
        DataSource ds(&f.dm.Anagrafica);
        widgets::DBTextEdit edit(&ds, field);
        retype(edit, typed);
        QCOMPARE(edit.text(), expected);
        QCOMPARE(f.dm.Anagrafica.fieldByName(field).asString(), expected);
        QVERIFY(core::MessageBox::history().isEmpty());
    }

    // Emptying the text stores NULL, not an empty string, and NULL is what reaches the file after
    // post and commitRetaining.
    void emptiedTextIsStoredAsNull()
    {
        WidgetFixture f;
        DataSource ds(&f.dm.Anagrafica);
        widgets::DBTextEdit edit(&ds, "RAGSOC2");
        QVERIFY(!edit.text().isEmpty());
        retype(edit, "");
        QVERIFY(f.dm.Anagrafica.fieldByName("RAGSOC2").isNull());
        f.dm.Anagrafica.post();
        f.dm.DefTR.commitRetaining();
        QVERIFY(f.committedValue("select RAGSOC2 from ANAGRAFICA").isNull());
    }

    // The refused character raises a message naming the field's caption, and both the editor and
    // the field keep the stored text.
    void refusedTextIsReportedAndTheStoredValueShown()
    {
        WidgetFixture f;
        DataSource ds(&f.dm.Figure);
        widgets::DBTextEdit edit(&ds, "RAGSOC");
        const QString stored = edit.text();
        // The character arrives through a raw KeyPress, so it does not need to be on any keyboard
        // layout.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x0141)));
        QApplication::sendEvent(&edit, &press); // a letter that Windows-1252 cannot hold
        QVERIFY2(f.lastMessage().contains("Cognome e Nome"), qPrintable(f.lastMessage()));
        QCOMPARE(edit.text(), stored);
        QCOMPARE(f.dm.Figure.fieldByName("RAGSOC").asString(), stored);
    }

    // An empty dataset still gives a writable editor: the first key inserts a row, so recordCount
    // is already 1 while the state is Insert.
    void typingIntoAnEmptyDatasetStartsARow()
    {
        WidgetFixture f(true); // a new user database: no company row yet
        QVERIFY(f.dm.Anagrafica.isEmpty());
        DataSource ds(&f.dm.Anagrafica);
        widgets::DBTextEdit edit(&ds, "RAGSOC");
        QVERIFY(!edit.isReadOnly());
        QTest::keyClicks(&edit, "Bellin Serramenti srl");
        QCOMPARE(f.dm.Anagrafica.state(), db::Dataset::Insert);
        QCOMPARE(f.dm.Anagrafica.recordCount(), 1);
        QCOMPARE(f.dm.Anagrafica.fieldByName("RAGSOC").asString(), QString("Bellin Serramenti srl"));
        // The insert rule ran: the row belongs to the project and names the default titolare.
        QCOMPARE(f.dm.Anagrafica.fieldByName("PROJECT_ID").asInteger(), 1);
        QCOMPARE(f.dm.Anagrafica.fieldByName("TITOLARE_ID").asInteger(), f.dm.DefaultTitolareId);
    }

    // A full eight-digit date is stored at once, and an emptied editor stores NULL. Four of eight
    // digits after clearing leave the field NULL, and Enter shows no date.
    void typedDates_data()
    {
        QTest::addColumn<bool>("clearFirst");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("stored"); // invalid: NULL
        QTest::addColumn<QDate>("shownAfterEnter");
        QTest::addRow("a new date") << true << "15032024" << QDate(2024, 3, 15) << QDate(2024, 3, 15);
        QTest::addRow("emptied") << true << "" << QDate() << QDate();
        QTest::addRow("half typed") << true << "1503" << QDate() << QDate();
        // Over "14/05/1961": "31/05/1961" is written, "31/02/1961" is not.
        QTest::addRow("impossible day") << false << "3102" << QDate(1961, 5, 31) << QDate(1961, 5, 31);
    }

    void typedDates()
    {
        QFETCH(bool, clearFirst);
        QFETCH(QString, typed);
        QFETCH(QDate, stored);
        QFETCH(QDate, shownAfterEnter);
        WidgetFixture f;
        DataSource ds(&f.dm.Figure);
        widgets::DBDateEdit edit(&ds, "DATA_NASCITA");
        QCOMPARE(edit.date(), QDate(1961, 5, 14));
        // clearFirst empties the editor with selectAll and Delete; otherwise the cursor goes to
        // the start and the digits type over the old date.
        if (clearFirst) {
            edit.selectAll();
            QTest::keyClick(&edit, Qt::Key_Delete);
        } else {
            edit.home(false);
        }
        QTest::keyClicks(&edit, typed);
        // Even an emptied or half-typed date puts the dataset into Edit.
        QCOMPARE(f.dm.Figure.state(), db::Dataset::Edit);
        QCOMPARE(f.dm.Figure.fieldByName("DATA_NASCITA").asDate(), stored);
        QCOMPARE(f.dm.Figure.fieldByName("DATA_NASCITA").isNull(), !stored.isValid());
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(edit.date(), shownAfterEnter);
        QVERIFY(core::MessageBox::history().isEmpty());
    }

    // A new user clicked into the empty "Data di Emissione" and typed the date: the digits went where the
    // click was ("__/__/_010") and the post was refused as if the date were missing.
    void aDateTypedAfterAClickIntoTheEmptyEditor_data()
    {
        QTest::addColumn<bool>("company"); // "Data di Emissione", else "Data di Nascita"
        QTest::addColumn<int>("click");
        QTest::addRow("issue date, click in the middle") << true << 5;
        QTest::addRow("issue date, click at the end") << true << 10;
        QTest::addRow("birth date, click in the year") << false << 7;
        QTest::addRow("birth date, click at the start") << false << 0;
    }
    // Click positions 0, 5, 7 and 10 hit the start, the middle, the year and the end of dd/mm/yyyy
    // in an empty editor. Each must leave the cursor at 0, so eight digits fill the date in order
    // and the post is accepted.
    void aDateTypedAfterAClickIntoTheEmptyEditor()
    {
        QFETCH(bool, company);
        QFETCH(int, click);
        WidgetFixture f;
        db::Dataset& dataset = company ? f.dm.Anagrafica : f.dm.Figure;
        const QString field = company ? "EMISSIONE" : "DATA_NASCITA";
        DataSource ds(&dataset);
        Host host;
        auto* edit = host.add(new widgets::DBDateEdit(&ds, field));
        host.show();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QVERIFY(dataset.fieldByName(field).isNull());

        clickAt(*edit, click);
        QCOMPARE(edit->cursorPosition(), 0); // the cursor shows where the first digit goes
        QTest::keyClicks(edit, "01022025");
        QCOMPARE(edit->text(), QString("01/02/2025"));
        QCOMPARE(dataset.fieldByName(field).asDate(), QDate(2025, 2, 1));
        dataset.post();
        QCOMPARE(dataset.fieldByName(field).asDate(), QDate(2025, 2, 1));
        QVERIFY(core::MessageBox::history().isEmpty());
    }

    // Typing over a date that is partly there: digits fill the next free position, the separators are
    // stepped over, Backspace and Delete clear digits without leaving the cursor stuck.
    void typingOverAPartlyFilledDate_data()
    {
        QTest::addColumn<QStringList>("steps"); // on "14/05/1961", or on an emptied editor after "empty"
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QDate>("stored");
        // "010" fills 01/0, so the click at 9 falls back to the first free position, 4. Typing
        // 22025 then completes 01/02/2025.
        QTest::addRow("resumed with a click past the typed digits")
            << QStringList{"empty", "type:010", "click:9", "type:22025"} << "01/02/2025" << QDate(2025, 2, 1);
        QTest::addRow("resumed with a click at the end")
            << QStringList{"empty", "type:0102", "click:10", "type:2025"} << "01/02/2025"
            << QDate(2025, 2, 1);
        // Position 3 is just past the first slash, so 06 replaces the month 05.
        QTest::addRow("a click on a digit types over it")
            << QStringList{"click:3", "type:06"} << "14/06/1961" << QDate(1961, 6, 14);
        // Backspace at 3 steps over the slash and clears the 4 at position 1, leaving the cursor
        // there, so 5 gives day 15.
        QTest::addRow("Backspace steps back over the separator")
            << QStringList{"click:3", "Backspace", "type:5"} << "15/05/1961" << QDate(1961, 5, 15);
        // The second Backspace clears the 1, and the third, at position 0, has nothing left before
        // it.
        QTest::addRow("Backspace to the start, then a new day")
            << QStringList{"click:3", "Backspace", "Backspace", "Backspace", "type:28"} << "28/05/1961"
            << QDate(1961, 5, 28);
        // Delete clears the digit at the cursor without moving, so two Deletes clear both day
        // digits and 28 refills them from position 0.
        QTest::addRow("repeated Delete clears the digits that follow")
            << QStringList{"home", "Delete", "Delete", "type:28"} << "28/05/1961" << QDate(1961, 5, 28);
        // Two Rights stop on the slash at position 2, and Delete clears the digit after it. The
        // month is incomplete, so the stored date stays 14/05/1961.
        QTest::addRow("Delete at a separator clears the digit after it")
            << QStringList{"home", "right", "right", "Delete"} << "14/_5/1961" << QDate(1961, 5, 14);
        // Position 4 plus one Right reaches the second slash; two Deletes clear the 1 and 9 of the
        // year, and 20 turns 1961 into 2061.
        QTest::addRow("a year retyped after Deletes from its separator")
            << QStringList{"click:4", "right", "Delete", "Delete", "type:20"} << "14/05/2061"
            << QDate(2061, 5, 14);
        QTest::addRow("typed with slashes")
            << QStringList{"empty", "type:12/03/1965"} << "12/03/1965" << QDate(1965, 3, 12);
        // A slash after one digit closes that part with a leading zero, so 3/4 becomes 03/04.
        QTest::addRow("a one-digit day and month closed by a slash")
            << QStringList{"empty", "type:3/4/1965"} << "03/04/1965" << QDate(1965, 4, 3);
        QTest::addRow("a slash in the year is not typed")
            << QStringList{"empty", "type:01/02/20/25"} << "01/02/2025" << QDate(2025, 2, 1);
        // With the day half cleared, the field keeps 14/05/1961.
        QTest::addRow("half a day left: the old date stays stored")
            << QStringList{"click:3", "Backspace"} << "1_/05/1961" << QDate(1961, 5, 14);
    }
    void typingOverAPartlyFilledDate()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, shown);
        QFETCH(QDate, stored);
        WidgetFixture f;
        DataSource ds(&f.dm.Figure);
        Host host;
        auto* edit = host.add(new widgets::DBDateEdit(&ds, "DATA_NASCITA"));
        host.show();
        edit->setFocus();
        QCOMPARE(edit->text(), QString("14/05/1961"));
        if (steps.value(0) == "empty") {
            steps.removeFirst();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
        }
        play(*edit, steps);
        QCOMPARE(edit->displayText(), shown);
        QCOMPARE(f.dm.Figure.fieldByName("DATA_NASCITA").asDate(), stored);
    }

    // Alt+Down opens the calendar. Return on its day table takes the selected date, closes the
    // calendar and puts the company row into Edit, and the post makes the date reach the file.
    void aDayPickedInTheCalendarIsWrittenAndStored()
    {
        WidgetFixture f;
        DataSource ds(&f.dm.Anagrafica);
        widgets::DBDateEdit edit(&ds, "EMISSIONE");
        edit.show();
        QTest::keyClick(&edit, Qt::Key_Down, Qt::AltModifier);
        QVERIFY(edit.isCalendarVisible());
        edit.calendar()->setSelectedDate(QDate(2025, 1, 31));
        auto* days = edit.calendar()->findChild<QTableView*>();
        QVERIFY(days);
        QTest::keyClick(days, Qt::Key_Return);
        QVERIFY(!edit.isCalendarVisible());
        QCOMPARE(edit.date(), QDate(2025, 1, 31));
        QCOMPARE(f.dm.Anagrafica.state(), db::Dataset::Edit);
        f.dm.Anagrafica.post();
        f.dm.DefTR.commitRetaining();
        QCOMPARE(f.committedValue("select EMISSIONE from ANAGRAFICA").toDate(), QDate(2025, 1, 31));

        f.dm.Anagrafica.close();
        edit.showCalendar();
        QVERIFY(!edit.isCalendarVisible()); // nothing to edit while the dataset is closed
    }

    // The memo writes the field on every key, so the value is already whole before focus leaves.
    // Tab moves focus to the next editor instead of inserting a tab, and leaves the field as it
    // was.
    void memoWritesEveryChangeAndTabLeavesIt()
    {
        WidgetFixture f;
        f.dm.Struttura.open();
        DataSource ds(&f.dm.Struttura);
        Host host;
        auto* memo = host.add(new widgets::DBMemo(&ds, "COMPITI"));
        auto* next = host.add(new widgets::DBTextEdit(&ds, "STRUTTURA"));
        host.show();
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        const QString before = f.dm.Struttura.fieldByName("COMPITI").asString();
        QTest::keyClicks(memo, " Fine.");
        QCOMPARE(f.dm.Struttura.state(), db::Dataset::Edit);
        QCOMPARE(f.dm.Struttura.fieldByName("COMPITI").asString(), before + " Fine.");
        QTest::keyClick(memo, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
        QCOMPARE(f.dm.Struttura.fieldByName("COMPITI").asString(), before + " Fine.");
        f.dm.Struttura.post();
        QCOMPARE(f.committedValue("select COMPITI from STRUTTURE where ID = 201").toString(),
                 before + " Fine.");
    }

    // maxLength follows the column length, 3 for PROVINCIA. Typing past it drops the extra
    // characters, even when inserting in the middle of a full text, and the cursor stays at 1.
    void memoOverALimitedColumnDropsWhatGoesBeyond()
    {
        WidgetFixture f;
        DataSource ds(&f.dm.Figure);
        widgets::DBMemo memo(&ds, "PROVINCIA");
        QCOMPARE(memo.maxLength(), 3);
        memo.selectAll();
        QTest::keyClicks(&memo, "TVXY");
        QCOMPARE(memo.toPlainText(), QString("TVX"));
        QTextCursor cursor = memo.textCursor();
        cursor.setPosition(1);
        memo.setTextCursor(cursor);
        QTest::keyClicks(&memo, "Z");
        QCOMPARE(memo.toPlainText(), QString("TVX"));
        QCOMPARE(memo.textCursor().position(), 1);
        QCOMPARE(f.dm.Figure.fieldByName("PROVINCIA").asString(), QString("TVX"));
    }

    // A date and time: the date typed writes it with the time shown, a complete time typed writes it with
    // the date, a half-typed time gives way to the stored one when left, an emptied date stores NULL.
    void dateAndTimeEditor()
    {
        WidgetFixture f;
        f.dm.Violazioni.open();
        f.dm.Violazioni.append();
        DataSource ds(&f.dm.Violazioni);
        Host host;
        auto* edit = host.add(new widgets::DBDateTimeEdit(&ds, "DATA_SCOPERTA"));
        auto* other = host.add(new widgets::DBTextEdit(&ds, "MOTIVO_RITARDO"));
        host.show();
        QLineEdit* date = edit->dateEditor();
        QLineEdit* time = edit->timeEditor();
        // With no date, the time part cannot be edited. A typed date enables it and is stored at
        // midnight, 0:00.
        QVERIFY(!time->isEnabled());
        date->setFocus();
        play(*date, {"home", "type:03022027"});
        QVERIFY(time->isEnabled());
        const auto stored = [&] { return f.dm.Violazioni.fieldByName("DATA_SCOPERTA").value().toDateTime(); };
        QCOMPARE(stored(), QDateTime(QDate(2027, 2, 3), QTime(0, 0)));
        time->setFocus();
        QTest::keyClick(time, Qt::Key_Home);
        QTest::keyClicks(time, "0915");
        QCOMPARE(stored(), QDateTime(QDate(2027, 2, 3), QTime(9, 15)));
        // Typing 2 then Delete over 09:15 leaves an incomplete time, so the stored 9:15 is kept,
        // and leaving the editor puts 09:15 back in its text.
        QTest::keyClick(time, Qt::Key_Home);
        QTest::keyClicks(time, "2");
        QTest::keyClick(time, Qt::Key_Delete);
        QCOMPARE(stored(), QDateTime(QDate(2027, 2, 3), QTime(9, 15)));
        other->setFocus();
        QCOMPARE(time->text(), QString("09:15"));
        date->setFocus();
        date->selectAll();
        // Emptying the date stores NULL and disables the time editor again.
        QTest::keyClick(date, Qt::Key_Delete);
        QVERIFY(f.dm.Violazioni.fieldByName("DATA_SCOPERTA").isNull());
        QVERIFY(!time->isEnabled());
    }

    // Yes/no columns store 1 and 0; the space bar toggles as a click does.
    void checkBoxStoresOneAndZero()
    {
        // The box follows the field both ways: a value set on the field updates isChecked, and
        // each Space writes 1 or 0 as an integer.
        WidgetFixture f;
        f.dm.Violazioni.open();
        f.dm.Violazioni.append();
        DataSource ds(&f.dm.Violazioni);
        Host host;
        auto* box = host.add(new widgets::DBCheckBox("Integrità", &ds, "INTEGRITA"));
        host.show();
        QCOMPARE(box->isChecked(), f.dm.Violazioni.fieldByName("INTEGRITA").asInteger() != 0);
        f.dm.Violazioni.fieldByName("INTEGRITA").setValue(0);
        QVERIFY(!box->isChecked());
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
        QCOMPARE(f.dm.Violazioni.fieldByName("INTEGRITA").value(), QVariant(1));
        QTest::keyClick(box, Qt::Key_Space);
        QCOMPARE(f.dm.Violazioni.fieldByName("INTEGRITA").value(), QVariant(0));
        f.dm.Violazioni.fieldByName("INTEGRITA").setValue(1);
        QVERIFY(box->isChecked());
    }

    // A choice stores its code and shows its label; a code the list does not know is shown as it is and
    // survives browsing; the first item stores NULL.
    void choiceStoresTheCode()
    {
        // setChoices gives three items, the empty-choice label and two codes. The unknown code z
        // adds a fourth, which goes once a listed item is chosen. Home picks the first item, and
        // two Downs reach code b.
        WidgetFixture f;
        f.dm.Trattamento.open();
        DataSource ds(&f.dm.Trattamento);
        Host host;
        auto* box = host.add(new widgets::DBChoiceBox(&ds, "BASE_GIURIDICA"));
        box->setChoices({{"a", "consenso"}, {"b", "contratto"}}, "(da scegliere)");
        host.show();
        f.dm.Trattamento.edit();
        f.dm.Trattamento.fieldByName("BASE_GIURIDICA").setValue("z");
        QCOMPARE(box->currentText(), QString("z"));
        QCOMPARE(box->count(), 4);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        QVERIFY(f.dm.Trattamento.fieldByName("BASE_GIURIDICA").isNull());
        QTest::keyClick(box, Qt::Key_Down);
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(f.dm.Trattamento.fieldByName("BASE_GIURIDICA").asString(), QString("b"));
        QCOMPARE(box->currentText(), QString("contratto"));
        QCOMPARE(box->count(), 3);
    }

    // The label's text is HTML. Rendered to plain text it gives back sentence(), so < > and & are
    // escaped rather than read as markup. The charFormat at position 1 is that of the first
    // character, bold 12 pt; position 2 gives the rest, normal 11 pt in Tahoma.
    void introductionShowsItsFirstLetterLargeAndBold()
    {
        widgets::IntroLabel label("In questa sezione si definisce la <connettività> & altro");
        QTextDocument document;
        document.setHtml(label.text());
        QCOMPARE(document.toPlainText(), label.sentence());
        QTextCursor cursor(&document);
        cursor.setPosition(1);
        const QTextCharFormat first = cursor.charFormat();
        cursor.setPosition(2);
        const QTextCharFormat rest = cursor.charFormat();
        QCOMPARE(first.fontWeight(), int(QFont::Bold));
        QCOMPARE(first.fontPointSize(), 12.0);
        QCOMPARE(rest.fontWeight(), int(QFont::Normal));
        QCOMPARE(rest.fontPointSize(), 11.0);
        QVERIFY(rest.fontFamilies().toStringList().contains("Tahoma"));
        QVERIFY(label.wordWrap());
    }
};

QTEST_MAIN(TestDataEditors)
#include "TestDataEditors.moc"
