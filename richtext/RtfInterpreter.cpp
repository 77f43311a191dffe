#include "RtfInterpreter.h"

#include "RtfHeaderTables.h"
#include "RtfNode.h"
#include "RtfTextCodec.h"

namespace richtext {

namespace {

enum BorderTarget
{
    NoTarget = -1,
    CellTop = 0,
    CellLeft = 1,
    CellBottom = 2,
    CellRight = 3,
};

bool flagOn(const RtfNode* node)
{
    return !node->hasParam || node->param != 0;
}

} // namespace

struct RtfInterpreter::State
{
    // character
    int font = -1;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool isProtected = false;
    bool hidden = false;
    int uc = 1;
    // paragraph
    int style = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    int leftIndent = 0;
    int firstLineIndent = 0;
    bool inTable = false;
    int listOverride = 0;
    int listLevel = 0;
    bool oldNumbering = false;
    // row and borders
    int row = -1;
    int borderTarget = NoTarget;

    void resetCharacter(int defaultFont)
    {
        font = defaultFont;
        halfPoints = 24;
        bold = italic = underline = isProtected = hidden = false;
    }
    void resetParagraph()
    {
        style = 0;
        alignment = Qt::AlignLeft;
        leftIndent = firstLineIndent = 0;
        inTable = false;
        listOverride = listLevel = 0;
        oldNumbering = false;
        borderTarget = NoTarget;
    }
};

struct RtfInterpreter::RowDefinition
{
    struct CellDefinition
    {
        int right = 0;
        RtfTable::Border borders[4];
        int background = -1; // \clcbpat
        int pattern = -1;    // \clcfpat
        int shading = 0;     // \clshdng, hundredths of a percent of the pattern colour
        Qt::Alignment vertical = Qt::AlignTop;
    };
    int left = 0;
    bool header = false;
    std::vector<CellDefinition> cells;
    CellDefinition pending;
};

struct RtfInterpreter::FieldCapture
{
    size_t index = 0;
    bool inResult = false;
};

RtfInterpreter::RtfInterpreter(const RtfNode* root) : m_root(root)
{
    if (!root)
        return;
    m_fonts = RtfHeaderTables::fontNames(root);
    m_colors = RtfHeaderTables::colors(root);
}

RtfInterpreter::~RtfInterpreter() = default;

RtfContent RtfInterpreter::run(Collect what, QStringView stopAt)
{
    m_out = RtfContent();
    if (!m_root)
        return m_out;
    m_collect = what;
    m_stopAt = stopAt.toString();
    m_stopped = false;
    m_openBookmarks.clear();
    m_awaitingTerminator.clear();
    m_stack.assign(1, State());
    for (const RtfNode* child : m_root->children) {
        if (child->isWord(RtfWord::deff))
            m_defaultFont = child->param;
    }
    m_stack.back().font = m_defaultFont;
    walkChildren(m_root, 0);

    if (m_collect == Collect::Everything && !m_paragraphText.isEmpty())
        paragraphMark(RtfWord::par, nullptr);
    closeTable();
    return std::move(m_out);
}

void RtfInterpreter::walkGroup(const RtfNode* group)
{
    m_skip = 0;
    if (group->isDestination()) {
        destination(group, group->headWord());
        return;
    }
    m_stack.push_back(m_stack.back());
    walkChildren(group, 0);
    m_stack.pop_back();
    m_skip = 0;
}

void RtfInterpreter::walkChildren(const RtfNode* group, qsizetype from)
{
    const auto& children = group->children;
    for (auto it = children.begin() + from; it != children.end() && !m_stopped; ++it) {
        const RtfNode* child = *it;
        switch (child->type) {
        case RtfNodeType::Group:
            walkGroup(child);
            break;
        case RtfNodeType::ControlWord:
            controlWord(child);
            break;
        case RtfNodeType::ControlSymbol:
            controlSymbol(child);
            break;
        case RtfNodeType::Text:
            text(child);
            break;
        case RtfNodeType::Binary:
            skipOne();
            break;
        default:
            break;
        }
    }
}

void RtfInterpreter::destination(const RtfNode* group, RtfWord head)
{
    switch (head) {
    case RtfWord::field:
        field(group);
        break;
    case RtfWord::fldrslt: // a result outside a field: shown as text
        m_stack.push_back(m_stack.back());
        walkChildren(group, 0);
        m_stack.pop_back();
        break;
    case RtfWord::bkmkstart: {
        RtfContent::Bookmark bookmark;
        bookmark.name = RtfTextCodec::textOf(group).trimmed();
        bookmark.start = group;
        bookmark.contentAtStart = m_content;
        m_awaitingTerminator.push_back(m_out.bookmarks.size());
        m_openBookmarks[bookmark.name].push_back(m_out.bookmarks.size());
        if (m_stack.back().inTable && m_table.rows.isEmpty() && m_rowCells.isEmpty() &&
            m_cellParagraphs.isEmpty() && m_tableName.isEmpty())
            m_tableName = bookmark.name;
        m_out.bookmarks.push_back(std::move(bookmark));
        break;
    }
    case RtfWord::bkmkend: {
        // The earliest start of that name still open; looked up by name, so that many marks stay linear.
        const auto open = m_openBookmarks.find(RtfTextCodec::textOf(group).trimmed());
        if (open != m_openBookmarks.end() && !open->empty()) {
            RtfContent::Bookmark& bookmark = m_out.bookmarks[open->front()];
            open->pop_front();
            bookmark.end = group;
            bookmark.empty = m_content == bookmark.contentAtStart;
        }
        break;
    }
    case RtfWord::pn:
        m_stack.back().oldNumbering = true;
        break;
    case RtfWord::pict:
    case RtfWord::object:
    case RtfWord::shp:
    case RtfWord::shppict:
        content();
        break;
    default:
        break;
    }
    m_skip = 0;
}

void RtfInterpreter::field(const RtfNode* group)
{
    const size_t index = m_out.fields.size();
    RtfContent::Field record;
    record.group = group;
    m_out.fields.push_back(record);
    m_stack.push_back(m_stack.back());
    m_fieldStack.push_back({index, false});
    for (const RtfNode* child : group->children) {
        if (m_stopped)
            break;
        if (!child->isGroup()) {
            if (child->type == RtfNodeType::ControlWord)
                controlWord(child);
            continue;
        }
        const RtfWord head = child->headWord();
        if (head == RtfWord::fldinst) {
            m_out.fields[index].instruction += RtfTextCodec::textOf(child);
        } else if (head == RtfWord::fldrslt) {
            m_skip = 0;
            m_fieldStack.back().inResult = true;
            m_stack.push_back(m_stack.back());
            walkChildren(child, 0);
            if (!m_out.fields[index].formatFound) {
                m_out.fields[index].format = charFormat();
                m_out.fields[index].formatFound = true;
            }
            m_stack.pop_back();
            m_fieldStack.back().inResult = false;
            m_skip = 0;
        } else {
            walkGroup(child);
        }
    }
    m_fieldStack.pop_back();
    m_stack.pop_back();
    m_skip = 0;
}

bool RtfInterpreter::skipOne()
{
    if (m_skip <= 0)
        return false;
    --m_skip;
    return true;
}

void RtfInterpreter::content()
{
    ++m_content;
}

RtfCharFormat RtfInterpreter::charFormat() const
{
    const State& s = m_stack.back();
    RtfCharFormat format;
    format.fontName = m_fonts.value(s.font);
    format.halfPoints = s.halfPoints;
    format.bold = s.bold;
    format.italic = s.italic;
    format.underline = s.underline;
    format.isProtected = s.isProtected;
    format.hidden = s.hidden;
    return format;
}

void RtfInterpreter::put(QChar c)
{
    ++m_content;
    if (m_stack.back().hidden)
        return;
    if (m_collect == Collect::Everything) {
        if (!m_paragraphFormat)
            m_paragraphFormat = charFormat();
        m_paragraphText.append(c);
    }
    appendToResults(c);
}

void RtfInterpreter::appendToResults(QChar c)
{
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
        field.result.append(c);
    }
}

