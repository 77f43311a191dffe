#include "RtfTextRenderer.h"

#include "RtfQtBuilder.h"
#include "RtfTextFormat.h"
#include "richtext/RtfDocument.h"
#include "richtext/RtfHeader.h"
#include "richtext/RtfNode.h"
#include "richtext/RtfTextCodec.h"
#include "richtext/RtfTree.h"
#include "richtext/RtfWalker.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <mutex>
#include <optional>

namespace richtext {

namespace {

std::unique_ptr<QTextDocument> newDocument()
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDocumentMargin(0);
    document->setUseDesignMetrics(true);
    QTextOption option = document->defaultTextOption();
    option.setTabStopDistance(RtfPageSetup::toUnits(720));
    document->setDefaultTextOption(option);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(12);
    document->setDefaultFont(font);
    return document;
}

void finish(QTextDocument& document, qreal width)
{
    // The width first: the layout, created by documentLayout(), then runs once, on the right device. The
    // body is laid out as one long page, as RtfPagedLayout cuts its pages from it.
    document.setTextWidth(width);
    document.documentLayout()->setPaintDevice(RtfTextRenderer::layoutDevice());
    document.setUndoRedoEnabled(true);
}

} // namespace

QPaintDevice* RtfTextRenderer::layoutDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        return image;
    }();
    return &device;
}

void RtfTextRenderer::installFontSubstitutes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Metric-compatible families first (same advance widths, so the same line breaks and page count),
        // then the closest shapes.
        const QList<std::pair<QString, QStringList>> substitutes = {
            {QStringLiteral("Times New Roman"),
             {QStringLiteral("Liberation Serif"), QStringLiteral("Tinos"), QStringLiteral("DejaVu Serif")}},
            {QStringLiteral("Arial"),
             {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("DejaVu Sans")}},
            {QStringLiteral("Courier New"),
             {QStringLiteral("Liberation Mono"), QStringLiteral("Cousine"),
              QStringLiteral("DejaVu Sans Mono")}},
            {QStringLiteral("Verdana"), {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")}},
            {QStringLiteral("Trebuchet MS"),
             {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")}},
            {QStringLiteral("Tahoma"),
             {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans"),
              QStringLiteral("DejaVu Sans")}},
            {QStringLiteral("Wingdings"), {QStringLiteral("DejaVu Sans"), QStringLiteral("OpenSymbol")}},
            {QStringLiteral("Symbol"), {QStringLiteral("DejaVu Sans"), QStringLiteral("OpenSymbol")}},
        };
        const QStringList installed = QFontDatabase::families();
        for (const auto& [family, candidates] : substitutes) {
            if (installed.contains(family, Qt::CaseInsensitive))
                continue;
            QStringList present;
            for (const QString& candidate : candidates)
                if (installed.contains(candidate, Qt::CaseInsensitive))
                    present.append(candidate);
            if (!present.isEmpty())
                QFont::insertSubstitutions(family, present);
        }
    });
}

RtfRendering RtfTextRenderer::render(const RtfDocument& document)
{
    // An empty document renders as the empty text reads.
    if (!document.root())
        return render(QByteArray());
    return render(document.root());
}

RtfRendering RtfTextRenderer::render(const QByteArray& rtf)
{
    RtfTree tree;
    if (const RtfParseResult result = tree.read(rtf); !result.ok())
        throw result.toError();
    return render(tree.root());
}

RtfRendering RtfTextRenderer::render(const RtfNode* root)
{
    installFontSubstitutes();
    RtfRendering out;
    out.body = newDocument();
    out.header = newDocument();
    out.footer = newDocument();
    const RtfHeader header = RtfHeader::read(root);
    int fields = 0;

    for (const RtfNode* node : root->children) {
        if (node->isGroup() && node->headWord() == RtfWord::info) {
            for (const RtfNode* entry : node->children)
                if (entry->isGroup() && entry->headWord() == RtfWord::title)
                    out.body->setMetaInformation(QTextDocument::DocumentTitle,
                                                 RtfTextCodec::textOf(entry).trimmed());
        }
    }
    RtfWalker walker(root, header);
    RtfQtBuilder body(walker, *out.body, &fields);
    body.markHead(root);
    {
        // One edit for the whole body: outside an edit every cursor move shapes a layout of its block to
        // find the cursor's x, and those layouts would be held, one per table cell, while the RTF tree is
        // still in memory.
        QTextCursor edit(out.body.get());
        edit.beginEditBlock();
        walker.walkBody(body);
        body.finish();
        edit.endEditBlock();
    }
    out.page = body.page();
    out.facingPages = walker.facingPages();
    const qreal width = out.page.textWidth();

    const auto side = [&](const RtfNode* group, QTextDocument& document) {
        RtfWalker sideWalker(root, header);
        RtfQtBuilder builder(sideWalker, document, &fields);
        sideWalker.walkDestination(group, builder);
        builder.finish();
        finish(document, width);
    };
    // A section without a header or footer of its own takes the previous section's.
    QTextDocument* inherited[6] = {};
    for (size_t k = 0; k < body.sections().size(); ++k) {
        const RtfQtBuilder::Section& section = body.sections()[k];
        QTextDocument* documents[6] = {};
        for (int kind = 0; kind < 6; ++kind) {
            // \headerr and \footerr stand for \header and \footer
            const RtfNode* group = section.sides[kind];
            if (!group && kind < 2)
                group = section.sides[kind + 6];
            if (!group) {
                documents[kind] = inherited[kind];
                continue;
            }
            QTextDocument* document = nullptr;
            if (k == 0 && kind == 0) {
                document = out.header.get();
            } else if (k == 0 && kind == 1) {
                document = out.footer.get();
            } else {
                out.sideDocuments.push_back(newDocument());
                document = out.sideDocuments.back().get();
            }
            side(group, *document);
            documents[kind] = document;
        }
        std::copy(std::begin(documents), std::end(documents), std::begin(inherited));
        if (!section.anchored)
            continue; // its headers and footers pass on to the next section
        RtfSectionPages pages;
        pages.titlePage = section.state.titlePage;
        // the first section starts at its \pgnstarts; a later one only when it restarts the numbering
        if (k == 0 ? section.state.firstPageNumber != 1 : section.state.restartNumbering)
            pages.pageNumberStart = qMax(1, section.state.firstPageNumber);
        pages.header = documents[0];
        pages.footer = documents[1];
        pages.headerFirst = documents[2];
        pages.footerFirst = documents[3];
        pages.headerLeft = documents[4];
        pages.footerLeft = documents[5];
        out.sections.push_back(pages);
    }
    finish(*out.header, width);
    finish(*out.footer, width);
    finish(*out.body, width);
    return out;
}

} // namespace richtext
