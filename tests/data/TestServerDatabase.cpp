// The project's database on a Firebird server: named by the settings, updated and seeded there, refused with
// the reason when it cannot be reached, and shared by two users without an edit silently written over.
#include "core/MessageBox.h"
#include "data/TDMMain.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "support/FirebirdServer.h"
#include "support/ProgramFixture.h"
#include "support/TableRows.h"
#include "support/TempDatabase.h"

#include <QTest>

namespace {

const QString kChanged = QStringLiteral(
    "Un altro utente ha modificato questi dati dopo che sono stati letti: le modifiche non sono state "
    "salvate.\n"
    "Per sovrascrivere i dati dell'altro utente con le proprie modifiche, confermarle di nuovo; per vedere i "
    "dati dell'altro utente, annullare la modifica.");
const QString kDeleted =
    QStringLiteral("Un altro utente ha eliminato questi dati dopo che sono stati letti: la "
                   "modifica non può essere salvata.\nAnnullare la modifica.");

// Appends a structure as page 4 does; the after-post rule commits it.
void addStructure(TDMMain& dm, const QString& name)
{
    dm.Struttura.append();
    dm.Struttura.fieldByName("STRUTTURA").setAsString(name);
    dm.Struttura.fieldByName("DATI_TRATTATI").setAsString("Dati comuni");
    dm.Struttura.fieldByName("COMPITI").setAsString("Archivio");
    dm.Struttura.post();
}

bool moveToStructure(TDMMain& dm, const QString& name)
{
    for (int row = 0; row < dm.Struttura.recordCount(); ++row) {
        dm.Struttura.moveTo(row);
        if (dm.Struttura.fieldByName("STRUTTURA").asString() == name)
            return true;
    }
    return false;
}

} // namespace

