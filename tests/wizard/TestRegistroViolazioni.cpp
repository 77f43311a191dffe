/*
 * Drives the breach register window through its real widgets and checks both what the user sees
 * and what reaches the database. Each slot builds a Program, seeds VIOLAZIONI rows with execute
 * where needed, and then opens the window in one of two ways: through the menu action inside a
 * WhenModal callback, or directly through ShownRegister. Widget state is then compared with counts
 * and values read through committedValue. ShownRegister adds lookups by object name, plus a select
 * helper that clicks the grid row of a given key so the form follows that breach. init empties the
 * recorded dialog history before each run, so checks on the last answer only see that run's calls.
 */
#include "RegisterWindowChecks.h"
#include "ShownWindow.h"
#include "WizardProgram.h"

#include "core/FileDialog.h"
#include "documents/ReportPreview.h"
#include "support/WhenModal.h"
#include "widgets/DBCheckBox.h"
#include "widgets/DBDateTimeEdit.h"
#include "widgets/DBGrid.h"
#include "widgets/DBMemo.h"
#include "widgets/DBNav.h"
#include "widgets/DBTextEdit.h"
#include "widgets/DateEdit.h"
#include "wizard/TRegistroViolazioni.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>

using core::MessageBox;

namespace {

// Form and grid flag a missed term in this colour, and the checks compare against it exactly, so
// any other shade counts as not red.
const QColor kRed(176, 0, 0);

struct ShownRegister : ShownWindow<TRegistroViolazioni>
{
    using ShownWindow::ShownWindow;
    widgets::DBGrid* grid() const { return child<widgets::DBGrid>("Violazioni"); }
    QLabel* termine() const { return child<QLabel>("Termine"); }
    // The grid row showing the breach with this key, selected as the user does.
    void select(Program& p, qint64 id)
    {
        // The record is found in the data module's dataset, not in the grid model. gridRow then
        // turns that record index into the grid's own row before the cell is located.
        db::Dataset& v = p.dm.Violazioni;
        for (int row = 0; row < v.recordCount(); ++row)
            if (v.value(row, v.fieldIndex(QStringLiteral("ID"))).toLongLong() == id) {
                const QRect cell = grid()->visualRect(grid()->model()->index(grid()->gridRow(row), 0));
                // A real mouse click at the centre of column 0 goes through the same handlers as
                // the user's click, so the form moves to that record.
                QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
                return;
            }
        // qFatal ends the whole test run rather than failing one case, because a missing seeded
        // row means the setup itself did not hold.
        qFatal("no breach %lld", id);
    }
    QVariant deadlineCell(int role) const
    {
        // Called after select, so the current row is the selected breach and column 4 holds its
        // deadline in the requested role.
        const int row = grid()->currentIndex().row();
        return grid()->model()->index(row, 4).data(role);
    }
};

int breachCount(const Program& p)
{
    // The tests take this count before and after the window closes to tell whether a row was kept.
    return p.committedValue(QStringLiteral("select count(*) from VIOLAZIONI")).toInt();
}

QString sqlTime(const QString& text)
{
    // An empty cell in the test data becomes SQL null and anything else a quoted literal, so a
    // breach can be seeded with no notification time.
    return text.isEmpty() ? QStringLiteral("null") : QStringLiteral("'%1'").arg(text);
}

QString sqlText(const QString& text)
{
    // Text columns follow the same rule: an empty reason is seeded as null, not as an empty
    // string.
    return text.isEmpty() ? QStringLiteral("null") : QStringLiteral("'%1'").arg(text);
}

} // namespace

