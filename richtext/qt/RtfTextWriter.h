#pragma once

#include <QByteArray>

class QTextDocument;

namespace richtext {

class RtfDocument;

// Writes an edited body back as RTF. Everything that is not the body — font, colour and list tables,
// stylesheet, document and first section properties, header and footer — comes from `original` (the
// document the body was rendered from), byte for byte; fonts and colours the edits introduced are added to
// the tables. Fields (RtfTextFormat::FieldInstruction) are written as fields with their instruction and the
// current text as result, bookmark markers as bookmarks, lists with their \ls, sections with their
// definition. An unedited document is saved with original.toRtf(), not with this writer.
class RtfTextWriter
{
public:
    static QByteArray write(const QTextDocument& body, const RtfDocument& original);
};

} // namespace richtext
