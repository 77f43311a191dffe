#include "Engine.h"

#include "DbError.h"
#include "EngineSignals.h"
#include "EngineIcuLookup.h"
#include "FbHandle.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <cerrno>
#include <iberror.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Firebird;

namespace db {

namespace {

QString g_lockFolder;

// Creates (or accepts) the private lock folder: owned by us, not a link, no access for others. A folder
// that someone else planted at the predictable path is refused rather than used.
QString preparePrivateFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw DbError(
            QStringLiteral("Impossibile creare la cartella dei blocchi del database %1.").arg(path));
    struct stat st;
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 0077) != 0)
        throw DbError(QStringLiteral("La cartella dei blocchi del database %1 non appartiene all'utente "
                                     "corrente o è accessibile ad altri: eliminarla e riavviare.")
                          .arg(path));
    return path;
}

IMaster* initMaster()
{
    // The engine looks for ICU in its first attachment (see EngineIcuLookup.h): take stock of the installed
    // one before then.
    EngineIcuLookup::prepare();
    const QByteArray fromEnv = qgetenv("FIREBIRD_LOCK");
    if (!fromEnv.isEmpty()) {
        g_lockFolder = QFile::decodeName(fromEnv);
    } else {
        const QString folder =
            QDir::tempPath() +
            QStringLiteral("/tutelio-firebird-%1").arg(static_cast<qulonglong>(::geteuid()));
        g_lockFolder = preparePrivateFolder(folder);
        // Must be in place before the engine reads its configuration, that is before the master interface
        // is first used.
        qputenv("FIREBIRD_LOCK", QFile::encodeName(g_lockFolder));
    }
    // Before the first attachment, when the engine installs its own signal handlers.
    EngineSignals::install();
    IMaster* master = fb_get_master_interface();

    if (fromEnv.isEmpty()) {
        // A private lock folder is safe only while the engine opens each database file exclusively. In a
        // shared server mode two processes with different lock folders would corrupt the file.
        const FbHandle<IFirebirdConf> conf(master->getConfigManager()->getFirebirdConf());
        const char* mode = conf->asString(conf->getKey("ServerMode"));
        // Not set in firebird.conf reads as empty: the engine's default, Super.
        const QString serverMode = mode && *mode ? QString::fromLatin1(mode) : QStringLiteral("Super");
        if (serverMode.compare(QLatin1String("Super"), Qt::CaseInsensitive) != 0 &&
            serverMode.compare(QLatin1String("ThreadedDedicated"), Qt::CaseInsensitive) != 0)
            throw DbError(
                QStringLiteral("Firebird è configurato in modalità condivisa (ServerMode=%1): "
                               "impostare FIREBIRD_LOCK con la cartella dei blocchi comune a tutti i "
                               "programmi che aprono il database.")
                    .arg(serverMode));
    }
    return master;
}

IMaster* masterInstance()
{
    static QMutex mutex;
    static IMaster* master = nullptr;
    QMutexLocker lock(&mutex);
    if (!master)
        master = initMaster();
    return master;
}

QString formatStatus(IStatus* status)
{
    char buffer[2048];
    Engine::util()->formatStatus(buffer, sizeof buffer, status);
    return QString::fromLocal8Bit(buffer).trimmed();
}

// What the status vector says, read without its text: the error codes in order, and the operation of an
// I/O error ("open", "lock", "read", ...), which tells a file in use from a missing one.
struct Reading
{
    QList<qint64> codes;
    QByteArray ioOperation;
    long osError = 0; // the system's errno behind an I/O error, 0 when none is given
};

Reading readStatus(IStatus* status)
{
    // The vector is a list of clusters: isc_arg_gds code, its arguments (isc_arg_string text, ...), ...,
    // ended by isc_arg_end. Every kind takes one value but isc_arg_cstring, which takes a length and a text.
    Reading reading;
    bool afterIoError = false;
    const ISC_STATUS* v = status->getErrors();
    while (v && *v != isc_arg_end) {
        const ISC_STATUS kind = v[0];
        if (kind == isc_arg_gds) {
            reading.codes.append(v[1]);
            afterIoError = v[1] == isc_io_error;
        } else if (kind == isc_arg_string && afterIoError) {
            reading.ioOperation = reinterpret_cast<const char*>(v[1]);
            afterIoError = false;
        } else if (kind == isc_arg_unix && reading.osError == 0) {
            reading.osError = long(v[1]);
        } else if (kind == isc_arg_interpreted && reading.osError == 0) {
            // a server sends the system's error as its text; its usual (C locale) wording is recognised
            const QByteArrayView text(reinterpret_cast<const char*>(v[1]));
            if (text == "No such file or directory")
                reading.osError = ENOENT;
            else if (text == "Permission denied")
                reading.osError = EACCES;
        }
        v += kind == isc_arg_cstring ? 3 : 2;
    }
    return reading;
}

// The Italian message of each condition the user may meet. The first row with a code present in the status
// wins, so the specific conditions come before the general ones they are reported with (the engine wraps
// "numeric value is out of range" in "arithmetic exception" and that in "Dynamic SQL Error").
struct Translation
{
    ISC_STATUS codes[6]; // any of them; unused places are 0
    const char* message; // UTF-8
};

