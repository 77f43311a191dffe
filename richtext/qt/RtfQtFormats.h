#pragma once

#include "richtext/RtfHeader.h"
#include "richtext/RtfState.h"

#include <QColor>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextListFormat>

namespace richtext {

// How RTF formatting maps onto Qt's text formats: pure functions of the walker's state and the header, so
// that each mapping can be checked on its own.
namespace RtfQtFormats {

// The colour of a colour table index; invalid for the automatic colour (index 0) and unknown indexes.
QColor color(const RtfHeader& header, int index);
// A fill colour mixed from the background and the pattern colour by the shading percentage; invalid when
// nothing is filled.
QColor shadingColor(const RtfHeader& header, const RtfShading& shading);
// Symbol fonts write their glyphs as letters; the ones templates use for bullets and marks, as Unicode.
QChar symbolGlyph(QChar letter);

// Character formatting. Text in a symbol font takes the document's font: its glyphs are mapped to Unicode.
QTextCharFormat charFormat(const RtfCharState& state, const RtfHeader& header);
// Paragraph formatting, including the properties of RtfTextFormat that Qt's formats do not have.
// `widowControl` is the document's default for paragraphs that say nothing.
QTextBlockFormat blockFormat(const RtfParaState& state, const RtfHeader& header, bool widowControl);
// The list format of a level of a list override (bullets, numbers, letters, Roman numbers).
QTextListFormat listFormat(const RtfHeader& header, int listOverride, int level);

} // namespace RtfQtFormats

} // namespace richtext
