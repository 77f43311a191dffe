#include "RtfPagedLayout.h"

#include "RtfCellBorders.h"
#include "RtfTableGrid.h"
#include "RtfTextFormat.h"
#include "core/Error.h"
#include "richtext/RtfFieldInstruction.h"

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>

namespace richtext {

namespace {

using namespace RtfTextFormat;

enum class FieldKind
{
    Page,
    NumPages,
    SectionPages,
    Date,
};

struct PageField
{
    int position = 0;
    int length = 0;
    FieldKind kind = FieldKind::Page;
    QString instruction;
};

std::optional<FieldKind> fieldKind(const QString& instruction)
{
    const QString word = RtfFieldInstruction(instruction).type();
    if (word == QLatin1String("PAGE"))
        return FieldKind::Page;
    if (word == QLatin1String("NUMPAGES"))
        return FieldKind::NumPages;
    if (word == QLatin1String("SECTIONPAGES"))
        return FieldKind::SectionPages;
    if (word == QLatin1String("DATE"))
        return FieldKind::Date;
    return std::nullopt;
}

// The page and date fields of a document (the root frame and tables alike), from the end so that
// replacing one result leaves the positions of the others valid.
std::vector<PageField> pageFields(const QTextDocument& document)
{
    std::vector<PageField> out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString instruction = fragment.charFormat().stringProperty(FieldInstruction);
            if (instruction.isEmpty())
                continue;
            const std::optional<FieldKind> kind = fieldKind(instruction);
            if (!kind)
                continue;
            const int id = fragment.charFormat().intProperty(FieldId);
            // one field's result may be several fragments (a format change inside it)
            if (!out.empty() && out.back().position + out.back().length == fragment.position() && id != 0 &&
                out.back().kind == *kind && out.back().instruction == instruction) {
                out.back().length += fragment.length();
                continue;
            }
            out.push_back({fragment.position(), fragment.length(), *kind, instruction});
        }
    }
    std::reverse(out.begin(), out.end());
    return out;
}

// A date picture as word processors write it after \@ ("dd/MM/yyyy", "d MMMM yyyy", "HH:mm") in Qt's
// date-time format: the same letters but for the year and day in capitals and the AM/PM marker.
QString qtDateFormat(const QString& picture)
{
    QString out;
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture[i];
        if (c == QLatin1Char('\'')) {
            // quoted text is copied with its quotes, which Qt reads the same way
            const qsizetype close = picture.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype stop = close < 0 ? picture.size() : close + 1;
            out += picture.mid(i, stop - i);
            i = stop - 1;
        } else if (picture.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            out += picture[i].isUpper() ? QLatin1String("AP") : QLatin1String("ap");
            i += 4;
        } else if (c == QLatin1Char('Y')) {
            out += QLatin1Char('y');
        } else if (c == QLatin1Char('D')) {
            out += QLatin1Char('d');
        } else {
            out += c;
        }
    }
    return out;
}

