// Renders arbitrary bytes through the Qt bridge. Whatever reads as RTF must render, page, and write back as
// RTF that reads again and pages to the same text.
#include "richtext/RtfDocument.h"
#include "richtext/qt/RtfPagedLayout.h"
#include "richtext/qt/RtfTextRenderer.h"
#include "richtext/qt/RtfTextWriter.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>

using namespace richtext;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Inputs beyond this only repeat what smaller ones exercise, at a cost that grows with every run; the
// whole template is covered by its small seeds and by the tests.
constexpr size_t kMaxInput = 32 * 1024;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    RtfDocument document;
    if (!document.load(input))
        return 0;
    RtfPagedLayout layout(RtfTextRenderer::render(document));
    check(layout.pageCount() >= 1);
    const QByteArray written = RtfTextWriter::write(*layout.body(), document);
    RtfDocument back;
    check(back.load(written).ok());
    // Paged again: page fields show the layout's numbers, not the result stored in the file (which may even be
    // a picture), so only two paged renderings show the same text.
    const RtfPagedLayout again(RtfTextRenderer::render(back));
    check(again.body()->toPlainText() == layout.body()->toPlainText());
    return 0;
}
