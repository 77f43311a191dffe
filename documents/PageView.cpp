/*
 * Shows an RtfPagedLayout's body as a column of sheets on a grey desk inside a scroll area, and
 * edits it through a QTextCursor held by the view itself (m_cursor). pageRect places each sheet
 * from the zoom and the scroll bars' values. bodyToViewport, viewportToBody and cursorPositionAt
 * convert between body and viewport coordinates, and painting, hit tests, the caret and scrolling
 * all build on them. Keys, input methods, picture drags and column drags call edited(), which
 * restarts a 250 ms single-shot timer; repage then lays the pages out again and resizes the scroll
 * range. Format changes the user makes record their undo-step count in m_formatSteps, so undoText
 * can step over the layout's own paging adjustments.
 */
#include "PageView.h"

#include "core/MessageBox.h"
#include "richtext/qt/RtfPagedLayout.h"
#include "richtext/qt/RtfTextFormat.h"
#include "richtext/qt/TextTables.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// An empty size when there is no layout: applyFit then returns early, and pageRect and
// updateScrollBars work with zero-sized sheets.
QSizeF paperSize(const richtext::RtfPagedLayout* layout)
{
    return layout ? layout->pageSize() : QSizeF();
}

} // namespace

// Both scroll bars stay on, so the viewport's size never depends on the zoom; applyFit relies on
// this to avoid a resize loop.
PageView::PageView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    // Input method events reach the view only while it is editable; setReadOnly switches this
    // attribute off and on again.
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    // the hyperlinks light up under the mouse, with no button held
    viewport()->setMouseTracking(true);
    // Paging the whole body again costs tens of milliseconds: done once the typing pauses, not per key.
    m_repage.setSingleShot(true);
    m_repage.setInterval(250);
    // The timer fires repage. Because edited() restarts it, a run of keys less than 250 ms apart
    // keeps postponing the relayout.
    connect(&m_repage, &QTimer::timeout, this, &PageView::repage);
}

// Swapping the layout drops every state tied to the previous body: a pending repage, without
// running it; the hovered link; and the selected picture. The caret goes to the new body's start.
// The scroll range is recomputed before applyFit, so a fit mode chosen earlier carries over to the
// new paper size.
void PageView::setPagedLayout(richtext::RtfPagedLayout* layout)
{
    m_repage.stop();
    m_hoverLink = QTextCursor();
    m_hoverTarget.clear();
    m_image = -1;
    m_layout = layout;
    m_cursor = layout ? QTextCursor(layout->body()) : QTextCursor();
    updateScrollBars();
    applyFit();
    viewport()->update();
}

// An explicit zoom ends fit-width or fit-height mode, so a later resize no longer changes the
// zoom.
void PageView::setZoom(qreal zoom)
{
    m_fit = Fit::None;
    applyZoom(zoom);
}

void PageView::applyZoom(qreal zoom)
{
    // The zoom is clamped to [kMinZoom, kMaxZoom]. A value fuzzily equal to the current one
    // returns without a repaint or zoomChanged.
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (qFuzzyCompare(zoom, m_zoom))
        return;
    // The point at the top of the view stays there.
    const qreal ratio = zoom / m_zoom;
    const int top = verticalScrollBar()->value();
    m_zoom = zoom;
    updateScrollBars();
    verticalScrollBar()->setValue(qRound(top * ratio));
    viewport()->update();
    emit zoomChanged(m_zoom);
}

void PageView::fitWidth()
{
    m_fit = Fit::Width;
    applyFit();
}

void PageView::fitHeight()
{
    m_fit = Fit::Height;
    applyFit();
}

// The sheet plus one kGap on each side is made to fill the viewport's width or height. For
// example, a viewport of 900 px and paper 600 wide give (900 - 2*kGap) / 600.
void PageView::applyFit()
{
    const QSizeF paper = paperSize(m_layout);
    if (paper.isEmpty() || m_fit == Fit::None)
        return;
    // Both scroll bars are always shown, so the viewport does not change with the zoom: no loop.
    if (m_fit == Fit::Width)
        applyZoom((viewport()->width() - 2 * kGap) / paper.width());
    else
        applyZoom((viewport()->height() - 2 * kGap) / paper.height());
}

// Goes through setZoom, so stepping the zoom also leaves fit mode; applyZoom clamps the result.
void PageView::zoomIn()
{
    setZoom(m_zoom * kZoomStep);
}

void PageView::zoomOut()
{
    setZoom(m_zoom / kZoomStep);
}

// Read-only also hides the caret in paintEvent, turns keys into scrolling in keyPressEvent, and
// disables picture dragging and, through columnEdgeAt, column dragging.
void PageView::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
    viewport()->update();
}

// The index is clamped to the existing pages. pageRect's top is relative to the current scroll
// value, so adding it to that value puts the sheet's top kGap below the viewport's top edge.
void PageView::showPage(int index)
{
    if (!m_layout || m_layout->pageCount() == 0)
        return;
    index = std::clamp(index, 0, m_layout->pageCount() - 1);
    QScrollBar* v = verticalScrollBar();
    v->setValue(v->value() + qRound(pageRect(index).top()) - kGap);
}

// Returns -1 only when there are no pages. Points above the first sheet give 0, and points below
// the last sheet give the last page.
int PageView::pageAt(qreal viewportY) const
{
    if (!m_layout || m_layout->pageCount() == 0)
        return -1;
    // Each sheet owns half of the gap above and below it.
    const qreal step = paperSize(m_layout).height() * m_zoom + kGap;
    // The distance is measured from half a gap above the first sheet. For example, with sheets 800
    // px tall at the current zoom, a y of 800 + kGap past that start divides to exactly 1, which
    // is the second page.
    const qreal fromFirst = viewportY - (pageRect(0).top() - kGap / 2.0);
    return std::clamp(static_cast<int>(std::floor(fromFirst / step)), 0, m_layout->pageCount() - 1);
}

