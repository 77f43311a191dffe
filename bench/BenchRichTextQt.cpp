// The sample DPS through the bridge to Qt: rendering into text documents with the page layout (what the
// document window waits for before it shows the first page), painting one page, and the PDF export; and a
// document of one long table, exported at two lengths to see how the time grows with the rows; a header of
// thousands of page fields at two counts, likewise.
#include "RatioReporter.h"
#include "compose/DpsComposer.h"
#include "data/TDMMain.h"
#include "richtext/RtfDocument.h"
#include "richtext/qt/RtfExport.h"
#include "richtext/qt/RtfPagedLayout.h"
#include "richtext/qt/RtfTextRenderer.h"
#include "support/ProgramFixture.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The sample DPS as the window gets it from the composer.
const richtext::RtfDocument& sampleDps()
{
    static const richtext::RtfDocument document = [] {
        ProgramFixture program;
        program.writeFirstRunData(QStringLiteral("True"));
        program.set(QStringLiteral("DBUpdate"), QStringLiteral("Version"), QStringLiteral("261217"));
        TDMMain dm;
        if (!dm.OpenDatabase(QStringLiteral("db/esempio.fdb")))
            qFatal("cannot open the sample database: %s", qPrintable(dm.lastError()));
        richtext::RtfDocument composed;
        DpsComposer::LoadDPSResource(QStringLiteral("DPS"), composed);
        DpsComposer(dm).ComposeDPS(composed);
        dm.CloseDatabase();
        return richtext::RtfDocument::fromRtf(composed.toRtf());
    }();
    return document;
}

void BM_RenderAndLayoutSampleDps(benchmark::State& state)
{
    const richtext::RtfDocument& document = sampleDps();
    int pages = 0;
    for (auto _ : state) {
        const richtext::RtfPagedLayout layout(richtext::RtfTextRenderer::render(document));
        pages = layout.pageCount();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_RenderAndLayoutSampleDps)->Unit(benchmark::kMillisecond);

void BM_PaintPage(benchmark::State& state)
{
    const richtext::RtfPagedLayout layout(richtext::RtfTextRenderer::render(sampleDps()));
    QImage image((layout.pageSize() * 1.25).toSize(), QImage::Format_ARGB32_Premultiplied);
    int page = 0;
    for (auto _ : state) {
        QPainter painter(&image);
        layout.paintPage(painter, page, 1.25);
        page = (page + 1) % layout.pageCount();
    }
}
BENCHMARK(BM_PaintPage)->Unit(benchmark::kMillisecond);

// From the composed model to the file: rendering, layout and every page painted into the PDF.
void BM_PdfExportSampleDps(benchmark::State& state)
{
    const richtext::RtfDocument& document = sampleDps();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dps.pdf"));
    for (auto _ : state) {
        const richtext::RtfPagedLayout layout(richtext::RtfTextRenderer::render(document));
        richtext::RtfExport::toPdf(layout, path);
    }
    state.counters["bytes"] = double(QFileInfo(path).size());
}
BENCHMARK(BM_PdfExportSampleDps)->Unit(benchmark::kMillisecond);

// A document of one table as the DPS has them (every cell bordered, a heading row repeated on every page),
// of `rows` rows of 10 cells, under a header and a "Pagina N di M" footer.
QByteArray tableDocument(int rows)
{
    QByteArray row = "\\trowd\\trgaph70\\trleft0";
    for (int column = 1; column <= 10; ++column)
        row += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
               "\\clbrdrr\\brdrs\\brdrw10\\cellx" +
               QByteArray::number(column * 963);
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}"
                     "{\\f1\\fswiss Arial;}}\\paperw11906\\paperh16838\\margl1134\\margr1134"
                     "\\margt1418\\margb1134{\\header\\pard\\qc\\f1\\fs18 Elenco dei trattamenti\\par}"
                     "{\\footer\\pard\\qc\\f1\\fs18 Pagina {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} di "
                     "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}}\\par}"
                     "\\pard\\plain\\f1\\fs28\\b Trattamenti\\par";
    rtf += row.replace("\\trleft0", "\\trleft0\\trhdr") + "\\pard\\intbl\\plain\\f1\\fs18\\b";
    for (int column = 1; column <= 10; ++column)
        rtf += " Colonna " + QByteArray::number(column) + "\\cell";
    rtf += "\\row";
    row.replace("\\trhdr", "");
    for (int r = 1; r <= rows; ++r) {
        rtf += row + "\\pard\\intbl\\plain\\f1\\fs18";
        for (int column = 1; column <= 10; ++column)
            rtf += " R" + QByteArray::number(r) + " C" + QByteArray::number(column) + "\\cell";
        rtf += "\\row";
    }
    return rtf + "\\pard\\plain Fine.\\par}";
}

// From the model to the PDF file (rendering, pages, painting), as the document window's export and
// tutelio-genera do, for a table of 1,000 and of 10,000 rows; the ratio of the two follows the table.
void BM_PdfExportTable(benchmark::State& state)
{
    const richtext::RtfDocument document = richtext::RtfDocument::fromRtf(tableDocument(int(state.range(0))));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("table.pdf"));
    int pages = 0;
    for (auto _ : state) {
        const richtext::RtfPagedLayout layout(richtext::RtfTextRenderer::render(document));
        richtext::RtfExport::toPdf(layout, path);
        pages = layout.pageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PdfExportTable)->ArgName("rows")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A header of one paragraph holding `fields` page-count fields, as a report layout whose header repeats
// [PAGES] thousands of times makes it: rendered, laid out and its first page painted, at 2,000 and 20,000
// fields; the ratio of the two follows the table (the runs of one paragraph once cost the square of their
// number).
void BM_HeaderOfManyPageFields(benchmark::State& state)
{
    QByteArray header;
    for (int i = 0; i < state.range(0); ++i)
        header += "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}} ";
    const richtext::RtfDocument document = richtext::RtfDocument::fromRtf(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\\paperw11906"
        "\\paperh16838{\\header\\pard\\qc\\fs18 " +
        header + "\\par}\\pard\\plain Testo.\\par}");
    QImage page(595, 842, QImage::Format_RGB32);
    for (auto _ : state) {
        const richtext::RtfPagedLayout layout(richtext::RtfTextRenderer::render(document));
        QPainter painter(&page);
        layout.paintPage(painter, 0, 1.0);
    }
}
BENCHMARK(BM_HeaderOfManyPageFields)->ArgName("fields")->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(
        {{"BM_PdfExportTable/rows:10000", "BM_PdfExportTable/rows:1000", 10, 11},
         {"BM_HeaderOfManyPageFields/fields:20000", "BM_HeaderOfManyPageFields/fields:2000", 10, 11}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
