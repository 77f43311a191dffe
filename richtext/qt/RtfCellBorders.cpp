#include "RtfCellBorders.h"

#include "RtfTableGrid.h"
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
    const qreal lines = tableFormat.borderStyle() != QTextFrameFormat::BorderStyle_None ? tableFormat.border() : 0;
    const QBrush linesBrush = tableFormat.borderBrush();
    const RtfTableGrid grid(*table);
    struct Cell
    {
        const RtfTableGrid::Cell* place = nullptr;
        RtfCellBorders borders;
    };
    std::vector<Cell> cells;
    for (const RtfTableGrid::Cell& place : grid.cells()) {
        Cell out{&place, of(place.format)};
        if (lines > 0)
            for (Edge& edge : out.borders.side)
                if (edge.width <= 0)
                    edge = {lines, linesBrush.style() != Qt::NoBrush ? linesBrush.color() : QColor(Qt::black)};
        cells.push_back(out);
    }
    auto neighbour = [&](int r, int c) -> const Cell* {
        const int index = grid.indexAt(r, c);
        return index < 0 ? nullptr : &cells[size_t(index)];
    };
    for (Cell& cell : cells) {
        const RtfTableGrid::Cell& place = *cell.place;
        const Cell* next[4] = {neighbour(place.row - 1, place.column), neighbour(place.row, place.column - 1),
                               neighbour(place.row + place.rowSpan, place.column),
                               neighbour(place.row, place.column + place.columnSpan)};
        qreal room[4];
        for (int k = 0; k < 4; ++k) {
            const qreal theirs = next[k] ? next[k]->borders.side[(k + 2) % 4].width : 0;
            room[k] = qMax(cell.borders.side[k].width, theirs) / 2;
        }
        QTextTableCellFormat format = place.format;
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
        table->cellAt(place.row, place.column).setFormat(format);
    }
    tableFormat.setBorderCollapse(false);
    tableFormat.setBorder(0);
    tableFormat.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    table->setFormat(tableFormat);
}

} // namespace richtext
