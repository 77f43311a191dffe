#pragma once

#include <QString>

class QIODevice;

namespace richtext {

class RtfPagedLayout;

// Export of a paged document. Both throw core::Error with an Italian message naming the file when it
// cannot be written; the file is then left as it was.
namespace RtfExport {

// The pages exactly as printed (header, footer, page numbers).
void toPdf(const RtfPagedLayout& layout, const QString& path);
// The same into an open device, page by page as they are painted.
void toPdf(const RtfPagedLayout& layout, QIODevice& device);
// OpenDocument text of the whole document: page, header and footer with their page fields, body (see
// RtfOdtWriter).
void toOdt(const RtfPagedLayout& layout, const QString& path);
// The same into an open device; an error says what went wrong, without a file name.
void toOdt(const RtfPagedLayout& layout, QIODevice& device);

} // namespace RtfExport

} // namespace richtext
