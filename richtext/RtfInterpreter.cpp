/*
 * Runs an RtfWalker over the body and acts as its sink: the walker reports text, paragraph and row
 * marks, fields and bookmarks, and these callbacks turn them into an RtfContent. Bookmarks get
 * their start, end and terminating paragraph mark; fields get their result text and format; with
 * Collect::Everything, paragraphs, cells, rows and tables are also built. Text collects in
 * m_paragraphText until a paragraph mark. Finished paragraphs go into m_cellParagraphs until
 * \cell, cells into m_rowCells until the outer \row, and rows into m_table until closeTable.
 * m_content counts non-formatting content so that a bookmark can tell whether it enclosed
 * anything.
 */
#include "RtfInterpreter.h"

#include "RtfNode.h"
#include "RtfWalker.h"

namespace richtext {

struct RtfInterpreter::FieldCapture
{
    size_t index = 0;
    bool inResult = false;
};

// The header is read once here; charFormat takes font names from it and endRow takes shading
// colours from it.
RtfInterpreter::RtfInterpreter(const RtfNode* root) : m_root(root), m_header(RtfHeader::read(root)) {}

RtfInterpreter::~RtfInterpreter() = default;

RtfContent RtfInterpreter::run(Collect what, QStringView stopAt)
{
    m_out = RtfContent();
    // Without a root nothing is walked and the result is empty.
    if (!m_root)
        return m_out;
    m_collect = what;
    m_stopAt = stopAt.toString();
    m_stopped = false;
    m_openBookmarks.clear();
    m_awaitingTerminator.clear();
    m_fieldStack.clear();
    RtfWalker walker(m_root, m_header);
    // The walker lives only during run(). charFormat, paragraphMark and endRow read its state
    // through m_walker, so they work only from inside sink callbacks.
    m_walker = &walker;
    walker.walkBody(*this);

    // A last paragraph that has text but no mark is still emitted, as if it ended with \par and
    // had no mark node.
    if (m_collect == Collect::Everything && !m_paragraphText.isEmpty())
        paragraphMark(RtfWord::par, nullptr);
    // Flushes a table that runs to the end of the body.
    closeTable();
    m_walker = nullptr;
    return std::move(m_out);
}

void RtfInterpreter::bookmark(const RtfNode* group, const QString& name, bool start)
{
    if (start) {
        RtfContent::Bookmark bookmark;
        bookmark.name = name;
        bookmark.start = group;
        bookmark.contentAtStart = m_content;
        // The index is queued so that the next paragraph mark becomes this bookmark's terminator.
        m_awaitingTerminator.push_back(m_out.bookmarks.size());
        m_openBookmarks[bookmark.name].push_back(m_out.bookmarks.size());
        // A bookmark that opens inside a table before anything of that table is collected names
        // the table; closeTable hands the name over.
        if (m_walker->paragraph().inTable && m_table.rows.isEmpty() && m_rowCells.isEmpty() &&
            m_cellParagraphs.isEmpty() && m_tableName.isEmpty())
            m_tableName = bookmark.name;
        m_out.bookmarks.push_back(std::move(bookmark));
        return;
    }
    // The earliest start of that name still open; looked up by name, so that many marks stay linear.
    const auto open = m_openBookmarks.find(name);
    // An end with no open start of that name is ignored. Starts of one name pair with ends in
    // order: starts a, a and then an end a closes the first.
    if (open != m_openBookmarks.end() && !open->empty()) {
        RtfContent::Bookmark& bookmark = m_out.bookmarks[open->front()];
        open->pop_front();
        bookmark.end = group;
        // Emptiness compares the counter at the start and at the end, so only a difference in the
        // count matters, not its value.
        bookmark.empty = m_content == bookmark.contentAtStart;
    }
}

void RtfInterpreter::fieldStart(const RtfNode* group, const QString& instruction)
{
    RtfContent::Field record;
    record.group = group;
    record.instruction = instruction;
    // The stack mirrors field nesting. fieldResult and fieldEnd use back(), so they require a
    // matching fieldStart first.
    m_fieldStack.push_back({m_out.fields.size(), false});
    m_out.fields.push_back(std::move(record));
}

void RtfInterpreter::fieldResult(bool entering)
{
    m_fieldStack.back().inResult = entering;
    RtfContent::Field& field = m_out.fields[m_fieldStack.back().index];
    // A result that held no text still gets a format: the one in effect when it closes.
    if (!entering && !field.formatFound) {
        field.format = charFormat();
        field.formatFound = true;
    }
}

void RtfInterpreter::fieldEnd(const RtfNode*)
{
    m_fieldStack.pop_back();
}

RtfCharFormat RtfInterpreter::charFormat() const
{
    const RtfCharState& s = m_walker->character();
    RtfCharFormat format;
    format.fontName = m_header.fontName(s.font);
    format.halfPoints = s.halfPoints;
    format.bold = s.bold;
    format.italic = s.italic;
    format.underline = s.underline;
    format.isProtected = s.isProtected;
    format.hidden = s.hidden;
    return format;
}

void RtfInterpreter::text(QStringView text, bool)
{
    // Each character counts as content; a paragraph mark adds one more in paragraphMark.
    m_content += quint64(text.size());
    if (m_collect == Collect::Everything) {
        // The paragraph's format is the one at its first text.
        if (!m_paragraphFormat)
            m_paragraphFormat = charFormat();
        for (const QChar c : text)
            m_paragraphText.append(c == QChar(0x2028) ? QChar(u'\n') : c);
    }
    // Innermost field first. An outer result holds every inner one, so once a result is full the outer ones
    // are too: nested fields around a long text cost a bounded amount, not depth times the text.
    for (auto it = m_fieldStack.rbegin(); it != m_fieldStack.rend(); ++it) {
        if (!it->inResult)
            continue;
        RtfContent::Field& field = m_out.fields[it->index];
        if (field.result.size() >= RtfContent::kMaxResultLength)
            break;
        if (!field.formatFound) {
            field.format = charFormat();
            field.formatFound = true;
        }
        // Only what fits is appended. If a result is 3 characters short of kMaxResultLength and 5
        // arrive, the first 3 are taken.
        const qsizetype room = RtfContent::kMaxResultLength - field.result.size();
        for (const QChar c : text.first(qMin(room, text.size())))
            field.result.append(c == QChar(0x2028) ? QChar(u'\n') : c);
    }
}

void RtfInterpreter::paragraphEnd(RtfWord mark, const RtfNode* node)
{
    paragraphMark(mark, node);
}

void RtfInterpreter::rowEnd(const RtfNode* node, int depth)
{
    // Only an outer row ends a table row. A nested row only counts as content, and its cells' text
    // stays in the outer cell.
    if (depth == 1)
        paragraphMark(RtfWord::row, node);
    else
        ++m_content;
}

void RtfInterpreter::paragraphMark(RtfWord kind, const RtfNode* node)
{
    ++m_content;
    const RtfParaState& s = m_walker->paragraph();
    const bool cellMark = kind == RtfWord::cell || kind == RtfWord::nestcell;
    // Cell and row marks count as table marks even when the paragraph state does not say \intbl.
    const bool inTable = s.inTable || cellMark || kind == RtfWord::row;
    // Every bookmark started since the previous mark ends its paragraph here. It records this
    // mark's node, indent and the section's text width.
    for (const size_t index : m_awaitingTerminator) {
        RtfContent::Bookmark& bookmark = m_out.bookmarks[index];
        bookmark.terminator = node;
        bookmark.terminatorInTable = inTable;
        bookmark.leftIndent = s.leftIndent;
        bookmark.textWidth = m_walker->section().textWidth();
        // Reaching the end of the paragraph of a bookmark named stopAt makes stopped() true, and
        // the walker stops there.
        m_stopped = m_stopped || (!m_stopAt.isEmpty() && bookmark.name == m_stopAt);
    }
    m_awaitingTerminator.clear();
    // Row marks add no line break to field results; paragraph and cell marks do.
    if (kind != RtfWord::row) {
        for (auto it = m_fieldStack.rbegin(); it != m_fieldStack.rend(); ++it) {
            if (!it->inResult)
                continue;
            QString& result = m_out.fields[it->index].result;
            if (result.size() >= RtfContent::kMaxResultLength)
                break;
            result.append(QLatin1Char('\n'));
        }
    }
    if (m_collect != Collect::Everything)
        return;
    // A row mark closes the row and adds no paragraph.
    if (kind == RtfWord::row) {
        endRow();
        return;
    }

    RtfParagraph paragraph;
    paragraph.text = std::move(m_paragraphText);
    m_paragraphText = QString();
    // An empty paragraph takes the format in effect at its mark.
    paragraph.format = m_paragraphFormat.value_or(charFormat());
    m_paragraphFormat.reset();
    paragraph.inList = s.listOverride > 0 || s.oldNumbering;
    paragraph.listOverride = s.listOverride;
    paragraph.listLevel = s.listLevel;
    paragraph.inTable = inTable;
    paragraph.style = s.style;
    paragraph.alignment = s.alignment;
    paragraph.leftIndent = s.leftIndent;
    paragraph.firstLineIndent = s.firstIndent;

    if (paragraph.inTable) {
        // A cell's format comes from its first non-empty paragraph, or from its last paragraph
        // when all are empty.
        if (!m_cellFormat && !paragraph.text.isEmpty())
            m_cellFormat = paragraph.format;
        m_cellParagraphs.append(paragraph.text);
        // Only \cell closes a cell. Paragraphs ended by \nestcell keep accumulating, which is how
        // nested tables flatten into the outer cell.
        if (kind == RtfWord::cell) {
            RtfTable::Cell cell;
            cell.text = m_cellParagraphs.join(QLatin1Char('\n'));
            cell.format = m_cellFormat.value_or(paragraph.format);
            // Top is provisional; endRow replaces the vertical part with the cell definition's.
            cell.alignment = paragraph.alignment | Qt::AlignTop;
            m_rowCells.append(cell);
            m_cellParagraphs.clear();
            m_cellFormat.reset();
        }
    } else {
        closeTable();
    }
    // A section break also ends the table, even when the paragraph was in one.
    if (kind == RtfWord::sect)
        closeTable();
    // Table paragraphs are kept in paragraphs too, with inTable set.
    m_out.paragraphs.append(std::move(paragraph));
}

void RtfInterpreter::endRow()
{
    // The geometry comes from the outermost row's definition.
    const RtfRowDefinition& definition = m_walker->row(1);
    RtfTable::Row row;
    row.isHeader = definition.header;
    // Each cell runs from the previous cell's right edge to its own. With left 0 and rights 2000
    // and 4000, the cells span 0–2000 and 2000–4000.
    int left = definition.left;
    for (qsizetype index = 0; index < m_rowCells.size(); ++index) {
        RtfTable::Cell& cell = m_rowCells[index];
        // Cells beyond the defined ones keep their text but get no edges, borders or shading.
        if (size_t(index) >= definition.cells.size())
            continue;
        const RtfCellDefinition& def = definition.cells[size_t(index)];
        cell.left = left;
        cell.right = def.right;
        left = def.right;
        const auto border = [](const RtfBorder& b) { return RtfTable::Border{b.style, b.width}; };
        cell.top = border(def.borders[0]);
        cell.leftBorder = border(def.borders[1]);
        cell.bottom = border(def.borders[2]);
        cell.rightBorder = border(def.borders[3]);
        cell.alignment = (cell.alignment & Qt::AlignHorizontal_Mask) | def.vertical;
        const std::optional<RtfColor> pattern = m_header.color(def.shading.pattern);
        const std::optional<RtfColor> background = m_header.color(def.shading.background);
        // At 5000 or more, the pattern colour fills the cell when it resolves; otherwise the
        // background colour does.
        cell.shading = def.shading.percent >= 5000 && pattern ? pattern : background;
    }
    row.cells = std::move(m_rowCells);
    m_rowCells = QList<RtfTable::Cell>();
    m_cellParagraphs.clear();
    m_cellFormat.reset();
    m_table.rows.append(std::move(row));
}

void RtfInterpreter::closeTable()
{
    if (!m_table.rows.isEmpty()) {
        m_table.name = m_tableName;
        // A table is emitted only when it has rows. The name is cleared either way, so a name
        // applies to one table only.
        m_out.tables.append(std::move(m_table));
    }
    m_table = RtfTable();
    m_tableName.clear();
}

} // namespace richtext
