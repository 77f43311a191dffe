#include "RtfQtTableBuilder.h"

#include "RtfCellBorders.h"

#include "RtfPageSetup.h"
#include "RtfQtFormats.h"
#include "RtfTextFormat.h"
#include "richtext/RtfWalker.h"

#include <QTextCursor>
#include <QTextTable>
#include <algorithm>

namespace richtext {

namespace {

qreal units(int twips)
{
    return RtfPageSetup::toUnits(twips);
}

} // namespace

struct RtfQtTableBuilder::Table
{
    std::vector<Row> rows;
};

struct RtfQtTableBuilder::Block
{
    RtfQtBuilder::Paragraph paragraph;
    std::unique_ptr<Table> table; // a nested table instead of a paragraph
};

struct RtfQtTableBuilder::Cell
{
    std::vector<Block> blocks;
    bool empty() const { return blocks.empty(); }
};

struct RtfQtTableBuilder::Row
{
    // shared with the rows before it that have the same one: the rows of a long table usually do
    std::shared_ptr<const RtfRowDefinition> definition;
    std::vector<Cell> cells;
};

struct RtfQtTableBuilder::Level
{
    Cell cell;               // the cell being read
    std::vector<Cell> cells; // the cells of the row being read
    Table table;             // the rows read so far
    RtfRowDefinition last;   // the definition of the last row, for a row left without its end
};

RtfQtTableBuilder::RtfQtTableBuilder(RtfQtBuilder& owner, const RtfHeader& header)
    : m_owner(owner), m_header(header)
{
}

RtfQtTableBuilder::~RtfQtTableBuilder() = default;

RtfQtTableBuilder::Level& RtfQtTableBuilder::level(int depth)
{
    depth = qBound(1, depth, RtfWalker::kMaxTableDepth);
    while (int(m_levels.size()) <= depth)
        m_levels.push_back(std::make_unique<Level>());
    return *m_levels[size_t(depth)];
}

bool RtfQtTableBuilder::isOpen() const
{
    if (m_levels.size() < 2)
        return false;
    for (size_t d = 1; d < m_levels.size(); ++d) {
        const Level& l = *m_levels[d];
        if (!l.cell.empty() || !l.cells.empty() || !l.table.rows.empty())
            return true;
    }
    return false;
}

// A nested table ends where text of a shallower depth goes on: it becomes a block of its parent's cell.
void RtfQtTableBuilder::closeDeeper(int depth)
{
    for (int d = int(m_levels.size()) - 1; d > depth; --d) {
        Level& l = *m_levels[size_t(d)];
        if (!l.cell.empty() || !l.cells.empty())
            endRow(d, l.last);
        Level& parent = level(d - 1);
        if (!l.table.rows.empty()) {
            Block block;
            block.table = std::make_unique<Table>(std::move(l.table));
            parent.cell.blocks.push_back(std::move(block));
        }
        l.table = Table();
    }
}

void RtfQtTableBuilder::addParagraph(int depth, RtfQtBuilder::Paragraph paragraph)
{
    closeDeeper(depth);
    level(depth).cell.blocks.push_back({std::move(paragraph), nullptr});
}

void RtfQtTableBuilder::endCell(int depth, RtfQtBuilder::Paragraph paragraph)
{
    addParagraph(depth, std::move(paragraph));
    Level& l = level(depth);
    l.cells.push_back(std::move(l.cell));
    l.cell = Cell();
}

void RtfQtTableBuilder::endRow(int depth, const RtfRowDefinition& definition)
{
    closeDeeper(depth);
    Level& l = level(depth);
    if (!l.cell.empty()) {
        l.cells.push_back(std::move(l.cell));
        l.cell = Cell();
    }
    l.last = definition;
    if (l.cells.empty())
        return;
    std::shared_ptr<const RtfRowDefinition> shared =
        !l.table.rows.empty() && *l.table.rows.back().definition == definition
            ? l.table.rows.back().definition
            : std::make_shared<const RtfRowDefinition>(definition);
    l.table.rows.push_back({std::move(shared), std::move(l.cells)});
    l.cells.clear();
}

RtfQtTableBuilder::Grid RtfQtTableBuilder::grid(const std::vector<const RtfRowDefinition*>& rows,
                                                const std::vector<int>& cellCounts, int snap)
{
    Grid g;
    // every row's boundaries, the extra cells of a row without enough \cellx an inch wide each
    std::vector<std::vector<int>> edges(rows.size());
    std::vector<int> all;
    for (size_t r = 0; r < rows.size(); ++r) {
        const RtfRowDefinition& def = *rows[r];
        int left = def.left;
        edges[r].push_back(left);
        for (int c = 0; c < cellCounts[r]; ++c) {
            int right = size_t(c) < def.cells.size() ? def.cells[size_t(c)].right : left + 1440;
            right = qMax(right, left + 1); // boundaries only go right
            edges[r].push_back(right);
            left = right;
        }
        all.insert(all.end(), edges[r].begin(), edges[r].end());
    }
    std::sort(all.begin(), all.end());
    for (const int x : all) {
        if (g.boundaries.empty() || x - g.boundaries.back() >= snap)
            g.boundaries.push_back(x);
    }
    const auto columnAt = [&g](int x) {
        // the nearest boundary
        const auto it = std::lower_bound(g.boundaries.begin(), g.boundaries.end(), x);
        if (it == g.boundaries.end())
            return int(g.boundaries.size()) - 1;
        if (it != g.boundaries.begin() && x - *(it - 1) < *it - x)
            return int(it - g.boundaries.begin()) - 1;
        return int(it - g.boundaries.begin());
    };
    // Every cell takes at least one column of its own, after the cells before it in its row: a row whose
    // boundaries come closer than the snap, or go back, gets columns added at the right rather than cells
    // that overlap or fall outside the table.
    g.places.resize(rows.size());
    int needed = 1;
    for (size_t r = 0; r < rows.size(); ++r) {
        int next = 0;
        for (size_t c = 0; c + 1 < edges[r].size(); ++c) {
            const int from = qMax(next, columnAt(edges[r][c]));
            const int to = qMax(from + 1, columnAt(edges[r][c + 1]));
            g.places[r].push_back({from, to - from});
            next = to;
        }
        needed = qMax(needed, next);
    }
    while (int(g.boundaries.size()) - 1 < needed)
        g.boundaries.push_back(g.boundaries.back() + snap);
    return g;
}

QTextTable* RtfQtTableBuilder::insert(QTextCursor& cursor, const QTextTableFormat& base)
{
    if (!isOpen())
        return nullptr;
    closeDeeper(1);
    Level& top = level(1);
    if (!top.cell.empty() || !top.cells.empty())
        endRow(1, top.last);
    Table table = std::move(top.table);
    top = Level();
    if (table.rows.empty())
        return nullptr;
    return insertTable(cursor, table, base);
}

QTextTable* RtfQtTableBuilder::insertTable(QTextCursor& cursor, Table& table, QTextTableFormat format)
{
    std::vector<const RtfRowDefinition*> definitions;
    std::vector<int> counts;
    for (const Row& row : table.rows) {
        definitions.push_back(row.definition.get());
        counts.push_back(int(row.cells.size()));
    }
    const Grid g = grid(definitions, counts);
    const int columns = qMax(1, int(g.boundaries.size()) - 1);
    const int rows = int(table.rows.size());

    // no border of Qt's: the cells' lines are drawn by RtfPagedLayout
    format.setBorderCollapse(false);
    format.setBorder(0);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    format.setCellSpacing(0);
    format.setCellPadding(0);
    format.setMargin(0);
    format.setLeftMargin(units(qMax(g.boundaries.front(), 0)));
    format.setAlignment(Qt::AlignLeft);
    QList<QTextLength> widths;
    for (int c = 0; c < columns; ++c) {
        const int w = size_t(c + 1) < g.boundaries.size()
                          ? g.boundaries[size_t(c + 1)] - g.boundaries[size_t(c)]
                          : 1440;
        widths.append(QTextLength(QTextLength::FixedLength, units(qMax(w, 30))));
    }
    format.setColumnWidthConstraints(widths);
    int headerRows = 0;
    while (headerRows < rows && table.rows[size_t(headerRows)].definition->header)
        ++headerRows;
    format.setHeaderRowCount(headerRows);
    QTextTable* qtable = cursor.insertTable(rows, columns, format);

    // Where each cell goes: its row and column span once merges are applied. A cell merged into the one
    // before it (across or down) gives its columns or its row to that cell and shows nothing itself.
    struct Anchor
    {
        int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
        Cell* cell = nullptr;
        const RtfCellDefinition* definition = nullptr;
        const RtfRowDefinition* rowDefinition = nullptr;
    };
    std::vector<Anchor> anchors;
    std::vector<int> anchorAt(size_t(rows) * size_t(columns), -1);
    for (int r = 0; r < rows; ++r) {
        Row& row = table.rows[size_t(r)];
        int previous = -1;
        for (size_t c = 0; c < row.cells.size() && c < g.places[size_t(r)].size(); ++c) {
            const Grid::Place place = g.places[size_t(r)][c];
            static const RtfCellDefinition plain;
            const RtfCellDefinition& def =
                c < row.definition->cells.size() ? row.definition->cells[c] : plain;
            if (def.horizontal == RtfCellDefinition::Continue && previous >= 0 &&
                anchors[size_t(previous)].row == r) {
                Anchor& a = anchors[size_t(previous)];
                a.columnSpan = place.column + place.span - a.column;
                for (int k = place.column; k < place.column + place.span; ++k)
                    anchorAt[size_t(r * columns + k)] = previous;
                continue;
            }
            if (def.verticalMerge == RtfCellDefinition::Continue && r > 0) {
                const int above = anchorAt[size_t((r - 1) * columns + place.column)];
                // only a cell of the same columns continues the one above; anything else stands apart
                if (above >= 0 && anchors[size_t(above)].column == place.column &&
                    anchors[size_t(above)].columnSpan == place.span &&
                    anchors[size_t(above)].row + anchors[size_t(above)].rowSpan == r) {
                    Anchor& a = anchors[size_t(above)];
                    a.rowSpan = r - a.row + 1;
                    for (int k = a.column; k < a.column + a.columnSpan; ++k)
                        anchorAt[size_t(r * columns + k)] = above;
                    previous = above;
                    continue;
                }
            }
            Anchor a;
            a.row = r;
            a.column = place.column;
            a.columnSpan = place.span;
            a.cell = &row.cells[c];
            a.definition = &def;
            a.rowDefinition = row.definition.get();
            anchors.push_back(a);
            previous = int(anchors.size()) - 1;
            for (int k = place.column; k < place.column + place.span; ++k)
                anchorAt[size_t(r * columns + k)] = previous;
        }
    }

    // The sides first: the room a cell's lines take depends on its neighbours' lines too.
    std::vector<RtfCellBorders::Placed> placed;
    placed.reserve(anchors.size());
    for (const Anchor& a : anchors) {
        const RtfCellDefinition& cd = *a.definition;
        const RtfRowDefinition& def = *a.rowDefinition;
        RtfBorder sides[4];
        for (int k = 0; k < 4; ++k)
            sides[k] = cd.borders[k].isSet() ? cd.borders[k] : def.borders[k];
        if (!sides[0].isSet() && a.row > 0 && def.borders[RtfRowDefinition::InnerHorizontal].isSet())
            sides[0] = def.borders[RtfRowDefinition::InnerHorizontal];
        if (!sides[1].isSet() && a.column > 0 && def.borders[RtfRowDefinition::InnerVertical].isSet())
            sides[1] = def.borders[RtfRowDefinition::InnerVertical];
        RtfCellBorders::Placed cell{a.row, a.column, a.rowSpan, a.columnSpan, {}};
        for (int k = 0; k < 4; ++k) {
            const RtfBorder& b = sides[k];
            if (!b.isSet())
                continue;
            const QColor c = RtfQtFormats::color(m_header, b.color);
            cell.side[size_t(k)] = {qMax<qreal>(units(b.width > 0 ? b.width : 15), 0.75),
                                    c.isValid() ? c : QColor(Qt::black)};
        }
        placed.push_back(cell);
    }
    const std::vector<RtfCellBorders::Room> rooms = RtfCellBorders::rooms(placed, anchorAt, columns);

    for (size_t i = 0; i < anchors.size(); ++i) {
        const Anchor& a = anchors[i];
        QTextTableCell cell = qtable->cellAt(a.row, a.column);
        const RtfCellDefinition& cd = *a.definition;
        const RtfRowDefinition& def = *a.rowDefinition;
        QTextTableCellFormat cellFormat;
        const qreal pad = units(def.gap);
        cellFormat.setLeftPadding(pad);
        cellFormat.setRightPadding(pad);
        if (const QColor fill = RtfQtFormats::shadingColor(m_header, cd.shading); fill.isValid())
            cellFormat.setBackground(fill);
        cellFormat.setVerticalAlignment(cd.vertical == Qt::AlignVCenter  ? QTextCharFormat::AlignMiddle
                                        : cd.vertical == Qt::AlignBottom ? QTextCharFormat::AlignBottom
                                                                         : QTextCharFormat::AlignTop);
        fillCell(cell.firstCursorPosition(), *a.cell);
        // Qt drops the space before a cell's first paragraph and after its last, where word processors keep
        // it (the room to sign above a line): it becomes the cell's padding. The paragraphs keep theirs, for
        // the writer.
        cellFormat.setTopPadding(cell.firstCursorPosition().blockFormat().topMargin());
        cellFormat.setBottomPadding(cell.lastCursorPosition().blockFormat().bottomMargin());
        // Our lines, never Qt's (see RtfCellBorders), with their room in the padding: one format per cell,
        // set once, after the text (the first paragraph's mark format is the cell's own format).
        RtfCellBorders::apply(cellFormat, placed[i].side, rooms[i], 0);
        cell.setFormat(cellFormat);
    }
    // Merged last: the spans live in the format of the cell's first block, which filling the cell sets.
    // The cells a merge covers are empty, so no text moves.
    for (const Anchor& a : anchors) {
        if (a.rowSpan > 1 || a.columnSpan > 1)
            qtable->mergeCells(a.row, a.column, a.rowSpan, a.columnSpan);
    }
    return qtable;
}

void RtfQtTableBuilder::fillCell(QTextCursor cursor, Cell& cell)
{
    bool reuse = true;
    qreal previousBottom = 0;
    for (Block& block : cell.blocks) {
        if (block.table) {
            QTextTable* nested = insertTable(cursor, *block.table, QTextTableFormat());
            cursor = nested->lastCursorPosition();
            cursor.movePosition(QTextCursor::NextBlock);
            reuse = true; // the block Qt keeps after a table takes the next paragraph
            previousBottom = 0;
            continue;
        }
        RtfQtBuilder::Paragraph& p = block.paragraph;
        if (!reuse)
            RtfQtBuilder::addSpaceAfter(p.block, previousBottom);
        previousBottom = p.block.bottomMargin();
        m_owner.writeParagraph(cursor, p, reuse);
        reuse = false;
    }
}

} // namespace richtext
