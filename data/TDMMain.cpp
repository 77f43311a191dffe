#include "TDMMain.h"

#include "core/DayCount.h"
#include "core/Error.h"
#include "core/FileError.h"
#include "core/MessageBox.h"
#include "core/ProgramFolder.h"
#include "core/Resources.h"
#include "core/SettingsFile.h"
#include "db/DatabaseLocation.h"
#include "db/DatasetCloser.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/ScriptRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <cmath>

namespace {

// The tables and columns that every database of the program has had, before the schema update and after
// it: what tells one of ours from another Firebird database, before anything is written to it.
struct OwnTable
{
    const char* name;
    std::initializer_list<const char*> columns;
};

const std::initializer_list<OwnTable> kOwnTables = {
    {"PROJECTS", {"ID", "NICK", "PASSWORD", "EMAIL", "NAME", "DATA_REG"}},
    {"INCARICHI", {"ID", "INCARICO", "PASS"}},
    {"NATURA_DATI", {"ID", "NATURA"}},
    {"MISURE_ELETTRONICHE", {"ID", "ORDINE", "MISURA", "TIPO"}},
    {"FIGURE",
     {"ID", "PROJECT_ID", "RAGSOC", "LUOGO_NASCITA", "DATA_NASCITA", "INDIRIZZO", "LOCALITA", "CAP",
      "PROVINCIA", "STATO", "INCARICO_ID"}},
    {"ANAGRAFICA",
     {"ID", "PROJECT_ID", "RAGSOC", "RAGSOC2", "INDIRIZZO", "LOCALITA", "CAP", "PROVINCIA", "ANNO_DPS",
      "EMISSIONE", "PIVA", "CF", "TITOLARE_ID", "NOTE"}},
    {"STRUTTURE", {"ID", "PROJECT_ID", "STRUTTURA", "DATI_TRATTATI", "COMPITI"}},
    {"PERSONE",
     {"ID", "PROJECT_ID", "STRUTTURA_ID", "FIGURA_ID", "STRUMENTI", "RESPONSABILITA", "RESP_AGGIUNTIVA"}},
    {"TRATTAMENTO",
     {"ID", "PROJECT_ID", "FINALITA", "INTERESSATI", "NATURA_ID", "UBICAZIONELOGICA", "UBICAZIONEFISICA",
      "COPIESICUREZZA", "UBICAZIONECOPIE", "STRUTTURA_ID", "STRUMENTI", "CONCORRENTI_ID"}},
    {"PC", {"ID", "PROJECT_ID", "CODICE", "TIPO", "OS", "SW", "CONNESSIONE"}},
    {"CONNETTIVITA", {"ID", "PROJECT_ID", "CONNESSIONE", "APPARECCHIO", "PROVIDER"}},
};

// Reads the system tables of the database `connection` is attached to, in a transaction that writes
// nothing and is rolled back. Throws core::Error naming the database as `shown` and the first table or column
// of the program it lacks.
void requireOwnTables(db::Connection& connection, const QString& shown)
{
    QSet<QString> present;
    {
        db::Transaction transaction(&connection, db::Transaction::ReadCommittedNowait);
        transaction.start();
        db::Query probe(&transaction);
        probe.setSql(QStringLiteral("select trim(RDB$RELATION_NAME) || '.' || trim(RDB$FIELD_NAME) "
                                    "from RDB$RELATION_FIELDS where coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
        probe.execute();
        for (const db::Row& row : probe.rows())
            present.insert(row.value(0).toString());
        transaction.rollback();
    }
    QString lacking;
    for (const OwnTable& table : kOwnTables) {
        const QString name = QString::fromLatin1(table.name);
        QStringList missing;
        for (const char* column : table.columns)
            if (!present.contains(name + QLatin1Char('.') + QLatin1String(column)))
                missing << QString::fromLatin1(column);
        if (missing.size() == int(table.columns.size())) {
            lacking = QStringLiteral("non ha la tabella %1").arg(name);
            break;
        }
        if (!missing.isEmpty()) {
            lacking = QStringLiteral("la tabella %1 non ha la colonna %2").arg(name, missing.first());
            break;
        }
    }
    if (!lacking.isEmpty())
        throw core::Error(QStringLiteral("Il database \"%1\" non è un database di Tutelio (%2): non è stato "
                                         "aperto né modificato.")
                              .arg(shown, lacking));
}

// A local file is looked at in a copy: even a connection that only reads writes to the file it attaches
// (the engine counts attachments and transactions in it), and a file that is not ours stays as it was, to
// the byte. Where no copy can be made the file itself is read, which changes none of its tables.
void requireOwnFile(const QString& path)
{
    // A missing file, or one the engine cannot attach, is left to the open that follows, which says why.
    if (!QFileInfo(path).isFile())
        return;
    const QString shown = QDir::toNativeSeparators(path);
    QTemporaryDir aside;
    const QString copy = aside.filePath(QStringLiteral("verifica.fdb"));
    const bool copied = aside.isValid() && QFile::copy(path, copy);
    db::Connection connection;
    connection.setDatabaseName(copied ? copy : path);
    connection.setCredentials(QString(), QString());
    try {
        connection.open();
    } catch (const core::Error&) {
        return;
    }
    requireOwnTables(connection, shown);
}

struct ColumnInfo
{
    const char* name;
    const char* caption;
    bool required;
    const char* displayFormat;
    // The SQL type of a column that the schema update 261217 added: a database of an older schema, read
    // as it is, gives NULL of that type in its place.
    const char* addedType = nullptr;
};

QString sqlName(const char* column)
{
    const QString name = QString::fromLatin1(column);
    // PASSWORD is a reserved word: it is always written as a delimited identifier.
    return name == QLatin1String("PASSWORD") ? QStringLiteral("\"PASSWORD\"") : name;
}

// The select of `columns` of `table`, filtered and ordered as given. A column named in `absent` is read as a
// NULL of its added type; when the key ID itself is absent, so is the table, and the select reads no row.
QString selectOf(const QString& table, std::initializer_list<ColumnInfo> columns, const QString& where,
                 const QString& orderBy, const QSet<QString>& absent)
{
    QStringList read;
    for (const ColumnInfo& c : columns) {
        if (c.addedType && absent.contains(QLatin1String(c.name)))
            read << QStringLiteral("cast(null as %1) as %2").arg(QLatin1String(c.addedType), sqlName(c.name));
        else
            read << sqlName(c.name);
    }
    if (absent.contains(QStringLiteral("ID")))
        return QStringLiteral("select %1 from RDB$DATABASE where 1 = 0").arg(read.join(QStringLiteral(", ")));
    QString select = QStringLiteral("select %1 from %2").arg(read.join(QStringLiteral(", ")), table);
    if (!where.isEmpty())
        select += QStringLiteral(" where ") + where;
    if (!orderBy.isEmpty())
        select += QStringLiteral(" order by ") + orderBy;
    return select;
}

// Reads every column of `table` (filtered and ordered as given), inserts every column (taking back the ID the
// trigger assigns), updates every column but ID of the row "ID = :OLD_ID" while it still holds what was read,
// and deletes that row. `absent` columns are read as NULL (see selectOf); writing them is left to fail.
void configureTable(db::Dataset& dataset, const QString& table, std::initializer_list<ColumnInfo> columns,
                    const QString& where, const QString& orderBy = QString(),
                    const QSet<QString>& absent = QSet<QString>())
{
    QStringList names, params, assignments, unchanged;
    for (const ColumnInfo& c : columns) {
        const QString name = sqlName(c.name);
        names << name;
        params << QLatin1Char(':') + QString::fromLatin1(c.name);
        if (QLatin1String(c.name) != QLatin1String("ID")) {
            assignments << name + QStringLiteral(" = :") + QString::fromLatin1(c.name);
            unchanged << name + QStringLiteral(" is not distinct from :OLD_") + QString::fromLatin1(c.name);
        } else {
            unchanged.prepend(QStringLiteral("ID = :OLD_ID"));
        }
        if (c.caption)
            dataset.setFieldCaption(QString::fromLatin1(c.name), QString::fromUtf8(c.caption));
        dataset.setFieldRequired(QString::fromLatin1(c.name), c.required);
        if (c.displayFormat)
            dataset.setFieldDisplayFormat(QString::fromLatin1(c.name), QString::fromLatin1(c.displayFormat));
    }
    dataset.setSelectSql(selectOf(table, columns, where, orderBy, absent));
    dataset.setInsertSql(
        QStringLiteral("insert into %1 (%2) values (%3) returning ID")
            .arg(table, names.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
    // The update touches the row only as it was read: a row another user changed since is left alone (no
    // row updated) and the dataset reads it again to tell the user. No lock is taken before the write, so
    // a refused post keeps nothing locked until the next commit.
    dataset.setUpdateSql(
        QStringLiteral("update %1 set %2 where %3")
            .arg(table, assignments.join(QStringLiteral(", ")), unchanged.join(QStringLiteral(" and "))));
    dataset.setDeleteSql(QStringLiteral("delete from %1 where ID = :OLD_ID").arg(table));
    dataset.setRefreshSql(
        QStringLiteral("select %1 from %2 where ID = :OLD_ID").arg(names.join(QStringLiteral(", ")), table));
}

const char* const kProject = "PROJECT_ID = :ID";
// The project's own data; the sample data are always a local file.
const char* const kMainDatabase = "db/privacydb.fdb";
const char* const kDate = "dd/mm/yyyy";
const char* const kDateTime = "dd/mm/yyyy hh:nn";
const char* const kText = "blob sub_type text";

const std::initializer_list<ColumnInfo> kAnagraficaColumns = {
    {"ID", "Indice", false, nullptr},
    {"PROJECT_ID", "Id del progetto", false, nullptr},
    {"RAGSOC", "Ragione Sociale", true, nullptr},
    {"RAGSOC2", "2° Ragione Sociale", false, nullptr},
    {"INDIRIZZO", "Indirizzo", true, nullptr},
    {"LOCALITA", "Località", true, nullptr},
    {"CAP", "C.a.p.", true, nullptr},
    {"PROVINCIA", "Provincia", true, nullptr},
    {"ANNO_DPS", "Anno di riferimento DPS", true, nullptr},
    {"EMISSIONE", "Data di Emissione", true, kDate},
    {"PIVA", "Partita I.V.A.", false, nullptr},
    {"CF", "Codice Fiscale", false, nullptr},
    {"TITOLARE_ID", "Titolare", true, nullptr},
    {"NOTE", "Note Aggiuntive", false, nullptr},
    {"EMAIL", "E-mail", false, nullptr, "varchar(120)"},
    {"PEC", "PEC", false, nullptr, "varchar(120)"},
    {"TELEFONO", "Telefono", false, nullptr, "varchar(30)"},
    {"DPO_NOME", "Responsabile della protezione dei dati (DPO)", false, nullptr, "varchar(120)"},
    {"DPO_CONTATTI", "Contatti del DPO", false, nullptr, "varchar(250)"},
    {"RAPPRESENTANTE", "Rappresentante nell'Unione", false, nullptr, "varchar(250)"},
    {"CONTITOLARI", "Contitolari del trattamento", false, nullptr, kText},
};

// CREATO and MODIFICATO are not here: the database keeps them (see TrattamentoDate).
const std::initializer_list<ColumnInfo> kTrattamentoColumns = {
    {"ID", nullptr, false, nullptr},
    {"PROJECT_ID", nullptr, false, nullptr},
    {"FINALITA", "Finalità perseguita...", true, nullptr},
    {"INTERESSATI", "Categorie di interessati", true, nullptr},
    {"NATURA_ID", "Natura dei dati", true, nullptr},
    {"UBICAZIONELOGICA", "Ubicazione logica", false, nullptr},
    {"UBICAZIONEFISICA", "Ubicazione fisica", false, nullptr},
    {"COPIESICUREZZA", "Copie di sicurezza", false, nullptr},
    {"UBICAZIONECOPIE", "Ubicazione copie", false, nullptr},
    {"STRUTTURA_ID", "Struttura di riferimento", true, nullptr},
    {"STRUMENTI", "Strumenti utilizzati", true, nullptr},
    {"CONCORRENTI_ID", "Altre strutture...", true, nullptr},
    {"BASE_GIURIDICA", "Base giuridica", false, nullptr, "varchar(1)"},
    {"BASE_PARTICOLARI", "Base per categorie particolari o dati giudiziari", false, nullptr, "varchar(5)"},
    {"BASE_NOTE", "Note sulla base giuridica", false, nullptr, kText},
    {"CATEGORIE_DATI", "Categorie di dati personali", false, nullptr, kText},
    {"DESTINATARI", "Categorie di destinatari", false, nullptr, kText},
    {"TRASFERIMENTI", "Trasferimenti verso paesi terzi", false, nullptr, "varchar(200)"},
    {"GARANZIE", "Garanzie per i trasferimenti", false, nullptr, kText},
    {"TERMINI_CANCELLAZIONE", "Termini di cancellazione", false, nullptr, kText},
};

const std::initializer_list<ColumnInfo> kTrattamentoDateColumns = {
    {"ID", nullptr, false, nullptr},
    {"CREATO", "Creato il", false, kDateTime, "timestamp"},
    {"MODIFICATO", "Modificato il", false, kDateTime, "timestamp"},
};

// The whole table came with the update 261217.
const std::initializer_list<ColumnInfo> kViolazioniColumns = {
    {"ID", nullptr, false, nullptr, "integer"},
    {"PROJECT_ID", nullptr, false, nullptr, "integer"},
    {"DATA_VIOLAZIONE", "Data e ora della violazione", false, kDateTime, "timestamp"},
    {"DATA_SCOPERTA", "Data e ora della scoperta", true, kDateTime, "timestamp"},
    {"DATA_NOTIFICA", "Data e ora della notifica al Garante", false, kDateTime, "timestamp"},
    {"MOTIVO_RITARDO", "Motivo del ritardo", false, nullptr, kText},
    {"RISERVATEZZA", "Riservatezza", false, nullptr, "smallint"},
    {"INTEGRITA", "Integrità", false, nullptr, "smallint"},
    {"DISPONIBILITA", "Disponibilità", false, nullptr, "smallint"},
    {"DESCRIZIONE", "Descrizione della violazione", false, nullptr, kText},
    {"CATEGORIE_INTERESSATI", "Categorie di interessati", false, nullptr, kText},
    {"NUM_INTERESSATI", "Numero approssimativo di interessati", false, nullptr, "integer"},
    {"CATEGORIE_REGISTRAZIONI", "Categorie di registrazioni", false, nullptr, kText},
    {"NUM_REGISTRAZIONI", "Numero approssimativo di registrazioni", false, nullptr, "integer"},
    {"CONSEGUENZE", "Probabili conseguenze", false, nullptr, kText},
    {"MISURE", "Misure adottate o proposte", false, nullptr, kText},
    {"NOTIFICATA", "Notificata al Garante", false, nullptr, "smallint"},
    {"MOTIVO_NOTIFICA", "Motivo della notifica o della mancata notifica", false, nullptr, kText},
    {"COMUNICATA", "Comunicata agli interessati", false, nullptr, "smallint"},
    {"MOTIVO_COMUNICAZIONE", "Motivo della comunicazione o della mancata comunicazione", false, nullptr,
     kText},
};
const char* const kViolazioniOrder = "DATA_SCOPERTA, ID";

// Each step of the schema, in order: the version it brings a database to and its script in the program
// folder.
struct SchemaStep
{
    int version;
    const char* script;
};
const SchemaStep kSchemaSteps[] = {
    {220905, "db/update_220905.sql"},
    {261217, "db/update_261217.sql"},
};

const std::initializer_list<ColumnInfo> kFigureColumns = {
    {"ID", "Indice", false, nullptr},
    {"PROJECT_ID", "Id del progetto", false, nullptr},
    {"USERID", "User ID", true, nullptr},
    {"PASSWORD", "Password", true, nullptr},
    {"RAGSOC", "Cognome e Nome", true, nullptr},
    {"LUOGO_NASCITA", "Luogo di nascita", true, nullptr},
    {"DATA_NASCITA", "Data di nascita", true, kDate},
    {"INDIRIZZO", "Indirizzo", false, nullptr},
    {"LOCALITA", "Località", false, nullptr},
    {"CAP", "C.a.p.", false, nullptr},
    {"PROVINCIA", "Provincia", false, nullptr},
    {"STATO", "Stato", false, nullptr},
    {"INCARICO_ID", "Incarico", true, nullptr},
};

const QString kFatalSettings =
    QStringLiteral("Si è verificato un errore irreversibile l'applicazione verrà terminata");
const QString kTitolareGuard = QStringLiteral(
    "Impossibile eliminare questo incaricato perchè è il titolare del trattamento assegnato nei "
    "dati principali, modificare il titolare del trattamento e quindi eliminare questo incaricato.");

// The titolare's birth date as the initial dialog stores it; a value that is no day count (nor a number in
// the user's own number format) gives 1 January 1900.
QDate birthDate(const QString& stored)
{
    const QString text = stored.trimmed();
    if (const std::optional<QDate> date = core::DayCount::decode(text); date && date->isValid())
        return *date;
    bool ok = false;
    const double days = QLocale().toDouble(text, &ok);
    if (ok && std::isfinite(days) && std::fabs(days) < 1e8)
        return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::trunc(days)));
    return QDate(1900, 1, 1);
}

} // namespace

TDMMain::TDMMain(QObject* parent)
    : QObject(parent), DefTR(&PrivDB, db::Transaction::ReadWriteNowait),
      IBTR(&IBDB, db::Transaction::ReadCommittedNowait), Projects(QStringLiteral("Projects"), &DefTR),
      Anagrafica(QStringLiteral("Anagrafica"), &DefTR), Figure(QStringLiteral("Figure"), &DefTR),
      Struttura(QStringLiteral("Struttura"), &DefTR), Persone(QStringLiteral("Persone"), &DefTR),
      Trattamento(QStringLiteral("Trattamento"), &DefTR), PC(QStringLiteral("PC"), &DefTR),
      Connessioni(QStringLiteral("Connessioni"), &DefTR), Misure(QStringLiteral("Misure"), &DefTR),
      Incarichi(QStringLiteral("Incarichi"), &DefTR), Violazioni(QStringLiteral("Violazioni"), &DefTR),
      titolari(QStringLiteral("titolari"), &DefTR), Natura(QStringLiteral("Natura"), &DefTR),
      tabella11(QStringLiteral("tabella11"), &DefTR), tabella12(QStringLiteral("tabella12"), &DefTR),
      tabella13(QStringLiteral("tabella13"), &DefTR), tabella31(QStringLiteral("tabella31"), &DefTR),
      Tabella32(QStringLiteral("Tabella32"), &DefTR),
      Lettere_Figure(QStringLiteral("Lettere_Figure"), &DefTR),
      CountIndex(QStringLiteral("CountIndex"), &DefTR), defQuery(QStringLiteral("defQuery"), &DefTR),
      LastID(QStringLiteral("LastID"), &DefTR), TrattamentoDate(QStringLiteral("TrattamentoDate"), &DefTR),
      AmministratoriSistema(QStringLiteral("AmministratoriSistema"), &DefTR)
{
    setObjectName(QStringLiteral("DMMain"));
    configureDatasets();
    CurrentTipo = [this] { return Misure.parameter(QStringLiteral("TIPO")).toString(); };
}

TDMMain::~TDMMain()
{
    try {
        CloseDatabase();
    } catch (const std::exception&) {
        // Ending anyway: the engine rolls back what the detach could not.
    }
}

QList<db::Dataset*> TDMMain::datasets()
{
    return {&Projects,
            &Anagrafica,
            &Figure,
            &Struttura,
            &Persone,
            &Trattamento,
            &PC,
            &Connessioni,
            &Misure,
            &Incarichi,
            &Violazioni,
            &titolari,
            &Natura,
            &tabella11,
            &tabella12,
            &tabella13,
            &tabella31,
            &Tabella32,
            &Lettere_Figure,
            &CountIndex,
            &defQuery,
            &LastID,
            &TrattamentoDate,
            &AmministratoriSistema};
}

void TDMMain::configureDatasets()
{
    Projects.setSelectSql(
        QStringLiteral("select ID, NICK, \"PASSWORD\", EMAIL, NAME, DATA_REG from PROJECTS"));
    Projects.setFieldCaption(QStringLiteral("NICK"), QStringLiteral("Nick"));
    Projects.setFieldCaption(QStringLiteral("PASSWORD"), QStringLiteral("Password"));
    Projects.setFieldCaption(QStringLiteral("EMAIL"), QStringLiteral("Email"));
    Projects.setFieldCaption(QStringLiteral("NAME"), QStringLiteral("Nome del progetto"));
    Projects.setFieldCaption(QStringLiteral("DATA_REG"), QStringLiteral("Data di registrazione"));
    Projects.setFieldDisplayFormat(QStringLiteral("DATA_REG"), QStringLiteral("dd.mm.yyyy hh:mm AMPM"));

    configureTable(Anagrafica, QStringLiteral("ANAGRAFICA"), kAnagraficaColumns, kProject);
    configureTable(Figure, QStringLiteral("FIGURE"), kFigureColumns, kProject);
    configureTable(Struttura, QStringLiteral("STRUTTURE"),
                   {{"ID", nullptr, false, nullptr},
                    {"PROJECT_ID", nullptr, false, nullptr},
                    {"STRUTTURA", "Struttura", true, nullptr},
                    {"DATI_TRATTATI", "Dati trattati", true, nullptr},
                    {"COMPITI", "Compiti assegnati", true, nullptr}},
                   kProject);
    configureTable(Persone, QStringLiteral("PERSONE"),
                   {{"ID", nullptr, false, nullptr},
                    {"PROJECT_ID", nullptr, false, nullptr},
                    {"STRUTTURA_ID", "Struttura", true, nullptr},
                    {"FIGURA_ID", "Incaricato", true, nullptr},
                    {"STRUMENTI", "Strumenti utilizzati", true, nullptr},
                    {"RESPONSABILITA", "Responsabilità assegnata", false, nullptr},
                    {"RESP_AGGIUNTIVA", "Responsabilità Aggiuntiva", false, nullptr}},
                   kProject);
    configureTable(Trattamento, QStringLiteral("TRATTAMENTO"), kTrattamentoColumns, kProject);
    configureTable(Violazioni, QStringLiteral("VIOLAZIONI"), kViolazioniColumns, kProject,
                   QLatin1String(kViolazioniOrder));
    configureTable(PC, QStringLiteral("PC"),
                   {{"ID", nullptr, false, nullptr},
                    {"PROJECT_ID", nullptr, false, nullptr},
                    {"CODICE", "Codice Inventariale", true, nullptr},
                    {"TIPO", "Tipo di personal computer", true, nullptr},
                    {"OS", "Sistema operativo installato", true, nullptr},
                    {"SW", "Software installati", false, nullptr},
                    {"CONNESSIONE", "Connessione", false, nullptr}},
                   kProject);
    configureTable(Connessioni, QStringLiteral("CONNETTIVITA"),
                   {{"ID", nullptr, false, nullptr},
                    {"PROJECT_ID", nullptr, false, nullptr},
                    {"CONNESSIONE", "Connettività", true, nullptr},
                    {"APPARECCHIO", "Apparecchiatura di comunicazione", true, nullptr},
                    {"PROVIDER", "Provider", false, nullptr}},
                   kProject);
    configureTable(Misure, QStringLiteral("MISURE_ELETTRONICHE"),
                   {{"ID", nullptr, false, nullptr},
                    {"ORDINE", nullptr, true, nullptr},
                    {"MISURA", "Misura", true, nullptr},
                    {"TIPO", nullptr, true, nullptr}},
                   QStringLiteral("TIPO = :TIPO"), QStringLiteral("ORDINE"));
    configureTable(Incarichi, QStringLiteral("INCARICHI"),
                   {{"ID", nullptr, false, nullptr},
                    {"INCARICO", nullptr, true, nullptr},
                    {"PASS", nullptr, false, nullptr}},
                   QString());

    configureTable(titolari, QStringLiteral("FIGURE"), kFigureColumns, kProject);
    Natura.setSelectSql(QStringLiteral("select ID, NATURA from NATURA_DATI order by ID"));
    tabella11.setSelectSql(
        QStringLiteral("select FINALITA, INTERESSATI, NATURA, STRUTTURA, STRUMENTI, STRUTTURA1 "
                       "from TABELLA11 where PROJECT_ID = :ID"));
    tabella12.setSelectSql(QStringLiteral("select STRUTTURA, DATI_TRATTATI, COMPITI from STRUTTURE "
                                          "where PROJECT_ID = :ID"));
    tabella13.setSelectSql(
        QStringLiteral("select RAGSOC, STRUTTURA, STRUMENTI, RESPONSABILITA, RESP_AGGIUNTIVA "
                       "from TABELLA13 where PROJECT_ID = :ID"));
    tabella31.setSelectSql(QStringLiteral("select CONNESSIONE, APPARECCHIO, PROVIDER from CONNETTIVITA "
                                          "where PROJECT_ID = :ID"));
    Tabella32.setSelectSql(
        QStringLiteral("select CODICE, TIPO, OS, SW, CONNESSIONE from PC where PROJECT_ID = :ID"));
    Lettere_Figure.setSelectSql(QStringLiteral(
        "select F.USERID, F.\"PASSWORD\", F.RAGSOC, F.LUOGO_NASCITA, F.DATA_NASCITA, I.INCARICO, "
        "I.PASS from FIGURE F join INCARICHI I on F.INCARICO_ID = I.ID "
        "where F.PROJECT_ID = :ID and I.PASS > 1 order by F.RAGSOC ascending"));
    CountIndex.setSelectSql(
        QStringLiteral("select max(ordine) indice from MISURE_ELETTRONICHE where tipo = :tipo"));
    TrattamentoDate.setSelectSql(
        selectOf(QStringLiteral("TRATTAMENTO"), kTrattamentoDateColumns, kProject, QStringLiteral("ID"), {}));
    for (const ColumnInfo& c : kTrattamentoDateColumns) {
        if (c.caption)
            TrattamentoDate.setFieldCaption(QString::fromLatin1(c.name), QString::fromUtf8(c.caption));
        if (c.displayFormat)
            TrattamentoDate.setFieldDisplayFormat(QString::fromLatin1(c.name),
                                                  QString::fromLatin1(c.displayFormat));
    }
    // A person with no assignment is still an administrator to designate: the assignments are joined
    // outer.
    AmministratoriSistema.setSelectSql(QStringLiteral(
        "select F.ID, F.RAGSOC, I.INCARICO, S.STRUTTURA, P.STRUMENTI, P.RESPONSABILITA, P.RESP_AGGIUNTIVA "
        "from FIGURE F join INCARICHI I on I.ID = F.INCARICO_ID "
        "left join PERSONE P on P.FIGURA_ID = F.ID left join STRUTTURE S on S.ID = P.STRUTTURA_ID "
        "where F.PROJECT_ID = :ID and I.PASS = 4 order by F.RAGSOC, F.ID, S.STRUTTURA, P.ID"));

    for (db::Dataset* d : {&Anagrafica, &Figure, &titolari, &Struttura, &Persone, &Trattamento, &PC,
                           &Connessioni, &Violazioni, &tabella11, &tabella12, &tabella13, &tabella31,
                           &Tabella32, &Lettere_Figure, &TrattamentoDate, &AmministratoriSistema})
        d->setMaster(&Projects);

    using namespace std::placeholders;
    for (db::Dataset* d : {&Anagrafica, &Figure, &Struttura, &Persone, &PC, &Connessioni})
        d->afterInsert = std::bind(&TDMMain::PCAfterInsert, this, _1);
    Trattamento.afterInsert = std::bind(&TDMMain::TrattamentoAfterInsert, this, _1);
    Violazioni.afterInsert = std::bind(&TDMMain::ViolazioniAfterInsert, this, _1);
    for (db::Dataset* d :
         {&Figure, &Struttura, &Persone, &Trattamento, &PC, &Connessioni, &Misure, &Violazioni}) {
        d->afterPost = std::bind(&TDMMain::FigureAfterPost, this, _1);
        d->afterDelete = std::bind(&TDMMain::FigureAfterPost, this, _1);
    }
    Figure.beforeDelete = std::bind(&TDMMain::FigureBeforeDelete, this, _1);
    Anagrafica.afterOpen = std::bind(&TDMMain::AnagraficaAfterOpen, this, _1);
    Anagrafica.afterClose = std::bind(&TDMMain::AnagraficaAfterClose, this, _1);
    Misure.afterInsert = std::bind(&TDMMain::MisureAfterInsert, this, _1);
    Incarichi.onNewRecord = std::bind(&TDMMain::IncarichiNewRecord, this, _1);
    Incarichi.afterPost = std::bind(&TDMMain::IncarichiAfterPost, this, _1);
    Incarichi.beforeDelete = std::bind(&TDMMain::IncarichiBeforeDelete, this, _1);
}

int TDMMain::currentProjectId()
{
    if (!Projects.isActive() || Projects.isEmpty())
        throw core::Error(QStringLiteral("Il database non contiene alcun progetto."));
    return Projects.fieldByName(QStringLiteral("ID")).asInteger();
}

QString TDMMain::mainDataValue(const QString& key)
{
    const core::SettingsFile settings;
    return core::SettingsFile::find(settings.readSection(QStringLiteral("MainData")), key)
        .value_or(QString());
}

void TDMMain::CloseDatabase()
{
    for (db::Dataset* d : datasets())
        d->close();
    PrivDB.close();
}

bool TDMMain::pointAt(db::Connection& connection, const QString& relativePath)
{
    if (relativePath == QLatin1String(kMainDatabase)) {
        const db::DatabaseLocation location = db::DatabaseLocation::read(core::SettingsFile());
        if (location.isServer()) {
            location.apply(connection);
            return true;
        }
    }
    connection.setDatabaseName(core::ProgramFolder::file(relativePath));
    connection.setCredentials(QString(), QString());
    return false;
}

void TDMMain::RequireOwnDatabases(const QString& relativePath)
{
    db::DatabaseLocation location;
    try {
        location = db::DatabaseLocation::read(core::SettingsFile());
    } catch (const core::Error&) {
        return; // a malformed server setting is told by the open itself
    }
    if (location.isServer()) {
        db::Connection connection;
        try {
            location.apply(connection);
            connection.open();
        } catch (const core::Error&) {
            return; // an unreachable server or a refused password: the open says so
        }
        requireOwnTables(connection, location.connectionString());
    } else {
        requireOwnFile(core::ProgramFolder::file(QLatin1String(kMainDatabase)));
    }
    if (relativePath != QLatin1String(kMainDatabase))
        requireOwnFile(core::ProgramFolder::file(relativePath));
}

bool TDMMain::OpenDatabase(const QString& relativePath)
{
    m_lastError.clear();
    // Before anything is closed or written: the main database (which the schema update changes) and the
    // one to open must be the program's. A refused one is left as it was, and so is what was open.
    RequireOwnDatabases(relativePath);
    if (PrivDB.isConnected())
        CloseDatabase();
    auto fail = [this](const std::exception& e) {
        const auto* error = dynamic_cast<const core::Error*>(&e);
        m_lastError = error ? error->message() : QString::fromLocal8Bit(e.what());
        const QString detail = error ? error->detail() : QString();
        qWarning("OpenDatabase: %s%s%s", qPrintable(m_lastError), detail.isEmpty() ? "" : "\n",
                 qPrintable(detail));
        return false;
    };
    try {
        m_onServer = pointAt(PrivDB, relativePath);
    } catch (const core::Error& e) {
        return fail(e); // a server named with a malformed name or without a path
    }
    if (m_onServer) {
        // A server that cannot be reached, a refused password or a missing database are reasons not to
        // open, told as such, rather than failures of the schema update.
        try {
            UpgradeSchema();
        } catch (const core::Error& e) {
            return fail(e);
        }
    } else {
        UpgradeSchema();
    }
    // The sample data are a local file of their own, which a user's folder may keep from an older
    // version of the program: it is brought up to date as the main file is.
    if (relativePath != QLatin1String(kMainDatabase))
        upgrade(relativePath);
    try {
        PrivDB.open();
        Projects.open();
        SeedTitolare();
        Anagrafica.open();
        titolari.open();
        Figure.open();
        return true;
    } catch (const core::ProgramExit&) {
        throw;
    } catch (const std::exception& e) {
        return fail(e);
    }
}

// What each update leaves in the system tables: 220905 the generator, the two credential columns, the two
// indexes and the three views; 261217 the columns of the registers, the breach table with its key to the
// project and the triggers. Counted rather than listed, so one query answers for both.
int TDMMain::schemaVersion()
{
    db::Query probe(&IBTR);
    probe.setSql(QStringLiteral(
        "select (select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME = 'GEN_MAIN_ID') + "
        "(select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'FIGURE' and "
        "RDB$FIELD_NAME in ('USERID', 'PASSWORD')) + "
        "(select count(*) from RDB$INDICES where RDB$INDEX_NAME in ('IX_MISURE_TIPO_ORDINE', "
        "'IX_INCARICHI_PASS')) + "
        "(select count(*) from RDB$RELATIONS where RDB$VIEW_BLR is not null and RDB$RELATION_NAME in "
        "('TABELLA11', 'TABELLA13', 'VINCARICO')), "
        "(select count(*) from RDB$RELATION_FIELDS where (RDB$RELATION_NAME = 'TRATTAMENTO' and "
        "RDB$FIELD_NAME in ('BASE_GIURIDICA', 'BASE_PARTICOLARI', 'BASE_NOTE', 'CATEGORIE_DATI', "
        "'DESTINATARI', 'TRASFERIMENTI', 'GARANZIE', 'TERMINI_CANCELLAZIONE', 'CREATO', 'MODIFICATO')) or "
        "(RDB$RELATION_NAME = 'ANAGRAFICA' and RDB$FIELD_NAME in ('EMAIL', 'PEC', 'TELEFONO', 'DPO_NOME', "
        "'DPO_CONTATTI', 'RAPPRESENTANTE', 'CONTITOLARI')) or (RDB$RELATION_NAME = 'VIOLAZIONI' and "
        "RDB$FIELD_NAME = 'MOTIVO_COMUNICAZIONE')) + "
        "(select count(*) from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_NAME = "
        "'FK_VIOLAZIONI_PROJECT') + "
        "(select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME in ('VIOLAZIONI_BI', "
        "'TRATTAMENTO_DATE')) from RDB$DATABASE"));
    probe.execute();
    if (probe.rows().isEmpty())
        return 0;
    const db::Row& counts = probe.rows().constFirst();
    if (counts.value(0).toInt() != 8)
        return 0;
    return counts.value(1).toInt() == 21 ? 261217 : 220905;
}

void TDMMain::UpgradeSchema()
{
    upgrade(QLatin1String(kMainDatabase));
}

void TDMMain::upgrade(const QString& relativePath)
{
    const bool server = pointAt(IBDB, relativePath);
    try {
        IBDB.open();
    } catch (const core::Error&) {
        // Only the main database must be reached here; another file the engine cannot attach (missing,
        // damaged) is left to the open that follows, which says why.
        if (relativePath == QLatin1String(kMainDatabase))
            throw;
        return;
    }
    // Leaving the step disconnects the upgrade connection on every path; like the upgrade connection
    // always did, what the script ran before a failing statement is committed on the way out, so a rerun
    // starts from a known state.
    struct Disconnect
    {
        TDMMain* dm;
        ~Disconnect()
        {
            try {
                if (dm->IBTR.isActive())
                    dm->IBTR.commit();
            } catch (...) {
            }
            try {
                dm->IBDB.close();
            } catch (...) {
            }
        }
    } disconnect{this};

    core::SettingsFile settings;
    // The settings say what this computer's main file has been through, not what a shared database or
    // another file has: those are asked, and updated by whoever finds them behind.
    const bool bySettings = !server && relativePath == QLatin1String(kMainDatabase);
    int reached = 0;
    if (bySettings) {
        const QString version =
            settings.readString(QStringLiteral("DBUpdate"), QStringLiteral("Version"), QStringLiteral("0"));
        // Any value but "0" once meant "220905 is done"; a number says which step was reached.
        bool number = false;
        reached = version == QLatin1String("0") ? 0 : version.toInt(&number);
        if (version != QLatin1String("0") && (!number || reached < kSchemaSteps[0].version))
            reached = kSchemaSteps[0].version;
    } else {
        IBTR.start();
        reached = schemaVersion();
    }
    for (const SchemaStep& step : kSchemaSteps) {
        if (step.version <= reached)
            continue;
        if (!IBTR.isActive())
            IBTR.start();
        db::ScriptRunner runner(&IBTR);
        runner.runFile(core::ProgramFolder::file(QLatin1String(step.script)));
        if (IBTR.isActive())
            IBTR.commit();
        // Written step by step: a later step that fails is the only one run again.
        if (bySettings)
            settings.writeString(QStringLiteral("DBUpdate"), QStringLiteral("Version"),
                                 QString::number(step.version));
    }
}

void TDMMain::SeedTitolare()
{
    core::SettingsFile settings;
    const core::SettingsFile::Pairs mainData = settings.readSection(QStringLiteral("MainData"));
    if (mainData.isEmpty()) {
        core::MessageBox::show(core::MessageBox::Critical, core::MessageBox::applicationTitle(),
                               kFatalSettings);
        throw core::ProgramExit(1);
    }
    auto value = [&](const char* key) {
        return core::SettingsFile::find(mainData, QString::fromLatin1(key)).value_or(QString());
    };

    if (core::SettingsFile::find(mainData, QStringLiteral("Initialized")) != QStringLiteral("False")) {
        if (!Anagrafica.isActive())
            Anagrafica.open();
        DefaultTitolareId =
            Anagrafica.isEmpty() ? 0 : Anagrafica.fieldByName(QStringLiteral("TITOLARE_ID")).asInteger();
        return;
    }

    const int projectId = currentProjectId();
    {
        defQuery.close();
        db::DatasetCloser closer(defQuery);
        defQuery.setSelectSql(
            QStringLiteral("select F.ID from FIGURE F join INCARICHI I on F.INCARICO_ID = I.ID "
                           "where F.PROJECT_ID = :PROJECT and I.PASS = 1"));
        defQuery.setParameter(QStringLiteral("PROJECT"), projectId);
        defQuery.open();
        if (!defQuery.isEmpty())
            return;
    }

    try {
        defQuery.close();
        db::DatasetCloser closer(defQuery);
        defQuery.setSelectSql(
            QStringLiteral("select ID, PROJECT_ID, USERID, \"PASSWORD\", RAGSOC, LUOGO_NASCITA, "
                           "DATA_NASCITA, INCARICO_ID from FIGURE "
                           "where PROJECT_ID = :PROJECT and INCARICO_ID = 50"));
        defQuery.setInsertSql(QStringLiteral("insert into FIGURE (PROJECT_ID, USERID, \"PASSWORD\", RAGSOC, "
                                             "LUOGO_NASCITA, DATA_NASCITA, INCARICO_ID) values (:PROJECT_ID, "
                                             ":USERID, :PASSWORD, :RAGSOC, :LUOGO_NASCITA, :DATA_NASCITA, "
                                             ":INCARICO_ID)"));
        for (const ColumnInfo& c : kFigureColumns) {
            defQuery.setFieldCaption(QString::fromLatin1(c.name), QString::fromUtf8(c.caption));
            defQuery.setFieldRequired(QString::fromLatin1(c.name), c.required);
        }
        defQuery.setParameter(QStringLiteral("PROJECT"), projectId);
        defQuery.open();
        defQuery.append();
        defQuery.fieldByName(QStringLiteral("PROJECT_ID")).setAsInteger(projectId);
        defQuery.fieldByName(QStringLiteral("USERID")).setAsString(value("TitUID_Text"));
        defQuery.fieldByName(QStringLiteral("PASSWORD")).setAsString(value("TitPSWD_Text"));
        defQuery.fieldByName(QStringLiteral("RAGSOC")).setAsString(value("TitRagSog_Text"));
        defQuery.fieldByName(QStringLiteral("LUOGO_NASCITA")).setAsString(value("TitNascita_Text"));
        defQuery.fieldByName(QStringLiteral("DATA_NASCITA")).setAsDate(birthDate(value("TitData_Date")));
        defQuery.fieldByName(QStringLiteral("INCARICO_ID")).setAsInteger(50);
        defQuery.post();
        if (DefTR.isActive())
            DefTR.commitRetaining();

        defQuery.close();
        defQuery.open();
        if (!defQuery.isEmpty())
            DefaultTitolareId = defQuery.fieldByName(QStringLiteral("ID")).asInteger();
        settings.writeString(QStringLiteral("MainData"), QStringLiteral("Initialized"),
                             QStringLiteral("True"));
    } catch (const core::Error& e) {
        core::MessageBox::show(core::MessageBox::Critical, core::MessageBox::applicationTitle(), e.message());
    }
    // defQuery is a shared tool: leave no insert statement or field settings behind for its next user.
    defQuery.setInsertSql(QString());
    for (const ColumnInfo& c : kFigureColumns) {
        defQuery.setFieldCaption(QString::fromLatin1(c.name), QString());
        defQuery.setFieldRequired(QString::fromLatin1(c.name), false);
    }
}

QString TDMMain::GetRoleHolders(int roleCode)
{
    defQuery.close();
    db::DatasetCloser closer(defQuery);
    defQuery.setSelectSql(QStringLiteral("select * from vincarico where PASS = :PASS"));
    defQuery.setParameter(QStringLiteral("PASS"), roleCode);
    defQuery.open();
    if (defQuery.isEmpty())
        return QStringLiteral("figura non prevista");
    QStringList names;
    for (defQuery.first(); !defQuery.eof(); defQuery.next())
        names << defQuery.fieldByName(QStringLiteral("RAGSOC")).asString();
    return names.join(QStringLiteral(", "));
}

QString TDMMain::GetRagioneSociale()
{
    if (!Anagrafica.isActive() || Anagrafica.isEmpty())
        return QStringLiteral(" ");
    return Anagrafica.fieldByName(QStringLiteral("RAGSOC")).asString() + QLatin1Char(' ') +
           Anagrafica.fieldByName(QStringLiteral("RAGSOC2")).asString();
}

QString TDMMain::GetRedattore()
{
    return mainDataValue(QStringLiteral("RedRagSoc_Text"));
}

QString TDMMain::GetRedattoreQualifica()
{
    return mainDataValue(QStringLiteral("RedQLF_Text"));
}

void TDMMain::PCAfterInsert(db::Dataset& dataset)
{
    dataset.fieldByName(QStringLiteral("PROJECT_ID")).setAsInteger(currentProjectId());
    // With no titolare known the column stays empty, so that posting asks for one by its caption instead of
    // pointing at a person 0 that does not exist.
    if (dataset.hasField(QStringLiteral("TITOLARE_ID")) && DefaultTitolareId != 0)
        dataset.fieldByName(QStringLiteral("TITOLARE_ID")).setAsInteger(DefaultTitolareId);
}

void TDMMain::FigureAfterPost(db::Dataset&)
{
    if (DefTR.isActive())
        DefTR.commitRetaining();
}

void TDMMain::FigureBeforeDelete(db::Dataset& dataset)
{
    const db::Field id = dataset.fieldByName(QStringLiteral("ID"));
    if (id.isNull() || !Anagrafica.isActive() || Anagrafica.isEmpty())
        return;
    const db::Field titolare = Anagrafica.fieldByName(QStringLiteral("TITOLARE_ID"));
    if (!titolare.isNull() && titolare.asInteger() == id.asInteger())
        throw core::Error(kTitolareGuard);
}

void TDMMain::AnagraficaAfterOpen(db::Dataset&)
{
    if (!Incarichi.isActive())
        Incarichi.open();
    if (!titolari.isActive())
        titolari.open();
}

void TDMMain::AnagraficaAfterClose(db::Dataset&)
{
    Incarichi.close();
}

void TDMMain::MisureAfterInsert(db::Dataset& dataset)
{
    const QString tipo = CurrentTipo ? CurrentTipo() : QString();
    int highest = 0;
    {
        CountIndex.close();
        db::DatasetCloser closer(CountIndex);
        CountIndex.setParameter(QStringLiteral("TIPO"), tipo);
        CountIndex.open();
        highest = CountIndex.fieldByName(QStringLiteral("indice")).asInteger();
    }
    dataset.fieldByName(QStringLiteral("TIPO")).setAsString(tipo);
    dataset.fieldByName(QStringLiteral("ORDINE")).setAsInteger(highest + 1);
}

void TDMMain::IncarichiNewRecord(db::Dataset& dataset)
{
    auto maximum = [this](const QString& sql) {
        LastID.close();
        db::DatasetCloser closer(LastID);
        LastID.setSelectSql(sql);
        LastID.open();
        return LastID.fieldByName(QStringLiteral("N")).asInteger();
    };
    const int id = maximum(QStringLiteral("Select max(ID) N from incarichi"));
    const int pass = maximum(QStringLiteral("Select max(PASS) N from incarichi"));
    dataset.fieldByName(QStringLiteral("ID")).setAsInteger(id + 1);
    dataset.fieldByName(QStringLiteral("PASS")).setAsInteger(pass + 1);
}

void TDMMain::IncarichiAfterPost(db::Dataset&)
{
    DefTR.commitRetaining();
}

void TDMMain::IncarichiBeforeDelete(db::Dataset& dataset)
{
    const db::Field id = dataset.fieldByName(QStringLiteral("ID"));
    if (id.isNull())
        return;
    // Counted in the data module's transaction: persons deleted but not yet committed no longer hold the
    // role, exactly as the foreign key sees it.
    db::Query count(&DefTR);
    count.setSql(QStringLiteral("select count(*) from FIGURE where INCARICO_ID = :ID"));
    count.setParameter(QStringLiteral("ID"), id.asInteger());
    count.execute();
    const int holders = count.rows().isEmpty() ? 0 : count.rows().first().value(0).toInt();
    if (holders == 1)
        throw core::Error(QStringLiteral("Impossibile eliminare l'incarico: è assegnato a 1 persona."));
    if (holders > 1)
        throw core::Error(
            QStringLiteral("Impossibile eliminare l'incarico: è assegnato a %1 persone.").arg(holders));
}

void TDMMain::TrattamentoAfterInsert(db::Dataset& dataset)
{
    PCAfterInsert(dataset);
    // The column's default would apply only to an insert that leaves it out; the dataset names every one.
    dataset.fieldByName(QStringLiteral("TRASFERIMENTI")).setAsString(QStringLiteral("Nessuno"));
}

void TDMMain::ViolazioniAfterInsert(db::Dataset& dataset)
{
    PCAfterInsert(dataset);
    for (const char* flag : {"RISERVATEZZA", "INTEGRITA", "DISPONIBILITA", "NOTIFICATA", "COMUNICATA"})
        dataset.fieldByName(QLatin1String(flag)).setAsInteger(0);
}

void TDMMain::ReadOlderSchema()
{
    QSet<QString> present;
    {
        db::Transaction transaction(&PrivDB, db::Transaction::ReadCommittedNowait);
        transaction.start();
        db::Query probe(&transaction);
        probe.setSql(QStringLiteral("select trim(RDB$RELATION_NAME) || '.' || trim(RDB$FIELD_NAME) "
                                    "from RDB$RELATION_FIELDS where RDB$RELATION_NAME in "
                                    "('ANAGRAFICA', 'TRATTAMENTO', 'VIOLAZIONI')"));
        probe.execute();
        for (const db::Row& row : probe.rows())
            present.insert(row.value(0).toString());
        transaction.rollback();
    }
    auto absentOf = [&](const QString& table, std::initializer_list<ColumnInfo> columns) {
        QSet<QString> absent;
        for (const ColumnInfo& c : columns)
            if (!present.contains(table + QLatin1Char('.') + QLatin1String(c.name)))
                absent.insert(QLatin1String(c.name));
        return absent;
    };
    const QString anagrafica = QStringLiteral("ANAGRAFICA");
    const QString trattamento = QStringLiteral("TRATTAMENTO");
    const QString violazioni = QStringLiteral("VIOLAZIONI");
    configureTable(Anagrafica, anagrafica, kAnagraficaColumns, kProject, QString(),
                   absentOf(anagrafica, kAnagraficaColumns));
    configureTable(Trattamento, trattamento, kTrattamentoColumns, kProject, QString(),
                   absentOf(trattamento, kTrattamentoColumns));
    configureTable(Violazioni, violazioni, kViolazioniColumns, kProject, QLatin1String(kViolazioniOrder),
                   absentOf(violazioni, kViolazioniColumns));
    TrattamentoDate.setSelectSql(selectOf(trattamento, kTrattamentoDateColumns, kProject,
                                          QStringLiteral("ID"),
                                          absentOf(trattamento, kTrattamentoDateColumns)));
}

QList<TDMMain::AmministratoreSistema> TDMMain::GetAmministratoriSistema()
{
    AmministratoriSistema.close();
    db::DatasetCloser closer(AmministratoriSistema);
    AmministratoriSistema.open();
    QList<AmministratoreSistema> result;
    for (AmministratoriSistema.first(); !AmministratoriSistema.eof(); AmministratoriSistema.next()) {
        auto text = [this](const char* column) {
            return AmministratoriSistema.fieldByName(QLatin1String(column)).asString();
        };
        const int id = AmministratoriSistema.fieldByName(QStringLiteral("ID")).asInteger();
        if (result.isEmpty() || result.constLast().id != id)
            result.append({id, text("RAGSOC"), text("INCARICO"), {}});
        // A person without assignments comes as one row whose assignment columns are all NULL.
        const Funzione funzione{text("STRUTTURA"), text("STRUMENTI"), text("RESPONSABILITA"),
                                text("RESP_AGGIUNTIVA")};
        if (!funzione.struttura.isEmpty() || !funzione.strumenti.isEmpty() ||
            !funzione.responsabilita.isEmpty() || !funzione.respAggiuntiva.isEmpty())
            result.last().funzioni.append(funzione);
    }
    return result;
}

void TDMMain::RestoreDPS()
{
    const std::optional<QByteArray> bytes =
        core::Resources::find(QStringLiteral("DOCUMENTS"), QStringLiteral("DPS"));
    if (!bytes)
        return;
    const QString path = core::ProgramFolder::dataFile(QStringLiteral("dps/documento_programmatico.wpt"));
    // Written aside and renamed over the old file: a failed write leaves the user's template as it was.
    // A folder that allows no file aside refuses the restore rather than writing over the template in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit())
        throw core::FileError::cannotWrite(file);
}
