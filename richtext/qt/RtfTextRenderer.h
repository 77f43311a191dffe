#pragma once

#include "RtfRendering.h"

class QPaintDevice;

namespace richtext {

class RtfDocument;
struct RtfNode;

// Turns the RTF model into Qt text documents. The documents are filled with their layout switched off and
// laid out once, at 96 units per inch on a fixed paint device (not the screen), with design metrics: the
// same pagination on every screen, printer and PDF. Font names the system lacks are substituted once per
// process by metric-compatible ones (see installFontSubstitutes).
//
// What is rendered: fonts, sizes, colours, bold/italic/underline/strike, super/subscript, alignment,
// indents, spacing, the paragraph bottom rule, tables (cell borders, shading, widths, vertical alignment,
// header rows repeated on every page), bullet and numbered lists (bullets drawn as bullets, whatever symbol
// font the RTF names), page and section breaks, PNG and JPEG pictures, field results, bookmarks as anchors
// plus markers. Needs a QGuiApplication (the offscreen platform will do).
class RtfTextRenderer
{
public:
    // Walks the document's own tree: nothing is written out and read again.
    static RtfRendering render(const RtfDocument& document);
    // Renders RTF bytes; throws core::Error (Italian, with the byte offset) when they are not valid RTF.
    static RtfRendering render(const QByteArray& rtf);

    // Registers substitutes for Windows fonts that are not installed (Times New Roman, Arial, Courier New,
    // Verdana, Trebuchet MS, Tahoma, Wingdings, Symbol). Called by render(); idempotent.
    static void installFontSubstitutes();

    // The fixed device every bridge document is laid out on: 96 dots per inch whatever the screen. A
    // document built from rendered pieces lays out on it too, so that it pages as they do.
    static QPaintDevice* layoutDevice();

private:
    static RtfRendering render(const RtfNode* root);
};

} // namespace richtext
