#pragma once

#include <QTextFormat>

namespace richtext {

// What the bridge keeps in a QTextDocument beyond what Qt formats know, so that an edited document can be
// written back as RTF with its fields, bookmarks, lists and sections. Editors move these properties with
// the text: copy/paste inside the document keeps them; typing inside a field extends the field.
namespace RtfTextFormat {

enum Property : int
{
    // QTextCharFormat, on every character of a field's result: the field instruction as written
    // ("MERGEFIELD ragsoc \* MERGEFORMAT") and a number that tells two adjacent fields apart.
    FieldInstruction = QTextFormat::UserProperty + 0x5200,
    FieldId,
    // QTextCharFormat of a bookmark marker (see BookmarkObject): its name and whether it starts it.
    BookmarkName,
    BookmarkStart,
    // QTextBlockFormat: a bottom rule under the paragraph (RTF \brdrb), drawn by RtfPagedLayout: width in
    // layout units, colour, distance below the text in layout units.
    BottomRuleWidth,
    BottomRuleColor,
    BottomRuleSpace,
    // QTextBlockFormat of the first paragraph after a section break: the section's own properties as RTF
    // ("\sectd\sbknone\pgwsxn..."), written back after \sect. A section that starts with a table has it
    // on the first paragraph of the table's first cell, and its page break on the QTextTableFormat.
    SectionDefinition,
    // QTextBlockFormat: the paragraph's style number (\s), written back so that styles survive.
    StyleNumber,
    // QTextBlockFormat: keep the paragraph on the page of the next one (RTF \keepn), which Qt's layout does
    // not know: RtfPagedLayout starts a new page above a paragraph that would end a page apart from the next.
    KeepWithNext,
    // QTextBlockFormat: how much of the top margin is the space after of the paragraph before (Qt keeps the
    // larger of two adjacent margins where RTF adds them); the writer subtracts it.
    TopMarginAdded,
    // QTextBlockFormat: the empty paragraph Qt keeps before a table that starts the document; not written.
    TableLead,
    // QTextBlockFormat: the empty block Qt keeps after a table, while no paragraph of the document has taken
    // it; at the document's end it is not written. A paragraph that takes it replaces the whole format.
    TableTail,
    // QTextListFormat: the list override number (\ls) the list came from; 0 for a list made in the editor.
    ListOverride,
    // QTextBlockFormat: no page holds only the first or only the last line of the paragraph (RTF
    // \widctlpar, or the document's \widowctrl). RtfPagedLayout cuts the page above it, or a line higher.
    WidowControl,
    // QTextBlockFormat: the paragraph is not split across pages unless it is longer than a page (RTF \keep).
    KeepTogether,
    // QTextBlockFormat: the other rules around the paragraph (RTF \brdrt, \brdrl, \brdrr; all four for
    // \box), as the BottomRule ones: width, colour, distance from the text in layout units. The renderer
    // makes room for top rules in the top margin; left and right rules stand in the paragraph's margins.
    TopRuleWidth,
    TopRuleColor,
    TopRuleSpace,
    LeftRuleWidth,
    LeftRuleColor,
    LeftRuleSpace,
    RightRuleWidth,
    RightRuleColor,
    RightRuleSpace,
    // QTextBlockFormat: the leader of each tab stop, one character per stop in the order of tabPositions():
    // ' ' none, '.' dots, '-' hyphens, '_' underline, '=' thick line, U+00B7 middle dots. RtfPagedLayout
    // paints it in the space of a tab that ends on that stop.
    TabLeaders,
    // QTextCharFormat of a hyperlink's text: the field's target (Qt's anchor href is set too).
    HyperlinkTarget,
    // QTextFrameFormat of the body's root frame: what of the first section stands among the body's
    // paragraphs rather than in the document's head (its header and footer groups, its section and page
    // words), as RTF; the writer puts it at the head's end. (A later section's goes with its
    // SectionDefinition.)
    LateHead,
    // QTextTableCellFormat: the part of each padding (QMarginsF, layout units) that makes room for the
    // cell's borders, which RtfPagedLayout paints (see RtfCellBorders); the writers take it off.
    BorderRoom,
};

// Object type of the bookmark markers: an inline object (U+FFFC) with BookmarkName and BookmarkStart set.
// It has no size unless a handler for it is registered on the layout (RtfPagedLayout::showBookmarks or an
// editor's own), so it is neither seen nor printed.
constexpr int BookmarkObject = QTextFormat::UserObject + 0x52;

} // namespace RtfTextFormat

} // namespace richtext
