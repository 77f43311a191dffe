// tutelio-impagina, with the command line of tutelio-genera (see tools/genera/main.cpp), which hands it
// every output that needs fonts and a paint engine: the DPS as PDF or ODT through the same paged rendering
// the document window prints with; the letters of appointment, the list of users and passwords and the
// authorisations as the preview prepares them (RTF, PDF or HTML); the register of processing activities and
// the breach register as their windows export them (TableDocumentExport: PDF, RTF, ODT, HTML, ODS, CSV).
// Without a display it renders on the offscreen platform. Its messages are tutelio-genera's: the user started
// that.
#include "genera/GeneraRequest.h"
#include "genera/OutputFile.h"

#include "core/Error.h"
#include "core/ItalianLocale.h"
#include "data/TDMMain.h"
#include "reports/Authorisations.h"
#include "reports/BreachRegister.h"
#include "reports/ProcessingRegister.h"
#include "reports/StaffReports.h"
#include "reports/TableDocumentExport.h"
#include "richtext/qt/RtfExport.h"
#include "richtext/qt/RtfPagedLayout.h"
#include "richtext/qt/RtfTextRenderer.h"

#include <QGuiApplication>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cstdio>
#include <memory>

namespace {

// The register of processing activities or the breach register, in the format of the output's extension.
void printTableDocument(const GeneraRequest& request)
{
    TDMMain dm;
    request.openDatabase(dm);
    dm.Projects.open();
    const report::TableDocument document = request.document == QLatin1String("registro")
                                               ? ProcessingRegister::build(dm)
                                               : BreachRegister::build(dm);
    dm.CloseDatabase();
    const std::optional<TableDocumentExport::Format> format = TableDocumentExport::formatOf(request.output);
    GeneraRequest::writeFile(
        request.output,
        TableDocumentExport::write(document, format.value_or(TableDocumentExport::Format::Rtf)));
}

// The letters, the user list or the authorisations, prepared as the preview shows them.
void printReport(const GeneraRequest& request)
{
    TDMMain dm;
    request.openDatabase(dm);
    dm.Projects.open();
    dm.Anagrafica.open();
    dm.Figure.open();
    dm.UseResponsabile = request.responsabile;
    const bool letters = request.document == QLatin1String("lettere");
    const bool authorisations = request.document == QLatin1String("autorizzazioni");
    int persons = 0;
    report::PreparedReport prepared = letters          ? StaffReports::prepareLetters(dm, &persons)
                                      : authorisations ? Authorisations::prepare(dm, &persons)
                                                       : StaffReports::preparePasswordList(dm);
    dm.CloseDatabase();
    // Nobody to appoint is a failure, as the window says: no file, and the window's words.
    if (letters && persons == 0)
        throw core::Error(
            QString(StaffReports::noLettersText()).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    if (authorisations && persons == 0)
        throw core::Error(Authorisations::nobodyText());
    // The user list shows every person's password.
    const auto readers =
        prepared.holdsPasswords ? core::FileRights::Readers::OwnerOnly : core::FileRights::Readers::AsUmask;
    switch (request.format()) {
    case GeneraRequest::Format::Pdf: {
        const richtext::RtfPagedLayout layout(std::move(prepared.rendering));
        OutputFile::write(
            request.output, [&](QIODevice& out) { richtext::RtfExport::toPdf(layout, out); }, readers);
        break;
    }
    case GeneraRequest::Format::Html:
        GeneraRequest::writeFile(request.output, prepared.toHtml().toUtf8(), readers);
        break;
    default:
        GeneraRequest::writeFile(request.output, prepared.toRtf(), readers);
        break;
    }
}

// Holds back what Qt says, below a critical message, while it lives. Starting the platform, Qt 6.4 looks for
// a sandbox's marker in the session's runtime folder and warns on stderr when XDG_RUNTIME_DIR is not set, as
// for a service or a script: a desktop session the tool neither has nor needs. The tool's stderr carries its
// own messages only (and its exit code says how it went), so the start is quiet; a critical or fatal message
// (no platform plugin at all) still says why the tool stops. Once the application object is made, Qt's
// messages pass again: past the start they point at real faults.
class QuietStart
{
public:
    QuietStart() { s_previous = qInstallMessageHandler(&QuietStart::handle); }
    ~QuietStart() { qInstallMessageHandler(s_previous); }
    QuietStart(const QuietStart&) = delete;
    QuietStart& operator=(const QuietStart&) = delete;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type != QtCriticalMsg && type != QtFatalMsg)
            return;
        if (s_previous)
            s_previous(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }

    static inline QtMessageHandler s_previous = nullptr;
};

void printDps(const GeneraRequest& request)
{
    if (request.format() == GeneraRequest::Format::Rtf) {
        GeneraRequest::writeFile(request.output, request.composeDps().toRtf());
        return;
    }
    // The composed document is gone before the pages are laid out: of a long table, its tree is the larger
    // part of what the process holds.
    richtext::RtfRendering rendering = richtext::RtfTextRenderer::render(request.composeDps());
    const richtext::RtfPagedLayout layout(std::move(rendering));
    if (request.format() == GeneraRequest::Format::Pdf)
        OutputFile::write(request.output, [&](QIODevice& out) { richtext::RtfExport::toPdf(layout, out); });
    else
        OutputFile::write(request.output, [&](QIODevice& out) { richtext::RtfExport::toOdt(layout, out); });
}

} // namespace

int main(int argc, char** argv)
{
    // First of all: a signal at any moment ends the tool without a partial output file.
    OutputFile::installSignalHandlers();
#ifdef __GLIBC__
    // One document, then the process ends: memory freed at the top of the heap stays there, with room to
    // grow, instead of going back to the system and being faulted in again a moment later. Writing a PDF
    // grows and drops large buffers page after page; this takes a fifth off that phase. Freed memory is
    // reused as before, so the peak does not grow.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
#endif
    // PDF and ODT need fonts and a paint engine, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto start = [&] {
        const QuietStart quiet;
        return std::make_unique<QGuiApplication>(argc, argv);
    };
    const std::unique_ptr<QGuiApplication> app = start();
    core::ItalianLocale::install();
    return GeneraRequest::run(app->arguments().mid(1), [](const GeneraRequest& request) {
        if (request.isDps())
            printDps(request);
        else if (request.isTableDocument())
            printTableDocument(request);
        else
            printReport(request);
    });
}
