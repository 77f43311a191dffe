/*
 * Exercises db::Query against a temporary database whose table t holds integer, smallint, varchar,
 * text and binary blob, date, timestamp, numeric and char columns. Each test sets SQL with named
 * :parameters, binds values with setParameter, calls execute, and then inspects rows(), columns()
 * or the DbError thrown, whose message() is the Italian text for the user and whose detail() holds
 * the engine's words and the statement. The checks cover typed round trips, Windows-1252 storage,
 * nulls and repeated parameters, the translation of engine errors, date limits, the return of
 * engine handles after failures, and a query that keeps working across commitRetaining and commit.
 */
#include "db/DbError.h"
#include "db/Query.h"
#include "support/TempDatabase.h"

#include <QTest>

namespace {
// The column order matters: valuesRoundTrip inserts by position and reads select * by index 0 to
// 8. v's length of 20 is the limit that "text too long" exceeds with 21 characters.
const char* kSchema = "create table t (id integer, s smallint, v varchar(20), m blob sub_type text,\n"
                      "  b blob sub_type 0, d date, ts timestamp, n numeric(9,2), c char(5));\n";
}

class TestQuery : public QObject
{
    Q_OBJECT
private slots:
    void valuesRoundTrip()
    {
        TempDatabase temp(kSchema);
        OpenDatabase open(temp.path);
        // 9 characters repeated 20000 times, 180000 characters in all.
        const QString longText = QString("Località ").repeated(20000); // several BLOB segments
        // The explicit length 4 keeps the leading zero byte, where the const char* constructor
        // alone would stop at it.
        const QByteArray binary("\x00\x01\xff\x80", 4);
        db::Query insert(&open.transaction);
        insert.setSql("insert into t values (:ID, :S, :V, :M, :B, :D, :TS, :N, :C)");
        // The names are given in lower case while the SQL uses upper case, so the names match
        // regardless of case.
        insert.setParameter("id", 7);
        insert.setParameter("s", 3);
        insert.setParameter("v", QString("Città è più"));
        insert.setParameter("m", longText);
        insert.setParameter("b", binary);
        insert.setParameter("d", QDate(1970, 1, 1));
        // The comparison below expects the 250 milliseconds back.
        insert.setParameter("ts", QDateTime(QDate(2026, 12, 16), QTime(10, 30, 15, 250)));
        insert.setParameter("n", 12.5);
        insert.setParameter("c", QString("ab"));
        insert.execute();

        db::Query select(&open.transaction);
        select.setSql("select * from t");
        select.execute();
        QCOMPARE(select.rows().size(), 1);
        const db::Row row = select.rows().at(0);
        QCOMPARE(row.at(0), QVariant(7));
        QCOMPARE(row.at(1), QVariant(3));
        QCOMPARE(row.at(2).toString(), QString("Città è più"));
        QCOMPARE(row.at(3).toString(), longText);
        QCOMPARE(row.at(4).toByteArray(), binary);
        QCOMPARE(row.at(5).toDate(), QDate(1970, 1, 1));
        QCOMPARE(row.at(6).toDateTime(), QDateTime(QDate(2026, 12, 16), QTime(10, 30, 15, 250)));
        QCOMPARE(row.at(7).toDouble(), 12.5);
        QCOMPARE(row.at(8).toString(), QString("ab")); // CHAR padding dropped

        // columns() describes the result set: v is Text with length 20, m is Memo and d is Date.
        // columnIndex finds "ts" by name at position 6.
        const QList<db::Column>& columns = select.columns();
        QCOMPARE(columns.at(2).kind, db::Column::Text);
        QCOMPARE(columns.at(2).length, 20);
        QCOMPARE(columns.at(3).kind, db::Column::Memo);
        QCOMPARE(columns.at(5).kind, db::Column::Date);
        QCOMPARE(select.columnIndex("ts"), 6);
    }

    void textIsStoredAsWindows1252Bytes()
    {
        TempDatabase temp(kSchema);
        OpenDatabase open(temp.path);
        db::Query q(&open.transaction);
        q.setSql("insert into t (id, v) values (1, :V)");
        q.setParameter("V", QString("à€"));
        q.execute();
        // Casting to octets returns the stored bytes without decoding them, so the comparison
        // checks the encoding rather than the text.
        q.setSql("select cast(v as varchar(20) character set octets) from t");
        q.execute();
        QCOMPARE(q.rows().at(0).at(0).toByteArray(), QByteArray("\xe0\x80"));
    }