// The cursor must belong to the layout's body, because caretRect reads its block's layout and the
// body's document layout.
void PageView::setTextCursor(const QTextCursor& cursor)
{
    m_cursor = cursor;
    ensureCaretVisible();
    viewport()->update();
}

// Scrolls so the caret's middle lands at the viewport's middle; near either end the scroll bar
// clamps the value. ensureCaretVisible then adjusts horizontally as well.
void PageView::centerCursor()
{
    if (!m_layout)
        return;
    const QRectF caret = caretRect();
    if (caret.isNull())
        return;
    QScrollBar* v = verticalScrollBar();
    v->setValue(v->value() + qRound(caret.center().y() - viewport()->height() / 2.0));
    ensureCaretVisible();
    viewport()->update();
}

// Sheets stack vertically, kGap apart, starting kGap below the top of the desk. Horizontally a
// sheet is centred when the viewport is wider than the sheet plus two gaps; otherwise it starts
// kGap in and scrolls. Results are in viewport pixels at the current zoom.
QRectF PageView::pageRect(int index) const
{
    const QSizeF paper = paperSize(m_layout) * m_zoom;
    const qreal deskWidth = std::max<qreal>(viewport()->width(), paper.width() + 2 * kGap);
    const qreal x = (deskWidth - paper.width()) / 2 - horizontalScrollBar()->value();
    const qreal y = kGap + index * (paper.height() + kGap) - verticalScrollBar()->value();
    return {QPointF(x, y), paper};
}

void PageView::updateScrollBars()
{
    const QSizeF paper = paperSize(m_layout) * m_zoom;
    const int pages = m_layout ? m_layout->pageCount() : 0;
    const int width = qCeil(paper.width()) + 2 * kGap;
    // The desk is as tall as pageRect's stacking needs: each page with the gap below it, plus the
    // gap above the first. The range is the desk's size minus the viewport's, never negative.
    const int height = qCeil(pages * (paper.height() + kGap)) + kGap;
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(20);
}

// The layout maps a body point to a page index and a point on that page in page units; the zoom
// scales it onto that page's sheet. Needs a layout.
QPointF PageView::bodyToViewport(const QPointF& body) const
{
    int page = 0;
    const QPointF onPage = m_layout->bodyToPage(body, &page);
    return pageRect(page).topLeft() + onPage * m_zoom;
}

// The page comes from pageAt, and is 0 when there are no pages. FuzzyHit finds the nearest
// position to a point outside the text, and the caret's own position is kept if hitTest still
// fails.
int PageView::cursorPositionAt(const QPointF& point) const
{
    const int page = std::max(0, pageAt(point.y()));
    // A click in a margin counts as a click at the nearest line of the page's own text.
    const QRectF area = m_layout->bodyArea();
    QPointF onPage = (point - pageRect(page).topLeft()) / m_zoom;
    onPage.setY(std::clamp(onPage.y(), area.top(), area.bottom() - 1));
    const int position =
        m_layout->body()->documentLayout()->hitTest(m_layout->pageToBody(page, onPage), Qt::FuzzyHit);
    return position < 0 ? m_cursor.position() : position;
}

// The caret's line is found in the block's QTextLayout. Its x comes from cursorToX and its top
// from the line's y inside the block's bounding rect, and the point is then mapped onto the sheet.
// The result is 1 px wide and as tall as the line at the zoom. It is a null rect when the block
// has no layout or no lines yet, which callers check before scrolling.
QRectF PageView::caretRect() const
{
    const QTextBlock block = m_cursor.block();
    const QTextLayout* text = block.layout();
    if (!block.isValid() || !text || text->lineCount() == 0)
        return {};
    const int inBlock = m_cursor.position() - block.position();
    QTextLine line = text->lineForTextPosition(inBlock);
    if (!line.isValid())
        line = text->lineAt(text->lineCount() - 1);
    const QRectF blockRect = m_layout->body()->documentLayout()->blockBoundingRect(block);
    const QPointF top = bodyToViewport(blockRect.topLeft() + QPointF(line.cursorToX(inBlock), line.y()));
    return {top, QSizeF(1, line.height() * m_zoom)};
}