void RtfInterpreter::text(const RtfNode* node)
{
    if (m_collect == Collect::Marks && m_skip == 0 && m_fieldStack.empty()) {
        ++m_content; // whether anything stands between two marks is all that counts here
        return;
    }
    for (const char byte : node->raw) {
        if (skipOne())
            continue;
        const uchar b = uchar(byte);
        if (b < 0x20 && b != '\t')
            continue;
        put(RtfTextCodec::decode(b));
    }
}

void RtfInterpreter::controlSymbol(const RtfNode* node)
{
    if (node->symbol == '*')
        return;
    if (skipOne())
        return;
    switch (node->symbol) {
    case '\'':
        put(RtfTextCodec::decode(uchar(node->param)));
        break;
    case '~':
        put(QChar(0x00A0));
        break;
    case '_':
        put(QChar(0x2011));
        break;
    case '\\':
    case '{':
    case '}':
        put(QLatin1Char(node->symbol));
        break;
    case '\r':
    case '\n':
        paragraphMark(RtfWord::par, node);
        break;
    default: // "\-" optional hyphen, "\:" index subentry, "\|" formula: nothing to show
        break;
    }
}

RtfInterpreter::RowDefinition& RtfInterpreter::rowDefinition()
{
    State& s = m_stack.back();
    if (s.row < 0) {
        m_rows.emplace_back();
        s.row = int(m_rows.size()) - 1;
    }
    return m_rows[size_t(s.row)];
}