    void nullsAndRepeatedParameters()
    {
        TempDatabase temp(kSchema);
        OpenDatabase open(temp.path);
        db::Query q(&open.transaction);
        q.setSql("insert into t (id, v, d) values (:A, :V, :D)");
        q.setParameter("A", 1);
        // An empty QVariant is bound as SQL NULL.
        q.setParameter("V", QVariant());
        q.setParameter("D", QVariant());
        q.execute();
        // :A appears twice but is listed once, and the test sets no new value: it expects A to
        // keep 1 across setSql and to feed both uses.
        q.setSql("select id, v, d from t where id = :A or id = :A + 100");
        QCOMPARE(q.parameterNames(), QStringList{"A"});
        q.execute();
        QCOMPARE(q.rows().size(), 1);
        QVERIFY(q.rows().at(0).at(1).isNull());
        QVERIFY(q.rows().at(0).at(2).isNull());
    }

    void errorsCarryTheStatement()
    {
        TempDatabase temp(kSchema);
        OpenDatabase open(temp.path);
        db::Query q(&open.transaction);
        q.setSql("select nosuchcolumn from t");
        try {
            q.execute();
            QFAIL("must fail");
        } catch (const db::DbError& e) {
            QCOMPARE(e.message(),
                     QString("Il database non ha la struttura attesa: manca una tabella o una colonna."));
            // The engine's words and the statement are for the log.
            QVERIFY2(e.detail().contains("NOSUCHCOLUMN"), qPrintable(e.detail()));
            QVERIFY2(e.detail().contains("select nosuchcolumn from t"), qPrintable(e.detail()));
        }
        // Setting a parameter on this statement, which has none, throws as well.
        QVERIFY_THROWS_EXCEPTION(db::DbError, q.setParameter("X", 1));
    }