QString dateResult(const QString& instruction, const QDateTime& now)
{
    static const QRegularExpression picture(QStringLiteral(R"re(\\@\s*(?:"([^"]*)"|(\S+)))re"));
    QString format = QStringLiteral("dd/MM/yyyy");
    if (const QRegularExpressionMatch m = picture.match(instruction); m.hasMatch()) {
        const QString given = m.captured(1).isNull() ? m.captured(2) : m.captured(1);
        if (!given.isEmpty())
            format = qtDateFormat(given);
    }
    return QLocale(QLocale::Italian, QLocale::Italy).toString(now, format);
}

// Replaces the results of `fields` (as pageFields() lists them) with what `result` says, keeping the
// format of each result's first character; results already right are left alone, so that a document whose
// fields did not change is not laid out again. True when something was replaced.
bool replaceResults(QTextDocument& document, const std::vector<PageField>& fields,
                    const std::function<QString(const PageField&)>& result, bool joinUndo)
{
    bool changed = false;
    QTextCursor cursor(&document);
    // The results are compared in the text as it was: the fields go from the end, so a replacement never
    // moves one still to come. A cursor placed outside an edit finds its line by walking the paragraph's
    // lines, which for thousands of fields in one paragraph costs the square of their number.
    const QString before = document.toRawText();
    for (const PageField& field : fields) {
        const QString text = result(field);
        if (QStringView(before).mid(field.position, field.length) == text)
            continue;
        if (!changed) {
            // the results follow the layout, not the user: they go with the user's last edit, so undoing it
            // restores the results that went with it instead of leaving a step of its own
            if (joinUndo)
                cursor.joinPreviousEditBlock();
            else
                cursor.beginEditBlock();
            changed = true;
        }
        cursor.setPosition(field.position);
        cursor.setPosition(field.position + field.length, QTextCursor::KeepAnchor);
        QTextCursor first(&document);
        first.setPosition(field.position + 1);
        cursor.insertText(text, first.charFormat());
    }
    if (changed)
        cursor.endEditBlock();
    return changed;
}

struct Rule
{
    qreal width = 0;
    QColor color;
    qreal space = 0;
    bool set = false;
};

Rule rule(const QTextBlockFormat& format, int widthProperty, int colorProperty, int spaceProperty)
{
    if (!format.hasProperty(widthProperty))
        return {};
    const QColor color = format.colorProperty(colorProperty);
    return {format.doubleProperty(widthProperty), color.isValid() ? color : QColor(Qt::black),
            format.doubleProperty(spaceProperty), true};
}

bool hasRules(const QTextBlockFormat& format)
{
    return format.hasProperty(BottomRuleWidth) || format.hasProperty(TopRuleWidth) ||
           format.hasProperty(LeftRuleWidth) || format.hasProperty(RightRuleWidth);
}

bool hasLeaders(const QTextBlockFormat& format)
{
    return !format.stringProperty(TabLeaders).trimmed().isEmpty();
}

// Where a table's rows and columns lie in the body, with the borders of its cells, measured once per
// layout: the paging cuts tables between rows with these, and the painting draws the borders from them.
struct TableBox
{
    struct Cell
    {
        int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
        RtfCellBorders borders;
        int first = 0, end = 0; // the positions of its text: from the first character to before the next cell
        QPointF origin;         // where its blocks' layout positions count from
        QBrush shading;
    };
    QTextTable* table = nullptr;
    // Painted by RtfPagedLayout itself when printing, cell by cell from what was measured: no nested table
    // and no list item in it. Qt's painting of a table searches the table's cells for every cell it paints,
    // which grows faster than the rows.
    bool ownPainting = false;
    QRectF frame;
    int headerRows = 0;
    bool kept = false;             // every paragraph of its rows but the last is kept with the next
    std::vector<qreal> rowTop;     // rows + 1 entries: the last is the foot of the last row
    std::vector<qreal> columnLeft; // columns + 1 entries
    std::vector<Cell> cells;       // in row order
    std::vector<int> at;           // rows x columns: the cell that covers the place
    qreal widest = 0;              // the widest border line

    int rows() const { return int(rowTop.size()) - 1; }
    int columns() const { return int(columnLeft.size()) - 1; }
    const Cell* cellAt(int row, int column) const
    {
        if (row < 0 || column < 0 || row >= rows() || column >= columns())
            return nullptr;
        const int index = at[size_t(row) * size_t(columns()) + size_t(column)];
        return index < 0 ? nullptr : &cells[size_t(index)];
    }
};

// One page: the slice of the body from `top` to `bottom`, under the heading rows of the table it continues
// (the body from repeatTop to repeatBottom, painted again at the page's top). The slack lets the border
// lines that straddle a cut between table rows show whole on both sides of it.
struct Page
{
    qreal top = 0;
    qreal bottom = 0;
    qreal repeatTop = 0;
    qreal repeatBottom = 0;
    qreal topSlack = 0;
    qreal bottomSlack = 0;
    qreal repeatSlack = 0;
    // how far the last line of the page before reaches into this one (a line of a fixed height taller
    // than its spacing): the text drawn starts that far down, so that the line is not drawn here again
    qreal reach = 0;
    // the paragraphs of the root frame cut at the page's top and at its foot (their positions; -1: none)
    int splitTop = -1;
    int splitFoot = -1;
    // the table row (index into tables, row) cut at the page's top and at its foot; -1: none
    std::pair<int, int> rowTop{-1, -1};
    std::pair<int, int> rowFoot{-1, -1};

    qreal repeatHeight() const { return repeatBottom - repeatTop; }
};

} // namespace

struct RtfPagedLayout::Private
{
    RtfRendering r;
    QRectF body; // see RtfRendering::bodyArea
    std::vector<Page> pages{Page{}};
    std::vector<TableBox> tables; // every table, nested ones too, in document order
    // What the pages show, from the last relayout(): for every page its section (index into sections()),
    // the number it shows; for every section its first page and its page count.
    std::vector<int> pageSection;
    std::vector<int> pageNumber;
    std::vector<int> sectionFirstPage;
    std::vector<int> sectionPages;
    // The page each header or footer's fields were last set for: they are rewritten for every page, which
    // lays out only these small documents again.
    QHash<const QTextDocument*, int> shownFor;
    // A rendering without sections is one section with header and footer on every page.
    std::vector<RtfSectionPages> single;
    // The blocks with paragraph rules or tab leaders, by the pages they lie on, so that painting a page looks
    // at its own only. Built by the first paint after the body, its layout or its pages changed (an editing
    // view paints between an edit and the relayout() that follows it).
    mutable std::vector<std::vector<QTextBlock>> decorated;
    mutable bool decoratedStale = true;
    QMetaObject::Connection contentsWatch;
    QMetaObject::Connection layoutWatch;

    ~Private()
    {
        QObject::disconnect(contentsWatch);
        QObject::disconnect(layoutWatch);
    }

    int pageCount() const { return int(pages.size()); }

    int pageOfY(qreal y) const
    {
        // the last page whose slice starts at or above y
        const auto it = std::upper_bound(pages.begin(), pages.end(), y,
                                         [](qreal value, const Page& page) { return value < page.top; });
        return qBound(0, int(it - pages.begin()) - 1, pageCount() - 1);
    }

    const std::vector<QTextBlock>& decoratedBlocks(int page) const
    {
        if (decoratedStale) {
            decorated.assign(size_t(pageCount()), {});
            QAbstractTextDocumentLayout* layout = r.body->documentLayout();
            for (QTextBlock block = r.body->begin(); block.isValid(); block = block.next()) {
                const QTextBlockFormat format = block.blockFormat();
                if (!hasRules(format) && !hasLeaders(format))
                    continue;
                const QRectF box = layout->blockBoundingRect(block);
                for (int p = pageOfY(box.top()); p <= pageOfY(box.bottom()); ++p)
                    decorated[size_t(p)].push_back(block);
                // a rule of a heading row shows again wherever the row is repeated
                for (int p = 0; p < pageCount(); ++p)
                    if (pages[size_t(p)].repeatHeight() > 0 && box.top() < pages[size_t(p)].repeatBottom &&
                        box.bottom() > pages[size_t(p)].repeatTop &&
                        (decorated[size_t(p)].empty() || decorated[size_t(p)].back() != block))
                        decorated[size_t(p)].push_back(block);
            }
            decoratedStale = false;
        }
        return decorated[size_t(qBound(0, page, int(decorated.size()) - 1))];
    }

    const std::vector<RtfSectionPages>& sections() const { return r.sections.empty() ? single : r.sections; }

    QString fieldResult(const PageField& field, int page) const
    {
        page = qBound(0, page, pageCount() - 1);
        switch (field.kind) {
        case FieldKind::Page:
            return QString::number(pageNumber[size_t(page)]);
        case FieldKind::NumPages:
            return QString::number(pageCount());
        case FieldKind::SectionPages:
            return QString::number(sectionPages[size_t(pageSection[size_t(page)])]);
        case FieldKind::Date:
            return dateResult(field.instruction, QDateTime::currentDateTime());
        }
        return {};
    }

    // Sets the fields of a header or footer for page `page` (0-based).
    void setSideFields(QTextDocument& document, int page)
    {
        const auto known = shownFor.constFind(&document);
        if (known != shownFor.constEnd() && *known == page)
            return;
        shownFor.insert(&document, page);
        replaceResults(
            document, pageFields(document), [&](const PageField& field) { return fieldResult(field, page); },
            false);
    }

    // Sets the fields of the body, each for the page its result lies on. True when a result changed.
    bool setBodyFields()
    {
        const std::vector<PageField> fields = pageFields(*r.body);
        if (fields.empty())
            return false;
        return replaceResults(
            *r.body, fields,
            [&](const PageField& field) {
                const QTextBlock block = r.body->findBlock(field.position);
                const QTextLayout* layout = block.layout();
                const QRectF box = r.body->documentLayout()->blockBoundingRect(block);
                qreal y = box.top();
                if (layout && layout->lineCount() > 0) {
                    const QTextLine line = layout->lineForTextPosition(field.position - block.position());
                    y += line.y() + line.height() / 2;
                }
                return fieldResult(field, pageOfY(y));
            },
            true);
    }

    // Which section every page belongs to (the one its top lies in), and the numbers the pages show.
    void numberPages()
    {
        const std::vector<RtfSectionPages>& all = sections();
        std::vector<qreal> starts{0};
        for (QTextBlock block = r.body->begin(); block.isValid() && starts.size() < all.size();
             block = block.next()) {
            if (!block.blockFormat().hasProperty(SectionDefinition))
                continue;
            // a section that starts with a table starts at the table's top, above its first cell's paragraph
            if (QTextTable* table = QTextCursor(block).currentTable()) {
                const auto box = std::find_if(tables.begin(), tables.end(), [&](const TableBox& measured) {
                    return measured.table == table;
                });
                starts.push_back(box != tables.end()
                                     ? box->frame.top()
                                     : r.body->documentLayout()->frameBoundingRect(table).top());
            } else
                starts.push_back(r.body->documentLayout()->blockBoundingRect(block).top());
        }
        const int count = pageCount();
        pageSection.assign(size_t(count), 0);
        pageNumber.assign(size_t(count), 1);
        sectionFirstPage.assign(all.size(), -1);
        sectionPages.assign(all.size(), 0);
        size_t section = 0;
        for (int page = 0; page < count; ++page) {
            // a section that starts the page (after its page break) has its top at or just below the page's
            while (section + 1 < starts.size() && starts[section + 1] <= pages[size_t(page)].top + 0.5)
                ++section;
            pageSection[size_t(page)] = int(section);
            ++sectionPages[section];
            const bool first = sectionFirstPage[section] < 0;
            if (first)
                sectionFirstPage[section] = page;
            const int restart = all[section].pageNumberStart;
            if (first && restart > 0)
                pageNumber[size_t(page)] = restart;
            else
                pageNumber[size_t(page)] = page == 0 ? 1 : pageNumber[size_t(page) - 1] + 1;
        }
        shownFor.clear();
        decoratedStale = true;
    }

    // The header (or footer) page `page` shows; null for none.
    QTextDocument* side(int page, bool header) const
    {
        const int section = pageSection[size_t(page)];
        const RtfSectionPages& pagesOf = sections()[size_t(section)];
        if (pagesOf.titlePage && sectionFirstPage[size_t(section)] == page)
            return header ? pagesOf.headerFirst : pagesOf.footerFirst;
        if (r.facingPages && pageNumber[size_t(page)] % 2 == 0)
            return header ? pagesOf.headerLeft : pagesOf.footerLeft;
        return header ? pagesOf.header : pagesOf.footer;
    }

    // ---- measuring

    static qreal padding(const QTextFormat& cell, int property, qreal table)
    {
        return cell.hasProperty(property) ? cell.doubleProperty(property) : table;
    }

    TableBox measure(QTextTable* table) const
    {
        QAbstractTextDocumentLayout* layout = r.body->documentLayout();
        TableBox box;
        box.table = table;
        const QTextTableFormat format = table->format();
        const int rows = table->rows();
        const int columns = table->columns();
        // Qt's rectangle of a table has the right size but stands where the first cell's text starts
        const QRectF reported = layout->frameBoundingRect(table);
        box.headerRows = qMax(0, qMin(format.headerRowCount(), rows - 1));
        constexpr qreal unset = std::numeric_limits<qreal>::max();
        box.rowTop.assign(size_t(rows) + 1, unset);
        box.columnLeft.assign(size_t(columns) + 1, unset);
        const RtfTableGrid grid(*table);
        std::vector<bool> rowFromTopCell(size_t(rows), false);
        for (const RtfTableGrid::Cell& place : grid.cells()) {
            TableBox::Cell out;
            out.row = place.row;
            out.column = place.column;
            out.rowSpan = place.rowSpan;
            out.columnSpan = place.columnSpan;
            out.borders = RtfCellBorders::of(place.format);
            for (const RtfCellBorders::Edge& edge : out.borders.side)
                box.widest = qMax(box.widest, edge.width);
            out.first = place.position;
            out.shading = place.format.background();
            box.cells.push_back(out);
            // The cell's content origin, less its padding, is the cell's corner. A cell aligned lower than
            // the top has its origin lower: the row's top is that of a cell aligned to the top, or else the
            // highest of its cells' corners. Asked of as few cells as it takes, as each answer searches the
            // table's cells.
            const QTextCharFormat::VerticalAlignment aligned = place.format.verticalAlignment();
            const bool topAligned =
                aligned == QTextCharFormat::AlignNormal || aligned == QTextCharFormat::AlignTop;
            const bool rowKnown = rowFromTopCell[size_t(place.row)];
            if (rowKnown && box.columnLeft[size_t(place.column)] != unset)
                continue;
            const QTextBlock first = r.body->findBlock(place.position);
            const QTextLayout* text = first.layout();
            if (!text)
                continue;
            const QPointF origin = layout->blockBoundingRect(first).topLeft() - text->position();
            const qreal top =
                origin.y() - padding(place.format, QTextFormat::TableCellTopPadding, format.cellPadding());
            const qreal left =
                origin.x() - padding(place.format, QTextFormat::TableCellLeftPadding, format.cellPadding());
            if (!rowKnown) {
                box.rowTop[size_t(place.row)] = topAligned ? top : qMin(box.rowTop[size_t(place.row)], top);
                rowFromTopCell[size_t(place.row)] = topAligned;
            }
            box.columnLeft[size_t(place.column)] = qMin(box.columnLeft[size_t(place.column)], left);
        }
        box.at.resize(size_t(rows) * size_t(columns));
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                box.at[size_t(row) * size_t(columns) + size_t(column)] = grid.indexAt(row, column);
        const qreal top = box.rowTop[0] != unset ? box.rowTop[0] - format.topMargin() : reported.top();
        const qreal left =
            box.columnLeft[0] != unset ? box.columnLeft[0] - format.leftMargin() : reported.left();
        box.frame = QRectF(QPointF(left, top), reported.size());
        box.rowTop[size_t(rows)] = box.frame.bottom() - format.bottomMargin();
        box.columnLeft[size_t(columns)] = box.frame.right() - format.rightMargin();
        // a row or column where no cell starts (all spanned over) takes the line after it
        for (int k = rows - 1; k >= 0; --k)
            box.rowTop[size_t(k)] = qMin(box.rowTop[size_t(k)], box.rowTop[size_t(k) + 1]);
        for (int k = columns - 1; k >= 0; --k)
            if (box.columnLeft[size_t(k)] == unset)
                box.columnLeft[size_t(k)] = box.columnLeft[size_t(k) + 1];
        // Each cell's text ends where the next one's starts (cells follow in document order, row by row);
        // its blocks count from the corner plus padding, lower where the text is aligned lower.
        {
            std::vector<size_t> byPosition(box.cells.size());
            for (size_t k = 0; k < byPosition.size(); ++k)
                byPosition[k] = k;
            std::sort(byPosition.begin(), byPosition.end(),
                      [&](size_t a, size_t b) { return box.cells[a].first < box.cells[b].first; });
            for (size_t k = 0; k < byPosition.size(); ++k)
                box.cells[byPosition[k]].end = k + 1 < byPosition.size() ? box.cells[byPosition[k + 1]].first
                                                                         : table->lastPosition() + 1;
        }
        bool listed = false;
        for (size_t k = 0; k < box.cells.size(); ++k) {
            TableBox::Cell& cell = box.cells[k];
            const QTextTableCellFormat& cellFormat = grid.cells()[k].format;
            const QTextCharFormat::VerticalAlignment aligned = cellFormat.verticalAlignment();
            if (aligned == QTextCharFormat::AlignNormal || aligned == QTextCharFormat::AlignTop) {
                cell.origin =
                    QPointF(box.columnLeft[size_t(cell.column)] +
                                padding(cellFormat, QTextFormat::TableCellLeftPadding, format.cellPadding()),
                            box.rowTop[size_t(cell.row)] +
                                padding(cellFormat, QTextFormat::TableCellTopPadding, format.cellPadding()));
            } else {
                const QTextBlock first = r.body->findBlock(cell.first);
                if (const QTextLayout* text = first.layout())
                    cell.origin = layout->blockBoundingRect(first).topLeft() - text->position();
            }
        }
        // blocks told apart by handle: a block's position, like the table's end, is a search each time
        const QTextBlock after = r.body->findBlock(table->lastPosition() + 1);
        for (QTextBlock b = r.body->findBlock(table->firstPosition()); b.isValid() && b != after;
             b = b.next())
            if (b.blockFormat().objectIndex() >= 0) {
                listed = true;
                break;
            }
        box.ownPainting = table->childFrames().isEmpty() && !listed;
        // kept whole: every paragraph of its rows but the last kept with the next (a signature block)
        if (rows >= 2) {
            const int lastRow = table->cellAt(rows - 1, 0).firstPosition();
            box.kept = true;
            for (QTextBlock b = r.body->findBlock(table->firstPosition());
                 b.isValid() && b.position() < lastRow; b = b.next())
                if (!b.blockFormat().boolProperty(KeepWithNext)) {
                    box.kept = false;
                    break;
                }
        }
        return box;
    }

    void measureTables(QTextFrame* frame)
    {
        for (QTextFrame* child : frame->childFrames()) {
            if (auto* table = qobject_cast<QTextTable*>(child))
                tables.push_back(measure(table));
            measureTables(child);
        }
    }

    // ---- paging

    // One thing of the body's flow for the paging: a paragraph or a table of the root frame.
    struct Item
    {
        QTextBlock block;
        const TableBox* table = nullptr;
        qreal top = 0;    // where a page that starts with it starts (a paragraph's top margin included)
        qreal bottom = 0; // where its text or its last row ends
        bool breakBefore = false;
        bool breakAfter = false;
        bool keepWithNext = false;
    };

    std::vector<Item> flow() const
    {
        QAbstractTextDocumentLayout* layout = r.body->documentLayout();
        std::vector<Item> items;
        std::unordered_map<const QTextTable*, const TableBox*> byTable;
        for (const TableBox& box : tables)
            byTable.emplace(box.table, &box);
        qreal end = 0;
        for (QTextFrame::iterator it = r.body->rootFrame()->begin(); !it.atEnd(); ++it) {
            Item item;
            if (QTextFrame* frame = it.currentFrame()) {
                const auto found = byTable.find(qobject_cast<QTextTable*>(frame));
                QRectF box = layout->frameBoundingRect(frame);
                if (found != byTable.end()) {
                    item.table = found->second;
                    box = item.table->frame;
                }
                item.top = box.top();
                item.bottom = box.bottom();
                const QTextFrameFormat format = frame->frameFormat();
                item.breakBefore = format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
                item.breakAfter = format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter;
            } else {
                item.block = it.currentBlock();
                const QTextLayout* text = item.block.layout();
                const QRectF box = layout->blockBoundingRect(item.block);
                const QTextBlockFormat format = item.block.blockFormat();
                item.top = qMax(end, box.top() - qMax<qreal>(0, format.topMargin()));
                item.bottom = box.top();
                if (text && text->lineCount() > 0) {
                    const QTextLine last = text->lineAt(text->lineCount() - 1);
                    item.bottom = box.top() + last.y() + last.height();
                }
                item.breakBefore = format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
                item.breakAfter = format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter;
                item.keepWithNext = format.boolProperty(KeepWithNext);
            }
            end = qMax(end, item.bottom);
            items.push_back(item);
        }
        return items;
    }

    // Where line `k` of a block ends, from the block's top: where the next line starts (a line of a fixed
    // height reaches into the next one), the last one at its own foot.
    static qreal lineFoot(const QTextLayout& text, int k)
    {
        return k + 1 < text.lineCount() ? text.lineAt(k + 1).y()
                                        : text.lineAt(k).y() + text.lineAt(k).height();
    }

    // The highest place at or above `limit`, and below `above`, where a row that does not fit on a page
    // can be cut without cutting a line of any of its cells; `limit` itself when there is none.
    qreal cutInRow(const TableBox& box, int row, qreal above, qreal limit, qreal* reach) const
    {
        QAbstractTextDocumentLayout* layout = r.body->documentLayout();
        std::vector<std::pair<qreal, qreal>> lines;
        std::vector<qreal> natural; // where each line's own height ends
        for (int column = 0; column < box.columns(); ++column) {
            const TableBox::Cell* cell = box.cellAt(row, column);
            if (!cell || cell->column != column)
                continue;
            const QTextTableCell qcell = box.table->cellAt(cell->row, cell->column);
            for (QTextBlock b = r.body->findBlock(qcell.firstPosition());
                 b.isValid() && b.position() < qcell.lastPosition() + 1; b = b.next()) {
                const QTextLayout* text = b.layout();
                const qreal top = layout->blockBoundingRect(b).top();
                for (int i = 0; text && i < text->lineCount(); ++i) {
                    lines.emplace_back(top + text->lineAt(i).y(), top + lineFoot(*text, i));
                    natural.push_back(top + text->lineAt(i).y() + text->lineAt(i).height());
                }
            }
        }
        qreal best = limit;
        bool found = false;
        for (const auto& [top, bottom] : lines) {
            if (top <= above || top > limit || (found && top <= best))
                continue;
            bool clean = true;
            for (const auto& [otherTop, otherBottom] : lines)
                if (otherTop < top - 0.01 && otherBottom > top + 0.01) {
                    clean = false;
                    break;
                }
            if (clean) {
                best = top;
                found = true;
            }
        }
        *reach = 0;
        for (size_t k = 0; k < lines.size(); ++k)
            if (lines[k].first < best)
                *reach = qMax(*reach, natural[k] - best);
        return best;
    }

    // Cuts the flow into pages: each paragraph and table row is measured once, in Qt's layout of the body
    // as one long page, and goes on the page where it fits. A paragraph is cut between lines (leaving two
    // lines at least on either side under widow control, none under keep-together unless longer than a
    // page); a table between rows, repeating its heading rows at the top of every page it continues on,
    // or inside a row taller than a page between lines. A page break, a paragraph kept with the next one
    // that would end a page apart from it, or a table kept whole that would not fit starts a new page.
    void paginate()
    {
        tables.clear();
        measureTables(r.body->rootFrame());
        const std::vector<Item> items = flow();
        const qreal height = body.height();
        pages.clear();
        // no room for the body at all (a header or footer as tall as the paper): one page holds it all
        if (height <= 0) {
            pages.push_back(Page{0, qMax<qreal>(0, r.body->documentLayout()->documentSize().height())});
            return;
        }
        Page page;
        int onPage = 0; // the things of the flow on the page so far
        // Starts a new page at `y`; nothing when the page would be left empty, but for a forced break after
        // something of no height (the empty paragraph before a section that starts with a table).
        auto cut = [&](qreal y, bool forced = false) {
            if (y <= page.top + 0.01 && !(forced && onPage > 0 && y >= page.top))
                return false;
            onPage = 0;
            page.bottom = y;
            pages.push_back(page);
            page = Page{};
            page.top = y;
            return true;
        };
        auto limit = [&] { return page.top + height - page.repeatHeight(); };
        size_t i = 0;
        // the first paragraph of the run of paragraphs kept with the next that leads to item i
        auto runStart = [&](size_t index) {
            size_t start = index;
            while (start > 0 && items[start - 1].keepWithNext && !items[start - 1].breakAfter &&
                   !items[start].breakBefore)
                --start;
            return start;
        };
        // moves item i, with the run kept with it, to a new page; false when it already starts its page
        // (or the run does), and the item stays. `resume` is where the walk goes on.
        auto moveToNextPage = [&](size_t& resume) {
            const size_t start = runStart(i);
            if (start < i && cut(items[start].top)) {
                resume = start;
                return true;
            }
            resume = i;
            return cut(items[i].top);
        };
        while (i < items.size()) {
            const Item& item = items[i];
            if (item.breakBefore || (i > 0 && items[i - 1].breakAfter))
                cut(item.top, true);
            ++onPage;
            size_t resume = i;
            if (item.table) {
                const TableBox& box = *item.table;
                const int rows = box.rows();
                const int heading = box.headerRows;
                const qreal slack = box.widest / 2 + 0.5;
                // the heading rows and the first row start together, or the table moves
                const qreal firstFoot = box.rowTop[size_t(qMin(heading + 1, rows))];
                const bool whole = box.kept && item.bottom - item.top <= height;
                if ((whole ? item.bottom : firstFoot) > limit() && moveToNextPage(resume)) {
                    i = resume;
                    continue;
                }
                for (int row = heading; row < rows;) {
                    const qreal rowTop = box.rowTop[size_t(row)];
                    const qreal rowFoot = box.rowTop[size_t(row) + 1];
                    if (rowFoot <= limit()) {
                        ++row;
                        continue;
                    }
                    const qreal repeat = heading > 0 ? box.rowTop[size_t(heading)] - box.rowTop[0] : 0;
                    qreal at = rowTop;
                    // a row taller than a page, or one the page starts with, is cut between its lines
                    qreal reach = 0;
                    if (rowFoot - rowTop > height - repeat || rowTop <= page.top + 0.01)
                        at = cutInRow(box, row, page.top, limit(), &reach);
                    if (at <= page.top + 0.01)
                        at = limit();
                    page.bottomSlack = at == rowTop ? slack : 0;
                    if (!cut(at))
                        break;
                    page.topSlack = at == rowTop ? slack : 0;
                    page.reach = reach;
                    if (at != rowTop) {
                        const std::pair<int, int> split{int(&box - tables.data()), row};
                        pages.back().rowFoot = split;
                        page.rowTop = split;
                    }
                    if (heading > 0) {
                        page.repeatTop = box.rowTop[0];
                        page.repeatBottom = box.rowTop[size_t(heading)];
                        page.repeatSlack = slack;
                    }
                    if (at != rowTop && rowFoot <= limit())
                        ++row;
                }
                ++i;
                continue;
            }
            const QTextBlockFormat format = item.block.blockFormat();
            const QTextLayout* text = item.block.layout();
            const int lines = text ? text->lineCount() : 0;
            if (lines == 0 || item.bottom <= limit()) {
                ++i;
                continue;
            }
            const qreal origin = r.body->documentLayout()->blockBoundingRect(item.block).top();
            auto lineTop = [&](int k) { return origin + text->lineAt(k).y(); };
            auto lineFoot = [&](int k) { return origin + Private::lineFoot(*text, k); };
            const bool widows = format.boolProperty(WidowControl) && lines >= 2;
            const bool together = format.boolProperty(KeepTogether) && item.bottom - lineTop(0) <= height;
            int first = 0; // the first line of the paragraph on the current page
            bool moved = false;
            while (first < lines && lineFoot(lines - 1) > limit()) {
                int fits = first;
                while (fits < lines && lineFoot(fits) <= limit())
                    ++fits;
                const int onThisPage = fits - first;
                if (first == 0 && (onThisPage == 0 || together || (widows && onThisPage == 1))) {
                    if (moveToNextPage(resume)) {
                        moved = true;
                        break;
                    }
                    if (onThisPage == 0) {
                        // a line taller than the page: it stays, and what follows goes on
                        fits = 1;
                    }
                }
                // a widow: the line before the last goes over with it, unless that leaves an orphan
                if (widows && fits == lines - 1 && lineFoot(lines - 1) - lineTop(fits) <= height) {
                    if (fits - first >= 3 || (first > 0 && fits - first >= 2))
                        --fits;
                    else if (first == 0 && moveToNextPage(resume)) {
                        moved = true;
                        break;
                    }
                }
                if (fits <= first || fits >= lines || !cut(lineTop(fits)))
                    break;
                page.reach =
                    qMax<qreal>(0, lineTop(fits - 1) + text->lineAt(fits - 1).height() - lineTop(fits));
                pages.back().splitFoot = item.block.position();
                page.splitTop = item.block.position();
                first = fits;
            }
            if (moved) {
                i = resume;
                continue;
            }
            ++i;
        }
        page.bottom = qMax(page.top, r.body->documentLayout()->documentSize().height());
        pages.push_back(page);
    }

    // ---- painting

    // The borders of the cells of `box` that lie between `from` and `to` of the body. A line between two
    // cells is drawn once, by the cell below or to the right, as wide as the wider of their two sides; a
    // row that starts at `to` shows its top line only (the foot of the row above it), as the rows that
    // end at `from` show nothing (their foot is the top line of the first row here).
    void paintBorders(QPainter& painter, const TableBox& box, qreal from, qreal to) const
    {
        if (box.widest <= 0 || box.frame.bottom() < from - box.widest || box.frame.top() > to + box.widest)
            return;
        const auto& top = box.rowTop;
        const auto& left = box.columnLeft;
        const int rows = box.rows();
        const int columns = box.columns();
        int firstRow = int(std::upper_bound(top.begin(), top.end(), from + 0.01) - top.begin()) - 1;
        firstRow = qBound(0, firstRow, rows - 1);
        auto wider = [](const RtfCellBorders::Edge& a, const RtfCellBorders::Edge& b) {
            return b.width > a.width ? b : a;
        };
        auto horizontal = [&](const RtfCellBorders::Edge& edge, qreal x0, qreal x1, qreal y) {
            if (edge.width > 0)
                painter.fillRect(
                    QRectF(x0 - edge.width / 2, y - edge.width / 2, x1 - x0 + edge.width, edge.width),
                    edge.color);
        };
        auto vertical = [&](const RtfCellBorders::Edge& edge, qreal x, qreal y0, qreal y1) {
            if (edge.width > 0)
                painter.fillRect(
                    QRectF(x - edge.width / 2, y0 - edge.width / 2, edge.width, y1 - y0 + edge.width),
                    edge.color);
        };
        for (int row = firstRow; row < rows && top[size_t(row)] < to + box.widest; ++row) {
            const bool onlyTop = top[size_t(row)] >= to - 0.01;
            for (int column = 0; column < columns; ++column) {
                const TableBox::Cell* cell = box.cellAt(row, column);
                // a cell is drawn from its first place; one spanning down into this slice from above, from
                // the slice's first row
                if (!cell || cell->column != column || (cell->row != row && row != firstRow))
                    continue;
                const RtfCellBorders::Edge* side = cell->borders.side;
                const int lastRow = cell->row + cell->rowSpan;
                const int lastColumn = cell->column + cell->columnSpan;
                const qreal y0 = top[size_t(cell->row)];
                const qreal y1 = top[size_t(qMin(lastRow, rows))];
                if (cell->row == row) {
                    for (int k = cell->column; k < lastColumn && k < columns; ++k) {
                        const TableBox::Cell* above = box.cellAt(row - 1, k);
                        horizontal(above ? wider(side[RtfCellBorders::Top],
                                                 above->borders.side[RtfCellBorders::Bottom])
                                         : side[RtfCellBorders::Top],
                                   left[size_t(k)], left[size_t(k) + 1], y0);
                    }
                }
                if (onlyTop)
                    continue;
                if (lastRow >= rows)
                    horizontal(side[RtfCellBorders::Bottom], left[size_t(cell->column)],
                               left[size_t(qMin(lastColumn, columns))], y1);
                for (int k = qMax(cell->row, row); k < lastRow && k < rows; ++k) {
                    const TableBox::Cell* before = box.cellAt(k, column - 1);
                    vertical(before ? wider(side[RtfCellBorders::Left],
                                            before->borders.side[RtfCellBorders::Right])
                                    : side[RtfCellBorders::Left],
                             left[size_t(column)], top[size_t(k)], top[size_t(k) + 1]);
                    if (lastColumn >= columns || !box.cellAt(k, lastColumn))
                        vertical(side[RtfCellBorders::Right], left[size_t(qMin(lastColumn, columns))],
                                 top[size_t(k)], top[size_t(k) + 1]);
                }
            }
        }
    }

    // Paints the body from `from` to `to` with `from` at page y `at`; `slackTop` and `slackBottom` widen
    // the slice for the border lines that straddle its ends.
    // The lines of `block` whose tops lie between `from` and `to`, with the paragraph's shading behind them.
    void paintLines(QPainter& painter, const QTextBlock& block, qreal from, qreal to,
                    const QColor& text) const
    {
        paintLines(painter, block, r.body->documentLayout()->blockBoundingRect(block), from, to, text);
    }

    // The same for a block whose rectangle is known (`box`, in body coordinates).
    void paintLines(QPainter& painter, const QTextBlock& block, const QRectF& box, qreal from, qreal to,
                    const QColor& text) const
    {
        const QTextLayout* layout = block.layout();
        if (!layout)
            return;
        const QPointF origin = box.topLeft() - layout->position();
        qreal first = to, last = from;
        std::vector<int> shown;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const qreal y = box.top() + line.y();
            if (y < from - 0.01 || y >= to - 0.01)
                continue;
            shown.push_back(i);
            first = qMin(first, y);
            last = qMax(last, box.top() + lineFoot(*layout, i));
        }
        if (shown.empty())
            return;
        const QBrush shading = block.blockFormat().background();
        if (shading.style() != Qt::NoBrush)
            painter.fillRect(QRectF(box.left(), first, box.width(), last - first), shading);
        painter.save();
        painter.setPen(text);
        for (const int i : shown)
            layout->lineAt(i).draw(&painter, origin + layout->position());
        painter.restore();
    }

    // One cell of `box` between `from` and `to`: its shading, and the lines of its paragraphs that start
    // there (every line, for `whole`: a line of an exact height may start above the row's top). A table
    // painted by us places its blocks from the measured origin; another asks Qt, as its cells may hold
    // nested tables.
    void paintCell(QPainter& painter, const TableBox& box, const TableBox::Cell& cell, qreal from, qreal to,
                   bool whole, const QColor& text) const
    {
        const qreal y0 = qMax(from, box.rowTop[size_t(cell.row)]);
        const qreal y1 = qMin(to, box.rowTop[size_t(qMin(cell.row + cell.rowSpan, box.rows()))]);
        if (y1 <= y0)
            return;
        if (cell.shading.style() != Qt::NoBrush) {
            const qreal x0 = box.columnLeft[size_t(cell.column)];
            const qreal x1 = box.columnLeft[size_t(qMin(cell.column + cell.columnSpan, box.columns()))];
            painter.fillRect(QRectF(x0, y0, x1 - x0, y1 - y0), cell.shading);
        }
        const qreal linesFrom = whole ? -std::numeric_limits<qreal>::max() : from;
        const qreal linesTo = whole ? std::numeric_limits<qreal>::max() : to;
        for (QTextBlock b = r.body->findBlock(cell.first); b.isValid() && b.position() < cell.end;
             b = b.next()) {
            const QTextLayout* layout = b.layout();
            if (!layout)
                continue;
            if (box.ownPainting)
                paintLines(painter, b,
                           QRectF(cell.origin + layout->position(), layout->boundingRect().size()), linesFrom,
                           linesTo, text);
            else
                paintLines(painter, b, linesFrom, linesTo, text);
        }
    }

    // The cells of row `row` of `box` between `from` and `to` (a row cut at a slice's end).
    void paintRowCells(QPainter& painter, const TableBox& box, int row, qreal from, qreal to,
                       const QColor& text) const
    {
        for (int column = 0; column < box.columns(); ++column)
            if (const TableBox::Cell* cell = box.cellAt(row, column); cell && cell->column == column)
                paintCell(painter, box, *cell, from, to, false, text);
    }

    // Every cell of `box` with text between `from` and `to`, once each, from what measure() recorded (no
    // search of the table's cells).
    void paintTableCells(QPainter& painter, const TableBox& box, qreal from, qreal to,
                         const QColor& text) const
    {
        const auto firstRow =
            std::upper_bound(box.rowTop.begin(), box.rowTop.end(), from) - box.rowTop.begin() - 1;
        const int top = int(qMax<qsizetype>(0, firstRow));
        // a cell merged down from a row above shows on this page too
        int start = top;
        for (int column = 0; column < box.columns(); ++column)
            if (const TableBox::Cell* cell = box.cellAt(top, column))
                start = qMin(start, cell->row);
        auto cell = std::lower_bound(box.cells.begin(), box.cells.end(), start,
                                     [](const TableBox::Cell& c, int row) { return c.row < row; });
        for (; cell != box.cells.end() && box.rowTop[size_t(cell->row)] < to; ++cell) {
            const bool whole = box.rowTop[size_t(cell->row)] >= from - 0.01 &&
                               box.rowTop[size_t(qMin(cell->row + cell->rowSpan, box.rows()))] <= to + 0.01;
            paintCell(painter, box, *cell, from, to, whole, text);
        }
    }

    // Paints the slice of the body that `slice` holds (from its top to its bottom) with its top at page y
    // `at`, for page `page`.
    void paintSlice(QPainter& painter, int page, const Page& slice, qreal at,
                    const QAbstractTextDocumentLayout::PaintContext* editing) const
    {
        const qreal from = slice.top;
        const qreal to = slice.bottom;
        const qreal slackTop = slice.topSlack;
        const qreal slackBottom = slice.bottomSlack;
        const qreal reach = slice.reach;
        const int splitTop = slice.splitTop;
        const int splitFoot = slice.splitFoot;
        const std::pair<int, int> rowCutTop = slice.rowTop;
        const std::pair<int, int> rowCutFoot = slice.rowFoot;
        const QSizeF paper = r.page.paperSize();
        painter.save();
        painter.translate(body.left(), at - from);
        painter.setClipRect(
            QRectF(-body.left(), from - slackTop, paper.width(), to - from + slackTop + slackBottom));
        QAbstractTextDocumentLayout::PaintContext context;
        if (editing)
            context = *editing;
        else
            context.palette.setColor(QPalette::Text, Qt::black);
        // Lines are skipped by the layout when outside this rectangle; kept a hair inside the slice so that
        // a line of the slice before or after, which may touch its end, is not drawn (clipped, but still in
        // a PDF's text) here too.
        const qreal inset = qMin<qreal>(1.5, (to - from) / 4);
        qreal top = from + qMax(inset, qMin(2 * reach + 0.5, (to - from) / 2));
        qreal bottom = to - inset;
        // Qt draws every line of a paragraph it draws: those of a paragraph cut at the slice's ends that
        // lie on the page before or after are clipped away on paper but stay in a PDF's text. On paper they
        // are drawn here line by line; an editing view leaves them to Qt (its selections and caret).
        std::vector<QTextBlock> cut;
        if (!editing)
            for (const int position : {splitTop, splitFoot}) {
                if (position < 0 || (position == splitFoot && splitFoot == splitTop))
                    continue;
                const QTextBlock block = r.body->findBlock(position);
                const QTextLayout* text = block.layout();
                if (!block.isValid() || !text || QTextCursor(block).currentFrame() != r.body->rootFrame())
                    continue;
                // a list item whose first line is here keeps Qt's marker: Qt draws it whole
                if (const QTextObject* list = r.body->objectForFormat(block.blockFormat());
                    position == splitFoot && list &&
                    list->format().toListFormat().style() != QTextListFormat::ListStyleUndefined)
                    continue;
                const QRectF box = r.body->documentLayout()->blockBoundingRect(block);
                if (position == splitTop)
                    top = qMax(top, box.bottom() + 0.01);
                else
                    bottom = qMin(bottom, box.top() - 0.01);
                cut.push_back(block);
            }
        // so are the cells of a table row cut at the slice's ends, with their shading
        std::vector<const TableBox*> rowBoxes;
        std::vector<int> rowIndexes;
        if (!editing)
            for (int end = 0; end < 2; ++end) {
                const std::pair<int, int> split = end == 0 ? rowCutTop : rowCutFoot;
                if (split.first < 0 || split.first >= int(tables.size()) || (end == 1 && split == rowCutTop))
                    continue;
                const TableBox& box = tables[size_t(split.first)];
                if (split.second >= box.rows() || box.ownPainting)
                    continue;
                if (end == 0)
                    top = qMax(top, box.rowTop[size_t(split.second) + 1] + 0.01);
                else
                    bottom = qMin(bottom, box.rowTop[size_t(split.second)] - 0.01);
                rowBoxes.push_back(&box);
                rowIndexes.push_back(split.second);
            }
        // Qt draws what lies between the tables painted here, if anything
        std::vector<const TableBox*> own;
        if (!editing)
            for (const TableBox& box : tables)
                if (box.ownPainting && box.frame.bottom() > from && box.frame.top() < to)
                    own.push_back(&box);
        for (qreal y = top; y < bottom;) {
            qreal past = y; // the foot of an own table that covers y
            for (const TableBox* box : own)
                if (box->frame.top() <= y && y < box->frame.bottom())
                    past = qMax(past, box->frame.bottom());
            if (past > y) {
                y = past;
                continue;
            }
            qreal end = bottom;
            for (const TableBox* box : own)
                if (box->frame.top() > y)
                    end = qMin(end, box->frame.top());
            context.clip = QRectF(-body.left(), y, paper.width(), end - y);
            r.body->documentLayout()->draw(&painter, context);
            y = end;
        }
        for (const TableBox* box : own)
            paintTableCells(painter, *box, from, to, context.palette.color(QPalette::Text));
        for (const QTextBlock& block : cut)
            paintLines(painter, block, from, to, context.palette.color(QPalette::Text));
        for (size_t k = 0; k < rowBoxes.size(); ++k)
            paintRowCells(painter, *rowBoxes[k], rowIndexes[k], from, to,
                          context.palette.color(QPalette::Text));
        for (const TableBox& box : tables)
            paintBorders(painter, box, from, to);
        const QRectF visible(-body.left(), from, paper.width(), to - from);
        paintRules(painter, page, visible);
        paintTabLeaders(painter, page, visible);
        painter.restore();
    }

    // The rules around paragraphs: the box sides span from the top rule (or the text's top) to the
    // bottom rule (or the text's bottom).
    void paintRules(QPainter& painter, int page, const QRectF& visible) const
    {
        QAbstractTextDocumentLayout* layout = r.body->documentLayout();
        auto line = [&](const Rule& rule, QPointF from, QPointF to) {
            QPen pen(rule.color);
            pen.setWidthF(qMax<qreal>(rule.width, 0.5));
            pen.setCapStyle(Qt::SquareCap);
            painter.setPen(pen);
            painter.drawLine(from, to);
        };
        for (const QTextBlock& block : decoratedBlocks(page)) {
            const QTextBlockFormat format = block.blockFormat();
            const Rule bottom = rule(format, BottomRuleWidth, BottomRuleColor, BottomRuleSpace);
            const Rule top = rule(format, TopRuleWidth, TopRuleColor, TopRuleSpace);
            const Rule left = rule(format, LeftRuleWidth, LeftRuleColor, LeftRuleSpace);
            const Rule right = rule(format, RightRuleWidth, RightRuleColor, RightRuleSpace);
            if (!bottom.set && !top.set && !left.set && !right.set)
                continue;
            const QRectF box = layout->blockBoundingRect(block);
            if (!box.intersects(visible))
                continue;
            const QTextLayout* text = block.layout();
            const qreal textTop = box.top() + (text && text->lineCount() > 0 ? text->lineAt(0).y() : 0);
            // the block's bounding rectangle is that of its lines, without the margins
            qreal textBottom = box.bottom();
            if (text && text->lineCount() > 0) {
                const QTextLine last = text->lineAt(text->lineCount() - 1);
                textBottom = box.top() + last.y() + last.height();
            }
            const qreal x0 = box.left() + format.leftMargin();
            const qreal x1 = r.body->pageSize().width() - format.rightMargin();
            const qreal yTop = top.set ? textTop - top.space - top.width / 2 : textTop;
            const qreal yBottom = bottom.set ? textBottom + bottom.space + bottom.width / 2 : textBottom;
            const qreal xLeft = left.set ? x0 - left.space - left.width / 2 : x0;
            const qreal xRight = right.set ? x1 + right.space + right.width / 2 : x1;
            if (bottom.set) {
                // the bottom rule alone keeps the flat ends it always had
                QPen pen(bottom.color);
                pen.setWidthF(qMax<qreal>(bottom.width, 0.5));
                pen.setCapStyle(Qt::FlatCap);
                painter.setPen(pen);
                painter.drawLine(QPointF(left.set ? xLeft : x0, yBottom),
                                 QPointF(right.set ? xRight : x1, yBottom));
            }
            if (top.set)
                line(top, QPointF(xLeft, yTop), QPointF(xRight, yTop));
            if (left.set)
                line(left, QPointF(xLeft, yTop), QPointF(xLeft, yBottom));
            if (right.set)
                line(right, QPointF(xRight, yTop), QPointF(xRight, yBottom));
        }
    }

    // Leaders in the space of the tabs that end on a stop with one, in the tab's own font and colour.
    void paintTabLeaders(QPainter& painter, int page, const QRectF& visible) const
    {
        QAbstractTextDocumentLayout* layout = r.body->documentLayout();
        for (const QTextBlock& block : decoratedBlocks(page)) {
            const QTextBlockFormat format = block.blockFormat();
            const QString leaders = format.stringProperty(TabLeaders);
            if (leaders.trimmed().isEmpty())
                continue;
            const QRectF box = layout->blockBoundingRect(block);
            if (!box.intersects(visible))
                continue;
            const QTextLayout* text = block.layout();
            const QList<QTextOption::Tab> stops = format.tabPositions();
            const QString content = block.text();
            for (int i = content.indexOf(QLatin1Char('\t')); i >= 0;
                 i = content.indexOf(QLatin1Char('\t'), i + 1)) {
                const QTextLine line = text->lineForTextPosition(i);
                if (!line.isValid())
                    continue;
                const qreal from = line.cursorToX(i);
                const qreal to = line.cursorToX(i + 1);
                if (to - from < 1)
                    continue;
                // the stop the tab ends on; stops are measured from the paragraph's left margin
                int stop = -1;
                for (int k = 0; k < stops.size() && k < leaders.size(); ++k)
                    if (qAbs(stops[k].position + format.leftMargin() - to) < 0.75)
                        stop = k;
                if (stop < 0 || leaders[stop] == QLatin1Char(' '))
                    continue;
                QTextCursor at(block);
                at.setPosition(block.position() + i + 1);
                const QTextCharFormat charFormat = at.charFormat();
                const QFont font = charFormat.font();
                const QColor color = charFormat.foreground().style() != Qt::NoBrush
                                         ? charFormat.foreground().color()
                                         : QColor(Qt::black);
                const qreal baseline = box.top() + line.y() + line.ascent();
                const qreal left = box.left() + from;
                const qreal right = box.left() + to;
                paintLeader(painter, leaders[stop], font, color, left, right, baseline);
            }
        }
    }

    static void paintLeader(QPainter& painter, QChar leader, const QFont& font, const QColor& color,
                            qreal left, qreal right, qreal baseline)
    {
        const QFontMetricsF metrics(font, painter.device());
        if (leader == QLatin1Char('_') || leader == QLatin1Char('=')) {
            QPen pen(color);
            pen.setWidthF(leader == QLatin1Char('=') ? qMax<qreal>(1.5, metrics.lineWidth() * 2)
                                                     : qMax<qreal>(0.75, metrics.lineWidth()));
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            const qreal y = baseline + metrics.underlinePos();
            painter.drawLine(QPointF(left, y), QPointF(right, y));
            return;
        }
        // repeated characters on a grid of their own width, so that the leaders of a table of contents line
        // up from one line to the next; a gap is kept on either side
        const QString glyph(leader);
        const qreal step = metrics.horizontalAdvance(glyph);
        if (step <= 0)
            return;
        const qreal gap = step / 2;
        const qreal start = std::ceil((left + gap) / step) * step;
        const int count = int(std::floor((right - gap - start) / step));
        if (count <= 0)
            return;
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(QPointF(start, baseline), glyph.repeated(count));
    }
};

