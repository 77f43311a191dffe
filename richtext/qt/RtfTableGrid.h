#pragma once

#include <QTextTableCellFormat>
#include <vector>

class QTextTable;

namespace richtext {

// The cells of a QTextTable as a grid: each cell once, at the place where it starts, with its spans and
// format, and for every place the cell that covers it. Cells are told apart by their positions in the
// document: asking a Qt cell for its row or column searches all the table's cells, every time, and did so
// for every cell of a long table.
class RtfTableGrid
{
public:
    struct Cell
    {
        int row = 0;
        int column = 0;
        int rowSpan = 1;
        int columnSpan = 1;
        int position = 0; // of the cell's first character
        QTextTableCellFormat format;
    };

    explicit RtfTableGrid(const QTextTable& table);

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    const std::vector<Cell>& cells() const { return m_cells; }
    // The index in cells() of the cell that covers the place; -1 outside the table.
    int indexAt(int row, int column) const;

private:
    int m_rows = 0;
    int m_columns = 0;
    std::vector<Cell> m_cells;
    std::vector<int> m_at;
};

} // namespace richtext