void RtfInterpreter::controlWord(const RtfNode* node)
{
    State& s = m_stack.back();
    const int p = node->param;
    if (isOutputWord(node->word) && node->word != RtfWord::u && skipOne())
        return;
    switch (node->word) {
    case RtfWord::paperw:
        m_paperWidth = m_sectionWidth = p;
        break;
    case RtfWord::margl:
        m_marginLeft = m_sectionLeft = p;
        break;
    case RtfWord::margr:
        m_marginRight = m_sectionRight = p;
        break;
    case RtfWord::sectd:
        m_sectionWidth = m_paperWidth;
        m_sectionLeft = m_marginLeft;
        m_sectionRight = m_marginRight;
        break;
    case RtfWord::pgwsxn:
        m_sectionWidth = p;
        break;
    case RtfWord::marglsxn:
        m_sectionLeft = p;
        break;
    case RtfWord::margrsxn:
        m_sectionRight = p;
        break;

    case RtfWord::par:
    case RtfWord::sect:
    case RtfWord::cell:
    case RtfWord::nestcell:
    case RtfWord::row:
        paragraphMark(node->word, node);
        break;
    case RtfWord::line:
        put(QLatin1Char('\n'));
        break;
    case RtfWord::tab:
        put(QLatin1Char('\t'));
        break;
    case RtfWord::emdash:
        put(QChar(0x2014));
        break;
    case RtfWord::endash:
        put(QChar(0x2013));
        break;
    case RtfWord::bullet:
        put(QChar(0x2022));
        break;
    case RtfWord::lquote:
        put(QChar(0x2018));
        break;
    case RtfWord::rquote:
        put(QChar(0x2019));
        break;
    case RtfWord::ldblquote:
        put(QChar(0x201C));
        break;
    case RtfWord::rdblquote:
        put(QChar(0x201D));
        break;
    case RtfWord::emspace:
    case RtfWord::enspace:
    case RtfWord::qmspace:
        put(QLatin1Char(' '));
        break;
    case RtfWord::page:
    case RtfWord::outputOnly:
    case RtfWord::zwj:
    case RtfWord::zwnj:
    case RtfWord::ltrmark:
    case RtfWord::rtlmark:
        content();
        break;
    case RtfWord::u:
        put(QChar(char16_t(p)));
        m_skip = s.uc;
        break;
    case RtfWord::uc:
        s.uc = qBound(0, p, 16);
        break;

    case RtfWord::plain:
        s.resetCharacter(m_defaultFont);
        break;
    case RtfWord::b:
        s.bold = flagOn(node);
        break;
    case RtfWord::i:
        s.italic = flagOn(node);
        break;
    case RtfWord::ul:
        s.underline = flagOn(node);
        break;
    case RtfWord::ulnone:
        s.underline = false;
        break;
    case RtfWord::f:
        s.font = p;
        break;
    case RtfWord::fs:
        s.halfPoints = node->hasParam ? p : 24;
        break;
    case RtfWord::protect:
        s.isProtected = flagOn(node);
        break;
    case RtfWord::v:
        s.hidden = flagOn(node);
        break;

    case RtfWord::pard:
        s.resetParagraph();
        break;
    case RtfWord::s:
        s.style = p;
        break;
    case RtfWord::ql:
        s.alignment = Qt::AlignLeft;
        break;
    case RtfWord::qc:
        s.alignment = Qt::AlignHCenter;
        break;
    case RtfWord::qr:
        s.alignment = Qt::AlignRight;
        break;
    case RtfWord::qj:
    case RtfWord::qd:
        s.alignment = Qt::AlignJustify;
        break;
    case RtfWord::li:
    case RtfWord::lin:
        s.leftIndent = p;
        break;
    case RtfWord::fi:
        s.firstLineIndent = p;
        break;
    case RtfWord::intbl:
        s.inTable = flagOn(node);
        break;
    case RtfWord::itap:
        s.inTable = p > 0;
        break;
    case RtfWord::ls:
        s.listOverride = p;
        break;
    case RtfWord::ilvl:
        s.listLevel = p;
        break;

    case RtfWord::trowd:
        m_rows.emplace_back();
        s.row = int(m_rows.size()) - 1;
        s.borderTarget = NoTarget;
        break;
    case RtfWord::trhdr:
        rowDefinition().header = flagOn(node);
        break;
    case RtfWord::trleft:
        rowDefinition().left = p;
        break;
    case RtfWord::cellx: {
        RowDefinition& row = rowDefinition();
        row.pending.right = p;
        row.cells.push_back(row.pending);
        row.pending = RowDefinition::CellDefinition();
        s.borderTarget = NoTarget;
        break;
    }
    case RtfWord::clbrdrt:
        s.borderTarget = CellTop;
        break;
    case RtfWord::clbrdrl:
        s.borderTarget = CellLeft;
        break;
    case RtfWord::clbrdrb:
        s.borderTarget = CellBottom;
        break;
    case RtfWord::clbrdrr:
        s.borderTarget = CellRight;
        break;
    case RtfWord::paragraphBorder:
    case RtfWord::rowBorder:
    case RtfWord::chbrdr:
        s.borderTarget = NoTarget;
        break;
    case RtfWord::borderStyle:
        if (s.borderTarget != NoTarget)
            rowDefinition().pending.borders[s.borderTarget].style = node->letters().toByteArray();
        break;
    case RtfWord::brdrw:
        if (s.borderTarget != NoTarget)
            rowDefinition().pending.borders[s.borderTarget].width = p;
        break;
    case RtfWord::clcbpat:
        rowDefinition().pending.background = p;
        break;
    case RtfWord::clcfpat:
        rowDefinition().pending.pattern = p;
        break;
    case RtfWord::clshdng:
        rowDefinition().pending.shading = p;
        break;
    case RtfWord::clvertalt:
        rowDefinition().pending.vertical = Qt::AlignTop;
        break;
    case RtfWord::clvertalc:
        rowDefinition().pending.vertical = Qt::AlignVCenter;
        break;
    case RtfWord::clvertalb:
        rowDefinition().pending.vertical = Qt::AlignBottom;
        break;
    default:
        break;
    }
}

