/*
 * Tests db::ScriptRunner in two layers. The first is the static split, which turns script text
 * into statements, each with the line it starts on; data-driven rows and a malformed SET TERM
 * check it. The second is run and runFile, which execute statements through a transaction on a
 * temporary database. TempDatabase supplies a fresh file and OpenDatabase a connection with its
 * transaction. Results of a run are checked by reopening the file afterwards, so only what was
 * committed is seen.
 */
#include "db/DbError.h"
#include "db/Query.h"
#include "db/ScriptRunner.h"
#include "support/TempDatabase.h"

#include <QTest>

class TestScriptRunner : public QObject
{
    Q_OBJECT
private slots:
    void split_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QList<int>>("lines");

        QTest::addRow("two") << "create table a (x integer);\n\ninsert into a values (1);"
                             << QStringList{"create table a (x integer)", "insert into a values (1)"}
                             << QList<int>{1, 3};
        QTest::addRow("terminator in literal and comments")
            << "-- lead; comment\ninsert into a values (';'); /* x; y */ select 1 from rdb$database;"
            << QStringList{"insert into a values (';')", "select 1 from rdb$database"} << QList<int>{1, 2};
        QTest::addRow("set term")
            << "SET TERM ^ ;\ncreate trigger t for a before insert as begin new.x = 1; end^\nSET TERM ; ^\n"
               "commit;"
            << QStringList{"create trigger t for a before insert as begin new.x = 1; end", "commit"}
            << QList<int>{2, 4};
        // A last statement with no terminator is still returned.
        QTest::addRow("no final terminator")
            << "select 1 from rdb$database" << QStringList{"select 1 from rdb$database"} << QList<int>{1};
        // Empty statements between terminators and comment-only text yield nothing.
        QTest::addRow("only comments") << "/* nothing */ -- here\n  ;  ;" << QStringList{} << QList<int>{};
    }

    void split()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QFETCH(QList<int>, lines);
        const auto result = db::ScriptRunner::split(script);
        QStringList texts;
        QList<int> starts;
        for (const auto& s : result) {
            texts << s.text;
            starts << s.line;
        }
        QCOMPARE(texts, statements);
        QCOMPARE(starts, lines);
    }

    void malformedSetTermIsRefused()
    {
        // SET TERM with no new terminator before the ';' makes split throw.
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 db::ScriptRunner::split("SET TERM;\nselect 1 from rdb$database;"));
    }

    void dataDefinitionIsCommittedOneByOneAndFailureNamesTheLine()
    {
        TempDatabase temp;
        {
            OpenDatabase open(temp.path);
            db::ScriptRunner runner(&open.transaction);
            try {
                // Statement 4 fails because its table does not exist. The message must name the
                // file and the line as "prova.sql, riga 4".
                runner.run("create table a (x integer);\n"
                           "insert into a values (1);\n"
                           "create table b (y integer);\n"
                           "insert into nosuchtable values (2);\n"
                           "create table c (z integer);\n",
                           "prova.sql");
                QFAIL("the failing statement must stop the script");
            } catch (const db::DbError& e) {
                QVERIFY2(e.message().contains("prova.sql, riga 4"), qPrintable(e.message()));
            }
            // Only the three statements before the failing one count as executed; the fifth never
            // runs.
            QCOMPARE(runner.executedCount(), 3);
            // The caller abandons the transaction: only what DDL commits carried survives.
            open.transaction.rollback();
        }
        OpenDatabase check(temp.path);
        db::Query q(&check.transaction);
        q.setSql("select count(*) from rdb$relations where rdb$relation_name in ('A', 'B', 'C')");
        q.execute();
        // A and B survive the rollback because DDL commits carried them; C never ran.
        QCOMPARE(q.rows().at(0).at(0).toInt(), 2);
        q.setSql("select x from a");
        q.execute();
        QCOMPARE(q.rows().size(), 1); // committed together with "create table b"
    }

    void triggersAndCommitStatements()
    {
        // TempDatabase runs this script on creation, so SET TERM and an explicit commit are
        // exercised inside a run. The trigger numbers the rows 1 and 2 from the generator.
        TempDatabase temp("create table a (id integer, v varchar(10));\n"
                          "create generator g;\n"
                          "SET TERM ^ ;\n"
                          "create trigger a_bi for a before insert as\n"
                          "begin\n  if (new.id is null) then new.id = gen_id(g, 1);\nend^\n"
                          "SET TERM ; ^\n"
                          "insert into a (v) values ('uno');\n"
                          "insert into a (v) values ('due');\n"
                          "commit;\n");
        OpenDatabase open(temp.path);
        db::Query q(&open.transaction);
        q.setSql("select id, v from a order by id");
        q.execute();
        QCOMPARE(q.rows().size(), 2);
        // The second row in id order has id 2 and 'due', so the trigger fired on each insert.
        QCOMPARE(q.rows().at(1).at(0).toInt(), 2);
        QCOMPARE(q.rows().at(1).at(1).toString(), QString("due"));
    }

    void missingFileIsAnError()
    {
        TempDatabase temp;
        OpenDatabase open(temp.path);
        db::ScriptRunner runner(&open.transaction);
        // runFile reports a path that does not exist by throwing DbError.
        QVERIFY_THROWS_EXCEPTION(db::DbError, runner.runFile(temp.dir.filePath("missing.sql")));
    }
};

QTEST_GUILESS_MAIN(TestScriptRunner)
#include "TestScriptRunner.moc"