const Translation kTranslations[] = {
    {{isc_lock_conflict, isc_deadlock, isc_update_conflict, isc_read_conflict, isc_lock_timeout},
     "Il dato è in uso o è stato modificato da un'altra transazione (conflitto di aggiornamento)."},
    {{isc_att_shutdown, isc_conn_lost, isc_net_read_err, isc_net_write_err},
     "La connessione al database è stata interrotta: le modifiche non ancora salvate sono andate perse. "
     "Chiudere e riaprire il programma."},
    {{isc_shutdown, isc_shutinprog}, "Il database è chiuso per manutenzione: riprovare più tardi."},
    {{isc_network_error, isc_net_connect_err},
     "Impossibile collegarsi al server del database: controllare l'indirizzo e la rete."},
    {{isc_login}, "Nome utente o password del database non validi."},
    // the server's refusal of a login that failed otherwise (its reason in the server's own log)
    {{isc_login_error}, "Accesso al server del database non riuscito: controllare nome utente e password."},
    {{isc_io_open_err}, "Impossibile aprire il file del database."},
    {{isc_io_create_err},
     "Impossibile creare il file del database: esiste già o la cartella non è scrivibile."},
    {{isc_io_error}, "Errore di lettura o scrittura del file del database."},
    {{isc_bad_db_format}, "Il file non è un database valido."},
    {{isc_wrong_ods}, "Il file del database è di una versione non compatibile con questo programma."},
    {{isc_read_only_database, isc_read_only_trans}, "Il database è in sola lettura."},
    {{isc_no_priv}, "Permessi insufficienti per questa operazione sul database."},
    {{isc_foreign_key},
     "Operazione non consentita: il dato è collegato ad altri dati (vincolo di integrità referenziale)."},
    {{isc_unique_key_violation, isc_no_dup},
     "Operazione non consentita: esiste già un dato con la stessa chiave."},
    {{isc_not_valid, isc_not_valid_for}, "Operazione non consentita: manca un dato obbligatorio."},
    {{isc_check_constraint}, "Operazione non consentita: un valore non rispetta i vincoli del database."},
    {{isc_date_range_exceeded, isc_datetime_range_exceeded},
     "La data è fuori dall'intervallo ammesso (dall'anno 1 all'anno 9999)."},
    {{isc_convert_error}, "Un valore non è nel formato atteso (una data o un numero non validi)."},
    {{isc_string_truncation}, "Un testo è troppo lungo per il campo che deve contenerlo."},
    {{isc_numeric_out_of_range}, "Un numero è fuori dall'intervallo ammesso dal campo."},
    {{isc_exception_integer_divide_by_zero, isc_exception_float_divide_by_zero},
     "Errore di calcolo: divisione per zero."},
    {{isc_arith_except}, "Errore di calcolo: un numero è fuori dall'intervallo ammesso."},
    {{isc_dsql_relation_err, isc_dsql_field_err, isc_dsql_procedure_err},
     "Il database non ha la struttura attesa: manca una tabella o una colonna."},
    {{isc_no_meta_update}, "Impossibile modificare la struttura del database."},
    {{isc_except}, "Operazione rifiutata da una regola del database."},
    {{isc_dsql_error, isc_sqlerr}, "Istruzione SQL non valida."},
};

QString translate(const Reading& reading)
{
    // The engine reports a file held by another program as an I/O error of its "lock" operation.
    if (reading.codes.contains(isc_io_error) && reading.ioOperation == "lock")
        return QStringLiteral("Il database è già aperto da un altro programma. Chiudere l'altro programma e "
                              "riprovare.");
    // a file that is not there, or that the engine (a server's, maybe) may not read, said as such
    if (reading.codes.contains(isc_io_open_err) && reading.osError == ENOENT)
        return QStringLiteral("Il file del database non esiste.");
    if (reading.codes.contains(isc_io_open_err) && reading.osError == EACCES)
        return QStringLiteral("Il file del database non è accessibile: mancano i permessi di lettura e scrittura.");
    for (const Translation& t : kTranslations)
        for (const ISC_STATUS code : t.codes)
            if (code != 0 && reading.codes.contains(code))
                return QString::fromUtf8(t.message);
    return reading.codes.isEmpty()
               ? QStringLiteral("Errore del database.")
               : QStringLiteral("Errore del database (codice %1).").arg(reading.codes.constFirst());
}

} // namespace

IMaster* Engine::master()
{
    return masterInstance();
}

IProvider* Engine::provider()
{
    static IProvider* provider = master()->getDispatcher();
    return provider;
}

IUtil* Engine::util()
{
    return master()->getUtilInterface();
}

QString Engine::lockFolder()
{
    master();
    return g_lockFolder;
}

DbError Engine::toError(IStatus* status, const QString& context, const QString& statement)
{
    const Reading reading = readStatus(status);
    QString message = translate(reading);
    if (!context.isEmpty())
        message = context + QLatin1Char('\n') + message;
    QString detail = formatStatus(status);
    if (!statement.isEmpty())
        detail += QStringLiteral("\nIstruzione: ") + statement;
    return DbError(message, reading.codes, detail);
}

} // namespace db