RtfPagedLayout::RtfPagedLayout(RtfRendering rendering) : d(std::make_unique<Private>())
{
    d->r = std::move(rendering);
    if (!d->r.body)
        d->r.body = std::make_unique<QTextDocument>();
    if (!d->r.header)
        d->r.header = std::make_unique<QTextDocument>();
    if (!d->r.footer)
        d->r.footer = std::make_unique<QTextDocument>();
    d->single.push_back({false, 0, d->r.header.get(), d->r.footer.get(), d->r.header.get(), d->r.footer.get(),
                         d->r.header.get(), d->r.footer.get()});
    // the first results of the page fields are no edit to undo (switching undo off clears only an empty
    // history)
    const bool undo = d->r.body->isUndoRedoEnabled();
    d->r.body->setUndoRedoEnabled(false);
    relayout();
    d->r.body->setUndoRedoEnabled(undo);
    Private* p = d.get();
    d->contentsWatch =
        QObject::connect(d->r.body.get(), &QTextDocument::contentsChange, [p] { p->decoratedStale = true; });
    d->layoutWatch = QObject::connect(d->r.body->documentLayout(), &QAbstractTextDocumentLayout::update,
                                      [p] { p->decoratedStale = true; });
}

RtfPagedLayout::~RtfPagedLayout() = default;

