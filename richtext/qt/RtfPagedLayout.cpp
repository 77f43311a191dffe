#include "RtfPagedLayout.h"

#include "RtfTextFormat.h"
#include "core/Error.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QTextLayout>
#include <cmath>

namespace richtext {

namespace {

using namespace RtfTextFormat;

struct PageField
{
    int position = 0;
    int length = 0;
    bool total = false; // NUMPAGES rather than PAGE
};

// The PAGE and NUMPAGES results of a header or footer, from the end so that replacing one leaves the
// positions of the others valid.
std::vector<PageField> pageFields(const QTextDocument& document)
{
    std::vector<PageField> out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString instruction = fragment.charFormat().stringProperty(FieldInstruction);
            if (instruction.isEmpty())
                continue;
            const QString kind = instruction.section(QLatin1Char(' '), 0, 0).toUpper();
            if (kind != QLatin1String("PAGE") && kind != QLatin1String("NUMPAGES"))
                continue;
            const int id = fragment.charFormat().intProperty(FieldId);
            if (!out.empty() && out.back().position + out.back().length == fragment.position() &&
                !out.empty() && id != 0 && out.back().total == (kind == QLatin1String("NUMPAGES"))) {
                out.back().length += fragment.length();
                continue;
            }
            out.push_back({fragment.position(), fragment.length(), kind == QLatin1String("NUMPAGES")});
        }
    }
    std::reverse(out.begin(), out.end());
    return out;
}

} // namespace

struct RtfPagedLayout::Private
{
    RtfRendering r;
    int pages = 1;
    QRectF body; // see RtfRendering::bodyArea
    // The header and footer as they stand for the page last painted: their page fields are rewritten for
    // every page, which lays out only these small documents again.
    int headerPage = -1;
    int footerPage = -1;

    // Rewrites the page fields of `document` for page `page` (0-based); only NUMPAGES when `totalOnly`.
    void setPageNumbers(QTextDocument& document, int& shownFor, int page, bool totalOnly = false)
    {
        if (shownFor == page)
            return;
        shownFor = page;
        for (const PageField& field : pageFields(document)) {
            if (totalOnly && !field.total)
                continue;
            const QString text = QString::number(field.total ? pages : page + 1);
            if (document.characterCount() > field.position + field.length && [&] {
                    QTextCursor probe(&document);
                    probe.setPosition(field.position);
                    probe.setPosition(field.position + field.length, QTextCursor::KeepAnchor);
                    return probe.selectedText() == text;
                }())
                continue;
            QTextCursor cursor(&document);
            cursor.setPosition(field.position);
            cursor.setPosition(field.position + field.length, QTextCursor::KeepAnchor);
            QTextCursor first(&document);
            first.setPosition(field.position + 1);
            const QTextCharFormat format = first.charFormat();
            cursor.insertText(text, format);
        }
    }

    // The page on which a line of a block of the root frame or of a table starts.
    int pageOf(const QTextBlock& block, int line) const
    {
        const QRectF box = r.body->documentLayout()->blockBoundingRect(block);
        const QTextLayout* layout = block.layout();
        const qreal y = box.top() + (layout && layout->lineCount() > line ? layout->lineAt(line).y() : 0);
        return int(std::floor(y / body.height()));
    }

    void dropKeepBreaks()
    {
        QTextCursor cursor(r.body.get());
        bool editing = false;
        for (QTextBlock block = r.body->begin(); block.isValid(); block = block.next()) {
            QTextBlockFormat format = block.blockFormat();
            if (!format.boolProperty(KeepBreak))
                continue;
            if (!editing) {
                cursor.beginEditBlock();
                editing = true;
            }
            format.clearProperty(KeepBreak);
            format.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
            cursor.setPosition(block.position());
            cursor.setBlockFormat(format);
        }
        if (editing)
            cursor.endEditBlock();
    }

