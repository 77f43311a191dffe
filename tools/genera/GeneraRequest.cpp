/*
 * Implements the command line of tutelio-genera and the steps shared by its executables. run is
 * the entry point: it answers --help and --version, calls parse, checks a settings file named with
 * --settings, then hands the request to the caller's work function and turns each failure into an
 * exit code. parse fills the public fields through a table of pointers and rejects a document and
 * format pair that cannot be written. openDatabase picks one of three database sources, composeDps
 * builds the DPS on a data module opened that way, and writeFile hands the bytes to OutputFile.
 */
#include "GeneraRequest.h"

#include "OutputFile.h"

#include "compose/DpsComposer.h"
#include "core/Error.h"
#include "core/ProgramFolder.h"
#include "core/SettingsFile.h"
#include "core/Version.h"
#include "core/WholeFile.h"
#include "data/TDMMain.h"
#include "db/DatabaseLocation.h"

#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>
#include <syslog.h>

namespace {

// The engine's own text (English) and the failed statement are for whoever looks into a failure, not for the
// user's terminal: they go to the system log, as a service's do, after the Italian message they explain.
void logDetail(const QString& message, const QString& detail)
{
    ::openlog("tutelio-genera", LOG_PID, LOG_USER);
    // Each line of the message and then of the detail becomes its own log entry, with empty lines
    // dropped; the "%s" format keeps a '%' in the engine's text from being read as a conversion.
    for (const QString& line :
         (message + QLatin1Char('\n') + detail).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        ::syslog(LOG_ERR, "%s", line.toUtf8().constData());
    ::closelog();
}

} // namespace

const char* GeneraRequest::usage()
{
    return "uso: tutelio-genera [--db FILE.fdb] --output "
           "FILE.rtf|FILE.pdf|FILE.odt|FILE.html|FILE.ods|FILE.csv "
           "[--document dps|lettere|utenti|registro|violazioni|autorizzazioni] [--responsabile] "
           "[--template FILE] [--settings FILE.ini]\n";
}

QString GeneraRequest::help()
{
    return QString::fromUtf8(usage()) +
           QStringLiteral(
               "\n"
               "Scrive il DPS di un database di Tutelio, oppure le lettere di incarico, l'elenco degli "
               "utenti e\n"
               "delle password, il registro delle attività di trattamento, il registro delle violazioni o "
               "le\n"
               "autorizzazioni al trattamento, senza aprire il programma. Il database viene letto così com'è "
               "e non\n"
               "viene modificato; un database di una versione precedente dà i documenti con le voci nuove "
               "vuote.\n"
               "\n"
               "  --db FILE.fdb        il database da leggere: un file, oppure server:percorso; senza "
               "questa\n"
               "                       opzione, il database sul server indicato nella sezione [Database] "
               "del\n"
               "                       file delle impostazioni\n"
               "  --output FILE        il file da scrivere, nel formato indicato dall'estensione: .rtf, .pdf "
               "o .odt\n"
               "                       per il DPS; .rtf, .pdf o .html per le lettere, l'elenco degli utenti "
               "e le\n"
               "                       autorizzazioni; .pdf, .rtf, .odt, .html, .ods o .csv per i due "
               "registri\n"
               "                       (il CSV contiene la prima tabella del registro)\n"
               "  --document TIPO      il documento da scrivere:\n"
               "                         dps             il Documento programmatico sulla sicurezza "
               "(predefinito)\n"
               "                         lettere         le lettere di incarico\n"
               "                         utenti          l'elenco degli utenti e delle password\n"
               "                         registro        il registro delle attività di trattamento (art. 30 "
               "GDPR)\n"
               "                         violazioni      il registro delle violazioni dei dati personali\n"
               "                         autorizzazioni  le autorizzazioni e le designazioni del personale\n"
               "  --responsabile       le lettere sono conferite dal responsabile anziché dal titolare\n"
               "  --template FILE      il modello del DPS da usare al posto di quello del programma\n"
               "  --settings FILE.ini  il file delle impostazioni da cui leggere il redattore del DPS\n"
               "  --help               mostra questo aiuto\n"
               "  --version            mostra la versione\n"
               "\n"
               "Codici di uscita: 0 riuscito; 1 errore, descritto su stderr; 2 riga di comando errata.\n");
}

std::optional<GeneraRequest> GeneraRequest::parse(const QStringList& args, QString& problem)
{
    GeneraRequest request;
    QString document;
    // Only options that take a value are here, each pointing at the field it fills; known.value()
    // gives null for any other string, so a stray value or a misspelt option fails as unknown.
    QHash<QString, QString*> known = {{"--db", &request.db},
                                      {"--output", &request.output},
                                      {"--template", &request.templateFile},
                                      {"--settings", &request.settings},
                                      {"--document", &document}};
    QSet<QString> seen;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // --responsabile takes no value. A second --responsabile skips this branch and, not being
        // in known, is reported as an unknown option rather than a repeated one.
        if (arg == QLatin1String("--responsabile") && !seen.contains(arg)) {
            seen.insert(arg);
            request.responsabile = true;
            continue;
        }
        QString* target = known.value(arg);
        if (!target) {
            problem = QStringLiteral("opzione sconosciuta: %1").arg(arg);
            return std::nullopt;
        }
        if (seen.contains(arg)) {
            problem = QStringLiteral("opzione ripetuta: %1").arg(arg);
            return std::nullopt;
        }
        // The value is simply the next argument, which may itself start with "--": "--output --db"
        // sets output to "--db". Only an empty or missing value is refused.
        if (i + 1 >= args.size() || args[i + 1].isEmpty()) {
            problem = QStringLiteral("manca il valore di %1").arg(arg);
            return std::nullopt;
        }
        // Marked as seen only once the option has passed every check.
        seen.insert(arg);
        *target = args[++i];
    }
    // --output is the only required option; --db and the others may be left out.
    if (request.output.isEmpty()) {
        problem = QStringLiteral("--output è obbligatoria");
        return std::nullopt;
    }
    // Without --document the default "dps" stays.
    if (!document.isEmpty())
        request.document = document;
    static const QStringList documents = {"dps",      "lettere",    "utenti",
                                          "registro", "violazioni", "autorizzazioni"};
    if (!documents.contains(request.document)) {
        problem = QStringLiteral("documento sconosciuto: %1 (dps, lettere, utenti, registro, violazioni o "
                                 "autorizzazioni)")
                      .arg(request.document);
        return std::nullopt;
    }
    // For example, "--document dps --output a.ods" fails the first check, "--document lettere
    // --output a.odt" fails the second, and "registro" or "violazioni" pass with any format.
    const Format format = request.format();
    const bool sheet = format == Format::Ods || format == Format::Csv;
    if (request.isDps() && (format == Format::Html || sheet)) {
        problem = QStringLiteral("il DPS si scrive in RTF, PDF od ODT");
        return std::nullopt;
    }
    if (!request.isDps() && !request.isTableDocument() && (format == Format::Odt || sheet)) {
        problem = QStringLiteral("le stampe si scrivono in RTF, PDF o HTML");
        return std::nullopt;
    }
    return request;
}

