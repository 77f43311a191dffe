/*
 * Converts the borders of Qt table cells into the collapsed form used by the paged renderer and
 * the writers. of() reads each side's line from a cell format, and rooms() works out for each side
 * half the wider of the cell's own line and the facing line of its neighbour. apply() writes the
 * sides back without a border style and shifts the padding by that room, recording the room under
 * BorderRoom so later calls and the writers can take it out. settle() runs of(), rooms() and
 * apply() over a finished table, folding the table's own border into every cell, then switches off
 * the table border. All four property tables follow the Side order, so sides k and (k + 2) % 4
 * face each other.
 */
#include "RtfCellBorders.h"

#include "RtfTableGrid.h"
#include "RtfTextFormat.h"

#include <QTextTable>
#include <QVariant>
#include <algorithm>
#include <vector>

namespace richtext {

namespace {

// Indexed by Side: Top, Left, Bottom, Right. For example, index 0 pairs with index 2 and index 1
// with index 3 as opposite sides.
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
    // A side counts as a line only when its width is positive. Without a brush the colour keeps
    // the Edge default, black.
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

std::vector<RtfCellBorders::Room> RtfCellBorders::rooms(const std::vector<Placed>& cells,
                                                        const std::vector<int>& at, int columns)
{
    // `at` holds one entry per grid place, row by row. For example, 12 entries and 4 columns give
    // 3 rows; with no columns there are no rows and every neighbour is null.
    const int rows = columns > 0 ? int(at.size()) / columns : 0;
    auto neighbour = [&](int r, int c) -> const Placed* {
        if (r < 0 || c < 0 || r >= rows || c >= columns)
            return nullptr;
        // A place no cell covers holds -1 and has no neighbour.
        const int index = at[size_t(r) * size_t(columns) + size_t(c)];
        return index < 0 ? nullptr : &cells[size_t(index)];
    };
    std::vector<Room> out;
    out.reserve(cells.size());
    for (const Placed& cell : cells) {
        // The cells above and to the left are looked up at the cell's own first row and column.
        // The cells below and to the right are looked up just past its span, so a spanning cell
        // compares with the neighbour at its first row or column only.
        const Placed* next[4] = {neighbour(cell.row - 1, cell.column), neighbour(cell.row, cell.column - 1),
                                 neighbour(cell.row + cell.rowSpan, cell.column),
                                 neighbour(cell.row, cell.column + cell.columnSpan)};
        Room room;
        for (int k = 0; k < 4; ++k) {
            // The neighbour's facing side is the opposite one. For example, for Top (0) that is
            // the cell above's Bottom (2); own width 1 and theirs 3 give a room of 1.5.
            const qreal theirs = next[k] ? next[k]->side[size_t((k + 2) % 4)].width : 0;
            room[size_t(k)] = qMax(cell.side[size_t(k)].width, theirs) / 2;
        }
        out.push_back(room);
    }
    return out;
}

void RtfCellBorders::apply(QTextFormat& format, const std::array<Edge, 4>& side, const Room& room,
                           qreal padding)
{
    // The room written by an earlier apply() is subtracted so that calling it again does not add
    // up. For example, padding 4 holding an old room of 1 plus a new room of 1.5 gives 4.5.
    const QMarginsF before = RtfCellBorders::room(format);
    const qreal had[4] = {before.top(), before.left(), before.bottom(), before.right()};
    for (int k = 0; k < 4; ++k) {
        // The style is always removed, so Qt never draws these lines; only width and brush remain
        // for the renderer and the writers.
        format.clearProperty(styleProperty[k]);
        const Edge& edge = side[size_t(k)];
        if (edge.width > 0) {
            format.setProperty(widthProperty[k], edge.width);
            format.setProperty(brushProperty[k], QBrush(edge.color));
        } else {
            format.clearProperty(widthProperty[k]);
            format.clearProperty(brushProperty[k]);
        }
        const qreal own =
            format.hasProperty(paddingProperty[k]) ? format.doubleProperty(paddingProperty[k]) : padding;
        format.setProperty(paddingProperty[k], own - had[k] + room[size_t(k)]);
    }
    // QMarginsF takes left, top, right, bottom, while Room is ordered Top, Left, Bottom, Right;
    // hence the indices 1, 0, 3, 2.
    format.setProperty(RtfTextFormat::BorderRoom,
                       QVariant::fromValue(QMarginsF(room[1], room[0], room[3], room[2])));
}

void RtfCellBorders::settle(QTextTable* table)
{
    if (!table)
        return;
    QTextTableFormat tableFormat = table->format();
    // a table border (a report's grid) is every cell's border on every side
    const qreal lines =
        tableFormat.borderStyle() != QTextFrameFormat::BorderStyle_None ? tableFormat.border() : 0;
    const QBrush linesBrush = tableFormat.borderBrush();
    const RtfTableGrid grid(*table);
    std::vector<Placed> cells;
    cells.reserve(grid.cells().size());
    for (const RtfTableGrid::Cell& place : grid.cells()) {
        const RtfCellBorders borders = of(place.format);
        Placed out{place.row, place.column, place.rowSpan, place.columnSpan, {}};
        std::copy(std::begin(borders.side), std::end(borders.side), out.side.begin());
        // The table's line fills only those sides that have no line of their own. A cell's own
        // line keeps its width and colour.
        if (lines > 0)
            for (Edge& edge : out.side)
                if (edge.width <= 0)
                    edge = {lines,
                            linesBrush.style() != Qt::NoBrush ? linesBrush.color() : QColor(Qt::black)};
        cells.push_back(out);
    }
    // The lookup grid that rooms() needs, filled row by row from the grid's cell indices.
    std::vector<int> at(size_t(grid.rows()) * size_t(grid.columns()));
    for (int r = 0; r < grid.rows(); ++r)
        for (int c = 0; c < grid.columns(); ++c)
            at[size_t(r) * size_t(grid.columns()) + size_t(c)] = grid.indexAt(r, c);
    const std::vector<Room> room = rooms(cells, at, grid.columns());
    for (size_t k = 0; k < cells.size(); ++k) {
        const RtfTableGrid::Cell& place = grid.cells()[k];
        QTextTableCellFormat format = place.format;
        // cells, room and grid.cells() share the same index k, so each format receives the sides
        // and room computed for its own place.
        apply(format, cells[k].side, room[k], tableFormat.cellPadding());
        table->cellAt(place.row, place.column).setFormat(format);
    }
    // The table's border has now been moved into the cells. Turning it off keeps Qt from drawing
    // it and keeps it from being counted twice.
    tableFormat.setBorderCollapse(false);
    tableFormat.setBorder(0);
    tableFormat.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    table->setFormat(tableFormat);
}

} // namespace richtext
