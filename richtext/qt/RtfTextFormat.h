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
    // ("\sectd\sbknone\pgwsxn..."), written back after \sect.
    SectionDefinition,
    // QTextBlockFormat: the paragraph's style number (\s), written back so that styles survive.
    StyleNumber,
    // QTextBlockFormat: keep the paragraph on the page of the next one (RTF \keepn), which Qt's layout does
    // not know: RtfPagedLayout moves a paragraph left alone at a page's foot to the next page with a page
    // break marked KeepBreak, which it takes back before every new layout and the writer never writes.
    KeepWithNext,
    KeepBreak,
    // QTextBlockFormat: how much of the top margin is the space after of the paragraph before (Qt keeps the
    // larger of two adjacent margins where RTF adds them); the writer subtracts it.
    TopMarginAdded,
    // QTextBlockFormat: the empty paragraph Qt keeps before a table that starts the document; not written.
    TableLead,
    // QTextListFormat: the list override number (\ls) the list came from; 0 for a list made in the editor.
    ListOverride,
    // QTextBlockFormat: the paragraph's other rules (RTF \brdrt, \brdrl, \brdrr, \box), like the bottom
    // one: width and distance from the text in layout units, colour. The top rule's room is in the top
    // margin, as the bottom rule's is in the bottom margin.
    TopRuleWidth,
    TopRuleColor,
    TopRuleSpace,
    LeftRuleWidth,
    LeftRuleColor,
    LeftRuleSpace,
    RightRuleWidth,
    RightRuleColor,
    RightRuleSpace,
    // QTextBlockFormat: at least two lines of the paragraph on each page it spans (RTF \widctlpar, or the
    // document's \widowctrl), and the whole paragraph on one page (\keep). RtfPagedLayout moves lines with
    // KeepBreak page breaks, as for KeepWithNext.
    WidowControl,
    KeepTogether,
    // QTextBlockFormat: the leader of each tab stop, one character per stop in the order of
    // tabPositions(): ' ' none, '.', '-', '_', '=' or U+00B7; painted by RtfPagedLayout.
    TabLeaders,
    // QTextCharFormat of a hyperlink's text: the field's target (Qt's anchor href is set too).
    HyperlinkTarget,
};

// Object type of the bookmark markers: an inline object (U+FFFC) with BookmarkName and BookmarkStart set.
// It has no size unless a handler for it is registered on the layout (RtfPagedLayout::showBookmarks or an
// editor's own), so it is neither seen nor printed.
constexpr int BookmarkObject = QTextFormat::UserObject + 0x52;

} // namespace RtfTextFormat

} // namespace richtext
