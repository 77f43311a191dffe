#pragma once

#include "RtfBorderStyle.h"
#include "RtfWord.h"

#include <QByteArray>
#include <QList>
#include <QtCore/qnamespace.h>
#include <vector>

namespace richtext {

// The formatting state that RTF defines while reading a body, in the document's own units (twips, half
// points, colour and font numbers). RtfWalker keeps it; sinks read it when they are told of text or marks.

struct RtfBorder
{
    QByteArray style; // the border word ("brdrs" for single), empty when the side has none
    int width = 0;    // twips
    int color = -1;   // colour table index, -1 automatic
    int space = 0;    // \brsp: twips between border and text
    bool isSet() const { return isDrawnBorderStyle(style); }
    bool operator==(const RtfBorder&) const = default;
};

struct RtfTabStop
{
    enum Kind : char
    {
        Left = 'l',
        Right = 'r',
        Center = 'c',
        Decimal = 'd',
    };
    int position = 0; // twips from the paragraph's left edge... as RTF gives it: from the margin
    Kind kind = Left;
    char leader = ' '; // '.', '-', '_', '=', '\xB7' (middle dot), or ' ' for none
};

// A background made of a fill colour and a pattern colour mixed by a percentage (RTF's shading).
struct RtfShading
{
    int background = -1; // colour index of the fill
    int pattern = -1;    // colour index of the pattern
    int percent = 0;     // hundredths of a percent of the pattern colour
    bool isSet() const { return background > 0 || (percent > 0 && pattern >= 0); }
    bool operator==(const RtfShading&) const = default;
};

struct RtfCharState
{
    int font = 0;
    int halfPoints = 24; // \fs: 24 is 12 pt, the RTF default
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool isProtected = false;
    bool hidden = false;
    int color = 0;      // \cf
    int background = 0; // \cb, \highlight, \chcbpat
    int vertical = 0;   // 1 superscript, -1 subscript
    int style = -1;     // \cs

    friend bool operator==(const RtfCharState&, const RtfCharState&) = default;
};

struct RtfParaState
{
    enum BorderSide
    {
        Top,
        Left,
        Bottom,
        Right,
        Between,
    };
    int style = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    int leftIndent = 0, rightIndent = 0, firstIndent = 0; // twips
    int spaceBefore = 0, spaceAfter = 0;                  // twips
    int lineSpacing = 0;                                  // \sl: >0 at least, <0 exactly, 0 single
    bool lineMultiple = false;                            // \slmult1: \sl is 240ths of single spacing
    bool keepNext = false;
    bool keepTogether = false;
    bool pageBreakBefore = false;
    int widowControl = -1; // \widctlpar 1, \nowidctlpar 0, -1 the document's setting
    bool inTable = false;
    int nesting = 0; // \itap: 0 outside tables, 1 in a table, 2 in a table inside a cell...
    int listOverride = 0;
    int listLevel = 0;
    bool oldNumbering = false; // {\pn ...}
    RtfBorder borders[5];
    RtfShading shading;
    QList<RtfTabStop> tabs;
    RtfTabStop pendingTab; // kind and leader given before the \tx that places it
};

struct RtfCellDefinition
{
    enum Merge : quint8
    {
        None,
        First,    // \clmgf, \clvmgf: the first cell of a merged range
        Continue, // \clmrg, \clvmrg: merged into the cell before (left or above)
    };
    int right = 0;        // \cellx, twips from the margin
    RtfBorder borders[4]; // top, left, bottom, right
    RtfShading shading;
    Qt::Alignment vertical = Qt::AlignTop;
    Merge horizontal = None;
    Merge verticalMerge = None;
    bool operator==(const RtfCellDefinition&) const = default;
};

struct RtfRowDefinition
{
    enum BorderSide
    {
        Top,
        Left,
        Bottom,
        Right,
        InnerHorizontal,
        InnerVertical,
    };
    int left = 0;   // \trleft
    int gap = 108;  // \trgaph: half the space between cells
    int height = 0; // \trrh: >0 at least, <0 exactly
    bool header = false;
    RtfBorder borders[6];
    std::vector<RtfCellDefinition> cells;
    bool operator==(const RtfRowDefinition&) const = default;
};

// The page of a section; \sectd gives back the document's values.
struct RtfSectionState
{
    int paperWidth = 12240, paperHeight = 15840;
    int marginLeft = 1800, marginRight = 1800, marginTop = 1440, marginBottom = 1440;
    int headerY = 720, footerY = 720;
    bool pageBreak = true; // the break before the section: \sbkpage (default), \sbknone...
    bool titlePage = false;
    bool restartNumbering = false;
    int firstPageNumber = 1;
    int textWidth() const { return paperWidth - marginLeft - marginRight; }
};

} // namespace richtext