    // Moves every run of keep-with-next paragraphs that ends a page apart from the paragraph it belongs to
    // onto the next page. Each move lays out again from there on, so only what the document really has is
    // paid for; a run longer than a page is left as it is.
    void keepWithNext()
    {
        for (QTextBlock block = r.body->begin(); block.isValid(); block = block.next()) {
            if (!block.blockFormat().boolProperty(KeepWithNext))
                continue;
            QTextBlock last = block;
            while (last.next().isValid() && last.next().blockFormat().boolProperty(KeepWithNext))
                last = last.next();
            const QTextBlock next = last.next();
            if (!next.isValid())
                break;
            const QTextLayout* layout = last.layout();
            const int lastLine = layout ? qMax(0, layout->lineCount() - 1) : 0;
            const int page = pageOf(last, lastLine);
            // moved only when something else stands before it on its page: a run that starts a page is as
            // far up as it can go
            const QTextBlock before = block.previous();
            if (pageOf(next, 0) > page && pageOf(block, 0) == page && before.isValid() &&
                pageOf(before, 0) == page &&
                !(block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)) {
                QTextBlockFormat format = block.blockFormat();
                format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                format.setProperty(KeepBreak, true);
                QTextCursor cursor(block);
                cursor.setBlockFormat(format);
                pages = qMax(1, r.body->pageCount());
            }
            block = last;
        }
    }

    void paintBottomRules(QPainter& painter, const QRectF& visible) const
    {
        QAbstractTextDocumentLayout* layout = r.body->documentLayout();
        for (QTextBlock block = r.body->begin(); block.isValid(); block = block.next()) {
            const QTextBlockFormat format = block.blockFormat();
            if (!format.hasProperty(BottomRuleWidth))
                continue;
            const QRectF box = layout->blockBoundingRect(block);
            if (!box.intersects(visible))
                continue;
            const qreal width = format.doubleProperty(BottomRuleWidth);
            const qreal y =
                box.bottom() - format.bottomMargin() + format.doubleProperty(BottomRuleSpace) + width / 2;
            QPen pen(format.colorProperty(BottomRuleColor));
            pen.setWidthF(width);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            const qreal left = box.left() + format.leftMargin();
            const qreal right = r.body->pageSize().width() - format.rightMargin();
            painter.drawLine(QPointF(left, y), QPointF(right, y));
        }
    }
};

RtfPagedLayout::RtfPagedLayout(RtfRendering rendering) : d(std::make_unique<Private>())
{
    d->r = std::move(rendering);
    if (!d->r.body)
        d->r.body = std::make_unique<QTextDocument>();
    if (!d->r.header)
        d->r.header = std::make_unique<QTextDocument>();
    if (!d->r.footer)
        d->r.footer = std::make_unique<QTextDocument>();
    // the first layout's page breaks are no edit to undo (switching undo off clears only an empty history)
    const bool undo = d->r.body->isUndoRedoEnabled();
    d->r.body->setUndoRedoEnabled(false);
    relayout();
    d->r.body->setUndoRedoEnabled(undo);
}

RtfPagedLayout::~RtfPagedLayout() = default;

QTextDocument* RtfPagedLayout::body() const
{
    return d->r.body.get();
}

QTextDocument* RtfPagedLayout::header() const
{
    return d->r.header.get();
}

QTextDocument* RtfPagedLayout::footer() const
{
    return d->r.footer.get();
}

const RtfPageSetup& RtfPagedLayout::pageSetup() const
{
    return d->r.page;
}

int RtfPagedLayout::pageCount() const
{
    return d->pages;
}

QSizeF RtfPagedLayout::pageSize() const
{
    return d->r.page.paperSize();
}

void RtfPagedLayout::relayout()
{
    d->body = d->r.bodyArea();
    d->dropKeepBreaks();
    if (d->r.body->pageSize() != d->body.size())
        d->r.body->setPageSize(d->body.size());
    d->pages = qMax(1, d->r.body->pageCount());
    d->keepWithNext();
    // NUMPAGES in the body (a cover page that says how many pages follow) shows the count; a count that
    // changes the count again is settled by a second pass at most.
    for (int pass = 0; pass < 2; ++pass) {
        int shown = -1;
        d->setPageNumbers(*d->r.body, shown, 0, true);
        const int pages = qMax(1, d->r.body->pageCount());
        if (pages == d->pages)
            break;
        d->pages = pages;
    }
    d->headerPage = d->footerPage = -1;
}