GeneraRequest::Format GeneraRequest::format() const
{
    // An extension the format table does not know gives RTF, so "out.txt" is written as RTF.
    return core::DocumentFormat::of(output).value_or(Format::Rtf);
}

QString GeneraRequest::settingsPath() const
{
    return settings.isEmpty() ? core::ProgramFolder::settingsFile(QStringLiteral("tutelio.ini")) : settings;
}

void GeneraRequest::openDatabase(db::Connection& connection) const
{
    // Three sources: with no --db, the server named in the settings file; a --db that is a local
    // file; otherwise a server name passed to the engine unchanged.
    if (db.isEmpty()) {
        const core::SettingsFile file(settingsPath());
        const db::DatabaseLocation location = db::DatabaseLocation::read(file);
        // A settings file that names a local database is not used here: without --db only a server
        // is accepted.
        if (!location.isServer())
            throw core::Error(
                QStringLiteral("Manca --db, e il file delle impostazioni %1 non indica un server di "
                               "database nella sezione [Database].")
                    .arg(file.path()));
        location.apply(connection);
    } else if (db::Connection::isLocalFile(db)) {
        // The path is made absolute so that every error names it in full. A non-empty reason from
        // notARegularFile ends the run first, so the isFile check after it only catches a path
        // that does not exist.
        const QString path = QFileInfo(db).absoluteFilePath();
        if (const QString reason = core::WholeFile::notARegularFile(path); !reason.isEmpty())
            throw core::Error(QStringLiteral("Il database \"%1\" %2.").arg(path, reason));
        if (!QFileInfo(path).isFile())
            throw core::Error(QStringLiteral("Il database \"%1\" non esiste.").arg(path));
        connection.setDatabaseName(path);
    } else {
        // a database on a server, named as the engine names it; user and password from the environment
        connection.setDatabaseName(db);
    }
    // Opened on every branch, once the database name is set.
    connection.open();
}

