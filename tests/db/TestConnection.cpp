#include "db/DbError.h"
#include "db/Engine.h"
#include "db/Query.h"
#include "support/TempDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <sys/stat.h>

namespace {

int modeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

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

    void openFailuresGiveItalianErrors_data()
    {
        QTest::addColumn<QByteArray>("content"); // "-" : no file at all; "/" : a folder
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("engineText");
        QTest::addRow("missing file") << QByteArray("-") << "Il file del database non esiste."
                                      << "No such file or directory";
        QTest::addRow("not a database") << QByteArray(9000, 'x') << "Il file non è un database valido."
                                        << "is not a valid database";
        QTest::addRow("a folder") << QByteArray("/") << "Errore di lettura o scrittura del file del database."
                                  << "Is a directory";
    }

    void openFailuresGiveItalianErrors()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QFETCH(QString, engineText);
        QTemporaryDir dir;
        const QString path = dir.filePath("nessuno.fdb");
        if (content == "/") {
            QVERIFY(QDir(dir.path()).mkdir("nessuno.fdb"));
        } else if (content != "-") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        db::Connection connection;
        connection.setDatabaseName(path);
        try {
            connection.open();
            QFAIL("must fail");
        } catch (const db::DbError& e) {
            QCOMPARE(e.message(), QString("Impossibile aprire il database %1.\n%2").arg(path, reason));
            QVERIFY2(e.detail().contains(engineText), qPrintable(e.detail()));
        }
        QVERIFY(!connection.isConnected());
    }

    // The engine creates its files readable by its group, and a copied file may be readable by anyone; the
    // file holds the persons' passwords.
    void databaseFileIsKeptOwnerOnly_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addRow("group reads and writes") << 0660;
        QTest::addRow("everyone reads") << 0644;
        QTest::addRow("everyone writes") << 0666;
        QTest::addRow("owner only") << 0600;
    }

    void databaseFileIsKeptOwnerOnly()
    {
        QFETCH(int, mode);
        TempDatabase temp("create table t (id integer);");
        QCOMPARE(modeOf(temp.path), 0600); // as created
        QVERIFY(::chmod(QFile::encodeName(temp.path).constData(), mode_t(mode)) == 0);
        OpenDatabase open(temp.path);
        QCOMPARE(modeOf(temp.path), 0600);
    }

    // A connection the engine shut down (here killed from another attachment) is reported in Italian, its
    // dead handles are given back on close, and the connection opens again.
    void lostConnectionIsReportedAndRecovered()
    {
        TempDatabase temp("create table t (id integer);");
        OpenDatabase victim(temp.path);
        db::Query q(&victim.transaction);
        q.setSql("select count(*) from t");
        q.execute();
        {
            OpenDatabase killer(temp.path);
            db::Query kill(&killer.transaction);
            kill.setSql("delete from mon$attachments where mon$attachment_id <> current_connection");
            kill.execute();
            killer.transaction.commit();
        }
        try {
            q.execute();
            QFAIL("the attachment is gone");
        } catch (const db::DbError& e) {
            QCOMPARE(e.message(),
                     QString("La connessione al database è stata interrotta: le modifiche non "
                             "ancora salvate sono andate perse. Chiudere e riaprire il programma."));
            QVERIFY2(e.detail().contains("shutdown"), qPrintable(e.detail()));
        }
        victim.connection.close();
        QVERIFY(!victim.transaction.isActive());
        victim.connection.open();
        q.execute();
        QCOMPARE(q.rows().at(0).at(0).toInt(), 0);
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

    // SIGTERM to a process with an attached database. Left to itself, the engine answers SIGTERM by shutting
    // every connection down and letting the process run on, reading nothing ("connection shutdown"). A
    // process that handles SIGTERM the system's way now ends by it; one that ignores it goes on with its
    // connection; and should the engine's handler meet the signal alone, its shutdown is vetoed.
    void signalAfterAttaching_data()
    {
        QTest::addColumn<bool>("ignored");
        QTest::addColumn<QString>("option");
        QTest::addColumn<bool>("ends");
        QTest::addRow("default action") << false << "--signal" << true;
        QTest::addRow("ignored") << true << "--signal" << false;
        QTest::addRow("engine's handler alone") << false << "--signal-default" << false;
    }
    void signalAfterAttaching()
    {
        QFETCH(bool, ignored);
        QFETCH(QString, option);
        QFETCH(bool, ends);
        TempDatabase temp("create table t (id integer);");
        QProcess probe;
        probe.setChildProcessModifier([ignored] { std::signal(SIGTERM, ignored ? SIG_IGN : SIG_DFL); });
        probe.start(QCoreApplication::applicationDirPath() + "/DbOpenProbe", {temp.path, option});
        QVERIFY(probe.waitForFinished(60000));
        const QString output = QString::fromUtf8(probe.readAllStandardOutput());
        if (ends) {
            // QProcess reports a death by signal as a crash, with the signal's number for exit code.
            QCOMPARE(probe.exitStatus(), QProcess::CrashExit);
            QCOMPARE(probe.exitCode(), SIGTERM);
            QVERIFY2(output.isEmpty(), qPrintable(output));
        } else {
            QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
            QVERIFY2(probe.exitCode() == 0 && output.contains("aperto"), qPrintable(output));
        }
    }
};

QTEST_GUILESS_MAIN(TestConnection)
#include "TestConnection.moc"