QRectF RtfPagedLayout::bodyArea() const
{
    return d->body;
}

int RtfPagedLayout::pageOfBody(qreal bodyY) const
{
    const qreal height = d->body.height();
    if (height <= 0)
        return 0;
    return qBound(0, int(std::floor(bodyY / height)), d->pages - 1);
}

QPointF RtfPagedLayout::bodyToPage(QPointF bodyPoint, int* page) const
{
    const int index = pageOfBody(bodyPoint.y());
    if (page)
        *page = index;
    return {bodyPoint.x() + d->body.left(), bodyPoint.y() - index * d->body.height() + d->body.top()};
}

QPointF RtfPagedLayout::pageToBody(int index, QPointF pagePoint) const
{
    return {pagePoint.x() - d->body.left(), pagePoint.y() - d->body.top() + index * d->body.height()};
}

void RtfPagedLayout::paintPage(QPainter& painter, int index, qreal scale,
                               const QAbstractTextDocumentLayout::PaintContext* editing) const
{
    const RtfPageSetup& page = d->r.page;
    const QRectF body = d->body;
    painter.save();
    painter.scale(scale, scale);
    painter.fillRect(QRectF(QPointF(0, 0), page.paperSize()), Qt::white);

    painter.save();
    painter.translate(body.left(), body.top() - index * body.height());
    const QRectF visible(0, index * body.height(), body.width(), body.height());
    painter.setClipRect(visible);
    QAbstractTextDocumentLayout::PaintContext context;
    if (editing)
        context = *editing;
    else
        context.palette.setColor(QPalette::Text, Qt::black);
    // Lines are skipped by the layout when outside this rectangle; kept a hair inside the page so that a line
    // of the page before or after, which may touch the page edge, is not drawn (clipped, but still in a
    // PDF's text) here too. No line of this page starts or ends that close to the edge without crossing it.
    context.clip = visible.adjusted(0, 1.5, 0, -1.5);
    d->r.body->documentLayout()->draw(&painter, context);
    d->paintBottomRules(painter, visible);
    painter.restore();

    auto side = [&](QTextDocument& document, int& shownFor, bool top) {
        if (document.isEmpty())
            return;
        d->setPageNumbers(document, shownFor, index);
        const qreal height = document.size().height();
        const qreal y = top ? RtfPageSetup::toUnits(page.headerY)
                            : page.paperSize().height() - RtfPageSetup::toUnits(page.footerY) - height;
        painter.save();
        painter.translate(body.left(), y);
        QAbstractTextDocumentLayout::PaintContext sideContext;
        sideContext.palette.setColor(QPalette::Text, Qt::black);
        sideContext.clip = QRectF(0, 0, body.width(), height);
        document.documentLayout()->draw(&painter, sideContext);
        painter.restore();
    };
    side(*d->r.header, d->headerPage, true);
    side(*d->r.footer, d->footerPage, false);
    painter.restore();
}

void RtfPagedLayout::print(QPagedPaintDevice& device) const
{
    const RtfPageSetup& page = d->r.page;
    const QPageSize size(QSizeF(page.paperWidth / 20.0, page.paperHeight / 20.0), QPageSize::Point, QString(),
                         QPageSize::ExactMatch);
    device.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    QPainter painter;
    if (!painter.begin(&device))
        throw core::Error(QStringLiteral("Impossibile iniziare la stampa del documento."));
    const qreal scale = device.logicalDpiX() / 96.0;
    // A printer that refuses zero margins puts the origin at its printable area: pages still go where the
    // paper's corner is (a full-page printer reports its whole page as paint rectangle).
    const QRect paintRect = device.pageLayout().paintRectPixels(device.logicalDpiX());
    painter.translate(-paintRect.topLeft());
    for (int i = 0; i < d->pages; ++i) {
        if (i > 0 && !device.newPage())
            throw core::Error(QStringLiteral("Impossibile aggiungere la pagina %1 alla stampa.").arg(i + 1));
        paintPage(painter, i, scale);
    }
    if (!painter.end())
        throw core::Error(QStringLiteral("La stampa del documento non è riuscita."));
}

} // namespace richtext
