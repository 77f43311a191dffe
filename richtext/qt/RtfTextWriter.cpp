#include "RtfTextWriter.h"

#include "richtext/RtfDocument.h"

namespace richtext {

QByteArray RtfTextWriter::write(const QTextDocument&, const RtfDocument& original)
{
    return original.toRtf();
}

} // namespace richtext
