#include "RtfExport.h"

#include "RtfPagedLayout.h"

namespace richtext {

void RtfExport::toPdf(const RtfPagedLayout&, const QString&) {}
void RtfExport::toOdt(const RtfPagedLayout&, const QString&) {}

} // namespace richtext
