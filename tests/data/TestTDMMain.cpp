/*
 * Tests the data module TDMMain against real database files in a throwaway program folder. Each
 * test builds a ProgramFixture and writes its settings with set or writeFirstRunData. It places,
 * damages or locks database files, then calls OpenDatabase and checks the settings, the datasets
 * and what reached the file. The file is read back through committedRows, rowsOf or columnsOf on a
 * connection of their own, so those checks see only committed data. The cases cover the first-run
 * seeding of the titolare from the settings, the stepwise schema update driven by
 * DBUpdate/Version, the refusal of foreign files, the commit rules of the datasets, the defaults
 * of new rows and the validation messages.
 */
#include "core/Error.h"
#include "core/MessageBox.h"
#include "data/TDMMain.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/ScriptRunner.h"
#include "support/ProgramFixture.h"
#include "support/TableRows.h"
#include "support/TempDatabase.h"

#include <QTest>

namespace {

// Appends and posts a structure through the data module, as page 4 does.
void addStructure(TDMMain& dm, const char* name, const char* data, const char* tasks)
{
    dm.Struttura.open();
    dm.Struttura.append();
    dm.Struttura.fieldByName("STRUTTURA").setAsString(name);
    dm.Struttura.fieldByName("DATI_TRATTATI").setAsString(data);
    dm.Struttura.fieldByName("COMPITI").setAsString(tasks);
    // The tests read the row's ID right after calling this and check it in the file, which relies
    // on post committing the row at once and taking the key its trigger assigned.
    dm.Struttura.post();
}

QByteArray bytesOf(const QString& path)
{
    QFile in(path);
    // An unopenable or missing file gives an empty array, so callers that compare contents first
    // check that the original read was not empty.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

QString lastMessage()
{
    const auto& history = core::MessageBox::history();
    // Returns an empty string when nothing was shown, so a comparison fails with a readable
    // difference instead of calling last() on an empty list.
    return history.isEmpty() ? QString() : history.last().text;
}

// Puts a database made from `script` where the program looks for `relative`.
void placeDatabase(ProgramFixture& program, const QString& relative, const QString& script)
{
    // QFile::copy does not overwrite an existing file, so the target is removed first. The copy is
    // taken while `made` still holds its file.
    TempDatabase made(script);
    QFile::remove(program.file(relative));
    // A file that cannot be placed would make every later check in the test meaningless, so the
    // whole run stops here.
    if (!QFile::copy(made.path, program.file(relative)))
        qFatal("cannot place %s", qPrintable(relative));
}

// A file of the first schema with one person, who has no credentials yet.
QString legacyWithAPerson()
{
    // The row sets no USERID or PASSWORD and ends with a commit, so the file holds one committed
    // person without credentials, as an update from the first schema must keep.
    return ProgramFixture::legacyScript() +
           "insert into FIGURE (PROJECT_ID, RAGSOC, LUOGO_NASCITA, DATA_NASCITA, INCARICO_ID) "
           "values (1, 'Rossi Anna', 'Padova', '1975-04-02', 56);\ncommit;\n";
}

// The update must append these columns to TRATTAMENTO in this order after the existing ones.
// olderFilesAreUpdatedKeepingEveryRow compares the table's tail with this list through mid().
const QStringList kNewTrattamento = {
    "BASE_GIURIDICA", "BASE_PARTICOLARI",      "BASE_NOTE", "CATEGORIE_DATI", "DESTINATARI", "TRASFERIMENTI",
    "GARANZIE",       "TERMINI_CANCELLAZIONE", "CREATO",    "MODIFICATO"};
// The columns the update appends to ANAGRAFICA, in the order expected after the columns the older
// file already had.
const QStringList kNewAnagrafica = {"EMAIL",          "PEC",        "TELEFONO", "DPO_NOME", "DPO_CONTATTI",
                                    "RAPPRESENTANTE", "CONTITOLARI"};

} // namespace

class TestTDMMain : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test function and before every data row, so lastMessage and the "no
    // message" checks see only what the current case showed.
    void init() { core::MessageBox::clearHistory(); }

    // With the fixture's first-run settings and no DBUpdate/Version key, one open of the main file
    // runs both update scripts, seeds the titolare from MainData and records Initialized as
    // "True".
    void firstRunUpgradesSeedsAndOpens()
    {
        ProgramFixture program;
        program.writeFirstRunData();
        TDMMain dm;
        QVERIFY(dm.OpenDatabase("db/privacydb.fdb"));
        // Both update scripts ran (harmlessly) on the current schema.
        QCOMPARE(program.get("DBUpdate", "Version"), QString("261217"));
        QCOMPARE(program.get("MainData", "Initialized"), QString("True"));

        // committedRows reads through its own connection, so finding the row there proves the
        // seeding was committed and not only posted in the module's transaction.
        const auto rows = committedRows(program.file("db/privacydb.fdb"),
                                        "select ID, PROJECT_ID, USERID, \"PASSWORD\", RAGSOC, LUOGO_NASCITA, "
                                        "DATA_NASCITA, INCARICO_ID from FIGURE");
        QCOMPARE(rows.size(), 1);
        // The seeded row's key is the one the module keeps as DefaultTitolareId;
        // newCompanyRowTakesProjectAndTitolare shows that a new company row takes it.
        QCOMPARE(rows.at(0).at(0).toInt(), dm.DefaultTitolareId);
        QVERIFY(dm.DefaultTitolareId > 0);
        QCOMPARE(rows.at(0).at(1).toInt(), 1);
        QCOMPARE(rows.at(0).at(2).toString(), QString("mbellin"));
        QCOMPARE(rows.at(0).at(3).toString(), QString("s3greta!"));
        QCOMPARE(rows.at(0).at(4).toString(), QString("Sig. Marco Bellin"));
        QCOMPARE(rows.at(0).at(5).toString(), QString("Treviso"));
        // The birth date is derived from the fixture's TitData_Date day count.
        // birthDateFromTheSettings shows how other stored texts map to dates.
        QCOMPARE(rows.at(0).at(6).toDate(), QDate(1970, 1, 1));
        QCOMPARE(rows.at(0).at(7).toInt(), 50);

        // Only the datasets listed here are required to be active after the open; QVERIFY2 prints
        // the name of the one that is not.
        for (db::Dataset* d : {&dm.Projects, &dm.Anagrafica, &dm.titolari, &dm.Figure, &dm.Incarichi})
            QVERIFY2(d->isActive(), qPrintable(d->name()));
        QCOMPARE(dm.Figure.recordCount(), 1);
        // Seeding that succeeds shows no message, which init's clearing makes checkable.
        QVERIFY(core::MessageBox::history().isEmpty());
    }