class TestServerDatabase : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!m_server.start())
            QSKIP(qPrintable(m_server.whyNot()));
    }

    void init() { core::MessageBox::clearHistory(); }

    // The server's database is the one opened, seeded and written; the local file stays as shipped and the
    // settings keep no update version of their own for it.
    void opensSeedsAndWritesTheServersDatabase()
    {
        ProgramFixture program;
        program.writeFirstRunData();
        pointAtServer(program, m_server.place(ProgramFixture::shipped("db/privacydb.fdb"), "seed.fdb"));
        TDMMain dm;
        QVERIFY2(dm.OpenDatabase("db/privacydb.fdb"), qPrintable(dm.lastError()));
        QVERIFY(dm.isOnServer());
        QCOMPARE(dm.PrivDB.databaseName(), m_server.name("seed.fdb"));
        QCOMPARE(dm.Figure.recordCount(), 1);
        QCOMPARE(dm.Figure.fieldByName("USERID").asString(), QString("mbellin"));
        QCOMPARE(program.get("DBUpdate", "Version"), QString("<missing>"));
        dm.Struttura.open();
        addStructure(dm, "Ufficio sul server");
        dm.CloseDatabase();

        QCOMPARE(committedRows(program.file("db/privacydb.fdb"), "select count(*) from FIGURE")
                     .first()
                     .first()
                     .toInt(),
                 0);
        OpenDatabase server(m_server.name("seed.fdb"));
        // (ISC_USER and ISC_PASSWORD are set by pointAtServer for the helper connections of the test)
        db::Query query(&server.transaction);
        query.setSql("select count(*) from STRUTTURE where STRUTTURA = 'Ufficio sul server'");
        query.execute();
        QCOMPARE(query.rows().first().first().toInt(), 1);

        // the sample data stay the local file
        TDMMain sample;
        QVERIFY(sample.OpenDatabase("db/esempio.fdb"));
        QVERIFY(!sample.isOnServer());
        QCOMPARE(sample.PrivDB.databaseName(), program.file("db/esempio.fdb"));
    }

    // A database of an older schema on the server is brought to the current one by the first program that
    // opens it, found behind from its system tables, every row kept; the next open finds nothing to do.
    void updatesAnOlderDatabaseOnTheServer_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addRow("first schema") << ProgramFixture::legacyScript();
        QTest::addRow("220905, sample data") << ProgramFixture::script220905(true);
    }

    void updatesAnOlderDatabaseOnTheServer()
    {
        QFETCH(QString, script);
        ProgramFixture program;
        program.writeFirstRunData("True");
        TempDatabase old(script);
        pointAtServer(program, m_server.place(old.path, "older.fdb"));
        const QString database = m_server.name("older.fdb");
        const TableColumns columns = columnsOf(database);
        const TableRows rows = rowsOf(database, columns);
        // this computer's file has been updated long ago: that says nothing of the server's database
        program.set("DBUpdate", "Version", "261217");
        {
            TDMMain dm;
            QVERIFY2(dm.OpenDatabase("db/privacydb.fdb"), qPrintable(dm.lastError()));
            QVERIFY(dm.Figure.hasField("USERID"));
            dm.Trattamento.open();
            QVERIFY(dm.Trattamento.hasField("BASE_GIURIDICA"));
            QVERIFY(dm.Anagrafica.hasField("DPO_NOME"));
            dm.Violazioni.open();
            QVERIFY(dm.Violazioni.isEmpty());
        }
        QCOMPARE(rowsOf(database, columns), rows);
        const TableColumns updated = columnsOf(database);
        QVERIFY(updated.value("TRATTAMENTO").contains("MODIFICATO"));
        QCOMPARE(updated.value("VIOLAZIONI").size(), 20);
        QCOMPARE(committedRows(database,
                               "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'VINCARICO'")
                     .first()
                     .first()
                     .toInt(),
                 1);
        QCOMPARE(program.get("DBUpdate", "Version"), QString("261217"));

        // Found current: no script is read again.
        QVERIFY(QFile::remove(program.file("db/update_220905.sql")));
        QVERIFY(QFile::remove(program.file("db/update_261217.sql")));
        TDMMain again;
        QVERIFY2(again.OpenDatabase("db/privacydb.fdb"), qPrintable(again.lastError()));
    }

    // Another program's database named by [Database] Path is refused before the schema update runs on it.
    // The server writes to the file of any database it attaches, so the database is compared by what it
    // holds: its own tables and generators, and its rows.
    void foreignDatabaseIsRefusedUnchanged()
    {
        ProgramFixture program;
        program.writeFirstRunData();
        TempDatabase foreign(
            "create table CLIENTI (ID integer not null primary key, NOME varchar(40));\n"
            "create sequence GEN_CLIENTI;\ninsert into CLIENTI values (1, 'Rossi');\ncommit;\n");
        pointAtServer(program, m_server.place(foreign.path, "altrui.fdb"));
        const QString contents =
            "select (select list(trim(RDB$RELATION_NAME) || '.' || trim(RDB$FIELD_NAME)) from "
            "RDB$RELATION_FIELDS where coalesce(RDB$SYSTEM_FLAG, 0) = 0), (select "
            "list(trim(RDB$GENERATOR_NAME)) from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, "
            "0) = 0), (select list(ID || ' ' || NOME) from CLIENTI) from RDB$DATABASE";
        const QList<db::Row> before = committedRows(m_server.name("altrui.fdb"), contents);
        TDMMain dm;
        QString refusal;
        try {
            dm.OpenDatabase("db/privacydb.fdb");
        } catch (const core::Error& e) {
            refusal = e.message();
        }
        QCOMPARE(refusal,
                 QString("Il database \"%1\" non è un database di Tutelio (non ha la tabella PROJECTS): "
                         "non è stato aperto né modificato.")
                     .arg(m_server.name("altrui.fdb")));
        QCOMPARE(committedRows(m_server.name("altrui.fdb"), contents), before);
        QCOMPARE(before.first().value(1).toString(), QString("GEN_CLIENTI"));
        QVERIFY(!dm.PrivDB.isConnected());
    }

    void reasonsNotToOpen_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("reason");
        const QString nobody = QStringLiteral("127.0.0.1/%1").arg(FirebirdServer::freePort());
        QTest::addRow("unreachable")
            << nobody << "seed.fdb"
            << "*"
            << "*"
            << "Impossibile aprire il database %1:%2.\nImpossibile collegarsi al server "
               "del database: controllare l'indirizzo e la rete.";
        QTest::addRow("wrong password")
            << "*"
            << "seed.fdb"
            << "*"
            << "sbagliata"
            << "Impossibile aprire il database %1:%2.\nNome utente o password del "
               "database non validi.";
        QTest::addRow("missing database")
            << "*"
            << "nessuno.fdb"
            << "*"
            << "*"
            << "Impossibile aprire il database %1:%2.\nIl file del database non "
               "esiste.";
        QTest::addRow("no path")
            << "*"
            << ""
            << "*"
            << "*"
            << "Manca il percorso del database sul server %1: indicarlo nella voce Path della "
               "sezione [Database] del file delle impostazioni %3.";
        QTest::addRow("not a server name")
            << "x:/etc/passwd"
            << "seed.fdb"
            << "*"
            << "*"
            << "Il nome del server del database \"%1\" non è valido: correggere la "
               "voce Server della sezione [Database] del file delle impostazioni %3.";
        // Refused before the server is asked. (A user name too long for the server was rejected without a
        // reason, and a password of 100,000 characters took seconds and brought the test server down.)
        QTest::addRow("user name too long")
            << "*"
            << "seed.fdb" << QString(32, 'u') << "*"
            << "Il nome utente del database è troppo lungo: al massimo 31 caratteri. Correggere la voce User "
               "della sezione [Database] del file delle impostazioni %3.";
        QTest::addRow("password too long") << "*"
                                           << "seed.fdb"
                                           << "*" << QString(100000, 'p')
                                           << "La password del database è troppo lunga: al massimo 63 "
                                              "caratteri. Correggere la voce Password "
                                              "della sezione [Database] del file delle impostazioni %3.";
        QTest::addRow("longest user name and password")
            << "*"
            << "seed.fdb" << QString(31, 'u') << QString(63, 'p')
            << "Impossibile aprire il database %1:%2.\nNome utente o password del database non validi.";
    }

    void reasonsNotToOpen()
    {
        QFETCH(QString, server);
        QFETCH(QString, path);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, reason);
        if (server == "*")
            server = m_server.address();
        if (user == "*")
            user = m_server.user();
        if (password == "*")
            password = m_server.password();
        if (!path.isEmpty())
            path = m_server.path(path);
        m_server.place(ProgramFixture::shipped("db/privacydb.fdb"), "seed.fdb");
        ProgramFixture program;
        program.writeFirstRunData("True");
        program.set("Database", "Server", server);
        program.set("Database", "Path", path);
        program.set("Database", "User", user);
        program.set("Database", "Password", password);
        TDMMain dm;
        QVERIFY(!dm.OpenDatabase("db/privacydb.fdb"));
        reason.replace("%1", server).replace("%2", path).replace("%3", program.file("tutelio.ini"));
        QCOMPARE(dm.lastError(), reason);
        QVERIFY(!dm.PrivDB.isConnected());
        QVERIFY(!dm.lastError().contains(m_server.password()));
    }

    // Two users on one database: a page entered after the other's commit shows it; an edit of a row the other
    // changed meanwhile is refused, shows the other's values when cancelled and overwrites them when
    // confirmed again; an edit of a row the other deleted is refused. A refusal keeps no lock on the row.
    void twoUsers()
    {
        ProgramFixture program;
        program.writeFirstRunData("True");
        pointAtServer(program, m_server.place(ProgramFixture::shipped("db/privacydb.fdb"), "shared.fdb"));
        TDMMain anna, bruno;
        QVERIFY2(anna.OpenDatabase("db/privacydb.fdb"), qPrintable(anna.lastError()));
        QVERIFY2(bruno.OpenDatabase("db/privacydb.fdb"), qPrintable(bruno.lastError()));
        anna.Struttura.open();
        addStructure(anna, "Amministrazione");
        addStructure(anna, "Magazzino");

        bruno.Struttura.open(); // the page entered after Anna's commits
        QVERIFY(moveToStructure(bruno, "Amministrazione"));
        QVERIFY(moveToStructure(bruno, "Magazzino"));

        // Anna edits, Bruno changes the same row first
        QVERIFY(moveToStructure(anna, "Amministrazione"));
        anna.Struttura.edit();
        anna.Struttura.fieldByName("COMPITI").setAsString("Contabilità (Anna)");
        QVERIFY(moveToStructure(bruno, "Amministrazione"));
        bruno.Struttura.edit();
        bruno.Struttura.fieldByName("COMPITI").setAsString("Paghe (Bruno)");
        bruno.Struttura.post();
        try {
            anna.Struttura.post();
            QFAIL("a row changed by another user was written over");
        } catch (const db::DbError& e) {
            QCOMPARE(e.message(), kChanged);
        }
        QVERIFY(anna.Struttura.isEditing());
        QCOMPARE(anna.Struttura.fieldByName("COMPITI").asString(), QString("Contabilità (Anna)"));
        // confirmed again: written over deliberately
        anna.Struttura.post();
        bruno.Struttura.refresh();
        QVERIFY(moveToStructure(bruno, "Amministrazione"));
        QCOMPARE(bruno.Struttura.fieldByName("COMPITI").asString(), QString("Contabilità (Anna)"));

        // refused again, then cancelled: Anna sees Bruno's values
        bruno.Struttura.edit();
        bruno.Struttura.fieldByName("COMPITI").setAsString("Archivio (Bruno)");
        QVERIFY(moveToStructure(anna, "Amministrazione"));
        anna.Struttura.edit();
        anna.Struttura.fieldByName("STRUTTURA").setAsString("Direzione");
        bruno.Struttura.post();
        QVERIFY_THROWS_EXCEPTION(db::DbError, anna.Struttura.post());
        anna.Struttura.cancel();
        QCOMPARE(anna.Struttura.fieldByName("STRUTTURA").asString(), QString("Amministrazione"));
        QCOMPARE(anna.Struttura.fieldByName("COMPITI").asString(), QString("Archivio (Bruno)"));
        // the refusal held no lock on the row: Bruno writes it again at once, before Anna commits anything
        bruno.Struttura.edit();
        bruno.Struttura.fieldByName("COMPITI").setAsString("Protocollo (Bruno)");
        bruno.Struttura.post();
        anna.Struttura.refresh();
        QVERIFY(moveToStructure(anna, "Amministrazione"));
        QCOMPARE(anna.Struttura.fieldByName("COMPITI").asString(), QString("Protocollo (Bruno)"));

        // Bruno deletes what Anna is editing
        QVERIFY(moveToStructure(anna, "Magazzino"));
        anna.Struttura.edit();
        anna.Struttura.fieldByName("COMPITI").setAsString("Scorte");
        QVERIFY(moveToStructure(bruno, "Magazzino"));
        bruno.Struttura.remove();
        try {
            anna.Struttura.post();
            QFAIL("an edit of a deleted row was taken as saved");
        } catch (const db::DbError& e) {
            QCOMPARE(e.message(), kDeleted);
        }
        anna.Struttura.cancel();
        anna.Struttura.close();
        anna.Struttura.open();
        QVERIFY(!moveToStructure(anna, "Magazzino"));
    }

private:
    void pointAtServer(ProgramFixture& program, const QString& path)
    {
        program.set("Database", "Server", m_server.address());
        program.set("Database", "Path", path);
        program.set("Database", "User", m_server.user());
        program.set("Database", "Password", m_server.password());
        // the test's own helper connections (committedRows, OpenDatabase) take the environment's
        qputenv("ISC_USER", m_server.user().toUtf8());
        qputenv("ISC_PASSWORD", m_server.password().toUtf8());
    }

    FirebirdServer m_server;
};

QTEST_GUILESS_MAIN(TestServerDatabase)
#include "TestServerDatabase.moc"
