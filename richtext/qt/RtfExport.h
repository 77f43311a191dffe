#pragma once

#include <QString>

namespace richtext {

class RtfPagedLayout;

// Export of a paged document. Both throw core::Error with an Italian message naming the file when it
// cannot be written; the file is then left as it was.
namespace RtfExport {

// The pages exactly as printed (header, footer, page numbers).
void toPdf(const RtfPagedLayout& layout, const QString& path);
// OpenDocument text of the whole document: page, header and footer with their page fields, body (see
// RtfOdtWriter).
void toOdt(const RtfPagedLayout& layout, const QString& path);

} // namespace RtfExport

} // namespace richtext
