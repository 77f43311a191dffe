#pragma once

#include "RtfPageSetup.h"

#include <QTextDocument>
#include <cmath>
#include <memory>
#include <vector>

namespace richtext {

// The headers and footers of one section; null where the section has none of that kind (the renderer
// resolves inheritance: a section without its own header takes the previous section's).
struct RtfSectionPages
{
    bool titlePage = false;          // \titlepg: the section's first page takes headerFirst/footerFirst
    int pageNumberStart = 0;         // \pgnrestart\pgnstartsN: numbering restarts at N; 0 continues
    QTextDocument* header = nullptr; // \header or \headerr: right-hand (or every) page
    QTextDocument* footer = nullptr;
    QTextDocument* headerFirst = nullptr; // \headerf
    QTextDocument* footerFirst = nullptr;
    QTextDocument* headerLeft = nullptr; // \headerl: left-hand (even) pages when facingPages
    QTextDocument* footerLeft = nullptr;
};

// A document rendered for Qt: the body, the header and the footer apart, and the page. The header and
// footer hold PAGE and NUMPAGES fields as fields (RtfTextFormat::FieldInstruction), whose results
// RtfPagedLayout replaces for every page it paints. header/footer are empty documents when the RTF has none.
//
// A document with sections lists them in `sections`: section 0 starts at the body's start, section k > 0
// at the k-th body block that carries RtfTextFormat::SectionDefinition. header/footer stay section 0's
// default ones (they size the body area); the other headers and footers live in sideDocuments (or are
// header/footer themselves). Without sections every page takes header and footer.
struct RtfRendering
{
    std::unique_ptr<QTextDocument> body;
    std::unique_ptr<QTextDocument> header;
    std::unique_ptr<QTextDocument> footer;
    RtfPageSetup page;
    bool facingPages = false; // \facingp: even pages take the sections' left headers and footers
    std::vector<RtfSectionPages> sections;
    std::vector<std::unique_ptr<QTextDocument>> sideDocuments;

    // The body's area on every page, in layout units: the page's margins, pushed inwards where the header
    // or footer reaches past them (as word processors do, rather than printing over the text).
    QRectF bodyArea() const
    {
        QRectF area = page.bodyRect();
        if (header && !header->isEmpty()) {
            const qreal headerBottom = RtfPageSetup::toUnits(page.headerY) + header->size().height();
            if (headerBottom > area.top())
                area.setTop(headerBottom);
        }
        if (footer && !footer->isEmpty()) {
            const qreal footerTop =
                page.paperSize().height() - RtfPageSetup::toUnits(page.footerY) - footer->size().height();
            if (footerTop < area.bottom())
                area.setBottom(footerTop);
        }
        // A header or footer that would leave the body less than a quarter of the page's text height (one
        // taller than the paper, from a layout repeating a field thousands of times) stands over the body
        // instead: the body's text stays on the paper.
        const QRectF margins = page.bodyRect();
        const qreal least = margins.height() / 4;
        if (area.height() < least) {
            area.setTop(qMin(area.top(), qMax(margins.top(), margins.bottom() - least)));
            area.setBottom(area.top() + least);
        }
        // Qt lays pages out in 1/64 units: a height it can represent exactly puts its page boundaries where
        // the pages are cut for painting.
        area.setHeight(std::floor(area.height() * 64) / 64);
        return area;
    }
};

} // namespace richtext