QTextDocument* RtfPagedLayout::body() const
{
    return d->r.body.get();
}

QTextDocument* RtfPagedLayout::header() const
{
    return d->r.header.get();
}

QTextDocument* RtfPagedLayout::footer() const
{
    return d->r.footer.get();
}

const RtfPageSetup& RtfPagedLayout::pageSetup() const
{
    return d->r.page;
}

int RtfPagedLayout::pageCount() const
{
    return d->pageCount();
}

QSizeF RtfPagedLayout::pageSize() const
{
    return d->r.page.paperSize();
}

void RtfPagedLayout::relayout()
{
    d->body = d->r.bodyArea();
    // Qt lays the body out as one long page, the width of the body area; the pages are cut from it here.
    // Setting the size lays it out again from the top, so a body of the right width keeps its layout.
    const QSizeF continuous(d->body.width(), -1);
    if (d->r.body->pageSize() != continuous)
        d->r.body->setPageSize(continuous);
    d->paginate();
    d->numberPages();
    // Page fields in the body (a cover that says how many pages follow, a line that says which page it is
    // on) show their values; results that change the layout again are settled by a second pass at most.
    for (int pass = 0; pass < 2 && d->setBodyFields(); ++pass) {
        d->paginate();
        d->numberPages();
    }
}

