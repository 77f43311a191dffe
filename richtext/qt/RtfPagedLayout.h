#pragma once

#include "RtfRendering.h"

#include <QSizeF>

class QPainter;
class QPagedPaintDevice;

namespace richtext {

// The pages of a rendering: the body cut into pages of the body area, the header and footer painted on each
// page with PAGE and NUMPAGES set to the page's number and the page count. Coordinates are layout units
// (96 per inch, see RtfPageSetup) from the paper's top left corner.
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
    QTextDocument* header() const;
    QTextDocument* footer() const;
    const RtfPageSetup& pageSetup() const;

    int pageCount() const;
    // The paper in layout units.
    QSizeF pageSize() const;
    // Paints page `index` (0-based) with its top left corner at the painter's origin, `scale` device pixels
    // per layout unit (1.0 = 96 dpi; a zoomed view passes its zoom). White paper, then body, rule lines,
    // header and footer. The painter's state is restored.
    void paintPage(QPainter& painter, int index, qreal scale) const;
    // Prints every page on `device` (a QPrinter or QPdfWriter), setting its page size and zero margins
    // first. Throws core::Error when the device cannot be painted on.
    void print(QPagedPaintDevice& device) const;

    void relayout();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace richtext
