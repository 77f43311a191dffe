/*
 * Exercises db::Dataset against a throwaway database. A Fixture builds a master over table p and a
 * detail over table c, whose rows follow the master's current row, and gives the detail insert,
 * update and delete statements, captions and a required flag. Each test drives the detail through
 * navigation, edit, append, post, cancel and remove, then checks its state, its events and
 * signals, the error texts it throws, and what storedNames reads back through a separate Query in
 * the same transaction. The long value tables share one Fixture through shared(); every other test
 * builds its own Fixture so that its writes stay its own.
 */
#include "db/Dataset.h"
#include "db/DbError.h"
#include "support/TempDatabase.h"

#include <QSignalSpy>
#include <QTest>
#include <limits>
#include <memory>

namespace {
// Project 1 owns child rows a and b and project 2 owns z. The trigger fills id from generator g
// only when an insert leaves it null, so the three script rows get their keys from g. SET TERM
// switches the script's statement terminator so the semicolons inside the trigger body stay inside
// one statement. NAME is varchar(10), which is the limit the "too long" case hits.
const char* kSchema = "create table p (id integer not null primary key, name varchar(20));\n"
                      "create table c (id integer not null primary key, p_id integer, name varchar(10),\n"
                      "  note blob sub_type text, born date, small smallint, big bigint, seen timestamp);\n"
                      "create generator g;\n"
                      "SET TERM ^ ;\n"
                      "create trigger c_bi for c before insert as begin\n"
                      "  if (new.id is null) then new.id = gen_id(g, 1);\nend^\n"
                      "SET TERM ; ^\n"
                      "insert into p values (1, 'uno');\n"
                      "insert into p values (2, 'due');\n"
                      "insert into c (p_id, name) values (1, 'a');\n"
                      "insert into c (p_id, name) values (1, 'b');\n"
                      "insert into c (p_id, name) values (2, 'z');\n"
                      "commit;\n";

// Members are built in declaration order, not in the order of the initializer list: temp creates
// the file first, open attaches to temp.path, and master and child come last because both take
// &open.transaction. Destruction runs the other way, so the datasets go before the attachment and
// the attachment goes before the file.
struct Fixture
{
    Fixture() : open(temp.path)
    {
        master.setSelectSql("select * from p order by id");
        // :ID is taken from the master's current row once setMaster links the two;
        // navigationAndMasterBinding relies on this when it sees two rows for project 1 and one
        // for project 2.
        child.setSelectSql("select * from c where p_id = :ID order by id");
        // A new row's ID is still null when it is posted, so trigger c_bi assigns the key.
        child.setInsertSql("insert into c (id, p_id, name, note, born, small, big, seen) "
                           "values (:ID, :P_ID, :NAME, :NOTE, :BORN, :SMALL, :BIG, :SEEN)");
        // Update and delete find the row by :OLD_ID, the key as it was read, so the match holds
        // whatever the edit changed.
        child.setUpdateSql("update c set p_id = :P_ID, name = :NAME, note = :NOTE, born = :BORN, "
                           "small = :SMALL, big = :BIG, seen = :SEEN where id = :OLD_ID");
        child.setDeleteSql("delete from c where id = :OLD_ID");
        child.setMaster(&master);
        // Error messages name a field by its caption when it has one. NAME and BORN have captions;
        // P_ID, NOTE, SMALL, BIG and SEEN appear under their column names, as the expected texts
        // below show.
        child.setFieldCaption("NAME", "Nome breve");
        child.setFieldRequired("NAME", true);
        child.setFieldCaption("BORN", "Data di nascita");
        // The master opens first so that the detail has a current master row to take its parameter
        // from.
        master.open();
        child.open();
    }

    // Reads through its own Query in the same transaction, so it sees rows that were posted but
    // not committed. Coalesce turns a null name into "<null>", which keeps null apart from any
    // stored text. On a fresh fixture, storedNames(1) gives {"a", "b"}.
    QStringList storedNames(int projectId)
    {
        db::Query q(&open.transaction);
        q.setSql("select coalesce(name, '<null>') from c where p_id = :P order by id");
        q.setParameter("P", projectId);
        q.execute();
        QStringList names;
        for (const db::Row& row : q.rows())
            names << row.at(0).toString();
        return names;
    }