void PageView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    // The exposed area is filled with the desk's grey first; the sheets then paint over it.
    painter.fillRect(event->rect(), QColor(128, 128, 128));
    if (!m_layout)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF exposed = event->rect();
    // The caret and the selection are drawn by the text layout itself, on the page that holds them.
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // -1 hides the caret when the view lacks focus or is read-only.
    context.cursorPosition = hasFocus() && !m_readOnly ? m_cursor.position() : -1;
    // The hovered link is drawn red and underlined as an extra selection; it changes no format in
    // the body.
    if (!m_hoverLink.isNull() && m_hoverLink.hasSelection()) {
        QAbstractTextDocumentLayout::Selection link;
        link.cursor = m_hoverLink;
        link.format.setForeground(QColor(Qt::red));
        link.format.setFontUnderline(true);
        link.format.setUnderlineColor(QColor(Qt::red));
        context.selections.append(link);
    }
    // A picture selected on its own, with the selection exactly [m_image, m_image + 1), gets the
    // dashed frame below instead of the highlight.
    const bool pictureSelected = m_image >= 0 && m_cursor.selectionStart() == m_image &&
                                 m_cursor.selectionEnd() == m_image + 1;
    if (m_cursor.hasSelection() && !pictureSelected) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = m_cursor;
        selection.format.setBackground(palette().brush(QPalette::Highlight));
        selection.format.setForeground(palette().brush(QPalette::HighlightedText));
        context.selections.append(selection);
    }
    // Sheets are in vertical order, so the loop skips those ending above the exposed rect and
    // stops at the first one starting below it.
    for (int page = 0; page < m_layout->pageCount(); ++page) {
        const QRectF sheet = pageRect(page);
        if (sheet.bottom() < exposed.top())
            continue;
        if (sheet.top() > exposed.bottom())
            break;
        // The shadow is offset 3 px right and down and drawn first, so the sheet covers all of it
        // except a strip on two edges.
        painter.fillRect(sheet.translated(3, 3), QColor(64, 64, 64));
        painter.save();
        // paintPage draws in sheet coordinates. The clip keeps its content from spilling onto the
        // desk or a neighbouring sheet.
        painter.translate(sheet.topLeft());
        painter.setClipRect(QRectF(QPointF(0, 0), sheet.size()));
        m_layout->paintPage(painter, page, m_zoom, &context);
        painter.restore();
    }
    if (pictureSelected) {
        // the selected picture's frame, and its corner handle for resizing
        const QRectF frame = imageRect(m_image);
        if (!frame.isEmpty()) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(frame);
            painter.setPen(Qt::black);
            painter.setBrush(Qt::white);
            // The handle is 8 px square, centred on the frame's bottom-right corner;
            // mousePressEvent accepts a slightly larger 10 px square there.
            painter.drawRect(QRectF(frame.bottomRight() - QPointF(4, 4), QSizeF(8, 8)));
        }
    }
    // Emitted after every paint, whatever caused it.
    emit viewChanged();
}

// A new viewport size changes the scroll ranges and, in a fit mode, the zoom.
void PageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    applyFit();
}

// Nothing is moved by pixels: pageRect reads the scroll bars' current values, so a full repaint
// places everything at the new offset.
void PageView::scrollContentsBy(int, int)
{
    viewport()->update();
}

// The link whose text lies exactly under `point` (not merely nearest to it): its whole text as a selection,
// every character carrying the same target.
QTextCursor PageView::linkAt(const QPointF& point, QString* target) const
{
    if (!m_layout)
        return {};
    const int page = pageAt(point.y());
    if (page < 0)
        return {};
    const QPointF onPage = (point - pageRect(page).topLeft()) / m_zoom;
    // A point in a margin finds no link; unlike cursorPositionAt, the point is not clamped here.
    if (!m_layout->bodyArea().contains(onPage))
        return {};
    QTextDocument* body = m_layout->body();
    // ExactHit gives -1 when the point is not on text, so empty space next to a line shows no
    // link.
    const int position = body->documentLayout()->hitTest(m_layout->pageToBody(page, onPage), Qt::ExactHit);
    if (position < 0)
        return {};
    // The href of the single character at `at`. It is empty when that character is not an anchor,
    // or when `at` is the body's end and characterAt could select nothing.
    auto hrefAt = [&](int at) {
        const QTextCursor c = characterAt(at);
        const QTextCharFormat f = c.charFormat();
        return c.hasSelection() && f.isAnchor() ? f.anchorHref() : QString();
    };
    // the hit lands on the character after the point or before it, whichever side is nearer
    int at = position;
    QString href = hrefAt(at);
    // For example, pointing at the right half of a link's last character gives the position after
    // it. That character is not part of the link, so `at` steps back one to the link's last
    // character.
    if (href.isEmpty() && at > 0) {
        href = hrefAt(--at);
        if (href.isEmpty())
            return {};
    }
    if (href.isEmpty())
        return {};
    // The range grows both ways while the neighbouring characters carry the same href, so two
    // adjacent links with different targets stay apart. characterCount() - 1 keeps the scan before
    // the body's final paragraph separator.
    int start = at, end = at + 1;
    while (start > 0 && hrefAt(start - 1) == href)
        --start;
    while (end < body->characterCount() - 1 && hrefAt(end) == href)
        ++end;
    QTextCursor link(body);
    link.setPosition(start);
    link.setPosition(end, QTextCursor::KeepAnchor);
    if (target)
        *target = href;
    return link;
}

// The mouse cursor, the tooltip and the repaint change only when the hovered link changes,
// compared by target and start position. A bookmark target is shown without its leading '#'.
void PageView::hoverAt(const QPointF& point)
{
    QString target;
    const QTextCursor link = linkAt(point, &target);
    if (target == m_hoverTarget && link.selectionStart() == m_hoverLink.selectionStart())
        return;
    m_hoverLink = link;
    m_hoverTarget = target;
    viewport()->setCursor(target.isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
    viewport()->setToolTip(target.isEmpty() ? QString()
                                            : QStringLiteral("%1\nCtrl+clic per aprire il collegamento")
                                                  .arg(target.startsWith(QLatin1Char('#')) ? target.mid(1) : target));
    viewport()->update();
}

// A '#name' target moves the caret to that bookmark's start. Any other target opens only for the
// http, https and mailto schemes, through the desktop's handler. Both kinds show an error and
// return false when they cannot be followed. Needs a layout.
bool PageView::followLink(const QString& target)
{
    if (target.startsWith(QLatin1Char('#'))) {
        // a bookmark of the document: the caret goes to its start
        const QString name = target.mid(1);
        QTextDocument* body = m_layout->body();
        // Every fragment of every block is scanned, and the first start marker with that name
        // wins.
        for (QTextBlock block = body->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                if (f.objectType() == richtext::RtfTextFormat::BookmarkObject &&
                    f.boolProperty(richtext::RtfTextFormat::BookmarkStart) &&
                    f.stringProperty(richtext::RtfTextFormat::BookmarkName) == name) {
                    QTextCursor c(body);
                    c.setPosition(it.fragment().position());
                    setTextCursor(c);
                    return true;
                }
            }
        }
        core::MessageBox::showError(QStringLiteral("Il segnalibro \"%1\" non si trova nel documento").arg(name));
        return false;
    }
    const QUrl url(target);
    static const QStringList opened = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto")};
    if (!url.isValid() || !opened.contains(url.scheme().toLower())) {
        core::MessageBox::showError(
            QStringLiteral("Il collegamento \"%1\" non è un indirizzo web o di posta e non viene aperto").arg(target));
        return false;
    }
    QDesktopServices::openUrl(url);
    return true;
}

