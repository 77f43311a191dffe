#pragma once

#include "RtfCharFormat.h"

#include <QString>
#include <QtCore/qnamespace.h>

namespace richtext {

// A paragraph of the body as read back: its text and the properties in effect at its paragraph mark.
struct RtfParagraph
{
    QString text; // fields by their result; "\n" for a line break, "\t" for a tab; hidden text left out
    bool inList = false;  // \ls, or old-style \pn numbering
    int listOverride = 0; // \ls number, 0 when none
    int listLevel = 0;
    bool inTable = false;
    int style = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    int leftIndent = 0;      // twips
    int firstLineIndent = 0; // twips, negative for a hanging indent
    RtfCharFormat format;    // at the first character (at the paragraph mark when the paragraph is empty)
};

} // namespace richtext
