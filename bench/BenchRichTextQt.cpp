// The sample DPS through the bridge to Qt: rendering into text documents with the page layout (what the
// document window waits for before it shows the first page), painting one page, and the PDF export.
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
        program.set(QStringLiteral("DBUpdate"), QStringLiteral("Version"), QStringLiteral("220905"));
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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