    // TitData_Date is stored as text and read as a day count. The rows show the rules: the
    // fraction for the time of day is dropped, so 30000.75 yields the same date as 30000.
    // Surrounding blanks are accepted. A text that is not a number, or an empty one, falls back to
    // the date in the last two rows.
    void birthDateFromTheSettings_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDate>("expected");
        QTest::addRow("whole day count") << "25569" << QDate(1970, 1, 1);
        QTest::addRow("with time of day") << "30000.75" << QDate(1982, 2, 18);
        QTest::addRow("padded") << "  29221 " << QDate(1980, 1, 1);
        QTest::addRow("not a number") << "17/05/1980" << QDate(1900, 1, 1);
        QTest::addRow("empty") << "" << QDate(1900, 1, 1);
    }

    void birthDateFromTheSettings()
    {
        QFETCH(QString, stored);
        QFETCH(QDate, expected);
        ProgramFixture program;
        program.writeFirstRunData();
        // Version is set to the current schema so no update script runs and the open only seeds
        // the titolare with this date.
        program.set("MainData", "TitData_Date", stored);
        program.set("DBUpdate", "Version", "261217");
        TDMMain dm;
        QVERIFY(dm.OpenDatabase("db/privacydb.fdb"));
        // The seeded titolare is the only row in the freshly seeded main file, so first() lands on
        // it.
        dm.Figure.first();
        QCOMPARE(dm.Figure.fieldByName("DATA_NASCITA").asDate(), expected);
    }

    // Anything but exactly "False" counts as already initialized.
    void initializedIsComparedExactly_data()
    {
        QTest::addColumn<QString>("initialized");
        QTest::addRow("True") << "True";
        QTest::addRow("lower case false") << "false";
        // "<remove>" is a marker for the body: it is never stored, and that case deletes the
        // settings file so Initialized is absent.
        QTest::addRow("missing") << "<remove>";
    }

    void initializedIsComparedExactly()
    {
        QFETCH(QString, initialized);
        ProgramFixture program;
        program.copyShipped("db/esempio.fdb");
        // The marker case passes "x" only to get the program folder set up; the settings file is
        // deleted just below.
        program.writeFirstRunData(initialized == "<remove>" ? "x" : initialized);
        if (initialized == "<remove>") {
            // Rewrite the section without the key.
            QFile::remove(program.file("tutelio.ini"));
            program.set("MainData", "TitUID_Text", "mbellin");
        }
        program.set("DBUpdate", "Version", "261217");
        TDMMain dm;
        QVERIFY(dm.OpenDatabase("db/esempio.fdb"));
        // No seeding happens: the module takes the sample file's own titolare as default, and the
        // FIGURE count in the file stays at the shipped 12.
        QCOMPARE(dm.DefaultTitolareId, 101); // the sample company's titolare
        QCOMPARE(
            committedRows(program.file("db/esempio.fdb"), "select count(*) from FIGURE").at(0).at(0).toInt(),
            12);
    }

    // With the first-run flag at "False" and the sample file opened, the flag is not changed, no
    // default titolare is set and the 12 shipped persons stay 12.
    void existingTitolareIsNotSeededAgain()
    {
        ProgramFixture program;
        program.writeFirstRunData();
        program.set("DBUpdate", "Version", "261217");
        TDMMain dm;
        QVERIFY(dm.OpenDatabase("db/esempio.fdb"));
        QCOMPARE(program.get("MainData", "Initialized"), QString("False"));
        QCOMPARE(dm.DefaultTitolareId, 0);
        QCOMPARE(
            committedRows(program.file("db/esempio.fdb"), "select count(*) from FIGURE").at(0).at(0).toInt(),
            12);
    }

    // No writeFirstRunData call leaves MainData empty. The open shows a critical message and then
    // throws core::ProgramExit, which ends the program instead of returning false.
    void emptyMainDataEndsTheProgram()
    {
        ProgramFixture program;
        program.set("DBUpdate", "Version", "261217");
        TDMMain dm;
        QVERIFY_THROWS_EXCEPTION(core::ProgramExit, dm.OpenDatabase("db/privacydb.fdb"));
        QCOMPARE(lastMessage(),
                 QString("Si è verificato un errore irreversibile l'applicazione verrà terminata"));
        QCOMPARE(core::MessageBox::history().last().icon, core::MessageBox::Critical);
    }

    // An empty user id makes the seeded row fail validation. The message is shown but the open
    // still succeeds, and Initialized stays "False", so the next open tries again.
    void failedSeedingIsReportedAndRetriedLater()
    {
        ProgramFixture program;
        program.writeFirstRunData();
        program.set("MainData", "TitUID_Text", "");
        program.set("DBUpdate", "Version", "261217");
        {
            TDMMain dm;
            QVERIFY(dm.OpenDatabase("db/privacydb.fdb")); // the open goes on
            QCOMPARE(lastMessage(), QString("Il campo \"User ID\" deve essere compilato."));
            // The failed seeding must not mark the settings, or the retry below would never
            // happen.
            QCOMPARE(program.get("MainData", "Initialized"), QString("False"));
            QCOMPARE(dm.Figure.recordCount(), 0);
        }
        program.set("MainData", "TitUID_Text", "mbellin");
        TDMMain dm;
        QVERIFY(dm.OpenDatabase("db/privacydb.fdb"));
        QCOMPARE(dm.Figure.recordCount(), 1);
        QCOMPARE(program.get("MainData", "Initialized"), QString("True"));
    }

    // Initialized is "True" and there is no version, so the first update script is due. Its file
    // is missing, so the open throws core::Error, records no version and leaves the update
    // connection closed.
    void missingUpdateScriptFailsAndKeepsTheVersion()
    {
        ProgramFixture program;
        program.writeFirstRunData("True");
        QFile::remove(program.file("db/update_220905.sql"));
        TDMMain dm;
        QVERIFY_THROWS_EXCEPTION(core::Error, dm.OpenDatabase("db/privacydb.fdb"));
        // program.get reads an absent key as "<missing>": a failed step writes no version at all.
        QCOMPARE(program.get("DBUpdate", "Version"), QString("<missing>"));
        QVERIFY(!dm.IBDB.isConnected());
    }

    // With the version already at the current schema the removed script is never opened.
    // Initialized "True" means no seeding, so FIGURE stays empty.
    void doneUpdateNeverReadsTheScript()
    {
        ProgramFixture program;
        program.writeFirstRunData("True");
        program.set("DBUpdate", "Version", "261217");
        QFile::remove(program.file("db/update_220905.sql"));
        TDMMain dm;
        QVERIFY(dm.OpenDatabase("db/privacydb.fdb"));
        QCOMPARE(dm.Figure.recordCount(), 0);
    }

    // An older main file is brought to the current schema; a run that failed halfway is repeated from its
    // first statement at the next open and completes.
    void updateUpgradesAnOlderFileAlsoAfterAFailure()
    {
        ProgramFixture program;
        program.writeFirstRunData("True");
        QString legacy = ProgramFixture::legacyScript();
        legacy += "insert into FIGURE (PROJECT_ID, RAGSOC, LUOGO_NASCITA, DATA_NASCITA, INCARICO_ID) "
                  "values (1, 'Rossi Anna', 'Padova', '1975-04-02', 56);\ncommit;\n";
        {
            // The temporary database lives only as long as this scope; its file is copied into
            // place before the scope ends.
            TempDatabase old(legacy);
            QFile::remove(program.file("db/privacydb.fdb"));
            QVERIFY(QFile::copy(old.path, program.file("db/privacydb.fdb")));
        }

        QFile real(program.file("db/update_220905.sql"));
        QVERIFY(real.open(QIODevice::ReadOnly));
        const QByteArray script = real.readAll();
        real.close();
        // The first half of the script, then a statement that fails.
        const auto statements = db::ScriptRunner::split(QString::fromLatin1(script));
        QVERIFY(statements.size() > 4);
        // The cut is at the start of the middle statement. With 10 statements it is statement
        // index 5, so statements 0 to 4 stay whole and the broken script fails after them.
        const int cutLine = statements.at(statements.size() / 2).line;
        const QList<QByteArray> lines = script.split('\n');
        QByteArray broken;
        // Lines are numbered from 1, so keeping indexes 0 to cutLine-2 keeps every line before the
        // cut statement and nothing of it.
        for (int i = 0; i < cutLine - 1; ++i)
            broken += lines.at(i) + '\n';
        // A statement on a table that does not exist makes the half-run script fail after its
        // first half has already changed the file.
        broken += "insert into NOSUCHTABLE values (1);\n";
        {
            QFile f(program.file("db/update_220905.sql"));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(broken);
        }
        {
            TDMMain dm;
            QVERIFY_THROWS_EXCEPTION(core::Error, dm.OpenDatabase("db/privacydb.fdb"));
            // The failed run leaves the version unrecorded, so the next open must start the same
            // script again from its first statement.
            QCOMPARE(program.get("DBUpdate", "Version"), QString("<missing>"));
        }
        {
            QFile f(program.file("db/update_220905.sql"));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The original bytes are written back so the retry runs the full script over a file
            // already changed by its first half.
            f.write(script);
        }
        TDMMain dm;
        QVERIFY(dm.OpenDatabase("db/privacydb.fdb"));
        QCOMPARE(program.get("DBUpdate", "Version"), QString("261217"));
        dm.Figure.first();
        // USERID exists after the update and is NULL for the person from the first schema, whose
        // row had no credentials.
        QVERIFY(dm.Figure.hasField("USERID"));
        QVERIFY(dm.Figure.fieldByName("USERID").isNull());
        // GetRoleHolders still finds the person from the legacy row, so the row kept its name and
        // role through both runs.
        QCOMPARE(dm.GetRoleHolders(7), QString("Rossi Anna"));
        // Opening these datasets fails unless the views they read were created.
        dm.tabella11.open(); // the views exist
        dm.tabella13.open();
    }

    // A first start killed while the engine committed the breach table: the table is not there, but the
    // pages the engine had given it are, under the table number the next CREATE TABLE takes again (a file
    // kept from such a kill, with the older project of the first schema, settings at 220905). The update
    // completes at the next open and the breach table works.
    void updateCompletesAfterAKillCreatingATable()
    {
        ProgramFixture program;
        // Initialized "False" with version 220905 makes this open run only the second script and
        // then seed the titolare.
        program.writeFirstRunData("False");
        program.set("DBUpdate", "Version", "220905");
        QFile fixture(ProgramFixture::source("tests/data/fixtures/killed-creating-violazioni.fdb.qz"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        // qUncompress returns an empty array for damaged data, which the next check catches before
        // anything is written.
        const QByteArray database = qUncompress(fixture.readAll());
        QVERIFY(!database.isEmpty());
        {
            QFile f(program.file("db/privacydb.fdb"));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The write must take every byte, or the open would meet a truncated file instead of
            // the kept state.
            QCOMPARE(f.write(database), database.size());
        }
        TDMMain dm;
        // On failure QVERIFY2 prints lastError, which holds the reason the open returned false.
        QVERIFY2(dm.OpenDatabase("db/privacydb.fdb"), qPrintable(dm.lastError()));
        QCOMPARE(program.get("DBUpdate", "Version"), QString("261217"));
        dm.Violazioni.open();
        dm.Violazioni.append();
        dm.Violazioni.fieldByName("DATA_SCOPERTA").setValue(QDateTime(QDate(2026, 10, 9), QTime(17, 35)));
        dm.Violazioni.post();
        // A non-null ID after the post shows the breach table and its key trigger both exist after
        // the resumed update.
        QVERIFY(!dm.Violazioni.fieldByName("ID").isNull());
        {
            // A separate connection reads the system tables of the committed file, independent of
            // the module's own connection.
            OpenDatabase check(program.file("db/privacydb.fdb"));
            db::Query query(&check.transaction);
            query.setSql("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'TUTELIO_SEGNAPOSTO'");
            query.execute();
            // The placeholder relation is not left behind once the update has completed.
            QCOMPARE(query.rows().front().front().toInt(), 0); // the placeholder is gone
        }
    }

    // A file of an older schema, as the main file or as the sample data, is brought to the current schema
    // at open: every row keeps every value, the new columns are there and empty, the breach table and the
    // triggers work.
    void olderFilesAreUpdatedKeepingEveryRow_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("file");
        // An empty version leaves the key out of the settings; the body skips the set for it.
        QTest::addColumn<QString>("version"); // in the settings before the open; empty: none
        // The version the settings must hold after the open.
        QTest::addColumn<QString>("reached");
        // The same older script serves three rows, placed either as the main file or as the sample
        // data.
        const QString older = ProgramFixture::script220905(true);
        QTest::addRow("220905 as the main file") << older << "db/privacydb.fdb"
                                                 << "220905"
                                                 << "261217";
        // A missing version is read like the oldest one, so both scripts run and the settings
        // reach the current version.
        QTest::addRow("220905 as the main file, no version") << older << "db/privacydb.fdb"
                                                             << ""
                                                             << "261217";
        QTest::addRow("the first schema as the main file") << legacyWithAPerson() << "db/privacydb.fdb"
                                                           << "0"
                                                           << "261217";
        // The main file says nothing of the sample's: its own system tables are asked.
        QTest::addRow("220905 as the sample data") << older << "db/esempio.fdb"
                                                   << "261217"
                                                   << "261217";
    }

    void olderFilesAreUpdatedKeepingEveryRow()
    {
        QFETCH(QString, script);
        QFETCH(QString, file);
        QFETCH(QString, version);
        QFETCH(QString, reached);
        ProgramFixture program;
        program.writeFirstRunData("True");
        // Only a non-empty version is written, so the "no version" row really has no key.
        if (!version.isEmpty())
            program.set("DBUpdate", "Version", version);
        placeDatabase(program, file, script);
        const QString path = program.file(file);
        // The column snapshot is taken before the open, and the two checks below make sure the
        // placed file really lacks the newer schema.
        const TableColumns columns = columnsOf(path);
        QVERIFY(!columns.contains("VIOLAZIONI"));
        QVERIFY(!columns.value("TRATTAMENTO").contains("CREATO"));
        // Rows are read with the old column lists only, so the later comparison ignores the new
        // columns and catches any lost or changed value.
        const TableRows rows = rowsOf(path, columns);
        // A floor on the seeded measures keeps the row comparison from passing on a nearly empty
        // file.
        QVERIFY(rows.value("MISURE_ELETTRONICHE").size() >= 42);

        TDMMain dm;
        QVERIFY2(dm.OpenDatabase(file), qPrintable(dm.lastError()));
        QCOMPARE(program.get("DBUpdate", "Version"), reached);
        dm.CloseDatabase();
        // Rows read after the close through the old columns must equal those read before: every
        // row keeps every value.
        QCOMPARE(rowsOf(path, columns), rows);
        const TableColumns updated = columnsOf(path);
        // mid() skips as many columns as the table had before. For TRATTAMENTO that leaves exactly
        // the appended columns, which must be kNewTrattamento in order.
        QCOMPARE(updated.value("TRATTAMENTO").mid(columns.value("TRATTAMENTO").size()), kNewTrattamento);
        QCOMPARE(updated.value("ANAGRAFICA").mid(columns.value("ANAGRAFICA").size()), kNewAnagrafica);
        QCOMPARE(updated.value("VIOLAZIONI").size(), 20);
        // Reading only the new columns gives one row per old row. Each value in them must be NULL,
        // so the update filled nothing in.
        const TableRows added =
            rowsOf(path, {{"TRATTAMENTO", kNewTrattamento}, {"ANAGRAFICA", kNewAnagrafica}});
        for (const QString& table : {QString("TRATTAMENTO"), QString("ANAGRAFICA")}) {
            QCOMPARE(added.value(table).size(), rows.value(table).size());
            for (const db::Row& row : added.value(table))
                for (const QVariant& value : row)
                    QVERIFY2(value.isNull(), qPrintable(table));
        }

        // Through the data module: a breach is stored, and an operation stored before the update gets the
        // moment of its change while the moment of its creation stays unknown.
        QVERIFY(dm.OpenDatabase(file));
        dm.Violazioni.open();
        QVERIFY(dm.Violazioni.isEmpty());
        dm.Violazioni.append();
        dm.Violazioni.fieldByName("DATA_SCOPERTA").setValue(QDateTime(QDate(2026, 12, 1), QTime(8, 0)));
        dm.Violazioni.post();
        // The key comes from the table's trigger, and the tests expect such keys to start from
        // 2000.
        QVERIFY(dm.Violazioni.fieldByName("ID").asInteger() >= 2000);
        dm.Trattamento.open();
        if (dm.Trattamento.isEmpty())
            return; // the first schema's file holds no processing operation
        const int id = dm.Trattamento.fieldByName("ID").asInteger();
        dm.Trattamento.edit();
        dm.Trattamento.fieldByName("BASE_GIURIDICA").setAsString("b");
        dm.Trattamento.post();
        // After the edit, CREATO of a row older than the update is still NULL while MODIFICATO
        // holds a valid moment.
        const db::Row dates =
            committedRows(path, QString("select CREATO, MODIFICATO from TRATTAMENTO where ID = %1").arg(id))
                .at(0);
        QVERIFY(dates.at(0).isNull());
        QVERIFY(dates.at(1).toDateTime().isValid());
    }

    // Each update script runs once, in order, for the local main file: the settings keep the last one
    // that ran to its end, and a script that is not due is not read at all (its file may be missing).
    void updateStepsFollowTheVersion_data()
    {
        QTest::addColumn<QString>("version");
        // The scripts are deleted before the open, so a script that is read when it is not due
        // makes the open fail.
        QTest::addColumn<QStringList>("missing"); // scripts removed from the program folder
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("reached");
        const QString first = "db/update_220905.sql";
        const QString second = "db/update_261217.sql";
        // Version 220905 means the first script already ran, so its missing file is never read.
        QTest::addRow("220905 runs only the second") << "220905" << QStringList{first} << true << "261217";
        QTest::addRow("261217 runs none") << "261217" << QStringList{first, second} << true << "261217";
        // A value newer than any script runs nothing and is kept as it is, not lowered to 261217.
        QTest::addRow("a later program's version runs none")
            << "270101" << QStringList{first, second} << true << "270101";
        // Any value but "0" once meant that the first script had run.
        QTest::addRow("a word counts as 220905") << "vero" << QStringList{first} << true << "261217";
        // From "0" the first script runs and is recorded as 220905 before the second fails, so a
        // later open starts from the second script only.
        QTest::addRow("0 keeps the first step when the second fails")
            << "0" << QStringList{second} << false << "220905";
        QTest::addRow("220905 stays when the second fails")
            << "220905" << QStringList{second} << false << "220905";
    }

    void updateStepsFollowTheVersion()
    {
        QFETCH(QString, version);
        QFETCH(QStringList, missing);
        QFETCH(bool, opens);
        QFETCH(QString, reached);
        ProgramFixture program;
        program.writeFirstRunData("True");
        program.set("DBUpdate", "Version", version);
        // QVERIFY on the removal makes sure the script existed, so the row really tests a missing
        // file.
        for (const QString& script : missing)
            QVERIFY(QFile::remove(program.file(script)));
        TDMMain dm;
        if (opens) {
            QVERIFY2(dm.OpenDatabase("db/privacydb.fdb"), qPrintable(dm.lastError()));
        } else {
            // A try/catch is used instead of QVERIFY_THROWS_EXCEPTION so the message can be
            // checked to name the script that was missing.
            try {
                dm.OpenDatabase("db/privacydb.fdb");
                QFAIL("the update must fail");
            } catch (const core::Error& e) {
                QVERIFY2(e.message().contains("update_261217.sql"), qPrintable(e.message()));
            }
        }
        QCOMPARE(program.get("DBUpdate", "Version"), reached);
        // The update connection is closed after the open whether the update succeeded or failed.
        QVERIFY(!dm.IBDB.isConnected());
    }

    // The check against other programs' databases takes a file of every schema of ours, as the main file
    // and as the sample data.
    void ownDatabasesOfEverySchemaAreAccepted_data()
    {
        // An empty script keeps the shipped files, so the current schema is checked on the files
        // as they ship.
        QTest::addColumn<QString>("script"); // empty: the shipped file of the current schema
        QTest::addRow("first schema") << legacyWithAPerson();
        QTest::addRow("220905") << ProgramFixture::script220905(false);
        QTest::addRow("current") << QString();
    }

    void ownDatabasesOfEverySchemaAreAccepted()
    {
        QFETCH(QString, script);
        ProgramFixture program;
        program.writeFirstRunData("True");
        // Each pass places the schema into one more file, so the check runs first with only the
        // main file replaced and then with both.
        for (const char* file : {"db/privacydb.fdb", "db/esempio.fdb"}) {
            if (!script.isEmpty())
                placeDatabase(program, file, script);
            try {
                // RequireOwnDatabases is called on the class, with no module instance, for the
                // sample path. Any core::Error it throws becomes a failure that shows the refusal
                // text.
                TDMMain::RequireOwnDatabases("db/esempio.fdb");
            } catch (const core::Error& e) {
                QFAIL(qPrintable(e.message()));
            }
        }
    }

    // tutelio-genera's way: a file opened as it is, not updated. What the update would add reads as empty
    // in a file of the older schema, and as stored in a file of the current one.
    void olderFileIsReadAsItIs_data()
    {
        QTest::addColumn<bool>("older");
        QTest::addRow("220905") << true;
        QTest::addRow("current") << false;
    }

    void olderFileIsReadAsItIs()
    {
        QFETCH(bool, older);
        ProgramFixture program;
        // Only the older row replaces the sample file; the current row reads the shipped sample,
        // which already holds the newer values checked below.
        if (older)
            placeDatabase(program, "db/esempio.fdb", ProgramFixture::script220905(true));
        const QString path = program.file("db/esempio.fdb");
        // The column snapshot is compared at the end to show that reading the file changed nothing
        // in its schema.
        const TableColumns before = columnsOf(path);
        {
            TDMMain dm;
            // The connection is opened directly instead of through OpenDatabase, so no update
            // script runs and no settings are read or written.
            dm.PrivDB.setDatabaseName(path);
            dm.PrivDB.open();
            // Called after the connection opens and before any dataset opens. Afterwards, in an
            // older file the newer columns read as empty or NULL instead of failing the datasets.
            dm.ReadOlderSchema();
            dm.Projects.open();
            dm.Anagrafica.open();
            QCOMPARE(dm.Anagrafica.fieldByName("RAGSOC").asString(),
                     QString("Sartorelli Ferrandi Ricambi S.r.l."));
            QCOMPARE(dm.Anagrafica.fieldByName("PEC").asString(),
                     older ? QString() : QString("sartorelliferrandi@pec.example"));
            for (const QString& column : kNewAnagrafica)
                QCOMPARE(dm.Anagrafica.fieldByName(column).isNull(), older);

            dm.Trattamento.open();
            QCOMPARE(dm.Trattamento.recordCount(), 6);
            QCOMPARE(
                dm.Trattamento.fieldByName("FINALITA").asString(),
                QString("Gestione del personale: retribuzioni, presenze, assenze per malattia e adempimenti "
                        "previdenziali"));
            QCOMPARE(dm.Trattamento.fieldByName("BASE_GIURIDICA").asString(),
                     older ? QString() : QString("b"));
            QCOMPARE(dm.Trattamento.fieldByName("BASE_PARTICOLARI").asString(),
                     older ? QString() : QString("b"));
            QCOMPARE(dm.Trattamento.fieldByName("TERMINI_CANCELLAZIONE").isNull(), older);
            dm.TrattamentoDate.open();
            QCOMPARE(dm.TrattamentoDate.recordCount(), 6);
            // The creation moment comes from the separate TrattamentoDate dataset, which reads as
            // NULL in the older file.
            QCOMPARE(dm.TrattamentoDate.fieldByName("CREATO").asDateTime(),
                     older ? QDateTime() : QDateTime(QDate(2026, 3, 2), QTime(9, 40)));

            dm.Violazioni.open();
            QCOMPARE(dm.Violazioni.recordCount(), older ? 0 : 1);
            // The breach dataset always has 20 fields, also in an older file with no breach table.
            QCOMPARE(dm.Violazioni.fieldCount(), 20);
            if (!older) {
                QCOMPARE(dm.Violazioni.fieldByName("DATA_SCOPERTA").asDateTime(),
                         QDateTime(QDate(2026, 10, 9), QTime(17, 35)));
                QCOMPARE(dm.Violazioni.fieldByName("NUM_INTERESSATI").asInteger(), 14);
            }
            dm.CloseDatabase();
        }
        // Reading the file as it is must leave its columns exactly as they were.
        QCOMPARE(columnsOf(path), before);
    }

    // The system administrators are the persons of role code 4, each with the assignments of his or her
    // structures, also when there is none.
    void systemAdministratorsWithTheirFunctions()
    {
        ProgramFixture program;
        program.writeFirstRunData("True");
        program.set("DBUpdate", "Version", "261217");
        {
            // The sample file is changed on its own connection and committed before the module
            // opens it, so the module sees the new rows as stored data.
            OpenDatabase db(program.file("db/esempio.fdb"));
            db::Query add(&db.transaction);
            // The first insert adds a person with no structure row. The second gives the existing
            // person 105 a second structure with its own tools and responsibility.
            for (const char* sql :
                 {"insert into FIGURE (ID, PROJECT_ID, USERID, \"PASSWORD\", RAGSOC, LUOGO_NASCITA, "
                  "DATA_NASCITA, "
                  "INCARICO_ID) values (120, 1, 'abianchi', 'x', 'Sig. Bianchi Aldo', 'Treviso', "
                  "'1990-01-01', 53)",
                  "insert into PERSONE (ID, PROJECT_ID, STRUTTURA_ID, FIGURA_ID, STRUMENTI, RESPONSABILITA) "
                  "values (320, 1, 201, 105, 'PC-01', 'Amministratore della postazione della direzione')"}) {
                add.setSql(sql);
                add.execute();
            }
            db.transaction.commit();
        }
        TDMMain dm;
        QVERIFY(dm.OpenDatabase("db/esempio.fdb"));
        // The list is built in one call, and the dataset it reads is left closed afterwards.
        const QList<TDMMain::AmministratoreSistema> admins = dm.GetAmministratoriSistema();
        QVERIFY(!dm.AmministratoriSistema.isActive());
        QCOMPARE(admins.size(), 2);
        // The new person (ID 120) comes before person 105, so the list is not ordered by ID, and a
        // person without structures is still listed with no functions.
        QCOMPARE(admins.at(0).ragsoc, QString("Sig. Bianchi Aldo"));
        QVERIFY(admins.at(0).funzioni.isEmpty());
        QCOMPARE(admins.at(1).id, 105);
        QCOMPARE(admins.at(1).ragsoc, QString("Sig. Dal Col Matteo"));
        QVERIFY(!admins.at(1).incarico.isEmpty());
        // Person 105 now has two functions, one per PERSONE row, each carrying its structure's
        // name, tools and responsibilities.
        QCOMPARE(admins.at(1).funzioni.size(), 2);
        QCOMPARE(admins.at(1).funzioni.at(0).struttura, QString("Direzione generale"));
        QCOMPARE(admins.at(1).funzioni.at(0).strumenti, QString("PC-01"));
        QCOMPARE(admins.at(1).funzioni.at(1).struttura, QString("Sistemi informativi"));
        QCOMPARE(admins.at(1).funzioni.at(1).responsabilita, QString("Amministratore della rete"));
        QCOMPARE(admins.at(1).funzioni.at(1).respAggiuntiva,
                 QString("Responsabile delle copie di sicurezza e delle prove di ripristino"));
    }

    void unopenableFileReturnsFalse()
    {
        ProgramFixture program;
        program.writeFirstRunData("True");
        program.set("DBUpdate", "Version", "261217");
        QFile garbage(program.file("db/rotto.fdb"));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        // A file of filler bytes is not a database, so the open must fail and set lastError
        // instead of throwing.
        garbage.write(QByteArray(16384, 'x'));
        garbage.close();
        TDMMain dm;
        QVERIFY(!dm.OpenDatabase("db/rotto.fdb"));
        QVERIFY(!dm.lastError().isEmpty());
        // A path with no file behind it also returns false.
        QVERIFY(!dm.OpenDatabase("db/manca.fdb"));
    }

    // Another program's Firebird database, or one that lacks a table or a column of ours, put where the main
    // file or the sample data are expected: the open is refused before anything is written to it, and what
    // was open stays open.
    void foreignDatabaseIsRefusedUntouched_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("lacking");
        // A database with no table of ours fails the check on the first table looked for,
        // PROJECTS.
        const QString unrelated =
            "create table CLIENTI (ID integer not null primary key, NOME varchar(40));\n"
            "insert into CLIENTI values (1, 'Rossi');\ncommit;\n";
        const QString ours = ProgramFixture::legacyScript();
        QTest::addRow("unrelated, as the main file") << unrelated << "db/privacydb.fdb"
                                                     << "non ha la tabella PROJECTS";
        QTest::addRow("unrelated, as the sample data") << unrelated << "db/esempio.fdb"
                                                       << "non ha la tabella PROJECTS";
        // Our first schema with a single table or a single column dropped is enough to be refused,
        // and the message names what is missing.
        QTest::addRow("a table short, as the main file") << ours + "drop table CONNETTIVITA;\ncommit;\n"
                                                         << "db/privacydb.fdb"
                                                         << "non ha la tabella CONNETTIVITA";
        QTest::addRow("a column short, as the sample data")
            << ours + "alter table FIGURE drop STATO;\ncommit;\n"
            << "db/esempio.fdb"
            << "la tabella FIGURE non ha la colonna STATO";
    }

    void foreignDatabaseIsRefusedUntouched()
    {
        QFETCH(QString, script);
        QFETCH(QString, file);
        QFETCH(QString, lacking);
        ProgramFixture program;
        // A first run before the schema update: both would write to the main file.
        program.writeFirstRunData("False");
        {
            TempDatabase foreign(script);
            QFile::remove(program.file(file));
            QVERIFY(QFile::copy(foreign.path, program.file(file)));
        }
        // The byte snapshot shows afterwards that the refused open did not change a single byte of
        // the file.
        const QByteArray before = bytesOf(program.file(file));
        QVERIFY(!before.isEmpty());
        const bool sample = file == "db/esempio.fdb";
        TDMMain dm;
        // For the sample file the main file is opened first, so the refusal can be checked to
        // leave an open database in place.
        if (sample)
            QVERIFY2(dm.OpenDatabase("db/privacydb.fdb"), qPrintable(dm.lastError()));
        QString refusal;
        try {
            // If nothing is thrown, refusal stays empty and the comparison below fails with the
            // expected text.
            dm.OpenDatabase(file);
        } catch (const core::Error& e) {
            refusal = e.message();
        }
        QVERIFY(bytesOf(program.file(file)) == before);
        QCOMPARE(refusal,
                 QString("Il database \"%1\" non è un database di Tutelio (%2): non è stato aperto né "
                         "modificato.")
                     .arg(QDir::toNativeSeparators(program.file(file)), lacking));
        if (sample) {
            // After a refused sample file the main file stays connected, and its datasets keep
            // their rows.
            QCOMPARE(dm.PrivDB.databaseName(), program.file("db/privacydb.fdb"));
            QVERIFY(dm.Anagrafica.isActive());
            QCOMPARE(dm.Figure.recordCount(), 1);
        } else {
            // After a refused main file nothing is connected, and neither the version nor the
            // first-run flag has been written.
            QVERIFY(!dm.PrivDB.isConnected());
            QCOMPARE(program.get("DBUpdate", "Version"), QString("<missing>"));
            QCOMPARE(program.get("MainData", "Initialized"), QString("False"));
        }
    }

    void switchingFilesReopensTheBaseDatasets()
    {
        ProgramFixture program;
        program.writeFirstRunData("True");
        program.set("DBUpdate", "Version", "261217");
        TDMMain dm;
        // The main file with Initialized "True" and the current version has no company row yet.
        QVERIFY(dm.OpenDatabase("db/privacydb.fdb"));
        QVERIFY(dm.Anagrafica.isEmpty());
        // A second open on another file reopens the base datasets on it, so they show the sample's
        // company and its 12 persons.
        QVERIFY(dm.OpenDatabase("db/esempio.fdb"));
        QCOMPARE(dm.Anagrafica.fieldByName("RAGSOC").asString(),
                 QString("Sartorelli Ferrandi Ricambi S.r.l."));
        QCOMPARE(dm.Figure.recordCount(), 12);
        QVERIFY(dm.OpenDatabase("db/privacydb.fdb"));
        QVERIFY(dm.Anagrafica.isEmpty());
        // Switching back shows the main file's empty company again, and the update connection is
        // not left open after any of the opens.
        QVERIFY(!dm.IBDB.isConnected());
    }

    void newCompanyRowTakesProjectAndTitolare()
    {
        ProgramFixture program;
        program.writeFirstRunData();
        TDMMain dm;
        QVERIFY(dm.OpenDatabase("db/privacydb.fdb"));
        // edit() on an empty dataset starts an insert. The new row takes project 1 and the
        // titolare seeded by this first-run open.
        dm.Anagrafica.edit(); // an empty dataset starts an insert
        QCOMPARE(dm.Anagrafica.state(), db::Dataset::Insert);
        QCOMPARE(dm.Anagrafica.fieldByName("PROJECT_ID").asInteger(), 1);
        QCOMPARE(dm.Anagrafica.fieldByName("TITOLARE_ID").asInteger(), dm.DefaultTitolareId);
    }

    // Change from the original rule: with no titolare known the new row's TITOLARE_ID stays NULL instead of
    // 0, so posting names the missing "Titolare" rather than failing on a person that does not exist.
    void newCompanyRowWithoutTitolareAsksForOne()
    {
        ProgramFixture program;
        program.writeFirstRunData("True");
        program.set("DBUpdate", "Version", "261217");
        TDMMain dm;
        QVERIFY(dm.OpenDatabase("db/privacydb.fdb"));
        QCOMPARE(dm.DefaultTitolareId, 0);
        // DefaultTitolareId is 0 here, so the new row's TITOLARE_ID is left NULL.
        dm.Anagrafica.append();
        QVERIFY(dm.Anagrafica.fieldByName("TITOLARE_ID").isNull());
        // Every other required field is filled, so the only message the post can give is the one
        // for the missing titolare.
        const QList<std::pair<const char*, QVariant>> values = {{"RAGSOC", "Alfa S.p.A."},
                                                                {"INDIRIZZO", "Via Roma 1"},
                                                                {"LOCALITA", "Località Prà"},
                                                                {"CAP", "35100"},
                                                                {"PROVINCIA", "PD"},
                                                                {"ANNO_DPS", "2026"},
                                                                {"EMISSIONE", QDate(2026, 3, 31)}};
        for (const auto& [name, value] : values)
            dm.Anagrafica.fieldByName(name).setValue(value);
        try {
            dm.Anagrafica.post();
            QFAIL("post must be refused");
        } catch (const core::Error& e) {
            QCOMPARE(e.message(), QString("Il campo \"Titolare\" deve essere compilato."));
        }
    }

    void postsAndDeletesAreCommittedAtOnce()
    {
        ProgramFixture program;
        program.writeFirstRunData("True");
        program.set("DBUpdate", "Version", "261217");
        TDMMain dm;
        QVERIFY(dm.OpenDatabase("db/esempio.fdb"));
        const QString file = program.file("db/esempio.fdb");
        dm.Struttura.open();
        dm.Struttura.append();
        // A new structure row takes project 1 before anything else is set.
        QCOMPARE(dm.Struttura.fieldByName("PROJECT_ID").asInteger(), 1);
        dm.Struttura.fieldByName("STRUTTURA").setAsString("Ufficio legale");
        dm.Struttura.fieldByName("DATI_TRATTATI").setAsString("Contratti e contenzioso");
        dm.Struttura.fieldByName("COMPITI").setAsString("Consulenza interna");
        dm.Struttura.post();
        // The committed count is read right after post, with no explicit commit, so post itself
        // commits.
        QCOMPARE(committedRows(file, "select count(*) from STRUTTURE where STRUTTURA = 'Ufficio legale'")
                     .at(0)
                     .at(0)
                     .toInt(),
                 1);

        // The last person in the sample is not the titolare, so the delete guard lets it go, and
        // the count in the file shows the delete was committed.
        dm.Figure.last();
        const int id = dm.Figure.fieldByName("ID").asInteger();
        QVERIFY(id != dm.Anagrafica.fieldByName("TITOLARE_ID").asInteger());
        dm.Figure.remove();
        QCOMPARE(committedRows(file, QString("select count(*) from FIGURE where ID = %1").arg(id))
                     .at(0)
                     .at(0)
                     .toInt(),
                 0);
    }

    // A new row takes the key its trigger assigned, so editing or deleting it before any reopen reaches
    // the same row in the file.
    void newRowCanBeEditedAndDeletedAtOnce()
    {
        ProgramFixture program;
        program.writeFirstRunData("True");
        program.set("DBUpdate", "Version", "261217");
        TDMMain dm;
        QVERIFY(dm.OpenDatabase("db/esempio.fdb"));
        const QString file = program.file("db/esempio.fdb");
        addStructure(dm, "Archivio", "Pratiche chiuse", "Conservazione");
        // After the post the dataset holds the key the trigger assigned, not NULL, so edit and
        // remove below reach the same row.
        const QVariant id = dm.Struttura.fieldByName("ID").value();
        QVERIFY(!id.isNull());
        QVERIFY(id.toInt() >= 2000);

        dm.Struttura.edit();
        dm.Struttura.fieldByName("STRUTTURA").setAsString("Archivio storico");
        dm.Struttura.post();
        // value() instead of at() makes a missing row give an empty string, so a lost row fails
        // the comparison instead of crashing.
        QCOMPARE(committedRows(file, QString("select STRUTTURA from STRUTTURE where ID = %1").arg(id.toInt()))
                     .value(0)
                     .value(0)
                     .toString(),
                 QString("Archivio storico"));

        dm.Struttura.remove();
        QCOMPARE(committedRows(file, QString("select count(*) from STRUTTURE where ID = %1").arg(id.toInt()))
                     .at(0)
                     .at(0)
                     .toInt(),
                 0);
    }

    // The database keeps a processing operation's dates: an insert sets both, a change moves MODIFICATO,
    // a post that changed nothing leaves it. The dataset that posts never reads them, so posting the same
    // row again is not taken for another user's change of it.
    void processingDatesAreKeptByTheDatabase()
    {
        ProgramFixture program;
        program.writeFirstRunData("True");
        program.set("DBUpdate", "Version", "261217");
        TDMMain dm;
        QVERIFY(dm.OpenDatabase("db/esempio.fdb"));
        const QString file = program.file("db/esempio.fdb");
        // Reads both dates straight from the committed file, since the dataset itself carries
        // neither column.
        auto dates = [&](int id) {
            const auto rows = committedRows(
                file, QString("select CREATO, MODIFICATO from TRATTAMENTO where ID = %1").arg(id));
            return std::pair{rows.at(0).at(0).toDateTime(), rows.at(0).at(1).toDateTime()};
        };
        dm.Trattamento.open();
        // The posting dataset has neither date field, so a post cannot overwrite them or take a
        // trigger's change for a conflict.
        QVERIFY(!dm.Trattamento.hasField("CREATO"));
        QVERIFY(!dm.Trattamento.hasField("MODIFICATO"));
        dm.Trattamento.append();
        QCOMPARE(dm.Trattamento.fieldByName("PROJECT_ID").asInteger(), 1);
        // A new processing operation starts with "Nessuno" in TRASFERIMENTI.
        QCOMPARE(dm.Trattamento.fieldByName("TRASFERIMENTI").asString(), QString("Nessuno"));
        dm.Trattamento.fieldByName("FINALITA").setAsString("Videosorveglianza del magazzino");
        dm.Trattamento.fieldByName("INTERESSATI").setAsString("Dipendenti, visitatori e vettori");
        dm.Trattamento.fieldByName("NATURA_ID").setAsInteger(2);
        dm.Trattamento.fieldByName("STRUTTURA_ID").setAsInteger(205);
        dm.Trattamento.fieldByName("CONCORRENTI_ID").setAsInteger(204);
        dm.Trattamento.fieldByName("STRUMENTI").setAsString("Videoregistratore di rete");
        dm.Trattamento.fieldByName("BASE_GIURIDICA").setAsString("f");
        dm.Trattamento.post();
        const int id = dm.Trattamento.fieldByName("ID").asInteger();
        const auto [created, modified] = dates(id); // committed by the after-post rule
        QVERIFY(created.isValid());
        QCOMPARE(modified, created);
        // The creation moment must be within ten minutes of the current time, so it was set at
        // this insert.
        QVERIFY(qAbs(created.secsTo(QDateTime::currentDateTime())) < 600);

        // Posted again and again without reopening: each post finds the row as the dataset read it.
        dm.Trattamento.edit();
        // An edit with no changed field keeps the earlier MODIFICATO.
        dm.Trattamento.post(); // nothing changed
        QCOMPARE(dates(id).second, modified);
        // The clock must pass the stored moment before the next change, or the change would get a
        // moment equal to it and could not be told from no change.
        QTRY_VERIFY(QDateTime::currentDateTime() > modified.addMSecs(1)); // a change is told by its moment
        dm.Trattamento.edit();
        dm.Trattamento.fieldByName("TERMINI_CANCELLAZIONE").setAsString("Dieci giorni dalla ripresa");
        dm.Trattamento.post();
        const auto [keptCreated, changed] = dates(id);
        QCOMPARE(keptCreated, created);
        QVERIFY(changed > modified);
        dm.Trattamento.edit();
        dm.Trattamento.fieldByName("DESTINATARI").setAsString("Forze dell'ordine, su richiesta");
        dm.Trattamento.post();
        // Two posts in a row without reopening both reach the file, so the second is not refused
        // as a conflict after the trigger changed MODIFICATO.
        QCOMPARE(committedRows(file, QString("select DESTINATARI, TERMINI_CANCELLAZIONE from TRATTAMENTO "
                                             "where ID = %1")
                                         .arg(id))
                     .at(0),
                 (db::Row{"Forze dell'ordine, su richiesta", "Dieci giorni dalla ripresa"}));

        // The dates read on their own, with the rows of the project.
        dm.TrattamentoDate.open();
        // The sample holds 6 processing operations (see olderFileIsReadAsItIs), so with this one
        // there are 7, and the new one is the last.
        QCOMPARE(dm.TrattamentoDate.recordCount(), 7);
        dm.TrattamentoDate.last();
        QCOMPARE(dm.TrattamentoDate.fieldByName("ID").asInteger(), id);
        QCOMPARE(dm.TrattamentoDate.fieldByName("CREATO").asDateTime(), created);
        QCOMPARE(dm.TrattamentoDate.fieldByName("MODIFICATO").asDateTime(), dates(id).second);
    }

    // A breach belongs to the project, starts as "no" in every yes/no column, needs the moment of its
    // discovery, and is committed at once like the rows of the pages.
    void breachesArePostedAndCommitted()
    {
        ProgramFixture program;
        program.writeFirstRunData("True");
        program.set("DBUpdate", "Version", "261217");
        TDMMain dm;
        QVERIFY(dm.OpenDatabase("db/privacydb.fdb"));
        const QString file = program.file("db/privacydb.fdb");
        dm.Violazioni.open();
        QVERIFY(dm.Violazioni.isEmpty());
        dm.Violazioni.append();
        QCOMPARE(dm.Violazioni.fieldByName("PROJECT_ID").asInteger(), 1);
        // Each yes/no column of a new breach starts at 0.
        for (const char* flag : {"RISERVATEZZA", "INTEGRITA", "DISPONIBILITA", "NOTIFICATA", "COMUNICATA"})
            QCOMPARE(dm.Violazioni.fieldByName(flag).value(), QVariant(0));
        dm.Violazioni.fieldByName("DESCRIZIONE").setAsString("Chiavetta USB smarrita");
        try {
            // A post without DATA_SCOPERTA is refused with the column's label. The row stays in
            // insert, so the same row is completed and posted below.
            dm.Violazioni.post();
            QFAIL("a breach needs the moment of its discovery");
        } catch (const core::Error& e) {
            QCOMPARE(e.message(), QString("Il campo \"Data e ora della scoperta\" deve essere compilato."));
        }
        const QDateTime discovered(QDate(2026, 11, 3), QTime(9, 30));
        dm.Violazioni.fieldByName("DATA_SCOPERTA").setValue(discovered);
        dm.Violazioni.fieldByName("RISERVATEZZA").setAsInteger(1);
        dm.Violazioni.post();
        const int id = dm.Violazioni.fieldByName("ID").asInteger();
        QVERIFY(id >= 2000);
        QCOMPARE(committedRows(
                     file, "select ID, PROJECT_ID, DATA_SCOPERTA, RISERVATEZZA, INTEGRITA from VIOLAZIONI")
                     .value(0),
                 (db::Row{id, 1, discovered, 1, 0}));

        dm.Violazioni.edit();
        dm.Violazioni.fieldByName("NOTIFICATA").setAsInteger(1);
        dm.Violazioni.fieldByName("DATA_NOTIFICA").setValue(discovered.addDays(4));
        dm.Violazioni.post();
        QCOMPARE(committedRows(file, "select NOTIFICATA, DATA_NOTIFICA from VIOLAZIONI").value(0),
                 (db::Row{1, discovered.addDays(4)}));
        // A remove is committed at once too, leaving the table empty.
        dm.Violazioni.remove();
        QCOMPARE(committedRows(file, "select count(*) from VIOLAZIONI").at(0).at(0).toInt(), 0);
    }

    void updateOfAVanishedRowIsRefused()
    {
        ProgramFixture program;
        program.writeFirstRunData("True");
        program.set("DBUpdate", "Version", "261217");
        TDMMain dm;
        QVERIFY(dm.OpenDatabase("db/esempio.fdb"));
        addStructure(dm, "Magazzino", "Bolle", "Spedizioni");
        const int id = dm.Struttura.fieldByName("ID").asInteger();
        {
            // The delete runs on the dataset's own transaction, so the row is gone while the
            // dataset still shows it.
            db::Query gone(dm.Struttura.transaction());
            gone.setSql(QString("delete from STRUTTURE where ID = %1").arg(id));
            gone.execute();
        }
        dm.Struttura.edit();
        dm.Struttura.fieldByName("STRUTTURA").setAsString("Modifica persa");
        // Posting an edit of a row that no longer exists throws db::DbError, and the dataset stays
        // in edit.
        QVERIFY_THROWS_EXCEPTION(db::DbError, dm.Struttura.post());
        QVERIFY(dm.Struttura.isEditing());
    }

    void titolareCannotBeDeleted()
    {
        ProgramFixture program;
        program.writeFirstRunData("True");
        program.set("DBUpdate", "Version", "261217");
        TDMMain dm;
        QVERIFY(dm.OpenDatabase("db/esempio.fdb"));
        // Walks to the sample's titolare, ID 101. The QVERIFY on eof stops the test if the walk
        // runs past the last row.
        for (dm.Figure.first(); dm.Figure.fieldByName("ID").asInteger() != 101; dm.Figure.next())
            QVERIFY(!dm.Figure.eof());
        try {
            dm.Figure.remove();
            QFAIL("the titolare must not be deleted");
        } catch (const core::Error& e) {
            QCOMPARE(
                e.message(),
                QString(
                    "Impossibile eliminare questo incaricato perchè è il titolare del trattamento assegnato "
                    "nei dati principali, modificare il titolare del trattamento e quindi eliminare questo "
                    "incaricato."));
        }
        // The refused remove leaves every person in place.
        QCOMPARE(dm.Figure.recordCount(), 12);

        // The guard reads the value shown on the company page, even before it is posted.
        dm.Anagrafica.edit();
        // The guard reads the company page's unposted TITOLARE_ID. Once it names 102, person 101
        // can be deleted, leaving 11.
        dm.Anagrafica.fieldByName("TITOLARE_ID").setAsInteger(102);
        dm.Figure.remove();
        QCOMPARE(dm.Figure.recordCount(), 11);
    }

    void companyRowWaitsForItsOwnCommit()
    {
        ProgramFixture program;
        program.writeFirstRunData("True");
        program.set("DBUpdate", "Version", "261217");
        TDMMain dm;
        QVERIFY(dm.OpenDatabase("db/esempio.fdb"));
        dm.Anagrafica.edit();
        dm.Anagrafica.fieldByName("RAGSOC2").setAsString("");
        // The post leaves the change uncommitted. Reopening the file drops it, so RAGSOC2 reads as
        // it was before.
        dm.Anagrafica.post(); // no commit rule: the company page commits when it is left
        QVERIFY(dm.OpenDatabase("db/esempio.fdb")); // closing rolls back
        QVERIFY(!dm.Anagrafica.fieldByName("RAGSOC2").isNull());
        dm.Anagrafica.edit();
        dm.Anagrafica.fieldByName("RAGSOC2").setAsString("");
        dm.Anagrafica.post();
        // A commit on DefTR stores the change. setAsString("") was stored as NULL, as the
        // committed read shows.
        dm.DefTR.commitRetaining();
        QVERIFY(committedRows(program.file("db/esempio.fdb"), "select RAGSOC2 from ANAGRAFICA")
                    .at(0)
                    .at(0)
                    .isNull());
    }

    void closingTheCompanyClosesOnlyTheRoles()
    {
        ProgramFixture program;
        program.writeFirstRunData("True");
        program.set("DBUpdate", "Version", "261217");
        TDMMain dm;
        QVERIFY(dm.OpenDatabase("db/esempio.fdb"));
        // Closing the company closes Incarichi but leaves titolari active, and opening the company
        // opens Incarichi again.
        dm.Anagrafica.close();
        QVERIFY(!dm.Incarichi.isActive());
        QVERIFY(dm.titolari.isActive());
        dm.Anagrafica.open();
        QVERIFY(dm.Incarichi.isActive());
    }

    void measuresAreNumberedPerKind()
    {
        ProgramFixture program;
        program.writeFirstRunData("True");
        program.set("DBUpdate", "Version", "261217");
        TDMMain dm;
        QVERIFY(dm.OpenDatabase("db/privacydb.fdb"));
        QString kind = "NUOVOTIPO";
        // The lambda captures kind by reference, so changing kind below changes the TIPO and
        // numbering of later new rows.
        dm.CurrentTipo = [&] { return kind; };
        dm.Misure.setParameter("TIPO", kind);
        dm.Misure.open();
        QVERIFY(dm.Misure.isEmpty());
        for (int ordine : {1, 2, 5}) {
            dm.Misure.append();
            QCOMPARE(dm.Misure.fieldByName("TIPO").asString(), kind);
            dm.Misure.fieldByName("ORDINE").setAsInteger(ordine); // leaves a gap after 2
            dm.Misure.fieldByName("MISURA").setAsString(QString("Misura %1").arg(ordine));
            dm.Misure.post();
        }
        dm.Misure.append();
        // A new measure takes the highest ORDINE of its kind plus one: after 1, 2 and 5 that is 6,
        // not 4. The query that counts is closed afterwards.
        QCOMPARE(dm.Misure.fieldByName("ORDINE").asInteger(), 6);
        dm.Misure.cancel();
        QVERIFY(!dm.CountIndex.isActive());

        kind = "ALTRO";
        dm.Misure.append();
        // No measure is stored under "ALTRO", so its first row takes 1.
        QCOMPARE(dm.Misure.fieldByName("ORDINE").asInteger(), 1);
        dm.Misure.cancel();
    }

    void newRoleTakesTheNextKeyAndCode()
    {
        ProgramFixture program;
        program.writeFirstRunData("True");
        program.set("DBUpdate", "Version", "261217");
        TDMMain dm;
        QVERIFY(dm.OpenDatabase("db/privacydb.fdb"));
        dm.Incarichi.append();
        // In the main file a new role takes the next key and code, 57 and 8. The query that finds
        // them is closed after the post.
        QCOMPARE(dm.Incarichi.fieldByName("ID").asInteger(), 57);
        QCOMPARE(dm.Incarichi.fieldByName("PASS").asInteger(), 8);
        dm.Incarichi.fieldByName("INCARICO").setAsString("CONSULENTE ESTERNO");
        dm.Incarichi.post();
        QVERIFY(!dm.LastID.isActive());
        QCOMPARE(committedRows(program.file("db/privacydb.fdb"), "select PASS from INCARICHI where ID = 57")
                     .at(0)
                     .at(0)
                     .toInt(),
                 8);
    }

    void lookups()
    {
        ProgramFixture program;
        program.writeFirstRunData("True");
        program.set("DBUpdate", "Version", "261217");
        TDMMain dm;
        QVERIFY(dm.OpenDatabase("db/esempio.fdb"));
        // GetRoleHolders joins the holders of a code with ", ". A code with no holders gives the
        // fixed text "figura non prevista". The lookup query is closed afterwards.
        QCOMPARE(dm.GetRoleHolders(1), QString("Dott. Sartorelli Guido"));
        QVERIFY(dm.GetRoleHolders(2).contains(", "));
        QCOMPARE(dm.GetRoleHolders(2).split(", ").size(), 2);
        QCOMPARE(dm.GetRoleHolders(42), QString("figura non prevista"));
        QVERIFY(!dm.defQuery.isActive());
        // The company name is RAGSOC and RAGSOC2 joined by one space.
        QCOMPARE(dm.GetRagioneSociale(), dm.Anagrafica.fieldByName("RAGSOC").asString() + " " +
                                             dm.Anagrafica.fieldByName("RAGSOC2").asString());
        QCOMPARE(dm.GetRedattore(), QString("Dott.ssa Elena Vitali"));
        QCOMPARE(dm.GetRedattoreQualifica(), QString("Consulente privacy"));
        program.set("MainData", "RedQLF_Text", "Avvocato");
        // The qualifica is read from the settings at each call, so a change made after the open
        // shows up at once.
        QCOMPARE(dm.GetRedattoreQualifica(), QString("Avvocato")); // read at every call
    }

    // Values that hostile typing got through: 4294967352 became role 56 (INCARICATO DEL TRATTAMENTO), a far
    // date met only the engine's English, a name of blanks printed as nothing. Each is refused naming the
    // field as the page labels it, and nothing reaches the file. The first row shows the fixture posts.
    void hostileValuesAreRefusedNamingTheField_data()
    {
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message"); // empty: accepted
        // Out-of-range integers are refused with the limits of a signed 32-bit INTEGER, naming the
        // field by its page label.
        const QString role = "Il valore di \"Incarico\" è fuori dall'intervallo ammesso (da -2147483648 a "
                             "2147483647).";
        const QString birth =
            "La data di \"Data di nascita\" è fuori dall'intervallo ammesso (dall'anno 1 all'anno 9999).";
        QTest::addRow("valid person") << "Figure"
                                      << "INCARICO_ID" << QVariant(56) << "";
        QTest::addRow("role beyond INTEGER") << "Figure"
                                             << "INCARICO_ID" << QVariant(qlonglong(4294967352LL)) << role;
        QTest::addRow("role beyond INTEGER as text") << "Figure"
                                                     << "INCARICO_ID" << QVariant("4294967352") << role;
        QTest::addRow("born in year 10000") << "Figure"
                                            << "DATA_NASCITA" << QVariant(QDate(10000, 1, 1)) << birth;
        QTest::addRow("born before year 1") << "Figure"
                                            << "DATA_NASCITA" << QVariant(QDate(-1, 6, 1)) << birth;
        // A value of blanks counts as empty, so it gets the "must be filled in" message like a
        // missing one.
        QTest::addRow("name of blanks")
            << "Figure"
            << "RAGSOC" << QVariant("  ") << "Il campo \"Cognome e Nome\" deve essere compilato.";
        QTest::addRow("user of blanks")
            << "Figure"
            << "USERID" << QVariant(" \t") << "Il campo \"User ID\" deve essere compilato.";
        // The role list has no captions: its column is named as it is.
        QTest::addRow("valid role") << "Incarichi"
                                    << "INCARICO" << QVariant("CONSULENTE") << "";
        QTest::addRow("role of blanks")
            << "Incarichi"
            << "INCARICO" << QVariant("   ") << "Il campo \"INCARICO\" deve essere compilato.";
    }

    void hostileValuesAreRefusedNamingTheField()
    {
        QFETCH(QString, dataset);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        ProgramFixture program;
        program.writeFirstRunData("True");
        program.set("DBUpdate", "Version", "261217");
        TDMMain dm;
        QVERIFY(dm.OpenDatabase("db/esempio.fdb"));
        const bool person = dataset == "Figure";
        db::Dataset& d = person ? dm.Figure : dm.Incarichi;
        const QString count = person ? "select count(*) from FIGURE" : "select count(*) from INCARICHI";
        // The committed count before the post is compared at the end to show that a refused value
        // adds nothing to the file.
        const int before = committedRows(program.file("db/esempio.fdb"), count).at(0).at(0).toInt();

        // Each dataset is first filled with a valid row, so the single field set below is the only
        // possible reason for a refusal.
        d.append();
        if (person) {
            d.fieldByName("USERID").setAsString("nuovo");
            d.fieldByName("PASSWORD").setAsString("segreta");
            d.fieldByName("RAGSOC").setAsString("Rossi Mario");
            d.fieldByName("LUOGO_NASCITA").setAsString("Roma");
            d.fieldByName("DATA_NASCITA").setAsDate(QDate(1980, 5, 17));
            d.fieldByName("INCARICO_ID").setAsInteger(56);
        } else {
            d.fieldByName("INCARICO").setAsString("CONSULENTE");
        }
        // Only db::DbError is caught. Any other exception escapes and fails the case, and an
        // accepted value that should have been refused fails the QVERIFY2.
        try {
            d.fieldByName(field).setValue(value);
            d.post();
            QVERIFY2(message.isEmpty(), "the value must be refused");
        } catch (const db::DbError& e) {
            QCOMPARE(e.message(), message);
            // A refused row stays in insert, so the user can correct it. It is cancelled here so
            // the count is not disturbed.
            QVERIFY(d.isEditing());
            d.cancel();
        }
        const int after = committedRows(program.file("db/esempio.fdb"), count).at(0).at(0).toInt();
        QCOMPARE(after, message.isEmpty() ? before + 1 : before);
    }

    // The program's own files hold the persons' passwords: each one the data module opens (the chosen
    // file, and the main file through the schema update's connection) is left owner-only.
    void openedFilesAreKeptOwnerOnly()
    {
        ProgramFixture program;
        program.writeFirstRunData("True");
        program.set("DBUpdate", "Version", "261217");
        // Both files are first made readable by group and others, and group-writable, so the check
        // shows that the open removes those bits.
        const auto everyoneReads = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                   QFileDevice::WriteGroup | QFileDevice::ReadOther;
        for (const char* file : {"db/privacydb.fdb", "db/esempio.fdb"})
            QVERIFY(QFile::setPermissions(program.file(file), everyoneReads));
        TDMMain dm;
        QVERIFY(dm.OpenDatabase("db/esempio.fdb"));
        for (const char* file : {"db/privacydb.fdb", "db/esempio.fdb"}) {
            const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                    QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                    QFileDevice::WriteOther | QFileDevice::ExeOther;
            // After the open no group or other bit is left on either file, and the owner can still
            // read and write it.
            QCOMPARE(QFile::permissions(program.file(file)) & others, QFileDevice::Permissions());
            QVERIFY(QFile::permissions(program.file(file))
                        .testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
    }

    void lockConflictGivesAClearMessage()
    {
        ProgramFixture program;
        program.writeFirstRunData("True");
        program.set("DBUpdate", "Version", "261217");
        TDMMain dm;
        QVERIFY(dm.OpenDatabase("db/esempio.fdb"));
        // A second connection updates the row without committing, so the row stays locked against
        // the module.
        OpenDatabase other(program.file("db/esempio.fdb"));
        db::Query q(&other.transaction);
        q.setSql("update PC set OS = 'Linux' where ID = 501");
        q.execute(); // not committed: the row stays locked
        dm.PC.open();
        dm.PC.first();
        // The loop has no eof stop: it expects row 501 in the sample.
        while (dm.PC.fieldByName("ID").asInteger() != 501)
            dm.PC.next();
        dm.PC.edit();
        dm.PC.fieldByName("OS").setAsString("Windows 11");
        try {
            dm.PC.post();
            QFAIL("the post must meet the lock");
        } catch (const db::DbError& e) {
            // The lock conflict is reported with the module's message for a row in use or changed,
            // and the dataset stays in edit.
            QVERIFY2(e.message().startsWith("Il dato è in uso o è stato modificato"),
                     qPrintable(e.message()));
        }
        QCOMPARE(dm.PC.state(), db::Dataset::Edit);
    }
};

// Generates a main that runs every private slot as a test with a QCoreApplication. The moc include
// is needed because TestTDMMain is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestTDMMain)
#include "TestTDMMain.moc"