// The same mapping as cursorPositionAt without clamping to the body area, so points in margins map
// outside the text. Page 0 is used when pageAt gives -1.
QPointF PageView::viewportToBody(const QPointF& point) const
{
    const int page = std::max(0, pageAt(point.y()));
    return m_layout->pageToBody(page, (point - pageRect(page).topLeft()) / m_zoom);
}

namespace {

// The widths of a table's columns, from its constraints (the renderer sets them fixed) or, for a column
// without one, from where the cells are laid out.
QList<qreal> columnWidths(QTextTable* table)
{
    QAbstractTextDocumentLayout* layout = table->document()->documentLayout();
    const QVector<QTextLength> constraints = table->format().columnWidthConstraints();
    QList<qreal> widths;
    // A column without a fixed constraint is measured on the first row: from its cell's text left
    // to the next column's cell's text left. For the last column the measure ends at the table
    // frame's right, and any width is at least 1.
    for (int c = 0; c < table->columns(); ++c) {
        if (c < constraints.size() && constraints[c].type() == QTextLength::FixedLength) {
            widths.append(constraints[c].rawValue());
            continue;
        }
        const qreal left = layout->blockBoundingRect(table->cellAt(0, c).firstCursorPosition().block()).left();
        const qreal right =
            c + 1 < table->columns()
                ? layout->blockBoundingRect(table->cellAt(0, c + 1).firstCursorPosition().block()).left()
                : layout->frameBoundingRect(table).right();
        widths.append(std::max<qreal>(right - left, 1));
    }
    return widths;
}

} // namespace

// Returns the table and the column whose right edge lies within 4 viewport pixels of the point, or
// an empty edge. For example, at zoom 2 a point 1.5 body units from an edge is 3 px away and hits,
// while 2.5 units is 5 px and misses. A table is tested only when the point's body y lies within
// its frame.
PageView::ColumnEdge PageView::columnEdgeAt(const QPointF& point) const
{
    if (!m_layout || m_readOnly || pageAt(point.y()) < 0)
        return {};
    const QPointF body = viewportToBody(point);
    QAbstractTextDocumentLayout* layout = m_layout->body()->documentLayout();
    const QList<QTextTable*> tables = richtext::TextTables::in(m_layout->body()->rootFrame());
    // the innermost table wins: nested tables come after the tables holding them
    for (qsizetype t = tables.size() - 1; t >= 0; --t) {
        QTextTable* table = tables[t];
        const QRectF frame = layout->frameBoundingRect(table);
        if (body.y() < frame.top() || body.y() > frame.bottom())
            continue;
        // the edges: the left of each next column's cells, and the table's right
        for (int c = 0; c < table->columns(); ++c) {
            // An inner edge is the next column's first-row text left minus that cell's left
            // padding; the last edge is the frame's right minus the table's border.
            const qreal edge =
                c + 1 < table->columns()
                    ? layout->blockBoundingRect(table->cellAt(0, c + 1).firstCursorPosition().block()).left() -
                          table->cellAt(0, c + 1).format().toTableCellFormat().leftPadding()
                    : frame.right() - table->format().border();
            if (std::abs(body.x() - edge) * m_zoom <= 4)
                return {table, c};
        }
    }
    return {};
}

// Both the hit position and the one before it are tried, since an ExactHit on a picture can land
// on either side of it. The point must also fall inside the picture's drawn rect.
int PageView::imageAt(const QPointF& point) const
{
    if (!m_layout || pageAt(point.y()) < 0)
        return -1;
    const int position = m_layout->body()->documentLayout()->hitTest(viewportToBody(point), Qt::ExactHit);
    for (int at : {position, position - 1}) {
        if (at < 0)
            continue;
        if (characterAt(at).charFormat().isImageFormat() && imageRect(at).contains(point))
            return at;
    }
    return -1;
}

// The picture at `position` in viewport coordinates. It is empty when that character is not an
// image or its block has no laid-out line. Needs a layout.
QRectF PageView::imageRect(int position) const
{
    QTextDocument* body = m_layout->body();
    const QTextCursor c = characterAt(position);
    if (!c.charFormat().isImageFormat())
        return {};
    const QTextImageFormat image = c.charFormat().toImageFormat();
    const QTextBlock block = body->findBlock(position);
    const QTextLayout* text = block.layout();
    if (!text || text->lineCount() == 0)
        return {};
    const QTextLine line = text->lineForTextPosition(position - block.position());
    if (!line.isValid())
        return {};
    const QRectF blockRect = body->documentLayout()->blockBoundingRect(block);
    // an inline picture stands on the line's baseline
    const QPointF topLeft = blockRect.topLeft() + QPointF(line.cursorToX(position - block.position()),
                                                          line.y() + line.ascent() - image.height());
    return {bodyToViewport(topLeft), QSizeF(image.width(), image.height()) * m_zoom};
}