    TempDatabase temp{kSchema};
    OpenDatabase open;
    db::Dataset master{"Master", &open.transaction};
    db::Dataset child{"Child", &open.transaction};
};
} // namespace

class TestDataset : public QObject
{
    Q_OBJECT

    // One database for the long tables of values, which leave the rows as they found them or change only
    // the column under test: a fresh file per row would cost more than the checks.
    std::unique_ptr<Fixture> m_shared;
    // Builds the Fixture on first use. Before every return it cancels any Edit or Insert left by
    // the previous data row and moves to the first child row, so each row of a table starts
    // browsing row "a" of project 1. Values that were posted stay in place, which is why these
    // tables change only the column under test.
    Fixture& shared()
    {
        if (!m_shared)
            m_shared = std::make_unique<Fixture>();
        m_shared->child.cancel();
        m_shared->child.first();
        return *m_shared;
    }

private slots:
    // Destroys the shared Fixture once every test has run.
    void cleanupTestCase() { m_shared.reset(); }

    void navigationAndMasterBinding()
    {
        Fixture f;
        // The master opens on project 1, so the detail holds only a and b, with the cursor on the
        // first of them.
        QCOMPARE(f.child.recordCount(), 2);
        QVERIFY(f.child.bof());
        QVERIFY(!f.child.eof());
        QStringList seen;
        // eof turns true only after next() has moved past the last row.
        for (f.child.first(); !f.child.eof(); f.child.next())
            seen << f.child.fieldByName("name").asString();
        QCOMPARE(seen, (QStringList{"a", "b"}));
        f.master.next(); // the detail follows its master's current row
        // Project 2 has one child, z. Both "name" and "NAME" reach the same field.
        QCOMPARE(f.child.recordCount(), 1);
        QCOMPARE(f.child.fieldByName("NAME").asString(), QString("z"));
    }

    // A master that moves takes the detail's pending edit to the database; one that closes drops it.
    void masterScrollPostsMasterCloseDrops()
    {
        Fixture f;
        f.child.edit();
        f.child.fieldByName("NAME").setAsString("scorrendo");
        // Moving the master posts the detail's pending edit before the detail reloads for project
        // 2.
        f.master.next();
        QCOMPARE(f.storedNames(1), (QStringList{"scorrendo", "b"}));

        f.master.first();
        f.child.edit();
        f.child.fieldByName("NAME").setAsString("chiudendo");
        // Closing the master closes the detail as well and drops its edit, so project 1 still
        // reads "scorrendo" and "b".
        f.master.close();
        QVERIFY(!f.child.isActive());
        QCOMPARE(f.storedNames(1), (QStringList{"scorrendo", "b"}));
    }

    void insertLeavesTheKeyToTheDatabase()
    {
        Fixture f;
        f.child.append();
        QCOMPARE(f.child.state(), db::Dataset::Insert);
        f.child.fieldByName("P_ID").setAsInteger(1);
        f.child.fieldByName("NAME").setAsString("nuovo");
        f.child.fieldByName("BORN").setAsDate(QDate(1980, 5, 17));
        // The insert sends a null ID and the database assigns the key, but the dataset does not
        // read the row back.
        f.child.post();
        QCOMPARE(f.child.state(), db::Dataset::Browse);
        QVERIFY(f.child.fieldByName("ID").isNull()); // visible only after a reopen
        f.child.close();
        f.child.open();
        // Ids only grow from g, and the script rows already took three of them, so with order by
        // id the new row is the last.
        f.child.last();
        QVERIFY(f.child.fieldByName("ID").asInteger() > 0);
        QCOMPARE(f.child.fieldByName("BORN").asDate(), QDate(1980, 5, 17));
    }

