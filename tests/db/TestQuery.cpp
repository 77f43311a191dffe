#include "db/DbError.h"
#include "db/Query.h"
#include "support/TempDatabase.h"

#include <QTest>

namespace {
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
        const QString longText = QString("Località ").repeated(20000); // several BLOB segments
        const QByteArray binary("\x00\x01\xff\x80", 4);
        db::Query insert(&open.transaction);
        insert.setSql("insert into t values (:ID, :S, :V, :M, :B, :D, :TS, :N, :C)");
        insert.setParameter("id", 7);
        insert.setParameter("s", 3);
        insert.setParameter("v", QString("Città è più"));
        insert.setParameter("m", longText);
        insert.setParameter("b", binary);
        insert.setParameter("d", QDate(1970, 1, 1));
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
        q.setParameter("V", QVariant());
        q.setParameter("D", QVariant());
        q.execute();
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
            QVERIFY(e.message().contains("NOSUCHCOLUMN"));
            QVERIFY(e.message().contains("select nosuchcolumn from t"));
        }
        QVERIFY_THROWS_EXCEPTION(db::DbError, q.setParameter("X", 1));
    }

    void textOutsideWindows1252IsRefused()
    {
        TempDatabase temp(kSchema);
        OpenDatabase open(temp.path);
        db::Query q(&open.transaction);
        q.setSql("insert into t (id, v) values (1, :V)");
        q.setParameter("V", QString("Łódź"));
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
        open.transaction.commitRetaining();
        QVERIFY(open.transaction.isActive());
        q.setParameter("ID", 2);
        q.execute();
        open.transaction.commit();
        q.setSql("select count(*) from t");
        q.execute(); // starts a new transaction
        QVERIFY(open.transaction.isActive());
        QCOMPARE(q.rows().at(0).at(0).toInt(), 2);
    }
};

QTEST_GUILESS_MAIN(TestQuery)
#include "TestQuery.moc"
