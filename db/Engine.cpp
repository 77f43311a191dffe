#include "Engine.h"

#include "DbError.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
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
    IMaster* master = fb_get_master_interface();

    if (fromEnv.isEmpty()) {
        // A private lock folder is safe only while the engine opens each database file exclusively. In a
        // shared server mode two processes with different lock folders would corrupt the file.
        IFirebirdConf* conf = master->getConfigManager()->getFirebirdConf();
        const char* mode = conf->asString(conf->getKey("ServerMode"));
        // Not set in firebird.conf reads as empty: the engine's default, Super.
        const QString serverMode = mode && *mode ? QString::fromLatin1(mode) : QStringLiteral("Super");
        conf->release();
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

QString formatStatus(const IStatus* status)
{
    char buffer[2048];
    Engine::util()->formatStatus(buffer, sizeof buffer, const_cast<IStatus*>(status));
    return QString::fromLocal8Bit(buffer).trimmed();
}

QList<qint64> statusCodes(const IStatus* status)
{
    // The vector is a list of clusters: isc_arg_gds code, isc_arg_string text, ..., ended by isc_arg_end.
    QList<qint64> codes;
    const ISC_STATUS* v = const_cast<IStatus*>(status)->getErrors();
    while (v && *v != isc_arg_end) {
        const ISC_STATUS kind = v[0];
        if (kind == isc_arg_gds)
            codes.append(v[1]);
        if (kind == isc_arg_cstring)
            v += 3;
        else
            v += 2;
    }
    return codes;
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

DbError Engine::toError(IStatus* status, const QString& context)
{
    const QList<qint64> codes = statusCodes(status);
    const QString engineText = formatStatus(status);
    QString message;
    if (codes.contains(isc_io_error) && engineText.contains(QLatin1String("\"lock\"")))
        message =
            QStringLiteral("Il database è già aperto da un altro programma. Chiudere l'altro programma e "
                           "riprovare.");
    else if (codes.contains(isc_lock_conflict) || codes.contains(isc_deadlock) ||
             codes.contains(isc_update_conflict))
        message =
            QStringLiteral("Il dato è in uso o è stato modificato da un'altra transazione (conflitto di "
                           "aggiornamento).");
    else if (codes.contains(isc_io_error) && codes.contains(isc_io_open_err))
        message = QStringLiteral("Impossibile aprire il file del database.");
    else if (codes.contains(isc_foreign_key))
        message = QStringLiteral("Operazione non consentita: il dato è collegato ad altri dati (vincolo di "
                                 "integrità referenziale).");
    else if (codes.contains(isc_unique_key_violation) || codes.contains(isc_no_dup))
        message = QStringLiteral("Operazione non consentita: esiste già un dato con la stessa chiave.");
    if (message.isEmpty())
        message = engineText;
    else
        message += QLatin1Char('\n') + engineText;
    if (!context.isEmpty())
        message = context + QLatin1Char('\n') + message;
    return DbError(message, codes);
}

void Engine::raise(const FbException& e, const QString& context)
{
    throw toError(e.getStatus(), context);
}

Status::Status() : m_status(Engine::master()->getStatus()), m_wrapper(m_status) {}

Status::~Status()
{
    m_status->dispose();
}

} // namespace db
