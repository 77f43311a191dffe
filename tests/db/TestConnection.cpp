#include "db/DbError.h"
#include "db/Engine.h"
#include "db/Query.h"
#include "support/TempDatabase.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

class TestConnection : public QObject
{
    Q_OBJECT
private slots:
    void transactionParameters_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("tpb");
        // isc_tpb_version3 3, write 9, nowait 7, rec_version 17, read_committed 15
        QTest::addRow("datasets") << int(db::Transaction::ReadWriteNowait)
                                  << QByteArray("\x03\x09\x07\x11\x0f");
        QTest::addRow("schema update")
            << int(db::Transaction::ReadCommittedNowait) << QByteArray("\x03\x0f\x11\x07");
    }

    void transactionParameters()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, tpb);
        db::Connection connection;
        db::Transaction transaction(&connection, db::Transaction::Kind(kind));
        QCOMPARE(transaction.parameterBlock(), tpb);
    }

    void closingRollsBackWhatWasNotCommitted()
    {
        TempDatabase temp("create table t (id integer);");
        {
            OpenDatabase open(temp.path);
            db::Query q(&open.transaction);
            q.setSql("insert into t values (1)");
            q.execute();
            open.transaction.commitRetaining();
            q.setSql("insert into t values (2)");
            q.execute();
            open.connection.close();
            QVERIFY(!open.transaction.isActive());
        }
        OpenDatabase check(temp.path);
        db::Query q(&check.transaction);
        q.setSql("select id from t");
        q.execute();
        QCOMPARE(q.rows().size(), 1);
        QCOMPARE(q.rows().at(0).at(0).toInt(), 1);
    }

    void reopenAfterClose()
    {
        TempDatabase temp("create table t (id integer);");
        OpenDatabase open(temp.path);
        db::Query q(&open.transaction);
        q.setSql("select count(*) from t");
        q.execute();
        open.connection.close();
        open.connection.open();
        q.execute(); // prepared again on the new attachment
        QCOMPARE(q.rows().at(0).at(0).toInt(), 0);
    }

    void missingFileGivesAnItalianError()
    {
        QTemporaryDir dir;
        db::Connection connection;
        connection.setDatabaseName(dir.filePath("nessuno.fdb"));
        try {
            connection.open();
            QFAIL("must fail");
        } catch (const db::DbError& e) {
            QVERIFY2(e.message().startsWith("Impossibile aprire il database"), qPrintable(e.message()));
        }
        QVERIFY(!connection.isConnected());
    }

    void lockFolderIsPrivateAndShared()
    {
        const QString folder = db::Engine::lockFolder();
        QVERIFY(!folder.isEmpty());
        QCOMPARE(qEnvironmentVariable("FIREBIRD_LOCK"), folder);
        QVERIFY(QFileInfo(folder).isDir());
    }

    // A second process must never share a file it cannot share safely: it gets a clear error instead.
    void secondProcessIsRefused_data()
    {
        QTest::addColumn<bool>("sameLockFolder");
        QTest::addRow("same lock folder") << true;
        QTest::addRow("other lock folder") << false;
    }

    void secondProcessIsRefused()
    {
        QFETCH(bool, sameLockFolder);
        TempDatabase temp("create table t (id integer);");
        OpenDatabase open(temp.path);
        db::Query q(&open.transaction);
        q.setSql("select count(*) from t");
        q.execute();

        QTemporaryDir otherLocks;
        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!sameLockFolder)
            env.insert("FIREBIRD_LOCK", otherLocks.path());
        probe.setProcessEnvironment(env);
        probe.start(QCoreApplication::applicationDirPath() + "/DbOpenProbe", {temp.path});
        QVERIFY(probe.waitForFinished(60000));
        const QString output = QString::fromUtf8(probe.readAllStandardOutput());
        QCOMPARE(probe.exitCode(), 1);
        QVERIFY2(output.contains("già aperto da un altro programma"), qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(TestConnection)
#include "TestConnection.moc"
