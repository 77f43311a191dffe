// tutelio-genera --db FILE.fdb --output OUT.rtf|OUT.pdf|OUT.odt|OUT.html [--document dps|lettere|utenti]
//                [--responsabile] [--template FILE] [--settings FILE.ini]
//
// Writes the DPS of a database file, composed by the same code as the document window: RTF as composed, or
// PDF and ODT through the same paged rendering the window prints with (the format told by the extension).
// With --document lettere or utenti it writes the letters of appointment or the list of users and passwords
// as the preview does (RTF, PDF or HTML); --responsabile has the letters conferred by the responsabile.
// Without a display it renders on the offscreen platform. The database
// is opened as it is: no schema update and no first-run seeding, so a file can be checked without being
// changed. Errors go to stderr in Italian with exit code 1; a wrong command line gives exit code 2. SIGTERM,
// SIGINT and SIGHUP end it as they would any program, without leaving a partial output file.
#include "OutputFile.h"

#include "compose/DpsComposer.h"
#include "core/Error.h"
#include "core/FileError.h"
#include "core/ItalianLocale.h"
#include "core/ProgramFolder.h"
#include "data/TDMMain.h"
#include "reports/StaffReports.h"
#include "richtext/RtfDocument.h"
#include "richtext/qt/RtfExport.h"
#include "richtext/qt/RtfPagedLayout.h"
#include "richtext/qt/RtfTextRenderer.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

namespace {

constexpr const char* kUsage =
    "uso: tutelio-genera --db FILE.fdb --output FILE.rtf|FILE.pdf|FILE.odt|FILE.html "
    "[--document dps|lettere|utenti] [--responsabile] [--template FILE] [--settings FILE.ini]\n";

enum class Format
{
    Rtf,
    Pdf,
    Odt,
    Html,
};

Format formatOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf"))
        return Format::Pdf;
    if (suffix == QLatin1String("odt"))
        return Format::Odt;
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return Format::Html;
    return Format::Rtf;
}

struct Options
{
    QString db, output, templateFile, settings, document;
    bool responsabile = false;
};

// Every option once, each with its value; nothing else.
bool parse(const QStringList& args, Options& options, QString& problem)
{
    QHash<QString, QString*> known = {{"--db", &options.db},
                                      {"--output", &options.output},
                                      {"--template", &options.templateFile},
                                      {"--settings", &options.settings},
                                      {"--document", &options.document}};
    QSet<QString> seen;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--responsabile") && !seen.contains(arg)) {
            seen.insert(arg);
            options.responsabile = true;
            continue;
        }
        QString* target = known.value(arg);
        if (!target) {
            problem = QStringLiteral("opzione sconosciuta: %1").arg(arg);
            return false;
        }
        if (seen.contains(arg)) {
            problem = QStringLiteral("opzione ripetuta: %1").arg(arg);
            return false;
        }
        if (i + 1 >= args.size() || args[i + 1].isEmpty()) {
            problem = QStringLiteral("manca il valore di %1").arg(arg);
            return false;
        }
        seen.insert(arg);
        *target = args[++i];
    }
    if (options.db.isEmpty() || options.output.isEmpty()) {
        problem = QStringLiteral("--db e --output sono obbligatorie");
        return false;
    }
    if (options.document.isEmpty())
        options.document = QStringLiteral("dps");
    if (options.document != QLatin1String("dps") && options.document != QLatin1String("lettere") &&
        options.document != QLatin1String("utenti")) {
        problem = QStringLiteral("documento sconosciuto: %1 (dps, lettere o utenti)").arg(options.document);
        return false;
    }
    if (options.document == QLatin1String("dps") && formatOf(options.output) == Format::Html) {
        problem = QStringLiteral("il DPS si scrive in RTF, PDF od ODT");
        return false;
    }
    if (options.document != QLatin1String("dps") && formatOf(options.output) == Format::Odt) {
        problem = QStringLiteral("le stampe si scrivono in RTF, PDF o HTML");
        return false;
    }
    return true;
}