void GeneraRequest::openDatabase(TDMMain& dm) const
{
    // Both tools read through the data module's PrivDB connection; ReadOlderSchema comes after
    // opening.
    openDatabase(dm.PrivDB);
    dm.ReadOlderSchema();
}

richtext::RtfDocument GeneraRequest::composeDps() const
{
    richtext::RtfDocument dps;
    // A template named with --template wins; only the embedded template has its absence turned
    // into an error here.
    if (!templateFile.isEmpty())
        DpsComposer::LoadDPSFile(templateFile, dps);
    else if (!DpsComposer::LoadDPSResource(QStringLiteral("DPS"), dps))
        throw core::Error(QStringLiteral("Il modello del DPS incorporato nel programma manca."));

    // A data module that lives only for this call; Projects and Anagrafica are opened before the
    // composer reads them.
    TDMMain dm;
    openDatabase(dm);
    dm.Projects.open();
    dm.Anagrafica.open();

    DpsComposer composer(dm);
    // The author as the program has it: its settings file, unless another one is named.
    composer.setSettingsFile(settingsPath());
    composer.ComposeDPS(dps);
    // Closed once the DPS is composed, before it is returned.
    dm.CloseDatabase();
    return dps;
}

void GeneraRequest::writeFile(const QString& path, const QByteArray& bytes, core::FileRights::Readers readers)
{
    OutputFile::write(
        path,
        [&](QIODevice& out) {
            // A short write becomes a core::Error carrying the device's own message.
            if (out.write(bytes) != bytes.size())
                throw core::Error(out.errorString());
        },
        readers);
}

int GeneraRequest::run(const QStringList& args, const std::function<void(const GeneraRequest&)>& work)
{
    QTextStream err(stderr);
    // --help is looked for before --version and before parsing, anywhere in the arguments, so it
    // wins even when it stands where a value is expected or next to a wrong option.
    if (args.contains(QLatin1String("--help"))) {
        QTextStream(stdout) << help();
        return 0;
    }
    if (args.contains(QLatin1String("--version"))) {
        QTextStream(stdout) << "tutelio-genera " << core::version::fileVersion << "\n";
        return 0;
    }
    QString problem;
    const std::optional<GeneraRequest> request = parse(args, problem);
    if (!request) {
        // The usage follows the problem so that the user sees the right form right away.
        err << "tutelio-genera: " << problem << "\n" << usage();
        return 2;
    }
    try {
        // Settings named on the command line must be there to be read: without them the DPS would be
        // written with no author and no word about it. The program's own settings may be missing.
        if (!request->settings.isEmpty())
            core::WholeFile::readOrThrow(request->settings);
        work(*request);
    } catch (const core::Error& e) {
        err << "tutelio-genera: " << e.message() << "\n";
        // The detail goes to the system log only when there is one; stderr always gets the
        // message.
        if (!e.detail().isEmpty())
            logDetail(e.message(), e.detail());
        return 1;
    } catch (const std::exception& e) {
        err << "tutelio-genera: " << QString::fromLocal8Bit(e.what()) << "\n";
        return 1;
    }
    return 0;
}
