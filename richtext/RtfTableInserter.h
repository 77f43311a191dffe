#pragma once

#include "RtfContent.h"

#include "RtfNewTable.h"

namespace richtext {

class RtfTree;

// Inserts a table after the paragraph of a bookmark (see RtfDocument::insertTableAfterBookmark). The table is
// written in one group, so that the row and paragraph properties it sets end with it and the paragraph after
// it is read as before, \pard or not. Its name is a bookmark from the first cell to the last.
class RtfTableInserter
{
public:
    static constexpr int kMaxColumns = 63;
    static constexpr int kBorderWidth = 10; // twips
    static constexpr int kCellGap = 108;    // twips of padding left and right of the cell text

    explicit RtfTableInserter(RtfTree& tree) : m_tree(tree) {}

    // `bookmark` as a reading pass of this tree found it; its nodes may have moved since, but not changed.
    // Throws core::Error for a column count outside 1 to kMaxColumns and for a bookmark inside a table.
    void insert(const RtfContent::Bookmark& bookmark, const RtfNewTable& table);

private:
    RtfTree& m_tree;
};

} // namespace richtext
