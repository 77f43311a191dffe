#pragma once

#include "RtfQtBuilder.h"

#include <QTextTableFormat>
#include <memory>
#include <vector>

class QTextCursor;
class QTextTable;

namespace richtext {

// Collects the rows of a table as the walker reports them — with tables nested in cells (\itap, \nestcell,
// \nestrow) — and inserts the whole table into a Qt document once it ends. The columns are the union of the
// cell boundaries (\cellx) of all its rows, so a cell that is wider than the cells above it spans columns;
// \clmgf/\clmrg and \clvmgf/\clvmrg merge cells across and down.
class RtfQtTableBuilder
{
public:
    // Tables nested deeper than this are drawn as the text of the deepest table's cell: Qt lays a nested
    // table out again for every pass over its parent, so the cost grows exponentially with the depth (a
    // hostile file would freeze the window), while real documents stay within a few levels.
    static constexpr int kMaxDepth = 4;

    RtfQtTableBuilder(RtfQtBuilder& owner, const RtfHeader& header);
    ~RtfQtTableBuilder();

    // Whether an outer table has rows (or cells) waiting to be inserted.
    bool isOpen() const;
    // A paragraph at table depth `depth` (1 the outer table), and a paragraph that ends a cell.
    void addParagraph(int depth, RtfQtBuilder::Paragraph paragraph);
    void endCell(int depth, RtfQtBuilder::Paragraph paragraph);
    void endRow(int depth, const RtfRowDefinition& definition);
    // Inserts the outer table at `cursor` with `base` (page break, section marks) and leaves the cursor in
    // the table's last cell; null when there was nothing to insert.
    QTextTable* insert(QTextCursor& cursor, const QTextTableFormat& base);

    // Where the cells of rows lie on a grid of columns: the column boundaries in twips, and for each cell
    // its first column and how many it spans. Boundaries closer than `snap` twips are one.
    struct Grid
    {
        std::vector<int> boundaries;
        struct Place
        {
            int column = 0;
            int span = 1;
        };
        std::vector<std::vector<Place>> places; // by row, by cell
    };
    static Grid grid(const std::vector<const RtfRowDefinition*>& rows, const std::vector<int>& cellCounts,
                     int snap = 30);

private:
    struct Table;
    struct Block;
    struct Cell;
    struct Row;
    struct Level;

    void closeDeeper(int depth);
    Level& level(int depth);
    QTextTable* insertTable(QTextCursor& cursor, Table& table, QTextTableFormat format);
    void fillCell(QTextCursor cursor, Cell& cell);

    RtfQtBuilder& m_owner;
    const RtfHeader& m_header;
    std::vector<std::unique_ptr<Level>> m_levels; // by depth; [0] unused
};

} // namespace richtext