void RtfInterpreter::paragraphMark(RtfWord kind, const RtfNode* node)
{
    ++m_content;
    const State& s = m_stack.back();
    const bool cellMark = kind == RtfWord::cell || kind == RtfWord::nestcell;
    const bool inTable = s.inTable || cellMark || kind == RtfWord::row;
    for (const size_t index : m_awaitingTerminator) {
        RtfContent::Bookmark& bookmark = m_out.bookmarks[index];
        bookmark.terminator = node;
        bookmark.terminatorInTable = inTable;
        bookmark.leftIndent = s.leftIndent;
        bookmark.textWidth = m_sectionWidth - m_sectionLeft - m_sectionRight;
        m_stopped = m_stopped || (!m_stopAt.isEmpty() && bookmark.name == m_stopAt);
    }
    m_awaitingTerminator.clear();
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
    if (kind == RtfWord::row) {
        endRow();
        return;
    }

    RtfParagraph paragraph;
    paragraph.text = std::move(m_paragraphText);
    m_paragraphText = QString();
    paragraph.format = m_paragraphFormat.value_or(charFormat());
    m_paragraphFormat.reset();
    paragraph.inList = s.listOverride > 0 || s.oldNumbering;
    paragraph.listOverride = s.listOverride;
    paragraph.listLevel = s.listLevel;
    paragraph.inTable = inTable;
    paragraph.style = s.style;
    paragraph.alignment = s.alignment;
    paragraph.leftIndent = s.leftIndent;
    paragraph.firstLineIndent = s.firstLineIndent;

    if (paragraph.inTable) {
        if (!m_cellFormat && !paragraph.text.isEmpty())
            m_cellFormat = paragraph.format;
        m_cellParagraphs.append(paragraph.text);
        if (kind == RtfWord::cell) {
            RtfTable::Cell cell;
            cell.text = m_cellParagraphs.join(QLatin1Char('\n'));
            cell.format = m_cellFormat.value_or(paragraph.format);
            cell.alignment = paragraph.alignment | Qt::AlignTop;
            m_rowCells.append(cell);
            m_cellParagraphs.clear();
            m_cellFormat.reset();
        }
    } else {
        closeTable();
    }
    if (kind == RtfWord::sect)
        closeTable();
    m_out.paragraphs.append(std::move(paragraph));
}

