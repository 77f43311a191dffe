// tutelio-impagina, with the command line of tutelio-genera (see tools/genera/main.cpp), which hands it
// every output that needs fonts and a paint engine: the DPS as PDF or ODT through the same paged rendering
// the document window prints with, and the letters of appointment or the list of users and passwords as the
// preview prepares them (RTF, PDF or HTML). Without a display it renders on the offscreen platform. Its
// messages are tutelio-genera's: the user started that.
#include "genera/GeneraRequest.h"
#include "genera/OutputFile.h"

#include "core/ItalianLocale.h"
#include "data/TDMMain.h"
#include "reports/StaffReports.h"
#include "richtext/qt/RtfExport.h"
#include "richtext/qt/RtfPagedLayout.h"
#include "richtext/qt/RtfTextRenderer.h"

#include <QGuiApplication>

namespace {

// The letters or the user list, prepared as the preview shows them.
void printReport(const GeneraRequest& request)
{
    TDMMain dm;
    request.openDatabase(dm.PrivDB);
    dm.Projects.open();
    dm.Anagrafica.open();
    dm.Figure.open();
    dm.UseResponsabile = request.responsabile;
    report::PreparedReport prepared = request.document == QLatin1String("lettere")
                                          ? StaffReports::prepareLetters(dm)
                                          : StaffReports::preparePasswordList(dm);
    dm.CloseDatabase();
    switch (request.format()) {
    case GeneraRequest::Format::Pdf: {
        const richtext::RtfPagedLayout layout(std::move(prepared.rendering));
        OutputFile::write(request.output, [&](QIODevice& out) { richtext::RtfExport::toPdf(layout, out); });
        break;
    }
    case GeneraRequest::Format::Html:
        GeneraRequest::writeFile(request.output, prepared.toHtml().toUtf8());
        break;
    default:
        GeneraRequest::writeFile(request.output, prepared.toRtf());
        break;
    }
}

void printDps(const GeneraRequest& request)
{
    if (request.format() == GeneraRequest::Format::Rtf) {
        GeneraRequest::writeFile(request.output, request.composeDps().toRtf());
        return;
    }
    const richtext::RtfPagedLayout layout(richtext::RtfTextRenderer::render(request.composeDps()));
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
    // PDF and ODT need fonts and a paint engine, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    core::ItalianLocale::install();
    return GeneraRequest::run(app.arguments().mid(1), [](const GeneraRequest& request) {
        if (request.isDps())
            printDps(request);
        else
            printReport(request);
    });
}
