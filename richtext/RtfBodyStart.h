#pragma once

#include <QtGlobal>

namespace richtext {

struct RtfNode;

// Where the body of a document starts among the root's children: what comes before it (tables, document
// information, document and first section properties, header and footer) is the head, which the writer
// keeps byte for byte and the renderer reads only for properties; blanks between the head's groups are
// not text.
namespace RtfBodyStart {

bool startsBody(const RtfNode* node);
qsizetype indexIn(const RtfNode* root);

} // namespace RtfBodyStart

} // namespace richtext