QRectF RtfPagedLayout::bodyArea() const
{
    return d->body;
}

int RtfPagedLayout::pageOfBody(qreal bodyY) const
{
    return d->pageOfY(bodyY);
}

qreal RtfPagedLayout::sliceTop(int index) const
{
    return d->pages[size_t(qBound(0, index, d->pageCount() - 1))].top;
}

QPointF RtfPagedLayout::bodyToPage(QPointF bodyPoint, int* page) const
{
    const int index = pageOfBody(bodyPoint.y());
    if (page)
        *page = index;
    const Page& slice = d->pages[size_t(index)];
    return {bodyPoint.x() + d->body.left(), bodyPoint.y() - slice.top + d->body.top() + slice.repeatHeight()};
}

QPointF RtfPagedLayout::pageToBody(int index, QPointF pagePoint) const
{
    const Page& slice = d->pages[size_t(qBound(0, index, d->pageCount() - 1))];
    const qreal down = pagePoint.y() - d->body.top();
    // the heading rows repeated at the page's top are the table's own
    if (slice.repeatHeight() > 0 && down >= 0 && down < slice.repeatHeight())
        return {pagePoint.x() - d->body.left(), slice.repeatTop + down};
    return {pagePoint.x() - d->body.left(), slice.top + down - slice.repeatHeight()};
}