    // What the engine says in English reaches the user in Italian; its own text stays in the detail.
    void engineErrorsAreTranslated_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("engineText");
        // k already holds id 1, so inserting 1 again repeats the key.
        QTest::addRow("duplicate key")
            << "insert into k (id) values (:V)" << QVariant(1)
            << "Operazione non consentita: esiste già un dato con la stessa chiave."
            << "violation of PRIMARY or UNIQUE KEY";
        // k has no row with id 99 for the reference to point to.
        QTest::addRow("missing parent") << "insert into k (id, parent) values (2, :V)" << QVariant(99)
                                        << "Operazione non consentita: il dato è collegato ad altri dati "
                                           "(vincolo di integrità referenziale)."
                                        << "violation of FOREIGN KEY";
        // A null for id, which is declared not null.
        QTest::addRow("null key") << "insert into k (id) values (:V)" << QVariant()
                                  << "Operazione non consentita: manca un dato obbligatorio."
                                  << "validation error";
        // -1 fails the check positive > 0.
        QTest::addRow("check") << "insert into k (id, positive) values (3, :V)" << QVariant(-1)
                               << "Operazione non consentita: un valore non rispetta i vincoli del database."
                               << "CHECK constraint";
        QTest::addRow("integer overflow")
            << "insert into t (id) values (:V)" << QVariant(qlonglong(4294967352LL))
            << "Un numero è fuori dall'intervallo ammesso dal campo."
            << "numeric value is out of range";
        // 21 characters for v's varchar(20).
        QTest::addRow("text too long") << "insert into t (id, v) values (1, :V)" << QVariant(QString(21, 'x'))
                                       << "Un testo è troppo lungo per il campo che deve contenerlo."
                                       << "string right truncation";
        // The text reaches the engine, which cannot convert 31 February into a date.
        QTest::addRow("impossible date as text")
            << "insert into t (id, d) values (1, :V)" << QVariant("2020-02-31")
            << "Un valore non è nel formato atteso (una data o un numero non validi)."
            << "conversion error";
        // The only row with id 1 computes 10 / (1 - 1).
        QTest::addRow("division by zero") << "select 10 / (id - 1) from k where id = :V" << QVariant(1)
                                          << "Errore di calcolo: divisione per zero."
                                          << "divide by zero";
        // The keyword select is misspelled.
        QTest::addRow("syntax") << "selec :V from rdb$database" << QVariant(1) << "Istruzione SQL non valida."
                                << "Token unknown";
    }

    void engineErrorsAreTranslated()
    {
        QFETCH(QString, sql);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        QFETCH(QString, engineText);
        // Adds table k with a self reference, a check, and one row so that the duplicate and
        // division cases have data.
        TempDatabase temp(
            QString(kSchema) +
            "create table k (id integer not null primary key, parent integer references k(id),\n"
            "  positive integer check (positive > 0));\n"
            "insert into k (id) values (1);\n");
        OpenDatabase open(temp.path);
        db::Query q(&open.transaction);
        q.setSql(sql);
        q.setParameter("V", value);
        try {
            q.execute();
            QFAIL("the engine must refuse");
        } catch (const db::DbError& e) {
            QCOMPARE(e.message(), message);
            QVERIFY2(e.detail().contains(engineText, Qt::CaseInsensitive), qPrintable(e.detail()));
            QVERIFY2(e.detail().contains(sql), qPrintable(e.detail()));
        }
    }

    // A day count that does not fit the engine's 32 bits used to wrap round: a date millions of years away
    // was stored as an ordinary day of 2020.
    void datesTheEngineCannotHoldAreRefused_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        const QString outOfRange =
            "La data di \"D\" è fuori dall'intervallo ammesso (dall'anno 1 all'anno 9999).";
        QTest::addRow("year 10000") << QVariant(QDate(10000, 1, 1)) << outOfRange;
        QTest::addRow("before year 1") << QVariant(QDate(-1, 12, 31)) << outOfRange;
        // Exactly 2^32 days after 1 January 2020, so a 32-bit day count would land back on that
        // same day.
        QTest::addRow("wraps onto 2020")
            << QVariant(QDate::fromJulianDay(QDate(2020, 1, 1).toJulianDay() + (qint64(1) << 32)))
            << outOfRange;
        QTest::addRow("timestamp in year 10000")
            << QVariant(QDateTime(QDate(10000, 1, 1), QTime(12, 0))) << outOfRange;
        // An invalid QDate gets its own message rather than the range message.
        QTest::addRow("invalid") << QVariant(QDate()) << "Il valore di \"D\" non è una data valida.";
    }

    void datesTheEngineCannotHoldAreRefused()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        TempDatabase temp(kSchema);
        OpenDatabase open(temp.path);
        db::Query q(&open.transaction);
        q.setSql("insert into t (id, d) values (1, :D)");
        q.setParameter("D", value);
        try {
            q.execute();
            QFAIL("the date must be refused");
        } catch (const db::DbError& e) {
            QCOMPARE(e.message(), message);
        }
        // The refused insert left nothing behind.
        q.setSql("select count(*) from t");
        q.execute();
        QCOMPARE(q.rows().at(0).at(0).toInt(), 0);

        // The same query takes new SQL and two new parameters, which hold the first and last
        // values the range allows.
        q.setSql("insert into t (id, d, ts) values (2, :FIRST, :LAST)");
        q.setParameter("FIRST", QDate(1, 1, 1));
        q.setParameter("LAST", QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)));
        q.execute(); // the limits themselves are stored
        q.setSql("select d, ts from t");
        q.execute();
        QCOMPARE(q.rows().at(0).at(0).toDate(), QDate(1, 1, 1));
        QCOMPARE(q.rows().at(0).at(1).toDateTime(), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)));
    }

    // Every way a statement can fail - at prepare, while binding its parameters, halfway through its rows -
    // gives its engine handles back: the attachment holds no more statements and transactions than before,
    // and a query whose fetch failed runs again (a cursor left open would refuse to reopen).
    void failuresGiveBackEveryHandle()
    {
        // k holds ids 1, 2 and 3, committed.
        TempDatabase temp(QString(kSchema) + "create table k (id integer);\n"
                                             "insert into k values (1);\ninsert into k values (2);\n"
                                             "insert into k values (3);\ncommit;\n");
        OpenDatabase open(temp.path);
        // The monitoring tables are read as of the first read in a transaction: a fresh one every time.
        const auto held = [&](const char* table) {
            db::Transaction probe(&open.connection, db::Transaction::ReadWriteNowait);
            db::Query q(&probe);
            q.setSql(
                QString("select count(*) from %1 where mon$attachment_id = current_connection").arg(table));
            q.execute();
            return q.rows().at(0).at(0).toInt();
        };
        // Starting the main transaction before the baseline counts its handle among the ones held.
        open.transaction.start(); // stays active throughout: the queries below run in it
        const int statements = held("mon$statements");
        const int transactions = held("mon$transactions");

        for (int round = 0; round < 5; ++round) {
            db::Query failsHalfway(&open.transaction);
            // With SKIP 0, row 1 gives 10 / -1 = -10 and row 2 divides by zero, so the fetch fails
            // partway through.
            failsHalfway.setSql("select 10 / (id - 2) from k where id <> :SKIP order by id");
            failsHalfway.setParameter("SKIP", 0); // the second row divides by zero
            QVERIFY_THROWS_EXCEPTION(db::DbError, failsHalfway.execute());
            // A failed fetch leaves no partial rows.
            QVERIFY(failsHalfway.rows().isEmpty());
            // With SKIP 2 the query reads rows 1 and 3 (-10 and 10), which proves its cursor was
            // closed after the failure.
            failsHalfway.setParameter("SKIP", 2);
            failsHalfway.execute();
            QCOMPARE(failsHalfway.rows().size(), 2);

            db::Query badParameter(&open.transaction);
            badParameter.setSql("insert into t (id, m) values (1, :M)");
            badParameter.setParameter("M", QString("Łódź"));
            // The text is refused on the client side before execute reaches the engine, and the
            // error is core::Error.
            QVERIFY_THROWS_EXCEPTION(core::Error, badParameter.execute());

            db::Query badStatement(&open.transaction);
            badStatement.setSql("select nosuch from t");
            QVERIFY_THROWS_EXCEPTION(db::DbError, badStatement.execute());

            db::Transaction abandoned(&open.connection, db::Transaction::ReadWriteNowait);
            db::Query lockedIn(&abandoned);
            lockedIn.setSql("insert into t (id) values (:ID)");
            lockedIn.setParameter("ID", round);
            lockedIn.execute(); // rolled back when `abandoned` goes
        }
        // After five rounds the attachment holds the same number of statements and transactions as
        // before.
        QCOMPARE(held("mon$statements"), statements);
        QCOMPARE(held("mon$transactions"), transactions);
        // No round committed anything to t: the failed inserts stored nothing, and the abandoned
        // transactions rolled back.
        QCOMPARE(committedRows(temp.path, "select count(*) from t").at(0).at(0).toInt(), 0);
    }

    void textOutsideWindows1252IsRefused()
    {
        TempDatabase temp(kSchema);
        OpenDatabase open(temp.path);
        db::Query q(&open.transaction);
        q.setSql("insert into t (id, v) values (1, :V)");
        q.setParameter("V", QString("Łódź"));
        // The refusal comes as core::Error, not db::DbError.
        QVERIFY_THROWS_EXCEPTION(core::Error, q.execute());
    }

    void statementSurvivesCommitRetaining()
    {
        TempDatabase temp(kSchema);
        OpenDatabase open(temp.path);
        db::Query q(&open.transaction);
        q.setSql("insert into t (id) values (:ID)");
        q.setParameter("ID", 1);
        q.execute();
        // commitRetaining keeps both the transaction and the prepared statement usable for the
        // next execute.
        open.transaction.commitRetaining();
        QVERIFY(open.transaction.isActive());
        q.setParameter("ID", 2);
        q.execute();
        open.transaction.commit();
        q.setSql("select count(*) from t");
        q.execute(); // starts a new transaction
        QVERIFY(open.transaction.isActive());
        // Both inserts were committed before the count was read.
        QCOMPARE(q.rows().at(0).at(0).toInt(), 2);
    }
};

QTEST_GUILESS_MAIN(TestQuery)
#include "TestQuery.moc"