// Ends whichever drag the press started. A picture move takes effect only here; resizes and column
// drags were already applied during the mouse moves.
void PageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_imageDrag != ImageDrag::None) {
        const ImageDrag drag = std::exchange(m_imageDrag, ImageDrag::None);
        if (drag == ImageDrag::Move && m_imageDragged && m_image >= 0) {
            // the picture moves to the place it was let go at, one Undo step
            int target = cursorPositionAt(event->position());
            // A drop just before or just after the picture (m_image or m_image + 1) leaves it
            // where it is.
            if (target != m_image && target != m_image + 1) {
                QTextCursor picture = characterAt(m_image);
                // The image format carries the picture's name and size, so the picture inserted
                // again looks the same. Removal and insertion share one edit block, so one Undo
                // puts it back.
                const QTextImageFormat format = picture.charFormat().toImageFormat();
                picture.beginEditBlock();
                picture.removeSelectedText();
                // Removing the picture shifts later positions back by one: a picture at 5 dropped
                // at 10 is inserted at 9.
                if (target > m_image)
                    --target;
                picture.setPosition(target);
                picture.insertImage(format);
                picture.endEditBlock();
                m_image = target;
                m_cursor = characterAt(target);
                edited();
            }
        }
        viewport()->update();
        return;
    }
    if (m_columnDrag.table) {
        m_columnDrag = {};
        viewport()->setCursor(Qt::IBeamCursor);
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

// Checks come in order: the selected picture's resize handle, a picture, a column edge, a
// Ctrl+click on a link, then caret placement. Ctrl or Shift skip the picture checks, and Ctrl also
// skips column edges.
void PageView::mousePressEvent(QMouseEvent* event)
{
    if (!m_layout || event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) && !m_readOnly) {
        // the selected picture's corner handle, or a picture: selected, and dragged to resize or move it
        if (m_image >= 0 && m_cursor.selectionStart() == m_image && m_cursor.selectionEnd() == m_image + 1) {
            const QRectF rect = imageRect(m_image);
            // The handle accepts a 10 px square centred on the picture's bottom-right corner.
            if (!rect.isEmpty() && QRectF(rect.bottomRight() - QPointF(5, 5), QSizeF(10, 10)).contains(event->position())) {
                m_imageDrag = ImageDrag::Resize;
                m_imageDragStart = event->position();
                // The start size is kept in body units, so the resize is computed the same way at
                // any zoom.
                m_imageStartSize = rect.size() / m_zoom;
                m_imageDragged = false;
                return;
            }
        }
        const int image = imageAt(event->position());
        if (image >= 0) {
            m_image = image;
            m_cursor = characterAt(image);
            m_imageDrag = ImageDrag::Move;
            m_imageDragStart = event->position();
            m_imageDragged = false;
            viewport()->update();
            return;
        }
        // A plain click away from any picture forgets the selected picture.
        m_image = -1;
    }
    if (!(event->modifiers() & Qt::ControlModifier)) {
        // on a column's edge: the column's width follows the mouse
        const ColumnEdge edge = columnEdgeAt(event->position());
        if (edge.table) {
            m_columnDrag = edge;
            m_columnDragX = viewportToBody(event->position()).x();
            m_columnWidths = columnWidths(edge.table);
            m_columnDragged = false;
            return;
        }
    }
    if (event->modifiers() & Qt::ControlModifier) {
        QString target;
        if (!linkAt(event->position(), &target).isNull() && !target.isEmpty()) {
            followLink(target);
            return;
        }
    }
    const int position = cursorPositionAt(event->position());
    // Shift extends the selection from the existing anchor; a plain click collapses it.
    m_cursor.setPosition(position, event->modifiers() & Qt::ShiftModifier ? QTextCursor::KeepAnchor
                                                                          : QTextCursor::MoveAnchor);
    viewport()->update();
}

