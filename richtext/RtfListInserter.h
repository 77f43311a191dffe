#pragma once

#include "RtfContent.h"

#include "RtfHeaderTables.h"

#include <QStringList>

namespace richtext {

class RtfTree;
struct RtfNode;

// Puts bulleted paragraphs inside a bookmark (see RtfDocument::insertBulletedParagraphs).
//
// The list properties must hold at the paragraph marks of the new paragraphs and of the bookmark's own
// paragraph, but must not reach the paragraphs after it, which may not start with \pard. So the stretch from
// the bookmark start to the mark that ends its paragraph is wrapped in a group that opens with the list
// properties: when it closes, RTF itself restores what was in effect before. Formatting words that the
// wrapped stretch set for later text are repeated after the group.
class RtfListInserter
{
public:
    // Wingdings "l" (a filled dot) at 6 pt, text 512 twips in.
    static RtfHeaderTables::BulletStyle bulletStyle();

    explicit RtfListInserter(RtfTree& tree) : m_tree(tree) {}

    // `bookmark` as a reading pass of this tree found it; its nodes may have moved since, but not changed.
    void insert(const RtfContent::Bookmark& bookmark, const QStringList& texts);

private:
    // Wraps the children of the common ancestor of `start` and `terminator` from the one holding `start`
    // to the one holding `terminator` into a new group beginning with `properties`. False when the
    // terminator lies inside a field or another destination, where groups must not be split.
    bool wrap(RtfNode* start, RtfNode* terminator, const QByteArray& properties);
    void splitAfter(RtfNode* group, RtfNode* child);

    RtfTree& m_tree;
};

} // namespace richtext