void RtfPagedLayout::paintPage(QPainter& painter, int index, qreal scale,
                               const QAbstractTextDocumentLayout::PaintContext* editing) const
{
    const RtfPageSetup& page = d->r.page;
    const QRectF body = d->body;
    painter.save();
    painter.scale(scale, scale);
    painter.fillRect(QRectF(QPointF(0, 0), page.paperSize()), Qt::white);

    const int shown = qBound(0, index, d->pageCount() - 1);
    const Page& slice = d->pages[size_t(shown)];
    qreal at = body.top();
    if (slice.repeatHeight() > 0) {
        // the heading rows, as a slice of their own
        Page heading;
        heading.top = slice.repeatTop;
        heading.bottom = slice.repeatBottom;
        heading.topSlack = heading.bottomSlack = slice.repeatSlack;
        d->paintSlice(painter, shown, heading, at, editing);
        at += slice.repeatHeight();
    }
    d->paintSlice(painter, shown, slice, at, editing);

    auto side = [&](QTextDocument* document, bool top) {
        if (!document || document->isEmpty())
            return;
        d->setSideFields(*document, shown);
        const qreal height = document->size().height();
        const qreal y = top ? RtfPageSetup::toUnits(page.headerY)
                            : page.paperSize().height() - RtfPageSetup::toUnits(page.footerY) - height;
        painter.save();
        painter.translate(body.left(), y);
        QAbstractTextDocumentLayout::PaintContext sideContext;
        sideContext.palette.setColor(QPalette::Text, Qt::black);
        // Only what lies on the paper is drawn: a header or footer taller than the page (a layout repeating a
        // field thousands of times) would otherwise shape and draw every line of it on every page painted.
        // A header or footer too tall for the room the body leaves it (see RtfRendering::bodyArea) is cut
        // where the body starts or ends rather than printed over it.
        const QRectF room =
            top ? QRectF(0, -y, body.width(), body.top())
                : QRectF(0, body.bottom() - y, body.width(), page.paperSize().height() - body.bottom());
        sideContext.clip = QRectF(0, 0, body.width(), height).intersected(room);
        painter.setClipRect(room, Qt::IntersectClip);
        document->documentLayout()->draw(&painter, sideContext);
        painter.restore();
    };
    side(d->side(shown, true), true);
    side(d->side(shown, false), false);
    painter.restore();
}