void PageView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_imageDrag == ImageDrag::Resize && (event->buttons() & Qt::LeftButton)) {
        // the width follows the mouse, the height keeps the picture's proportions
        const qreal width =
            std::max<qreal>(8, m_imageStartSize.width() + (event->position().x() - m_imageDragStart.x()) / m_zoom);
        const qreal height = m_imageStartSize.height() * width / m_imageStartSize.width();
        QTextCursor picture = characterAt(m_image);
        QTextImageFormat format = picture.charFormat().toImageFormat();
        format.setWidth(width);
        format.setHeight(height);
        // std::exchange passes false on the first move, which opens a new undo step, and true
        // afterwards, which joins it, so the whole drag undoes at once.
        formatStep(std::exchange(m_imageDragged, true), [&] { picture.setCharFormat(format); });
        return;
    }
    if (m_imageDrag == ImageDrag::Move && (event->buttons() & Qt::LeftButton)) {
        // A press becomes a move only beyond 5 px (Manhattan distance) from where it started, so a
        // plain click selects the picture without moving it.
        m_imageDragged = m_imageDragged || (event->position() - m_imageDragStart).manhattanLength() > 5;
        if (m_imageDragged)
            viewport()->setCursor(Qt::DragMoveCursor);
        return;
    }
    if (m_columnDrag.table && (event->buttons() & Qt::LeftButton)) {
        // the column left of the edge takes what the one right of it gives; the last one widens the table
        const qreal dx = viewportToBody(event->position()).x() - m_columnDragX;
        QList<qreal> widths = m_columnWidths;
        const int c = m_columnDrag.column;
        constexpr qreal kNarrowest = 12;
        // For example, widths 100 and 60 with a drag of +80 clamp the move to 60 - 12 = 48, giving
        // 148 and 12; a drag of -120 clamps it to 12 - 100 = -88, giving 12 and 148. The last
        // column has only the lower bound, so the table widens.
        qreal move = std::max(dx, kNarrowest - widths[c]);
        if (c + 1 < widths.size())
            move = std::min(move, widths[c + 1] - kNarrowest);
        widths[c] += move;
        if (c + 1 < widths.size())
            widths[c + 1] -= move;
        QTextTable* table = m_columnDrag.table;
        QTextTableFormat format = table->format();
        // Every column becomes a fixed length, including those that had none.
        QVector<QTextLength> constraints;
        for (qreal w : widths)
            constraints.append(QTextLength(QTextLength::FixedLength, w));
        format.setColumnWidthConstraints(constraints);
        formatStep(std::exchange(m_columnDragged, true), [&] { table->setFormat(format); });
        return;
    }
    // With no button held, a column edge shows the split cursor; anywhere else the link under the
    // mouse is tracked.
    if (m_layout && !(event->buttons() & Qt::LeftButton)) {
        if (columnEdgeAt(event->position()).table) {
            viewport()->setCursor(Qt::SplitHCursor);
            return;
        }
        if (m_hoverTarget.isEmpty())
            viewport()->setCursor(Qt::IBeamCursor);
        hoverAt(event->position());
        return;
    }
    if (!m_layout)
        return QAbstractScrollArea::mouseMoveEvent(event);
    // With the left button held and no drag started, moving extends the selection from the press.
    m_cursor.setPosition(cursorPositionAt(event->position()), QTextCursor::KeepAnchor);
    viewport()->update();
}

void PageView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_layout || event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseDoubleClickEvent(event);
    // The press has already placed the caret; the double click selects the word under it.
    m_cursor.setPosition(cursorPositionAt(event->position()));
    m_cursor.select(QTextCursor::WordUnderCursor);
    viewport()->update();
}

void PageView::wheelEvent(QWheelEvent* event)
{
    // Ctrl+wheel zooms one step per event, whatever the size of the delta, and accepts the event
    // so the view does not scroll as well.
    if (!(event->modifiers() & Qt::ControlModifier))
        return QAbstractScrollArea::wheelEvent(event);
    if (event->angleDelta().y() > 0)
        zoomIn();
    else if (event->angleDelta().y() < 0)
        zoomOut();
    event->accept();
}

// Tab and Backtab go from cell to cell like a spreadsheet's, selecting what the cell holds; Up on a cell's
// first line and Down on its last go to the cell above or below, in the same column. Outside tables Tab
// is text (editText), Up and Down move by line.
bool PageView::moveInTable(QKeyEvent* event)
{
    QTextTable* table = m_cursor.currentTable();
    // Any modifier other than Shift leaves the key to the caller.
    if (!table || (event->modifiers() & ~Qt::ShiftModifier))
        return false;
    const QTextTableCell cell = table->cellAt(m_cursor);
    int row = cell.row(), column = cell.column();
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // Shift+Tab counts as going back, just like Backtab.
        const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        if (back) {
            // Going back steps one column and wraps from the first column to the previous row's
            // last column.
            column -= 1;
            if (column < 0) {
                column = table->columns() - 1;
                row -= 1;
            }
        } else {
            // Going forward skips the cell's column span. For example, in a 3-column table, Tab in
            // a cell at column 1 that spans 2 columns gives column 3, which wraps to column 0 of
            // the row after the cell's row span.
            column += cell.columnSpan();
            if (column >= table->columns()) {
                column = 0;
                row += cell.rowSpan();
            }
        }
        if (row < 0 || row >= table->rows())
            return true; // the first or last cell: the caret stays
        const QTextTableCell target = table->cellAt(row, column);
        m_cursor.setPosition(target.firstCursorPosition().position());
        // The anchor goes to the target cell's first position and the caret to its last, so the
        // cell's whole content is selected.
        m_cursor.setPosition(target.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const bool up = event->key() == Qt::Key_Up;
        // only at the cell's edge: inside a cell of several lines the caret moves by line
        QTextCursor probe(m_cursor);
        probe.clearSelection();
        if (!probe.movePosition(up ? QTextCursor::Up : QTextCursor::Down) || table->cellAt(probe) == cell)
            return false;
        row = up ? row - 1 : row + cell.rowSpan();
        if (row < 0 || row >= table->rows())
            return false; // out of the table, as Qt moves
        const QTextTableCell target = table->cellAt(row, column);
        const QTextCursor::MoveMode mode =
            event->modifiers() & Qt::ShiftModifier ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
        // Going up lands at the end of the cell above and going down at the start of the cell
        // below, so the next key carries on from that edge.
        m_cursor.setPosition(up ? target.lastCursorPosition().position() : target.firstCursorPosition().position(),
                             mode);
        return true;
    }
    default:
        return false;
    }
}

bool PageView::focusNextPrevChild(bool next)
{
    // Tab belongs to the text being edited; the focus leaves the view with Ctrl+Tab
    if (m_layout && !m_readOnly)
        return false;
    // Returning false above lets Qt deliver Tab as a key press, so moveInTable and editText
    // receive it.
    return QAbstractScrollArea::focusNextPrevChild(next);
}