void RtfInterpreter::endRow()
{
    const State& s = m_stack.back();
    const RowDefinition* definition = s.row >= 0 ? &m_rows[size_t(s.row)] : nullptr;
    RtfTable::Row row;
    row.isHeader = definition && definition->header;
    int left = definition ? definition->left : 0;
    for (qsizetype index = 0; index < m_rowCells.size(); ++index) {
        RtfTable::Cell& cell = m_rowCells[index];
        if (!definition || size_t(index) >= definition->cells.size())
            continue;
        const RowDefinition::CellDefinition& def = definition->cells[size_t(index)];
        cell.left = left;
        cell.right = def.right;
        left = def.right;
        cell.top = def.borders[CellTop];
        cell.leftBorder = def.borders[CellLeft];
        cell.bottom = def.borders[CellBottom];
        cell.rightBorder = def.borders[CellRight];
        cell.alignment = (cell.alignment & Qt::AlignHorizontal_Mask) | def.vertical;
        const auto colorAt = [this](int number) -> std::optional<RtfColor> {
            if (number < 0 || size_t(number) >= m_colors.size())
                return std::nullopt;
            return m_colors[size_t(number)];
        };
        const std::optional<RtfColor> pattern = colorAt(def.pattern);
        const std::optional<RtfColor> background = colorAt(def.background);
        cell.shading = def.shading >= 5000 && pattern ? pattern : background;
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
        m_out.tables.append(std::move(m_table));
    }
    m_table = RtfTable();
    m_tableName.clear();
}

} // namespace richtext
