// tutelio-genera --db FILE.fdb --output OUT.rtf|OUT.pdf|OUT.odt [--template FILE] [--settings FILE.ini]
//
// Writes the DPS of a database file, composed by the same code as the document window: RTF as composed, or
// PDF and ODT through the same paged rendering the window prints with (the format told by the extension).
// Without a display it renders on the offscreen platform. The database
// is opened as it is: no schema update and no first-run seeding, so a file can be checked without being
// changed. Errors go to stderr in Italian with exit code 1; a wrong command line gives exit code 2.
#include "compose/DpsComposer.h"
#include "core/Error.h"
#include "core/ProgramFolder.h"
#include "data/TDMMain.h"
#include "richtext/RtfDocument.h"
#include "richtext/qt/RtfExport.h"
#include "richtext/qt/RtfPagedLayout.h"
#include "richtext/qt/RtfTextRenderer.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTextStream>

namespace {

constexpr const char* kUsage = "uso: tutelio-genera --db FILE.fdb --output FILE.rtf|FILE.pdf|FILE.odt "
                               "[--template FILE] [--settings FILE.ini]\n";

enum class Format
{
    Rtf,
    Pdf,
    Odt,
};

Format formatOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf"))
        return Format::Pdf;
    if (suffix == QLatin1String("odt"))
        return Format::Odt;
    return Format::Rtf;
}

struct Options
{
    QString db, output, templateFile, settings;
};

// Every option once, each with its value; nothing else.
bool parse(const QStringList& args, Options& options, QString& problem)
{
    QHash<QString, QString*> known = {{"--db", &options.db},
                                      {"--output", &options.output},
                                      {"--template", &options.templateFile},
                                      {"--settings", &options.settings}};
    QSet<QString> seen;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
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
    return true;
}

void generate(const Options& options)
{
    const QString dbPath = QFileInfo(options.db).absoluteFilePath();
    if (!QFileInfo(dbPath).isFile())
        throw core::Error(QStringLiteral("Il database \"%1\" non esiste.").arg(dbPath));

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
        if (format == Format::Pdf)
            richtext::RtfExport::toPdf(layout, options.output);
        else
            richtext::RtfExport::toOdt(layout, options.output);
        return;
    }
    QSaveFile out(options.output);
    const QByteArray rtf = document.toRtf();
    if (!out.open(QIODevice::WriteOnly) || out.write(rtf) != rtf.size() || !out.commit())
        throw core::Error(
            QStringLiteral("Impossibile scrivere il file \"%1\": %2").arg(options.output, out.errorString()));
}

} // namespace

int main(int argc, char** argv)
{
    // PDF and ODT need fonts and a paint engine, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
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
        return 1;
    } catch (const std::exception& e) {
        err << "tutelio-genera: " << QString::fromLocal8Bit(e.what()) << "\n";
        return 1;
    }
    return 0;
}