// Table moves are tried first. Ctrl turns Left and Right into word steps and Home and End into the
// body's start and end; Shift extends the selection.
bool PageView::moveCursor(QKeyEvent* event)
{
    if (moveInTable(event))
        return true;
    const bool word = event->modifiers() & Qt::ControlModifier;
    const QTextCursor::MoveMode mode =
        event->modifiers() & Qt::ShiftModifier ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    QTextCursor::MoveOperation op = QTextCursor::NoMove;
    switch (event->key()) {
    case Qt::Key_Left:
        op = word ? QTextCursor::PreviousWord : QTextCursor::Left;
        break;
    case Qt::Key_Right:
        op = word ? QTextCursor::NextWord : QTextCursor::Right;
        break;
    case Qt::Key_Up:
        op = QTextCursor::Up;
        break;
    case Qt::Key_Down:
        op = QTextCursor::Down;
        break;
    case Qt::Key_Home:
        op = word ? QTextCursor::Start : QTextCursor::StartOfLine;
        break;
    case Qt::Key_End:
        op = word ? QTextCursor::End : QTextCursor::EndOfLine;
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // The caret moves by one screen, like the view.
        const QRectF caret = caretRect();
        const qreal step = event->key() == Qt::Key_PageUp ? -viewport()->height() : viewport()->height();
        // The hit is made one viewport height above or below the caret's middle. For example, with
        // a 700 px viewport and the caret's middle at y 300, Page Down hits at 1000, and
        // keyPressEvent then scrolls to the new caret.
        m_cursor.setPosition(cursorPositionAt(caret.center() + QPointF(0, step)), mode);
        return true;
    }
    default:
        return false;
    }
    m_cursor.movePosition(op, mode);
    return true;
}

// Returns false for keys it leaves alone, which then go to the scroll area. Needs a layout.
bool PageView::editText(QKeyEvent* event)
{
    QTextDocument* body = m_layout->body();
    // Inside a table moveInTable has already taken Tab, so this branch inserts a tab character
    // only outside tables.
    if (event->key() == Qt::Key_Tab && !(event->modifiers() & ~Qt::ShiftModifier)) {
        m_cursor.insertText(QStringLiteral("\t"));
        return true;
    }
    if (event == QKeySequence::SelectAll) {
        m_cursor.select(QTextCursor::Document);
        return true;
    }
    if (event == QKeySequence::Copy || event == QKeySequence::Cut) {
        copySelection();
        if (event == QKeySequence::Cut)
            m_cursor.removeSelectedText();
        return true;
    }
    if (event == QKeySequence::Paste) {
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        // HTML is used before plain text, so a paste keeps its formatting when the clipboard
        // offers it.
        if (mime && mime->hasHtml())
            m_cursor.insertFragment(QTextDocumentFragment::fromHtml(mime->html(), body));
        else if (mime && mime->hasText())
            m_cursor.insertText(mime->text());
        return true;
    }
    if (event == QKeySequence::Undo || event == QKeySequence::Redo) {
        undoText(event == QKeySequence::Undo);
        return true;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        m_cursor.deletePreviousChar();
        return true;
    case Qt::Key_Delete:
        m_cursor.deleteChar();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Shift+Enter inserts a line separator that stays inside the paragraph; Enter starts a new
        // block.
        if (event->modifiers() & Qt::ShiftModifier)
            m_cursor.insertText(QString(QChar::LineSeparator));
        else
            m_cursor.insertBlock();
        return true;
    default:
        break;
    }
    const QString text = event->text();
    // Ctrl chords and non-printable text are not typed; they return false and reach the scroll
    // area's handler.
    if (text.isEmpty() || !text.at(0).isPrint() || (event->modifiers() & Qt::ControlModifier))
        return false;
    m_cursor.insertText(text);
    return true;
}

// Puts the selection on the clipboard as both HTML and plain text; the clipboard takes ownership
// of the QMimeData. Nothing happens without a selection.
void PageView::copySelection() const
{
    if (!m_cursor.hasSelection())
        return;
    auto* mime = new QMimeData;
    const QTextDocumentFragment fragment = m_cursor.selection();
    mime->setHtml(fragment.toHtml());
    mime->setText(fragment.toPlainText());
    QGuiApplication::clipboard()->setMimeData(mime);
}

// The keys of a read-only view: the selection can be copied, everything else that the scroll area does
// not take itself (arrows, Page Up/Down) scrolls to the top or the bottom.
bool PageView::scrollByKey(QKeyEvent* event)
{
    if (event == QKeySequence::SelectAll) {
        m_cursor.select(QTextCursor::Document);
        viewport()->update();
        return true;
    }
    if (event == QKeySequence::Copy) {
        copySelection();
        return true;
    }
    // Home and End jump to the top and bottom of the desk; other keys return false and go on to
    // the scroll area.
    QScrollBar* v = verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_Home:
        v->setValue(v->minimum());
        return true;
    case Qt::Key_End:
        v->setValue(v->maximum());
        return true;
    default:
        return false;
    }
}