class TestRegistroViolazioni : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // QTest runs init before every slot and every data row, so MessageBox and file dialog
        // histories start empty each time.
        MessageBox::clearHistory();
        core::FileDialog::clearHistory();
    }

    // From the "Strumenti" menu, modal, over the project's breaches; the dataset it opened is closed again.
    void opensFromStrumenti()
    {
        Program p;
        p.execute(
            {QStringLiteral("insert into VIOLAZIONI (PROJECT_ID, DATA_SCOPERTA, DESCRIZIONE) values ((select "
                            "min(ID) from PROJECTS), '2026-11-02 08:15', 'Posta inviata al destinatario "
                            "sbagliato')")});
        // The expected count is taken for the project with the smallest ID, the one the insert
        // used, so the seeded row is included.
        const int stored =
            p.committedValue(
                 QStringLiteral("select count(*) from VIOLAZIONI where PROJECT_ID = (select min(ID) "
                                "from PROJECTS)"))
                .toInt();
        QVERIFY(stored > 0);
        int shown = -1;
        // The callback runs while the register is modal: it records the grid's row count, then
        // presses Esc to close the window so that trigger can return.
        WhenModal<TRegistroViolazioni> register_([&](TRegistroViolazioni& w) {
            QCOMPARE(w.windowTitle(), QStringLiteral("Registro delle violazioni"));
            shown = findNamed<widgets::DBGrid>(w, QStringLiteral("Violazioni"))->model()->rowCount();
            QTest::keyClick(&w, Qt::Key_Escape);
        });
        // trigger blocks until the modal window closes, so seen and shown are read only after the
        // callback has run.
        p.action("actViolazioni")->trigger();
        QVERIFY(register_.seen());
        QCOMPARE(shown, stored);
        // Closing the window leaves the Violazioni dataset inactive.
        QVERIFY(!p.dm.Violazioni.isActive());
    }

    // The 72 hours from the discovery, shown in the form and in the list; red exactly when the term was
    // missed (notified later, or not notified by now) and no reason for the delay is given.
    void deadlineShown_data()
    {
        QTest::addColumn<QString>("notifiedAt");
        QTest::addColumn<QString>("notified");
        QTest::addColumn<QString>("delayReason");
        QTest::addColumn<QString>("notifyReason");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("red");
        // Two clocks: later falls days after the 72-hour term and within falls before it. The same
        // unnotified row is therefore late under one and still running under the other.
        const QDateTime later(QDate(2026, 12, 17), QTime(12, 0));
        const QDateTime within(QDate(2026, 12, 11), QTime(9, 0));
        QTest::addRow("notified in time") << "2026-12-12 09:00"
                                          << "1"
                                          << ""
                                          << "" << later << false;
        // The term is discovery plus exactly 72 hours: a 10:00 discovery gives 10:00 three days
        // on. Notifying at that minute is on time, and one minute later is late.
        QTest::addRow("notified at the 72nd hour") << "2026-12-13 10:00"
                                                   << "1"
                                                   << ""
                                                   << "" << later << false;
        QTest::addRow("notified a minute late") << "2026-12-13 10:01"
                                                << "1"
                                                << ""
                                                << "" << later << true;
        // Notified a day after the term, but MOTIVO_RITARDO is filled, so nothing turns red.
        QTest::addRow("late with its reason") << "2026-12-14 10:00"
                                              << "1"
                                              << "Indagine forense in corso"
                                              << "" << later << false;
        QTest::addRow("not notified, term passed") << ""
                                                   << ""
                                                   << ""
                                                   << "" << later << true;
        QTest::addRow("not notified, term passed, reason") << ""
                                                           << ""
                                                           << "Attesa dati dal fornitore"
                                                           << "" << later << false;
        QTest::addRow("not notified, term running") << ""
                                                    << ""
                                                    << ""
                                                    << "" << within << false;
        // NOTIFICATA is 0 and a reason not to notify is given, so no notification is due and the
        // passed term shows no red.
        QTest::addRow("not to be notified") << ""
                                            << "0"
                                            << ""
                                            << "Dati cifrati, nessun rischio" << later << false;
    }
    void deadlineShown()
    {
        QFETCH(QString, notifiedAt);
        QFETCH(QString, notified);
        QFETCH(QString, delayReason);
        QFETCH(QString, notifyReason);
        QFETCH(QDateTime, now);
        QFETCH(bool, red);
        Program p;
        // Every row seeds the same breach discovered at 10:00 and varies only the notification
        // columns. NOTIFICATA goes in bare, or as null when the cell is empty.
        p.execute(
            {QStringLiteral("insert into VIOLAZIONI (PROJECT_ID, DATA_SCOPERTA, DATA_NOTIFICA, NOTIFICATA, "
                            "MOTIVO_RITARDO, MOTIVO_NOTIFICA, DESCRIZIONE) values ((select min(ID) from "
                            "PROJECTS), '2026-12-10 10:00', %1, %2, %3, %4, 'Caso di prova')")
                 .arg(sqlTime(notifiedAt), notified.isEmpty() ? QStringLiteral("null") : notified,
                      sqlText(delayReason), sqlText(notifyReason))});
        const qint64 id =
            p.committedValue(QStringLiteral("select ID from VIOLAZIONI where DESCRIZIONE = 'Caso di prova'"))
                .toLongLong();
        ShownRegister s(p);
        // Pinning the window's clock to the row's now makes "term passed" independent of when the
        // test runs.
        s.window.setClock([now] { return now; });
        s.select(p, id);
        // In every row the label shows the term, discovery plus 72 hours, as day/month/year
        // hours:minutes.
        QVERIFY2(s.termine()->text().contains(QStringLiteral("13/12/2026 10:00")),
                 qPrintable(s.termine()->text()));
        // Red and bold go together on the label, and the grid's deadline cell repeats the label's
        // text and its red.
        QCOMPARE(s.termine()->palette().color(QPalette::WindowText) == kRed, red);
        QCOMPARE(s.termine()->font().bold(), red);
        QCOMPARE(s.deadlineCell(Qt::DisplayRole).toString(), s.termine()->text());
        QCOMPARE(s.deadlineCell(Qt::ForegroundRole).value<QColor>() == kRed, red);

        // Giving the reason in the form takes the red away at once, before the row is posted.
        if (red) {
            auto* reason = s.child<widgets::DBMemo>("MotivoRitardo");
            reason->setFocus();
            QTest::keyClicks(reason, QStringLiteral("Ritardo dovuto alla chiusura per ferie"));
            // The keystrokes alone switch the dataset into editing, which confirms the colour
            // checks below happen with the row still unposted.
            QVERIFY(p.dm.Violazioni.isEditing());
            QVERIFY(s.termine()->palette().color(QPalette::WindowText) != kRed);
            QVERIFY(s.deadlineCell(Qt::ForegroundRole).value<QColor>() != kRed);
        }
    }

    // A breach typed on the keyboard: the navigator's insert, date and time, a nature, a text and a number;
    // Esc closes and keeps it, and a fresh data module reads it back with its project.
    void typedBreachIsCommitted()
    {
        Program p;
        // Baseline for the count taken after the window is gone.
        const int before = breachCount(p);
        {
            // The window lives in this scope so it is destroyed before the count and the reopen
            // below.
            ShownRegister s(p);
            s.child<DBNav>("Navigatore")->click(DBNav::Insert);
            QCOMPARE(p.dm.Violazioni.state(), db::Dataset::Insert);
            auto* scoperta = s.child<widgets::DBDateTimeEdit>("DataScoperta");
            // Home puts the cursor at the start of the date editor, so the eight digits fill day,
            // month and year in order.
            scoperta->dateEditor()->setFocus();
            QTest::keyClick(scoperta->dateEditor(), Qt::Key_Home);
            QTest::keyClicks(scoperta->dateEditor(), QStringLiteral("15122026"));
            // Checked before typing, since keystrokes sent to a disabled time editor would be
            // lost.
            QVERIFY(scoperta->timeEditor()->isEnabled());
            scoperta->timeEditor()->setFocus();
            QTest::keyClick(scoperta->timeEditor(), Qt::Key_Home);
            QTest::keyClicks(scoperta->timeEditor(), QStringLiteral("1430"));
            QTest::keyClick(scoperta->timeEditor(), Qt::Key_Tab);
            s.child<QWidget>("Riservatezza")->setFocus();
            // Space on the focused Riservatezza widget sets it, and the read-back expects
            // RISERVATEZZA to be 1.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            auto* descrizione = s.child<widgets::DBMemo>("Descrizione");
            descrizione->setFocus();
            QTest::keyClicks(descrizione, QStringLiteral("Smarrimento di una chiavetta USB"));
            auto* numero = s.child<widgets::DBTextEdit>("NumInteressati");
            numero->setFocus();
            QTest::keyClicks(numero, QStringLiteral("120"));
            // Esc on the last field both closes the window and posts the insert, as the count
            // below shows.
            QTest::keyClick(numero, Qt::Key_Escape);
            QVERIFY(!s.window.isVisible());
        }
        QCOMPARE(breachCount(p), before + 1);
        // The window and the data module's database are released first, so a separate TDMMain on
        // the same file sees only what was stored.
        p.window.reset();
        p.dm.CloseDatabase();
        TDMMain fresh;
        QVERIFY(fresh.OpenDatabase(p.file));
        fresh.Violazioni.open();
        db::Dataset& v = fresh.Violazioni;
        int found = -1;
        // The new row's key is unknown, so the row is found by its typed description; if several
        // match, the last one wins.
        for (int row = 0; row < v.recordCount(); ++row)
            if (v.value(row, v.fieldIndex(QStringLiteral("DESCRIZIONE"))).toString() ==
                QStringLiteral("Smarrimento di una chiavetta USB"))
                found = row;
        QVERIFY(found >= 0);
        // The date typed as eight digits and the time typed as four come back as one timestamp.
        QCOMPARE(v.value(found, v.fieldIndex(QStringLiteral("DATA_SCOPERTA"))).toDateTime(),
                 QDateTime(QDate(2026, 12, 15), QTime(14, 30)));
        QCOMPARE(v.value(found, v.fieldIndex(QStringLiteral("RISERVATEZZA"))).toInt(), 1);
        QCOMPARE(v.value(found, v.fieldIndex(QStringLiteral("NUM_INTERESSATI"))).toInt(), 120);
    }

    // A new breach without its discovery cannot be posted: closing asks, No keeps the window and the row,
    // Yes drops it.
    void missingDiscoveryAsks()
    {
        Program p;
        const int before = breachCount(p);
        ShownRegister s(p);
        s.child<DBNav>("Navigatore")->click(DBNav::Insert);
        auto* descrizione = s.child<widgets::DBMemo>("Descrizione");
        descrizione->setFocus();
        QTest::keyClicks(descrizione, QStringLiteral("Accesso non autorizzato"));
        // The answer is queued before the click because the question appears during the close.
        MessageBox::setNextAnswer(MessageBox::No);
        QTest::mouseClick(s.child<QPushButton>("ChiudiBtn"), Qt::LeftButton);
        // After No, the window stays open and the dataset remains in Insert with the typed text.
        QVERIFY(s.window.isVisible());
        QCOMPARE(MessageBox::history().constLast().icon, MessageBox::Question);
        QVERIFY(
            MessageBox::history().constLast().text.contains(QStringLiteral("scoperta"), Qt::CaseInsensitive));
        QCOMPARE(p.dm.Violazioni.state(), db::Dataset::Insert);
        // Yes drops the unposted row, so the count returns to its baseline.
        MessageBox::setNextAnswer(MessageBox::Yes);
        QTest::mouseClick(s.child<QPushButton>("ChiudiBtn"), Qt::LeftButton);
        QVERIFY(!s.window.isVisible());
        QCOMPARE(breachCount(p), before);
    }

    // Export in the format of the name; the preview shows the register's pages.
    void exportAndPreview()
    {
        Program p;
        p.execute(
            {QStringLiteral("insert into VIOLAZIONI (PROJECT_ID, DATA_SCOPERTA, DESCRIZIONE) values ((select "
                            "min(ID) from PROJECTS), '2026-11-02 08:15', 'Posta inviata al destinatario "
                            "sbagliato')")});
        ShownRegister s(p);
        QTemporaryDir out;
        // Queued path for the save dialog that the export button opens.
        core::FileDialog::setNextAnswer(out.filePath(QStringLiteral("violazioni.csv")));
        QTest::mouseClick(s.child<QPushButton>("EsportaBtn"), Qt::LeftButton);
        QFile csv(out.filePath(QStringLiteral("violazioni.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // The file starts with a fixed three-byte prefix ahead of the text, which is then read as
        // UTF-8.
        QCOMPARE(csv.peek(3), QByteArray("\xEF\xBB\xBF"));
        const QString text = QString::fromUtf8(csv.readAll());
        const QString description =
            p.committedValue(QStringLiteral("select first 1 DESCRIZIONE from VIOLAZIONI")).toString();
        // Only the first 30 characters of a stored description are searched for in the exported
        // text.
        QVERIFY(text.contains(description.left(30)));
        QVERIFY(RegisterWindowChecks::previewPages(s.window) > 0);
    }

    void placementKept()
    {
        Program p;
        RegisterWindowChecks::placementKept<TRegistroViolazioni>(p, QStringLiteral("RegistroViolazioni"));
    }

    void layoutAndKeyboard_data() { RegisterWindowChecks::addScreenSizes(); }
    void layoutAndKeyboard()
    {
        QFETCH(QSize, size);
        Program p;
        ShownRegister s(p);
        RegisterWindowChecks::laysOut(s.window, size);
        // Once the layout check has failed, the focus walk is skipped.
        if (QTest::currentTestFailed())
            return;

        s.child<QWidget>("Navigatore")->setFocus();
        QStringList walk;
        // Eight Tab presses starting from the navigator record each focused widget's name. An
        // unnamed inner editor is logged as its parent's name followed by a dot.
        for (int i = 0; i < 8; ++i) {
            QWidget* focus = QApplication::focusWidget();
            walk << (focus->objectName().isEmpty() ? focus->parentWidget()->objectName() + QLatin1Char('.')
                                                   : focus->objectName());
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        // Only the first three stops are fixed: the navigator, then the grid, then the widget
        // named date.
        QCOMPARE(walk.mid(0, 3), (QStringList{"Navigatore", "Violazioni", "date"}));
    }
};

QTEST_MAIN(TestRegistroViolazioni)
#include "TestRegistroViolazioni.moc"
