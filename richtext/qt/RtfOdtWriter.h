#pragma once

#include <QByteArray>

namespace richtext {

class RtfPagedLayout;

// Writes a paged document as an OpenDocument text package (ODF 1.2): the page of RtfPageSetup with the
// header and footer in the master page "Standard", PAGE and NUMPAGES as page-number and page-count fields
// (every other field as its result), paragraphs and characters as automatic styles shared by all that look
// alike, tables, lists, bookmarks and pictures (PNG, under Pictures/).
//
// Layout-only state is not written: the page numbers RtfPagedLayout paints are fields.
class RtfOdtWriter
{
public:
    // The package's bytes, `mimetype` first and stored. Throws core::Error (Italian) when the package
    // cannot be assembled.
    static QByteArray write(const RtfPagedLayout& layout);
};

} // namespace richtext