// Paging adjusts paragraph formats of the body (where pages break), and the document keeps those
// adjustments on its undo stack like any edit. The window edits text only, so one Undo goes back over the
// steps that leave the text as it is up to the step that changes it; Redo likewise. Paging again after an
// undo may push new adjustments, which ends what could be redone.
void PageView::undoText(bool undo)
{
    QTextDocument* body = m_layout->body();
    const QString before = body->toRawText();
    // For example, with the steps [typing, paging, paging] on the stack, one Undo undoes both
    // paging steps, which leave the text equal to `before`, then the typing, which changes it, and
    // stops there.
    while (undo ? body->isUndoAvailable() : body->isRedoAvailable()) {
        // a paragraph-format change of the user's is a step of its own, as a text change is
        const bool formatStep = undo && m_formatSteps.contains(body->availableUndoSteps());
        if (undo)
            body->undo(&m_cursor);
        else
            body->redo(&m_cursor);
        if (body->toRawText() != before || formatStep || (!undo && m_formatSteps.contains(body->availableUndoSteps())))
            break;
    }
    // The body changed, so the pages are laid out again after the usual pause.
    edited();
}

// Applies `change` to each paragraph from the selection's start to its end, inclusive, as one undo
// step, or joined to the previous step when joinPrevious is set. Does nothing without a layout or
// when read-only.
void PageView::changeParagraphs(const std::function<void(QTextBlockFormat&)>& change, bool joinPrevious)
{
    if (!m_layout || m_readOnly)
        return;
    QTextDocument* body = m_layout->body();
    formatStep(joinPrevious, [&] {
        const QTextBlock last = body->findBlock(m_cursor.selectionEnd());
        for (QTextBlock block = body->findBlock(m_cursor.selectionStart()); block.isValid(); block = block.next()) {
            QTextBlockFormat format = block.blockFormat();
            change(format);
            QTextCursor(block).setBlockFormat(format);
            if (block == last)
                break;
        }
    });
}

// A format change of the user's (paragraphs, a column, a picture) as one step of the undo history, or joined
// to the previous one while a drag goes on; Undo stops at it as at a text change.
void PageView::formatStep(bool joinPrevious, const std::function<void()>& change)
{
    QTextCursor edit(m_cursor);
    if (joinPrevious)
        edit.joinPreviousEditBlock();
    else
        edit.beginEditBlock();
    change();
    edit.endEditBlock();
    // The undo-step count right after this change marks it for undoText. A joined change leaves
    // the count as it was, so the same number is recorded again.
    m_formatSteps.insert(m_layout->body()->availableUndoSteps());
    edited();
    viewport()->update();
}

// A cursor selecting the single character at `position`. At the body's end it cannot move and
// selects nothing, which hrefAt checks with hasSelection. Needs a layout.
QTextCursor PageView::characterAt(int position) const
{
    QTextCursor c(m_layout->body());
    c.setPosition(position);
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    return c;
}

// The viewport x-range of the text area, margins excluded, on the page that holds the caret's
// middle; {0, 0} without a layout.
std::pair<qreal, qreal> PageView::caretTextArea() const
{
    if (!m_layout)
        return {0, 0};
    const int page = std::max(0, pageAt(caretRect().center().y()));
    const QRectF sheet = pageRect(page);
    const QRectF area = m_layout->bodyArea();
    return {sheet.left() + area.left() * m_zoom, sheet.left() + area.right() * m_zoom};
}

void PageView::keyPressEvent(QKeyEvent* event)
{
    if (!m_layout)
        return QAbstractScrollArea::keyPressEvent(event);
    // Keys the view does not take (Esc, letters when read-only) go on to the window.
    if (m_readOnly) {
        if (!scrollByKey(event))
            QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // The revision is compared before and after, so only keys that changed the body restart
    // repaging; pure moves only scroll and repaint.
    const int revision = m_layout->body()->revision();
    if (moveCursor(event) || editText(event)) {
        if (m_layout->body()->revision() != revision)
            edited();
        ensureCaretVisible();
        viewport()->update();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void PageView::inputMethodEvent(QInputMethodEvent* event)
{
    // Only committed text is inserted. Events carrying only preedit text go to the base class, so
    // the composition is not shown inside the body.
    if (!m_layout || m_readOnly || event->commitString().isEmpty())
        return QAbstractScrollArea::inputMethodEvent(event);
    m_cursor.insertText(event->commitString());
    edited();
    ensureCaretVisible();
    viewport()->update();
}

// Focus changes repaint the view because paintEvent draws the caret only while the view has focus.
void PageView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void PageView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void PageView::edited()
{
    // Restarting a running single-shot timer postpones repage. For example, keys every 100 ms keep
    // it waiting until 250 ms after the last one.
    m_repage.start();
}

// Runs a pending repage at once, for callers that need the pages as they stand after the last
// edit; does nothing when none is pending.
void PageView::flushLayout()
{
    if (m_repage.isActive())
        repage();
}

void PageView::repage()
{
    // Stopping the timer keeps a direct call (through flushLayout) from being followed by a
    // second, needless relayout.
    m_repage.stop();
    if (!m_layout)
        return;
    m_layout->relayout();
    updateScrollBars();
    viewport()->update();
}

// Scrolls by the least amount that brings the caret into view with a kGap margin, and leaves the
// view alone when the caret is already inside it or its rect is null.
void PageView::ensureCaretVisible()
{
    if (!m_layout)
        return;
    const QRectF caret = caretRect();
    if (caret.isNull())
        return;
    QScrollBar* v = verticalScrollBar();
    if (caret.top() < 0)
        v->setValue(v->value() + qFloor(caret.top()) - kGap);
    else if (caret.bottom() > viewport()->height())
        v->setValue(v->value() + qCeil(caret.bottom() - viewport()->height()) + kGap);
    QScrollBar* h = horizontalScrollBar();
    if (caret.left() < 0)
        h->setValue(h->value() + qFloor(caret.left()) - kGap);
    else if (caret.right() > viewport()->width())
        h->setValue(h->value() + qCeil(caret.right() - viewport()->width()) + kGap);
}
