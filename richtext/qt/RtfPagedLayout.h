#pragma once

#include "RtfRendering.h"

#include <QAbstractTextDocumentLayout>
#include <QPageRanges>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QPainter;
class QPagedPaintDevice;

namespace richtext {

// The pages of a rendering: the body cut into pages of the body area, and on each page the header and footer
// of the section the page's top lies in (its first-page ones on the first page of a section with a title
// page, its left ones on even page numbers when the document has facing pages). PAGE, NUMPAGES,
// SECTIONPAGES and DATE fields show the page's number (restarted where a section says so), the page count,
// the section's page count and today's date, in the header and footer and in the body alike; a PAGE field
// in the body shows the page it lies on. Coordinates are layout units (96 per inch, see RtfPageSetup) from
// the paper's top left corner.
//
// The layout takes the rendering over. The body may be edited through body() (a QTextEdit may show it);
// call relayout() after edits before asking for pages again.
class RtfPagedLayout
{
public:
    explicit RtfPagedLayout(RtfRendering rendering);
    ~RtfPagedLayout();
    RtfPagedLayout(const RtfPagedLayout&) = delete;
    RtfPagedLayout& operator=(const RtfPagedLayout&) = delete;

    QTextDocument* body() const;
    // The first section's default header and footer (those that size the body area).
    QTextDocument* header() const;
    QTextDocument* footer() const;
    const RtfPageSetup& pageSetup() const;

    int pageCount() const;
    // The paper in layout units.
    QSizeF pageSize() const;
    // The body's area on every page (the margins, pushed inwards by a header or footer that reaches past
    // them), from the paper's top left corner. The body document is laid out as one long page of its
    // width; each page shows a slice of it (see sliceTop()), under the heading rows of a table that
    // continues from the page before, which are painted again at the page's top.
    QRectF bodyArea() const;
    // The page (0-based, clamped to the pages there are) on which body y lies.
    int pageOfBody(qreal bodyY) const;
    // Where the slice of the body that page `index` shows starts (below the heading rows of a table it
    // repeats); the first line of the page starts there or lower.
    qreal sliceTop(int index) const;
    // A point of the body document on its page: the page's coordinates, and the page in `page`.
    QPointF bodyToPage(QPointF bodyPoint, int* page) const;
    // A point of page `index` in the body document's coordinates (outside the body area it maps beyond the
    // page's slice; callers hit-testing the body clamp as they see fit).
    QPointF pageToBody(int index, QPointF pagePoint) const;

    // Paints page `index` (0-based) with its top left corner at the painter's origin, `scale` device pixels
    // per layout unit (1.0 = 96 dpi; a zoomed view passes its zoom). White paper, then the body with its
    // paragraph rules and tab leaders, then the page's header and footer. The painter's state is restored.
    // An editing view passes `context` for the body (cursor position, selections, palette); its clip is
    // replaced by the page's slice.
    void paintPage(QPainter& painter, int index, qreal scale,
                   const QAbstractTextDocumentLayout::PaintContext* context = nullptr) const;
    // Prints the pages of `pages` (numbered from 1, as print dialogs give them; empty: every page) in order
    // on `device` (a QPrinter or QPdfWriter), setting its page size and zero margins first. Numbers past the
    // last page are left out. Throws core::Error when the device cannot be painted on, or when none of the
    // pages asked for exists (before anything is printed).
    void print(QPagedPaintDevice& device, const QPageRanges& pages = {}) const;

    // Cuts the body into pages again (after edits, or after a view changed its page size), keeping
    // keep-with-next, keep-together and widow-controlled paragraphs and tables kept whole as they ask; the
    // body itself is not edited for it. The results of the body's page fields are then set; that edit joins
    // the last one in the undo history, so undoing it brings back the results that went with it.
    void relayout();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace richtext
