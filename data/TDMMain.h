#pragma once

#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/Transaction.h"

#include <QObject>
#include <functional>

// The data module: the connection to the project's database file, its one long-lived transaction, every
// dataset of the program and the rules attached to them. Pages, dialogs and documents reach data only
// through it.
class TDMMain : public QObject
{
    Q_OBJECT
public:
    explicit TDMMain(QObject* parent = nullptr);
    ~TDMMain() override;

    // The main connection and the transaction of every dataset; DefTR starts when the first dataset opens
    // and every change is made durable with a commit that keeps it.
    db::Connection PrivDB;
    db::Transaction DefTR;
    // The schema update's own connection, always on the main file.
    db::Connection IBDB;
    db::Transaction IBTR;

    db::Dataset Projects;
    db::Dataset Anagrafica;
    db::Dataset Figure;
    db::Dataset Struttura;
    db::Dataset Persone;
    db::Dataset Trattamento;
    db::Dataset PC;
    db::Dataset Connessioni;
    db::Dataset Misure;
    db::Dataset Incarichi;
    // The breach register of the project (table VIOLAZIONI), ordered by the moment of discovery.
    db::Dataset Violazioni;

    db::Dataset titolari;
    db::Dataset Natura;
    db::Dataset tabella11;
    db::Dataset tabella12;
    db::Dataset tabella13;
    db::Dataset tabella31;
    db::Dataset Tabella32;
    db::Dataset Lettere_Figure;
    db::Dataset CountIndex;
    db::Dataset defQuery;
    db::Dataset LastID;
    // Read-only: ID, CREATO and MODIFICATO of the project's processing operations. The database keeps the
    // two dates (a trigger); a dataset that posts must not read them, or the next post of a row it wrote
    // would find them changed and take the row for another user's change.
    db::Dataset TrattamentoDate;
    // Read-only: the system administrators (persons whose role has code 4), one row per assignment (PERSONE;
    // a person without one has a row of empty assignment columns): ID, RAGSOC, INCARICO, STRUTTURA,
    // STRUMENTI, RESPONSABILITA, RESP_AGGIUNTIVA, ordered by name. GetAmministratoriSistema() groups them.
    db::Dataset AmministratoriSistema;

    // A system administrator with the functions assigned to him or her.
    struct Funzione
    {
        QString struttura;
        QString strumenti;
        QString responsabilita;
        QString respAggiuntiva;
    };
    struct AmministratoreSistema
    {
        int id = 0;
        QString ragsoc;
        QString incarico;
        QList<Funzione> funzioni; // empty when the person has no assignment
    };

    // The person key a new company row takes as its titolare; 0 while none is known.
    int DefaultTitolareId = 0;
    // The letters name the responsabile (role code 2) instead of the titolare (role code 1).
    bool UseResponsabile = false;
    // The measure kind of the page being shown (the main window sets it); read when a measure is added.
    std::function<QString()> CurrentTipo;

    // (Re)opens the connection on a file given relative to the program folder ("db/privacydb.fdb"). The
    // main file stands for the server database when the settings name one ([Database], see
    // db::DatabaseLocation); the sample data are always the local file.
    // The schema update runs on the main database and, when another file is opened (the sample data), on
    // that file too.
    // False when connecting or opening fails (lastError() says why, in Italian); errors of the schema update
    // are not turned into false, except on a server, where failing to reach it is a reason not to open.
    // core::ProgramExit passes through when the first-run data are missing.
    // A database that is not the program's (RequireOwnDatabases) throws core::Error before anything is
    // closed.
    bool OpenDatabase(const QString& relativePath);
    // Throws core::Error, in Italian, when the main database or the file `relativePath` lacks a table or a
    // column that every database of the program has: another program's database is refused before the
    // schema update or a first-run insert could change it. A database that cannot be reached is left to the
    // open, which tells why.
    static void RequireOwnDatabases(const QString& relativePath);
    // Whether the open database is the server's (set by OpenDatabase).
    bool isOnServer() const { return m_onServer; }
    // Brings the main database to the current schema, running in order the update scripts it has not been
    // through ("db/update_220905.sql", then "db/update_261217.sql"): for a local file those after the
    // version the settings file keeps ([DBUpdate] Version: "0" none, "220905", "261217"; written after each
    // script), for a server database those its system tables show missing.
    void UpgradeSchema();
    void SeedTitolare();
    // For a database opened as it is, without the schema update (tutelio-genera): what the update 261217
    // adds and the database lacks reads as empty. Anagrafica, Trattamento and TrattamentoDate read NULL in
    // place of a missing column, Violazioni reads no row. Nothing is written to the database. Call it once
    // PrivDB is connected and before those datasets open; a database of the current schema is read as
    // always.
    void ReadOlderSchema();
    const QString& lastError() const { return m_lastError; }

    // Closes every dataset and the connection; what was posted and not committed is rolled back.
    void CloseDatabase();

    // The names of the persons holding the role with this code, joined with ", ", or "figura non prevista".
    QString GetRoleHolders(int roleCode);
    // The company's name line: name, one blank, second name.
    QString GetRagioneSociale();
    QString GetRedattore();
    QString GetRedattoreQualifica();
    // The system administrators of the project with their functions, ordered by name (AmministratoriSistema
    // opened and closed again).
    QList<AmministratoreSistema> GetAmministratoriSistema();

    // Writes the shipped template (resource "DOCUMENTS"/"DPS") over the template file
    // "dps/documento_programmatico.wpt" of the program folder, or of the user's data folder when the program
    // folder is shared. A missing or empty resource writes nothing.
    // Throws core::Error when the file cannot be created or written; the "dps" folder is not created.
    void RestoreDPS();

    // Dataset rules.
    void PCAfterInsert(db::Dataset& dataset);
    void FigureAfterPost(db::Dataset& dataset);
    void FigureBeforeDelete(db::Dataset& dataset);
    void AnagraficaAfterOpen(db::Dataset& dataset);
    void AnagraficaAfterClose(db::Dataset& dataset);
    void MisureAfterInsert(db::Dataset& dataset);
    void IncarichiNewRecord(db::Dataset& dataset);
    void IncarichiAfterPost(db::Dataset& dataset);
    // Refuses to delete a role that persons (of any project) still hold, with an Italian message naming how
    // many, instead of letting the foreign key FIGURE.INCARICO_ID answer with an engine text.
    void IncarichiBeforeDelete(db::Dataset& dataset);
    // A new processing operation proposes "Nessuno" as its transfers to third countries.
    void TrattamentoAfterInsert(db::Dataset& dataset);
    // A new breach belongs to the project and starts with every yes/no column at 0 (no).
    void ViolazioniAfterInsert(db::Dataset& dataset);

    // Every dataset, in declaration order.
    QList<db::Dataset*> datasets();

private:
    void configureDatasets();
    // Names the database `relativePath` stands for on `connection`; true when that is a server's.
    static bool pointAt(db::Connection& connection, const QString& relativePath);
    // Brings the database `relativePath` stands for to the current schema through IBDB. The local main
    // file goes by the version the settings file keeps; a server's database and any other local file by
    // what their system tables show.
    void upgrade(const QString& relativePath);
    // The last schema update that the database IBTR is on has been through: 0, 220905 or 261217.
    int schemaVersion();
    int currentProjectId();
    QString mainDataValue(const QString& key);

    QString m_lastError;
    bool m_onServer = false;
};
