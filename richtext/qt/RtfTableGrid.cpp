#include "RtfTableGrid.h"

#include <QTextDocument>
#include <QTextTable>

namespace richtext {

RtfTableGrid::RtfTableGrid(const QTextTable& table) : m_rows(table.rows()), m_columns(table.columns())
{
    m_at.assign(size_t(m_rows) * size_t(m_columns), -1);
    std::vector<int> starts(m_at.size(), -1);
    // A cell's format() is a private copy of some 800 bytes; the document's own entry is shared.
    const QList<QTextFormat> formats = table.document()->allFormats();
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            const size_t place = size_t(row) * size_t(m_columns) + size_t(column);
            const QTextTableCell cell = table.cellAt(row, column);
            if (!cell.isValid())
                continue;
            starts[place] = cell.firstPosition();
            // a place whose cell starts where the one to its left or above starts is covered by a span
            if (column > 0 && starts[place - 1] == starts[place]) {
                m_at[place] = m_at[place - 1];
                continue;
            }
            if (row > 0 && starts[place - size_t(m_columns)] == starts[place]) {
                m_at[place] = m_at[place - size_t(m_columns)];
                continue;
            }
            Cell out;
            out.row = row;
            out.column = column;
            out.position = starts[place];
            out.format = formats.value(cell.tableCellFormatIndex()).toTableCellFormat();
            out.rowSpan = qMax(1, out.format.tableCellRowSpan());
            out.columnSpan = qMax(1, out.format.tableCellColumnSpan());
            m_at[place] = int(m_cells.size());
            m_cells.push_back(out);
        }
    }
}

int RtfTableGrid::indexAt(int row, int column) const
{
    if (row < 0 || column < 0 || row >= m_rows || column >= m_columns)
        return -1;
    return m_at[size_t(row) * size_t(m_columns) + size_t(column)];
}

} // namespace richtext
