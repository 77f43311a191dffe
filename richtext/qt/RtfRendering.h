#pragma once

#include "RtfPageSetup.h"

#include <QTextDocument>
#include <memory>

namespace richtext {

// A document rendered for Qt: the body, the header and the footer apart, and the page. The header and
// footer hold PAGE and NUMPAGES fields as fields (RtfTextFormat::FieldInstruction), whose results
// RtfPagedLayout replaces for every page it paints. header/footer are empty documents when the RTF has none.
struct RtfRendering
{
    std::unique_ptr<QTextDocument> body;
    std::unique_ptr<QTextDocument> header;
    std::unique_ptr<QTextDocument> footer;
    RtfPageSetup page;
};

} // namespace richtext
