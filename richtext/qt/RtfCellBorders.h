#pragma once

#include <QColor>
#include <QMarginsF>
#include <array>
#include <vector>

class QTextFormat;
class QTextTable;

namespace richtext {

// The borders of a table's cells as word processors draw them: collapsed, every line centred on the edge
// between two cells, as wide as the wider of the two edges that meet there. RtfPagedLayout paints them;
// Qt draws none. A cell format keeps each side's width and brush in Qt's own properties (what the writers
// read) but no border style, which is what makes Qt draw a border and look up the cell's neighbours for
// every edge of every cell it paints (most of the time of a long table). The room the lines take is part
// of the cell's padding instead, kept apart so that the writers can take it off again.
class RtfCellBorders
{
public:
    enum Side
    {
        Top,
        Left,
        Bottom,
        Right,
    };
    struct Edge
    {
        qreal width = 0; // layout units; 0: no line
        QColor color = Qt::black;
    };

    // The sides of a cell format (a width of 0 where the side has no line).
    static RtfCellBorders of(const QTextFormat& cellFormat);
    // The part of a cell format's padding that makes room for its lines, per side.
    static QMarginsF room(const QTextFormat& cellFormat);

    // Turns the borders Qt would draw into ours for every cell of `table`, which its builder has filled:
    // each side given a border style keeps its width and brush, loses the style, and half of the wider of
    // it and the neighbour's opposite side joins the padding, as Qt's collapsed borders reserve it. The
    // table's own border, if any, becomes every cell's (a grid). Call it once per table.
    static void settle(QTextTable* table);

    // The same for a table being built, before its cells get their formats: `cells` are the cells with
    // their places and sides, `at` the index in `cells` of the cell that covers each place of the grid
    // (row by row, -1 for none). Returns each cell's room, per side.
    struct Placed
    {
        int row = 0;
        int column = 0;
        int rowSpan = 1;
        int columnSpan = 1;
        std::array<Edge, 4> side; // as RtfCellBorders::side
    };
    using Room = std::array<qreal, 4>;
    static std::vector<Room> rooms(const std::vector<Placed>& cells, const std::vector<int>& at, int columns);
    // Writes `borders` into a cell format as settle() leaves it: width and brush of each side with a line,
    // no border style, `room` added to the padding (in place of the room it held before; a side without
    // padding of its own starts from `padding`).
    static void apply(QTextFormat& cellFormat, const std::array<Edge, 4>& side, const Room& room,
                      qreal padding);

    Edge side[4];

    bool any() const
    {
        return side[0].width > 0 || side[1].width > 0 || side[2].width > 0 || side[3].width > 0;
    }
};

} // namespace richtext