    // Blanks only print as nothing: a person "named" two spaces would leave the name empty in the DPS.
    void requiredColumnIsRefusedWithItsCaption_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::addRow("empty text") << "NAME"
                                    << ""
                                    << "Nome breve"; // empty text is NULL
        QTest::addRow("blanks only") << "NAME"
                                     << "  "
                                     << "Nome breve";
        QTest::addRow("tab and blanks") << "NAME"
                                        << " \t "
                                        << "Nome breve";
        // NOTE has no caption, so its message names the column. Blank lines and spaces count as
        // empty, just as they do for NAME.
        QTest::addRow("memo of blank lines") << "NOTE"
                                             << " \r\n \n"
                                             << "NOTE";
    }

    void requiredColumnIsRefusedWithItsCaption()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        Fixture f;
        // All the fields the test fills are valid at first, so the single blank value from the
        // data row is the only thing that can make post fail.
        f.child.setFieldRequired("NOTE", true);
        f.child.append();
        f.child.fieldByName("P_ID").setAsInteger(1);
        f.child.fieldByName("NAME").setAsString("nome");
        f.child.fieldByName("NOTE").setAsString("nota");
        f.child.fieldByName(field).setAsString(text);
        try {
            f.child.post();
            QFAIL("post must be refused");
        } catch (const db::DbError& e) {
            QCOMPARE(e.message(), QString("Il campo \"%1\" deve essere compilato.").arg(caption));
        }
        QCOMPARE(f.child.state(), db::Dataset::Insert); // the row stays in edit for the user
        QCOMPARE(f.storedNames(1), (QStringList{"a", "b"}));
    }

    // The empty string makes the field null as soon as it is set, not only at post.
    void emptyTextIsStoredAsNull()
    {
        Fixture f;
        f.child.first();
        f.child.edit();
        f.child.fieldByName("NOTE").setAsString("");
        QVERIFY(f.child.fieldByName("NOTE").isNull());
        f.child.fieldByName("NAME").setAsString("x");
        f.child.post();
        db::Query q(&f.open.transaction);
        q.setSql("select count(*) from c where note is null and name = 'x'");
        q.execute();
        QCOMPARE(q.rows().at(0).at(0).toInt(), 1);
    }

    void badValuesAreRefusedWhenSet_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        // "undici car." is 11 characters, one more than NAME's varchar(10) allows.
        QTest::addRow("too long")
            << "NAME" << QVariant("undici car.")
            << "Il testo di \"Nome breve\" è troppo lungo: sono ammessi al massimo 10 caratteri.";
        QTest::addRow("outside 1252") << "NAME" << QVariant("Łódź") << "caratteri non ammessi";
        QTest::addRow("not a number") << "P_ID" << QVariant("tre") << "deve essere un numero intero";
        // There is no 30 February, so this QDate is invalid.
        QTest::addRow("not a date") << "BORN" << QVariant(QDate(2026, 2, 30)) << "non è una data valida";
        QTest::addRow("fraction") << "P_ID" << QVariant(2.5)
                                  << "Il valore di \"P_ID\" deve essere un numero intero.";

        // Converted blindly these wrapped round: 4294967352 reached the INTEGER column as 56.
        const QString integer = "Il valore di \"P_ID\" è fuori dall'intervallo ammesso (da -2147483648 a "
                                "2147483647).";
        const QString small = "Il valore di \"SMALL\" è fuori dall'intervallo ammesso (da -32768 a 32767).";
        const QString big = "Il valore di \"BIG\" è fuori dall'intervallo ammesso (da -9223372036854775808 a "
                            "9223372036854775807).";
        // 4294967352 is 2^32 + 56, which is how a 32-bit wrap turns it into 56.
        QTest::addRow("beyond INTEGER") << "P_ID" << QVariant(qlonglong(4294967352LL)) << integer;
        QTest::addRow("beyond INTEGER as text") << "P_ID" << QVariant("4294967352") << integer;
        // One below the INTEGER minimum of -2147483648.
        QTest::addRow("below INTEGER") << "P_ID" << QVariant(qlonglong(-2147483649LL)) << integer;
        QTest::addRow("huge double") << "P_ID" << QVariant(1e30) << integer;
        QTest::addRow("beyond SMALLINT") << "SMALL" << QVariant(70000) << small;
        // The surrounding blanks are accepted, since the message is about the range and not the
        // format; -32769 is one below SMALLINT.
        QTest::addRow("below SMALLINT as text") << "SMALL" << QVariant(" -32769 ") << small;
        // 2^63, one above the BIGINT maximum.
        QTest::addRow("beyond BIGINT as text") << "BIG" << QVariant("9223372036854775808") << big;
        // The same 2^63 as an unsigned value, which no qlonglong can hold.
        QTest::addRow("beyond BIGINT unsigned") << "BIG" << QVariant(qulonglong(1) << 63) << big;

        const QString years = "è fuori dall'intervallo ammesso (dall'anno 1 all'anno 9999).";
        QTest::addRow("date after 9999")
            << "BORN" << QVariant(QDate(10000, 1, 1)) << "La data di \"Data di nascita\" " + years;
        // Year -44 lies before year 1.
        QTest::addRow("date before year 1")
            << "BORN" << QVariant(QDate(-44, 3, 15)) << "La data di \"Data di nascita\" " + years;
        // SEEN has no caption, so the message uses its column name.
        QTest::addRow("timestamp after 9999")
            << "SEEN" << QVariant(QDateTime(QDate(10000, 1, 1), QTime(0, 0)))
            << "La data di \"SEEN\" " + years;
    }

    // The refusal comes from setValue itself, before any post, and the field must keep the value
    // it had. contains() is used because several data rows give only part of the message.
    void badValuesAreRefusedWhenSet()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        Fixture& f = shared();
        f.child.edit();
        const QVariant before = f.child.fieldByName(field).value();
        try {
            f.child.fieldByName(field).setValue(value);
            QFAIL("must be refused");
        } catch (const db::DbError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        QCOMPARE(f.child.fieldByName(field).value(), before);
    }

    // The limits of each type are values like any other: refusing one of them is as wrong as letting the
    // next one through.
    void limitsAreStored_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("stored");
        QTest::addRow("SMALLINT lowest") << "SMALL" << QVariant(-32768) << QVariant(-32768);
        // The text is converted, and the column's own top value is accepted.
        QTest::addRow("SMALLINT highest as text") << "SMALL" << QVariant("32767") << QVariant(32767);
        QTest::addRow("INTEGER highest") << "P_ID" << QVariant(qlonglong(2147483647)) << QVariant(2147483647);
        // -2147483648 written as one literal would apply the minus to 2147483648, which does not
        // fit an int; subtracting one keeps the value an int.
        QTest::addRow("INTEGER lowest") << "P_ID" << QVariant(-2147483647 - 1) << QVariant(-2147483647 - 1);
        // A double with no fraction is stored as the integer 3.
        QTest::addRow("whole double") << "P_ID" << QVariant(3.0) << QVariant(3);
        QTest::addRow("BIGINT highest as text")
            << "BIG" << QVariant("9223372036854775807") << QVariant(std::numeric_limits<qlonglong>::max());
        QTest::addRow("BIGINT lowest") << "BIG" << QVariant(std::numeric_limits<qlonglong>::min())
                                       << QVariant(std::numeric_limits<qlonglong>::min());
        QTest::addRow("first day") << "BORN" << QVariant(QDate(1, 1, 1)) << QVariant(QDate(1, 1, 1));
        QTest::addRow("last day") << "BORN" << QVariant(QDate(9999, 12, 31)) << QVariant(QDate(9999, 12, 31));
        const QDateTime last(QDate(9999, 12, 31), QTime(23, 59, 59));
        QTest::addRow("last moment") << "SEEN" << QVariant(last) << QVariant(last);
    }

    // Posts on the first child row that shared() chose, then reads the column back with a separate
    // Query.
    void limitsAreStored()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QVariant, stored);
        Fixture& f = shared();
        const int id = f.child.fieldByName("ID").asInteger();
        f.child.edit();
        f.child.fieldByName(field).setValue(value);
        f.child.post();
        db::Query q(&f.open.transaction);
        // The column name is put into the SQL text because a parameter can only carry a value, not
        // a name.
        q.setSql(QString("select %1 from c where id = %2").arg(field).arg(id));
        q.execute();
        QCOMPARE(q.rows().at(0).at(0), stored);
    }

    void editingAnEmptyDatasetStartsAnInsert()
    {
        Fixture f;
        f.child.close();
        // No child has p_id 99, so the dataset reopens empty.
        f.child.setParameter("ID", 99);
        f.child.open();
        QVERIFY(f.child.isEmpty());
        // Calling edit with no row to edit starts an insert, and the new row makes recordCount 1.
        f.child.edit();
        QCOMPARE(f.child.state(), db::Dataset::Insert);
        QCOMPARE(f.child.recordCount(), 1);
    }

    void cancelRestores()
    {
        Fixture f;
        f.child.first();
        f.child.edit();
        f.child.fieldByName("NAME").setAsString("cambiato");
        f.child.cancel();
        QCOMPARE(f.child.fieldByName("NAME").asString(), QString("a"));
        f.child.append();
        // The appended row is counted next to the two rows that were read.
        QCOMPARE(f.child.recordCount(), 3);
        f.child.cancel();
        // Cancelling an insert takes the new row out again, and the database stays untouched.
        QCOMPARE(f.child.recordCount(), 2);
        QCOMPARE(f.child.state(), db::Dataset::Browse);
        QCOMPARE(f.storedNames(1), (QStringList{"a", "b"}));
    }

    void movingPostsThePendingEdit()
    {
        Fixture f;
        f.child.first();
        f.child.edit();
        f.child.fieldByName("NAME").setAsString("aa");
        f.child.next();
        QCOMPARE(f.child.state(), db::Dataset::Browse);
        QCOMPARE(f.storedNames(1), (QStringList{"aa", "b"}));
    }

    void eventsRunInOrderAndBeforeDeleteCanRefuse()
    {
        Fixture f;
        QStringList log;
        // The hooks fill P_ID and the required NAME, which lets the plain append and post go
        // through.
        f.child.onNewRecord = [&](db::Dataset& d) {
            log << "new";
            d.fieldByName("P_ID").setAsInteger(1);
        };
        f.child.afterInsert = [&](db::Dataset& d) {
            log << "afterInsert";
            d.fieldByName("NAME").setAsString("dopo");
        };
        f.child.afterPost = [&](db::Dataset&) { log << "afterPost"; };
        f.child.beforeDelete = [&](db::Dataset& d) {
            log << "beforeDelete";
            if (d.fieldByName("NAME").asString() == "a")
                throw db::DbError("protetto");
        };
        f.child.afterDelete = [&](db::Dataset&) { log << "afterDelete"; };
        f.child.append();
        f.child.post();
        f.child.first();
        QVERIFY_THROWS_EXCEPTION(db::DbError, f.child.remove());
        QCOMPARE(f.child.recordCount(), 3);
        f.child.next();
        // Row "b" passes the check and is deleted, which gives the second beforeDelete and the
        // only afterDelete.
        f.child.remove();
        QCOMPARE(log, (QStringList{"new", "afterInsert", "afterPost", "beforeDelete", "beforeDelete",
                                   "afterDelete"}));
        QCOMPARE(f.storedNames(1), (QStringList{"a", "dopo"}));
    }

    void failedPostKeepsTheEdit()
    {
        Fixture f;
        // The engine refuses this update at post because the table has no column nosuch.
        f.child.setUpdateSql("update c set name = :NAME where nosuch = :OLD_ID");
        f.child.first();
        f.child.edit();
        f.child.fieldByName("NAME").setAsString("x");
        QVERIFY_THROWS_EXCEPTION(db::DbError, f.child.post());
        QCOMPARE(f.child.state(), db::Dataset::Edit);
        QCOMPARE(f.child.fieldByName("NAME").asString(), QString("x"));
    }

    void signalsForDataAwareControls()
    {
        Fixture f;
        QSignalSpy state(&f.child, &db::Dataset::stateChanged);
        QSignalSpy changed(&f.child, &db::Dataset::rowChanged);
        QSignalSpy inserted(&f.child, &db::Dataset::rowInserted);
        f.child.append();
        f.child.fieldByName("NAME").setAsString("q");
        f.child.cancel();
        QCOMPARE(inserted.count(), 1);
        QVERIFY(changed.count() >= 1);
        // Append moves the state to Insert and cancel moves it back to Browse.
        QCOMPARE(state.count(), 2); // insert, browse
    }

    void closedDatasetRefusesWork()
    {
        Fixture f;
        f.child.close();
        QVERIFY_THROWS_EXCEPTION(db::DbError, f.child.append());
        QVERIFY_THROWS_EXCEPTION(db::DbError, f.child.next());
    }
};

QTEST_GUILESS_MAIN(TestDataset)
#include "TestDataset.moc"
