#include "db/Dataset.h"
#include "db/DbError.h"
#include "support/TempDatabase.h"

#include <QSignalSpy>
#include <QTest>

namespace {
const char* kSchema = "create table p (id integer not null primary key, name varchar(20));\n"
                      "create table c (id integer not null primary key, p_id integer, name varchar(10),\n"
                      "  note blob sub_type text, born date);\n"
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

struct Fixture
{
    Fixture() : open(temp.path)
    {
        master.setSelectSql("select * from p order by id");
        child.setSelectSql("select * from c where p_id = :ID order by id");
        child.setInsertSql(
            "insert into c (id, p_id, name, note, born) values (:ID, :P_ID, :NAME, :NOTE, :BORN)");
        child.setUpdateSql(
            "update c set p_id = :P_ID, name = :NAME, note = :NOTE, born = :BORN where id = :OLD_ID");
        child.setDeleteSql("delete from c where id = :OLD_ID");
        child.setMaster(&master);
        child.setFieldCaption("NAME", "Nome breve");
        child.setFieldRequired("NAME", true);
        master.open();
        child.open();
    }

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
private slots:
    void navigationAndMasterBinding()
    {
        Fixture f;
        QCOMPARE(f.child.recordCount(), 2);
        QVERIFY(f.child.bof());
        QVERIFY(!f.child.eof());
        QStringList seen;
        for (f.child.first(); !f.child.eof(); f.child.next())
            seen << f.child.fieldByName("name").asString();
        QCOMPARE(seen, (QStringList{"a", "b"}));
        f.master.next(); // the detail follows its master's current row
        QCOMPARE(f.child.recordCount(), 1);
        QCOMPARE(f.child.fieldByName("NAME").asString(), QString("z"));
    }

    void insertLeavesTheKeyToTheDatabase()
    {
        Fixture f;
        f.child.append();
        QCOMPARE(f.child.state(), db::Dataset::Insert);
        f.child.fieldByName("P_ID").setAsInteger(1);
        f.child.fieldByName("NAME").setAsString("nuovo");
        f.child.fieldByName("BORN").setAsDate(QDate(1980, 5, 17));
        f.child.post();
        QCOMPARE(f.child.state(), db::Dataset::Browse);
        QVERIFY(f.child.fieldByName("ID").isNull()); // visible only after a reopen
        f.child.close();
        f.child.open();
        f.child.last();
        QVERIFY(f.child.fieldByName("ID").asInteger() > 0);
        QCOMPARE(f.child.fieldByName("BORN").asDate(), QDate(1980, 5, 17));
    }

    void requiredColumnIsRefusedWithItsCaption()
    {
        Fixture f;
        f.child.append();
        f.child.fieldByName("P_ID").setAsInteger(1);
        f.child.fieldByName("NAME").setAsString(""); // empty text is NULL
        try {
            f.child.post();
            QFAIL("post must be refused");
        } catch (const db::DbError& e) {
            QCOMPARE(e.message(), QString("Il campo \"Nome breve\" deve essere compilato."));
        }
        QCOMPARE(f.child.state(), db::Dataset::Insert); // the row stays in edit for the user
        QCOMPARE(f.storedNames(1), (QStringList{"a", "b"}));
    }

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
        QTest::addRow("too long")
            << "NAME" << QVariant("undici car.")
            << "Il testo di \"Nome breve\" è troppo lungo: sono ammessi al massimo 10 caratteri.";
        QTest::addRow("outside 1252") << "NAME" << QVariant("Łódź") << "caratteri non ammessi";
        QTest::addRow("not a number") << "P_ID" << QVariant("tre") << "deve essere un numero intero";
        QTest::addRow("not a date") << "BORN" << QVariant(QDate(2026, 2, 30)) << "non è una data valida";
    }

    void badValuesAreRefusedWhenSet()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        Fixture f;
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

    void editingAnEmptyDatasetStartsAnInsert()
    {
        Fixture f;
        f.child.close();
        f.child.setParameter("ID", 99);
        f.child.open();
        QVERIFY(f.child.isEmpty());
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
        QCOMPARE(f.child.recordCount(), 3);
        f.child.cancel();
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
        f.child.remove();
        QCOMPARE(log, (QStringList{"new", "afterInsert", "afterPost", "beforeDelete", "beforeDelete",
                                   "afterDelete"}));
        QCOMPARE(f.storedNames(1), (QStringList{"a", "dopo"}));
    }

    void failedPostKeepsTheEdit()
    {
        Fixture f;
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
