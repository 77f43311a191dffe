#include "RtfCellBorders.h"

#include "RtfTextFormat.h"

#include <QTextTable>
#include <QVariant>
#include <vector>

namespace richtext {

namespace {

constexpr int widthProperty[4] = {QTextFormat::TableCellTopBorder, QTextFormat::TableCellLeftBorder,
                                  QTextFormat::TableCellBottomBorder, QTextFormat::TableCellRightBorder};
constexpr int styleProperty[4] = {QTextFormat::TableCellTopBorderStyle, QTextFormat::TableCellLeftBorderStyle,
                                  QTextFormat::TableCellBottomBorderStyle,
                                  QTextFormat::TableCellRightBorderStyle};
constexpr int brushProperty[4] = {QTextFormat::TableCellTopBorderBrush, QTextFormat::TableCellLeftBorderBrush,
                                  QTextFormat::TableCellBottomBorderBrush,
                                  QTextFormat::TableCellRightBorderBrush};
constexpr int paddingProperty[4] = {QTextFormat::TableCellTopPadding, QTextFormat::TableCellLeftPadding,
                                    QTextFormat::TableCellBottomPadding, QTextFormat::TableCellRightPadding};

} // namespace

RtfCellBorders RtfCellBorders::of(const QTextFormat& cellFormat)
{
    RtfCellBorders out;
    for (int k = 0; k < 4; ++k) {
        // a side whose style is still set is one Qt would draw: read it all the same
        if (cellFormat.hasProperty(styleProperty[k]) &&
            cellFormat.intProperty(styleProperty[k]) == QTextFrameFormat::BorderStyle_None)
            continue;
        const qreal width = cellFormat.doubleProperty(widthProperty[k]);
        if (width <= 0)
            continue;
        out.side[k].width = width;
        const QBrush brush = cellFormat.brushProperty(brushProperty[k]);
        if (brush.style() != Qt::NoBrush)
            out.side[k].color = brush.color();
    }
    return out;
}

QMarginsF RtfCellBorders::room(const QTextFormat& cellFormat)
{
    return cellFormat.property(RtfTextFormat::BorderRoom).value<QMarginsF>();
}

void RtfCellBorders::settle(QTextTable* table)
{
    if (!table)
        return;
    QTextTableFormat tableFormat = table->format();
    // a table border (a report's grid) is every cell's border on every side
    const qreal grid = tableFormat.borderStyle() != QTextFrameFormat::BorderStyle_None ? tableFormat.border() : 0;
    const QBrush gridBrush = tableFormat.borderBrush();
    const int rows = table->rows();
    const int columns = table->columns();
    struct Cell
    {
        int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
        RtfCellBorders borders;
        QTextTableCellFormat format;
    };
    std::vector<Cell> cells;
    std::vector<int> at(size_t(rows) * size_t(columns), -1);
    // A place whose cell starts where the one to its left or above starts is covered by a span; told by
    // positions, as asking a cell its row or column searches the table's cells every time.
    std::vector<int> starts(size_t(rows) * size_t(columns), -1);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const size_t place = size_t(r) * size_t(columns) + size_t(c);
            const QTextTableCell cell = table->cellAt(r, c);
            if (!cell.isValid())
                continue;
            starts[place] = cell.firstPosition();
            if (c > 0 && starts[place - 1] == starts[place]) {
                at[place] = at[place - 1];
                continue;
            }
            if (r > 0 && starts[place - size_t(columns)] == starts[place]) {
                at[place] = at[place - size_t(columns)];
                continue;
            }
            Cell out;
            out.row = r;
            out.column = c;
            out.format = cell.format().toTableCellFormat();
            out.rowSpan = qMax(1, out.format.tableCellRowSpan());
            out.columnSpan = qMax(1, out.format.tableCellColumnSpan());
            out.borders = of(out.format);
            if (grid > 0)
                for (Edge& edge : out.borders.side)
                    if (edge.width <= 0)
                        edge = {grid, gridBrush.style() != Qt::NoBrush ? gridBrush.color() : QColor(Qt::black)};
            at[place] = int(cells.size());
            cells.push_back(out);
        }
    }
    auto neighbour = [&](int r, int c) -> const Cell* {
        if (r < 0 || c < 0 || r >= rows || c >= columns)
            return nullptr;
        const int index = at[size_t(r) * size_t(columns) + size_t(c)];
        return index < 0 ? nullptr : &cells[size_t(index)];
    };
    for (Cell& cell : cells) {
        const Cell* next[4] = {neighbour(cell.row - 1, cell.column), neighbour(cell.row, cell.column - 1),
                               neighbour(cell.row + cell.rowSpan, cell.column),
                               neighbour(cell.row, cell.column + cell.columnSpan)};
        qreal room[4];
        for (int k = 0; k < 4; ++k) {
            const qreal theirs = next[k] ? next[k]->borders.side[(k + 2) % 4].width : 0;
            room[k] = qMax(cell.borders.side[k].width, theirs) / 2;
        }
        QTextTableCellFormat format = cell.format;
        const QMarginsF before = RtfCellBorders::room(format);
        const qreal had[4] = {before.top(), before.left(), before.bottom(), before.right()};
        for (int k = 0; k < 4; ++k) {
            format.clearProperty(styleProperty[k]);
            if (cell.borders.side[k].width > 0) {
                format.setProperty(widthProperty[k], cell.borders.side[k].width);
                format.setProperty(brushProperty[k], QBrush(cell.borders.side[k].color));
            } else {
                format.clearProperty(widthProperty[k]);
                format.clearProperty(brushProperty[k]);
            }
            const qreal padding = format.hasProperty(paddingProperty[k])
                                      ? format.doubleProperty(paddingProperty[k])
                                      : tableFormat.cellPadding();
            format.setProperty(paddingProperty[k], padding - had[k] + room[k]);
        }
        format.setProperty(RtfTextFormat::BorderRoom, QVariant::fromValue(QMarginsF(room[1], room[0], room[3], room[2])));
        table->cellAt(cell.row, cell.column).setFormat(format);
    }
    tableFormat.setBorderCollapse(false);
    tableFormat.setBorder(0);
    tableFormat.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    table->setFormat(tableFormat);
}

} // namespace richtext