void RtfPagedLayout::print(QPagedPaintDevice& device, const QPageRanges& pages) const
{
    std::vector<int> printed;
    for (int i = 0; i < d->pageCount(); ++i)
        if (pages.isEmpty() || pages.contains(i + 1))
            printed.push_back(i);
    if (printed.empty())
        throw core::Error(QStringLiteral("Nessuna delle pagine scelte (%1) è nel documento, che ne ha %2.")
                              .arg(pages.toString())
                              .arg(d->pageCount()));
    const RtfPageSetup& page = d->r.page;
    const QPageSize size(QSizeF(page.paperWidth / 20.0, page.paperHeight / 20.0), QPageSize::Point, QString(),
                         QPageSize::ExactMatch);
    device.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    QPainter painter;
    if (!painter.begin(&device))
        throw core::Error(QStringLiteral("Impossibile iniziare la stampa del documento."));
    const qreal scale = device.logicalDpiX() / 96.0;
    // A printer that refuses zero margins puts the origin at its printable area: pages still go where the
    // paper's corner is (a full-page printer reports its whole page as paint rectangle).
    const QRect paintRect = device.pageLayout().paintRectPixels(device.logicalDpiX());
    painter.translate(-paintRect.topLeft());
    for (const int i : printed) {
        if (i != printed.front() && !device.newPage())
            throw core::Error(QStringLiteral("Impossibile aggiungere la pagina %1 alla stampa.").arg(i + 1));
        paintPage(painter, i, scale);
    }
    if (!painter.end())
        throw core::Error(QStringLiteral("La stampa del documento non è riuscita."));
}

} // namespace richtext