void write(const QString& path, const QByteArray& bytes)
{
    OutputFile::write(path, [&](QIODevice& out) {
        if (out.write(bytes) != bytes.size())
            throw core::Error(out.errorString());
    });
}

// The letters or the user list, prepared as the preview shows them.
void printReport(const Options& options, const QString& dbPath)
{
    TDMMain dm;
    dm.PrivDB.setDatabaseName(dbPath);
    dm.PrivDB.open();
    dm.Projects.open();
    dm.Anagrafica.open();
    dm.Figure.open();
    dm.UseResponsabile = options.responsabile;
    report::PreparedReport prepared = options.document == QLatin1String("lettere")
                                          ? StaffReports::prepareLetters(dm)
                                          : StaffReports::preparePasswordList(dm);
    dm.CloseDatabase();
    switch (formatOf(options.output)) {
    case Format::Pdf: {
        const richtext::RtfPagedLayout layout(std::move(prepared.rendering));
        OutputFile::write(options.output, [&](QIODevice& out) { richtext::RtfExport::toPdf(layout, out); });
        break;
    }
    case Format::Html:
        write(options.output, prepared.toHtml().toUtf8());
        break;
    default:
        write(options.output, prepared.toRtf());
        break;
    }
}

void generate(const Options& options)
{
    const QString dbPath = QFileInfo(options.db).absoluteFilePath();
    if (!QFileInfo(dbPath).isFile())
        throw core::Error(QStringLiteral("Il database \"%1\" non esiste.").arg(dbPath));
    if (options.document != QLatin1String("dps")) {
        printReport(options, dbPath);
        return;
    }

    richtext::RtfDocument document;
    if (!options.templateFile.isEmpty())
        DpsComposer::LoadDPSFile(options.templateFile, document);
    else if (!DpsComposer::LoadDPSResource(QStringLiteral("DPS"), document))
        throw core::Error(QStringLiteral("Il modello del DPS incorporato nel programma manca."));

    TDMMain dm;
    dm.PrivDB.setDatabaseName(dbPath);
    dm.PrivDB.open();
    dm.Projects.open();
    dm.Anagrafica.open();

    DpsComposer composer(dm);
    // The author as the program has it: its settings file, unless another one is named.
    composer.setSettingsFile(options.settings.isEmpty()
                                 ? core::ProgramFolder::file(QStringLiteral("tutelio.ini"))
                                 : options.settings);
    composer.ComposeDPS(document);
    dm.CloseDatabase();

    if (const Format format = formatOf(options.output); format != Format::Rtf) {
        const richtext::RtfPagedLayout layout(richtext::RtfTextRenderer::render(document));
        OutputFile::write(options.output, [&](QIODevice& out) {
            if (format == Format::Pdf)
                richtext::RtfExport::toPdf(layout, out);
            else
                richtext::RtfExport::toOdt(layout, out);
        });
        return;
    }
    write(options.output, document.toRtf());
}

} // namespace

int main(int argc, char** argv)
{
    // First of all: a signal at any moment ends the tool without a partial output file.
    OutputFile::installSignalHandlers();
    // PDF and ODT need fonts and a paint engine, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The same locale as the program's, whatever the system's: what it writes reads alike.
    core::ItalianLocale::install();
    QTextStream err(stderr);
    Options options;
    QString problem;
    if (!parse(app.arguments().mid(1), options, problem)) {
        err << "tutelio-genera: " << problem << "\n" << kUsage;
        return 2;
    }
    try {
        generate(options);
    } catch (const core::Error& e) {
        err << "tutelio-genera: " << e.message() << "\n";
        if (!e.detail().isEmpty())
            err << e.detail() << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << "tutelio-genera: " << QString::fromLocal8Bit(e.what()) << "\n";
        return 1;
    }
    return 0;
}
