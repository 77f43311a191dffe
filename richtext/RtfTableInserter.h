#pragma once

#include "RtfTableSpec.h"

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

    bool insert(QStringView bookmark, const RtfTableSpec& table);

private:
    RtfTree& m_tree;
};

} // namespace richtext
