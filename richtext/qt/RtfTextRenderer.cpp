#include "RtfTextRenderer.h"

#include "RtfBodyStart.h"
#include "RtfTextFormat.h"
#include "richtext/RtfDocument.h"
#include "richtext/RtfHeaderTables.h"
#include "richtext/RtfNode.h"
#include "richtext/RtfTextCodec.h"
#include "richtext/RtfTree.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <array>
#include <mutex>
#include <optional>

namespace richtext {

namespace {

using namespace RtfTextFormat;

qreal units(int twips)
{
    return RtfPageSetup::toUnits(twips);
}

bool is(const RtfNode* node, const char* letters)
{
    return node->type == RtfNodeType::ControlWord && node->letters() == QByteArrayView(letters);
}

bool flagOn(const RtfNode* node)
{
    return !node->hasParam || node->param != 0;
}

// The words of a section's definition (what follows \sect): kept with the section's first paragraph.
bool isSectionWord(QByteArrayView w)
{
    static const QByteArrayView prefixes[] = {
        "sectd",    "sbk",          "pgw",     "pgh",     "pgn",       "marg",    "gutter",    "header",
        "footer",   "cols",         "linemod", "linex",   "linestart", "titlepg", "lndscpsxn", "vertal",
        "endnhere", "sectunlocked", "ltrsect", "rtlsect", "binfsxn",   "binsxn",  "ds"};
    for (QByteArrayView prefix : prefixes)
        if (w.startsWith(prefix))
            return true;
    return false;
}

// Symbol fonts write their glyphs as letters; the ones templates use for bullets and marks, as Unicode.
QChar symbolGlyph(QChar c)
{
    switch (c.unicode()) {
    case 'l':
        return QChar(0x25CF); // black circle
    case 'n':
    case 0xA7:
        return QChar(0x25A0); // black square
    case 'q':
    case 'o':
        return QChar(0x25A1); // white square
    case 0xD8:
        return QChar(0x27A2); // arrowhead
    case 0xFC:
        return QChar(0x2713); // check mark
    case 0xB7:
        return QChar(0x2022); // bullet (Symbol)
    default:
        return QChar(0x2022);
    }
}

struct Border
{
    bool set = false;
    qreal width = 0; // units
    int color = -1;
    qreal space = 0; // units
};

struct CharState
{
    int font = 0;
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false, hidden = false;
    int color = 0, background = 0;
    int vertical = 0; // 1 super, -1 sub
    bool symbolFont = false;
};

struct ParaState
{
    int style = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0, sl = 0;
    bool slMult = false;
    bool keepNext = false;
    bool pageBreakBefore = false;
    bool inTable = false;
    int ls = 0, ilvl = 0;
    Border bottom;
    QList<int> tabs;
    bool widowControl = false; // \widctlpar, or the document's \widowctrl after \pard
    bool keepTogether = false;
    Border top, left, right, box;
    int background = -1, pattern = -1, shading = 0; // \cbpat, \cfpat, \shading
    QString leaders;                                // one per entry of tabs
    QChar leader = u' ';                            // for the next \tx
};

enum BorderTarget
{
    NoTarget,
    ParaBottom,
    ParaTop,
    ParaLeft,
    ParaRight,
    ParaBox,
    ParaOther,
    CellTop,
    CellLeft,
    CellBottom,
    CellRight,
    RowTop,
    RowLeft,
    RowBottom,
    RowRight,
    RowInnerH,
    RowInnerV,
};

struct State
{
    CharState ch;
    ParaState para;
    int uc = 1;
    int target = NoTarget;
};

struct Item
{
    QString text;
    QTextCharFormat format;
    bool isImage = false;
    QTextImageFormat image;
};

struct Paragraph
{
    QTextBlockFormat block;
    QTextCharFormat mark;
    std::vector<Item> items;
    int ls = 0, ilvl = 0;
};

struct CellDef
{
    int right = 0;
    Border borders[4]; // top, left, bottom, right
    int background = -1, pattern = -1, shading = 0;
    Qt::Alignment vertical = Qt::AlignTop;
};

struct RowDef
{
    int left = 0, gap = 108;
    bool header = false;
    Border rowBorders[6]; // top, left, bottom, right, inner horizontal, inner vertical
    std::vector<CellDef> cells;
};

struct ListLevel
{
    int nfc = 0; // 23 bullet, 255 none, else a number
    int start = 1;
};

// One pass over a destination (the body, a header or a footer) into one QTextDocument.
class Builder
{
public:
    struct Tables
    {
        QHash<int, QString> fonts;
        QSet<int> symbolFonts;
        std::vector<std::optional<QColor>> colors;
        QHash<int, ListLevel> listsById;     // \listid -> level 0 definition
        QHash<int, int> overrides;           // \ls -> \listid
        QHash<int, QList<ListLevel>> levels; // \listid -> levels
        int defaultFont = 0;
    };

    Builder(const Tables& tables, QTextDocument& document, int* fieldCounter)
        : m_tables(tables), m_doc(document), m_cursor(&document), m_fieldCounter(fieldCounter)
    {
        m_stack.push_back(State{});
        m_stack.back().ch.font = tables.defaultFont;
        m_stack.back().ch.symbolFont = tables.symbolFonts.contains(tables.defaultFont);
    }

    // Section properties seen before the first text of the body: the first section's page.
    RtfPageSetup page;
    bool pageFrozen = false;
    const RtfNode* header = nullptr;
    const RtfNode* footer = nullptr;
    // The sections of the body with the header and footer groups each one names itself, in the order of
    // RtfSectionPages' documents: header, footer, headerFirst, footerFirst, headerLeft, footerLeft.
    // `marked`: the section's first paragraph carries SectionDefinition (section 0 starts the body).
    struct Section
    {
        bool titlePage = false;
        bool restart = false;
        int start = 1;
        bool marked = false;
        std::array<const RtfNode*, 6> groups{};
    };
    std::vector<Section> sections{Section{false, false, 1, true, {}}};
    bool facingPages = false;

    void run(const RtfNode* group, qsizetype from, qsizetype bodyStart = 0)
    {
        // the head is read for its properties only: text or a break there (blanks between its groups, a stray
        // word) is not body, and the writer keeps the head as it is
        for (qsizetype i = from; i < bodyStart; ++i) {
            const RtfNode* node = group->children[size_t(i)];
            if (node->type == RtfNodeType::Text ||
                (node->type == RtfNodeType::ControlWord &&
                 (isOutputWord(node->word) || node->word == RtfWord::sect)))
                m_blanks.insert(node);
        }
        walkChildren(group, from);
        if (!m_para.items.empty())
            flushParagraph(false);
        if (!m_cell.empty() || !m_cells.empty())
            endRow();
        finishTable();
    }

private:
    State& st() { return m_stack.back(); }

    void walkGroup(const RtfNode* group)
    {
        m_stack.push_back(m_stack.back());
        const RtfNode* head = group->head();
        if (group->isDestination() && head)
            destination(group, head);
        else if (group->isStarred())
            starred(group);
        else
            walkChildren(group, 0);
        m_stack.pop_back();
    }

    void starred(const RtfNode* group)
    {
        // {\*\word ...}: only the ones we know matter, the rest is skipped
        for (const RtfNode* child : group->children) {
            if (child->type == RtfNodeType::ControlWord) {
                destination(group, child);
                return;
            }
        }
    }

    void walkChildren(const RtfNode* group, qsizetype from)
    {
        for (qsizetype i = from; i < qsizetype(group->children.size()); ++i) {
            const RtfNode* node = group->children[size_t(i)];
            switch (node->type) {
            case RtfNodeType::Group:
                walkGroup(node);
                break;
            case RtfNodeType::ControlWord:
                if (!m_blanks.contains(node))
                    controlWord(node);
                break;
            case RtfNodeType::ControlSymbol:
                controlSymbol(node);
                break;
            case RtfNodeType::Text:
                if (!m_blanks.contains(node))
                    text(node->raw);
                break;
            default:
                break;
            }
        }
    }

    void destination(const RtfNode* group, const RtfNode* head)
    {
        const QByteArrayView w = head->letters();
        if (w == "field") {
            field(group);
        } else if (w == "fldrslt") {
            walkChildren(group, 0);
        } else if (w == "bkmkstart" || w == "bkmkend") {
            bookmark(RtfTextCodec::textOf(group).trimmed(), w == "bkmkstart");
        } else if (w == "pict") {
            picture(group);
        } else if (w == "shppict") {
            walkChildren(group, 0);
        } else if (w == "header" || w == "headerr" || w == "headerf") {
            if (!header && w != "headerf")
                header = group;
        } else if (w == "footer" || w == "footerr" || w == "footerf") {
            if (!footer && w != "footerf")
                footer = group;
        }
        static const char* const sideWords[][2] = {{"header", "headerr"}, {"footer", "footerr"},
                                                   {"headerf", nullptr},  {"footerf", nullptr},
                                                   {"headerl", nullptr},  {"footerl", nullptr}};
        for (size_t kind = 0; kind < 6; ++kind) {
            if (w == sideWords[kind][0] || (sideWords[kind][1] && w == sideWords[kind][1])) {
                if (!sections.back().groups[kind])
                    sections.back().groups[kind] = group;
            }
        }
        // anything else (font table, styles, list text, info, pictures inside objects...) is not text
    }

    void field(const RtfNode* group)
    {
        QString instruction;
        const RtfNode* result = nullptr;
        for (const RtfNode* child : group->children) {
            if (!child->isGroup())
                continue;
            // the instruction group is "{\*\fldinst ...}" or "{\fldinst ...}"
            const RtfNode* head = child->head();
            if (!head)
                continue;
            if (head->letters() == "fldinst")
                instruction = RtfTextCodec::textOf(child).simplified();
            else if (head->letters() == "fldrslt")
                result = child;
        }
        const bool outer = m_fieldInstruction.isEmpty();
        if (outer) {
            m_fieldInstruction = instruction;
            m_fieldId = ++*m_fieldCounter;
        }
        const qsizetype before = m_chars;
        if (result) {
            m_stack.push_back(m_stack.back());
            walkChildren(result, 0);
            m_stack.pop_back();
        }
        if (outer && m_chars == before) {
            // a page field written without a result still shows its number
            const QString kind = instruction.section(QLatin1Char(' '), 0, 0).toUpper();
            if (kind == QLatin1String("PAGE") || kind == QLatin1String("NUMPAGES") ||
                kind == QLatin1String("SECTIONPAGES") || kind == QLatin1String("DATE"))
                put(QStringLiteral("1"));
        }
        if (outer) {
            m_fieldInstruction.clear();
            m_fieldId = 0;
        }
    }

    void bookmark(const QString& name, bool start)
    {
        if (name.isEmpty())
            return;
        QTextCharFormat format = charFormat();
        format.setObjectType(BookmarkObject);
        format.setProperty(BookmarkName, name);
        format.setProperty(BookmarkStart, start);
        if (start) {
            format.setAnchor(true);
            format.setAnchorNames({name});
        }
        format.clearProperty(FieldInstruction);
        format.clearProperty(FieldId);
        m_para.items.push_back({QString(QChar::ObjectReplacementCharacter), format, false, {}});
    }

    void picture(const RtfNode* group)
    {
        QByteArray hex;
        QByteArray binary;
        int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
        for (const RtfNode* n : group->children) {
            if (n->type == RtfNodeType::Text)
                hex += n->raw.toByteArray();
            else if (n->type == RtfNodeType::Binary)
                binary += n->raw.toByteArray();
            else if (n->type == RtfNodeType::ControlWord) {
                const QByteArrayView w = n->letters();
                if (w == "picw")
                    picw = n->param;
                else if (w == "pich")
                    pich = n->param;
                else if (w == "picwgoal")
                    goalw = n->param;
                else if (w == "pichgoal")
                    goalh = n->param;
                else if (w == "picscalex")
                    scalex = n->param;
                else if (w == "picscaley")
                    scaley = n->param;
            }
        }
        const QByteArray data = binary.isEmpty() ? QByteArray::fromHex(hex) : binary;
        QImage image;
        if (!image.loadFromData(data))
            return; // metafiles and other formats Qt cannot draw are left out
        const QString name = QStringLiteral("rtfpict:%1").arg(++m_pictures);
        m_doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
        QTextImageFormat format;
        format.setName(name);
        const qreal w = goalw > 0 ? units(goalw) : (picw > 0 ? picw : image.width());
        const qreal h = goalh > 0 ? units(goalh) : (pich > 0 ? pich : image.height());
        format.setWidth(w * scalex / 100.0);
        format.setHeight(h * scaley / 100.0);
        if (!m_fieldInstruction.isEmpty()) {
            format.setProperty(FieldInstruction, m_fieldInstruction);
            format.setProperty(FieldId, m_fieldId);
        }
        m_para.items.push_back({QString(QChar::ObjectReplacementCharacter), format, true, format});
        ++m_chars;
    }

    Border* borderTarget()
    {
        State& s = st();
        switch (s.target) {
        case ParaBottom:
            return &s.para.bottom;
        case ParaTop:
            return &s.para.top;
        case ParaLeft:
            return &s.para.left;
        case ParaRight:
            return &s.para.right;
        case ParaBox:
            return &s.para.box;
        case CellTop:
        case CellLeft:
        case CellBottom:
        case CellRight:
            return &cellDef().borders[s.target - CellTop];
        case RowTop:
        case RowLeft:
        case RowBottom:
        case RowRight:
        case RowInnerH:
        case RowInnerV:
            return &m_row.rowBorders[s.target - RowTop];
        default:
            return nullptr;
        }
    }

    // The definition of the cell whose \cellx is still to come.
    CellDef& cellDef() { return m_pendingCell; }

    void controlWord(const RtfNode* node)
    {
        const QByteArrayView w = node->letters();
        const int p = node->param;
        State& s = st();
        CharState& c = s.ch;
        ParaState& para = s.para;
        if (m_skip > 0 && !w.isEmpty()) {
            --m_skip; // a control word stands for one fallback character of \u
            return;
        }
        // breaks and text
        if (w == "par") {
            flushParagraph(false);
        } else if (w == "line") {
            put(QString(QChar::LineSeparator));
        } else if (w == "tab") {
            put(QStringLiteral("\t"));
        } else if (w == "page") {
            flushParagraphIfNotEmpty();
            m_pageBreak = true;
        } else if (w == "sect") {
            flushParagraph(false);
            // section properties hold on until \sectd resets them; headers and footers are the section's own
            Section next = sections.back();
            next.marked = false;
            next.groups = {};
            sections.push_back(next);
            pageFrozen = true;
            m_sectionPending = true;
            m_sectionCapture = true;
            m_sectionBreak = true;
            m_sectionDef.clear();
        } else if (w == "cell" || w == "nestcell") {
            flushParagraph(true);
            endCell();
        } else if (w == "row" || w == "nestrow") {
            endRow();
        } else if (w == "u") {
            put(QString(QChar(char16_t(p < 0 ? p + 65536 : p))), true);
            m_skip = s.uc;
        } else if (w == "uc") {
            s.uc = p;
        } else if (w == "emdash") {
            put(QString(QChar(0x2014)));
        } else if (w == "endash") {
            put(QString(QChar(0x2013)));
        } else if (w == "bullet") {
            put(QString(QChar(0x2022)));
        } else if (w == "lquote") {
            put(QString(QChar(0x2018)));
        } else if (w == "rquote") {
            put(QString(QChar(0x2019)));
        } else if (w == "ldblquote") {
            put(QString(QChar(0x201C)));
        } else if (w == "rdblquote") {
            put(QString(QChar(0x201D)));
        } else if (w == "emspace" || w == "enspace" || w == "qmspace") {
            put(QStringLiteral(" "));
        }
        // character
        else if (w == "plain") {
            c = CharState{};
            c.font = m_tables.defaultFont;
            c.symbolFont = m_tables.symbolFonts.contains(c.font);
        } else if (w == "f") {
            c.font = p;
            c.symbolFont = m_tables.symbolFonts.contains(p);
        } else if (w == "fs") {
            c.halfPoints = node->hasParam ? p : 24;
        } else if (w == "b") {
            c.bold = flagOn(node);
        } else if (w == "i") {
            c.italic = flagOn(node);
        } else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "ulth") {
            c.underline = flagOn(node);
        } else if (w == "ulnone") {
            c.underline = false;
        } else if (w == "strike") {
            c.strike = flagOn(node);
        } else if (w == "v") {
            c.hidden = flagOn(node);
        } else if (w == "cf") {
            c.color = p;
        } else if (w == "cb" || w == "highlight" || w == "chcbpat") {
            c.background = p;
        } else if (w == "super") {
            c.vertical = 1;
        } else if (w == "sub") {
            c.vertical = -1;
        } else if (w == "nosupersub") {
            c.vertical = 0;
        }
        // paragraph
        else if (w == "pard") {
            para = ParaState{};
            para.widowControl = m_widowDefault;
            s.target = NoTarget;
        } else if (w == "s") {
            para.style = p;
        } else if (w == "ql") {
            para.alignment = Qt::AlignLeft;
        } else if (w == "qc") {
            para.alignment = Qt::AlignHCenter;
        } else if (w == "qr") {
            para.alignment = Qt::AlignRight;
        } else if (w == "qj" || w == "qd") {
            para.alignment = Qt::AlignJustify;
        } else if (w == "li" || w == "lin") {
            para.li = p;
        } else if (w == "ri" || w == "rin") {
            para.ri = p;
        } else if (w == "fi") {
            para.fi = p;
        } else if (w == "sb") {
            para.sb = p;
        } else if (w == "sa") {
            para.sa = p;
        } else if (w == "sl") {
            para.sl = p;
        } else if (w == "slmult") {
            para.slMult = p != 0;
        } else if (w == "pagebb") {
            para.pageBreakBefore = flagOn(node);
        } else if (w == "keepn") {
            para.keepNext = flagOn(node);
        } else if (w == "keep") {
            para.keepTogether = flagOn(node);
        } else if (w == "widctlpar") {
            para.widowControl = true;
        } else if (w == "nowidctlpar") {
            para.widowControl = false;
        } else if (w == "widowctrl") {
            m_widowDefault = true;
            para.widowControl = true;
        } else if (w == "cbpat") {
            para.background = p;
        } else if (w == "cfpat") {
            para.pattern = p;
        } else if (w == "shading") {
            para.shading = p;
        } else if (w == "tldot" || w == "tlhyph" || w == "tlul" || w == "tlth" || w == "tlmdot") {
            para.leader = w == "tldot"    ? u'.'
                          : w == "tlhyph" ? u'-'
                          : w == "tlul"   ? u'_'
                          : w == "tlth"   ? u'='
                                          : QChar(0x00B7);
        } else if (w == "intbl") {
            para.inTable = true;
        } else if (w == "itap") {
            para.inTable = p > 0;
        } else if (w == "ls") {
            para.ls = p;
        } else if (w == "ilvl") {
            para.ilvl = qBound(0, p, 8);
        } else if (w == "tx" || w == "tb") {
            para.tabs.append(p);
            para.leaders += para.leader;
            para.leader = u' ';
        } else if (w == "brdrb") {
            s.target = ParaBottom;
            para.bottom = Border{true, 1, -1, 0};
        } else if (w == "brdrt" || w == "brdrl" || w == "brdrr" || w == "box") {
            s.target = w == "brdrt" ? ParaTop : w == "brdrl" ? ParaLeft : w == "brdrr" ? ParaRight : ParaBox;
            *borderTarget() = Border{true, 1, -1, 0};
        } else if (w == "brdrbtw") {
            s.target = ParaOther;
        }
        // borders
        else if (w == "brdrw") {
            if (Border* b = borderTarget())
                b->width = units(p);
        } else if (w == "brdrcf") {
            if (Border* b = borderTarget())
                b->color = p;
        } else if (w == "brsp") {
            if (Border* b = borderTarget())
                b->space = units(p);
        } else if (w.startsWith("brdr") && w.size() > 4) {
            if (Border* b = borderTarget()) {
                b->set = w != "brdrnone" && w != "brdrnil" && w != "brdrtbl";
                if (b->width <= 0)
                    b->width = units(15);
            }
        }
        // rows and cells
        else if (w == "trowd") {
            m_row = RowDef{};
            m_pendingCell = CellDef{};
            s.target = NoTarget;
        } else if (w == "trleft") {
            m_row.left = p;
        } else if (w == "trgaph") {
            m_row.gap = p;
        } else if (w == "trhdr") {
            m_row.header = true;
        } else if (w == "trbrdrt" || w == "trbrdrl" || w == "trbrdrb" || w == "trbrdrr" || w == "trbrdrh" ||
                   w == "trbrdrv") {
            static const char* names[] = {"trbrdrt", "trbrdrl", "trbrdrb", "trbrdrr", "trbrdrh", "trbrdrv"};
            for (int k = 0; k < 6; ++k)
                if (w == names[k])
                    s.target = RowTop + k;
            if (Border* b = borderTarget())
                *b = Border{true, units(15), -1, 0};
        } else if (w == "clbrdrt" || w == "clbrdrl" || w == "clbrdrb" || w == "clbrdrr") {
            s.target = w == "clbrdrt"   ? CellTop
                       : w == "clbrdrl" ? CellLeft
                       : w == "clbrdrb" ? CellBottom
                                        : CellRight;
            if (Border* b = borderTarget())
                *b = Border{true, units(15), -1, 0};
        } else if (w == "clcbpat") {
            cellDef().background = p;
        } else if (w == "clcfpat") {
            cellDef().pattern = p;
        } else if (w == "clshdng") {
            cellDef().shading = p;
        } else if (w == "clvertalt") {
            cellDef().vertical = Qt::AlignTop;
        } else if (w == "clvertalc") {
            cellDef().vertical = Qt::AlignVCenter;
        } else if (w == "clvertalb") {
            cellDef().vertical = Qt::AlignBottom;
        } else if (w == "cellx") {
            CellDef cell = cellDef();
            cell.right = p;
            m_row.cells.push_back(cell);
            m_pendingCell = CellDef{};
            s.target = NoTarget;
        }
        // document and section
        else if (!pageFrozen && (w == "paperw" || w == "pgwsxn")) {
            page.paperWidth = p;
        } else if (!pageFrozen && (w == "paperh" || w == "pghsxn")) {
            page.paperHeight = p;
        } else if (!pageFrozen && (w == "margl" || w == "marglsxn")) {
            page.marginLeft = p;
        } else if (!pageFrozen && (w == "margr" || w == "margrsxn")) {
            page.marginRight = p;
        } else if (!pageFrozen && (w == "margt" || w == "margtsxn")) {
            page.marginTop = p;
        } else if (!pageFrozen && (w == "margb" || w == "margbsxn")) {
            page.marginBottom = p;
        } else if (!pageFrozen && w == "headery") {
            page.headerY = p;
        } else if (!pageFrozen && w == "footery") {
            page.footerY = p;
        } else if (w == "sectd") {
            m_sectionBreak = true;
            sections.back().titlePage = false;
            sections.back().restart = false;
            sections.back().start = 1;
        } else if (w == "titlepg") {
            sections.back().titlePage = flagOn(node);
        } else if (w == "pgnrestart") {
            sections.back().restart = true;
        } else if (w == "pgncont") {
            sections.back().restart = false;
        } else if (w == "pgnstarts") {
            sections.back().start = p;
        } else if (w == "facingp") {
            facingPages = true;
        } else if (w == "sbknone" || w == "sbkcol") {
            m_sectionBreak = false;
        } else if (w == "sbkpage" || w == "sbkodd" || w == "sbkeven") {
            m_sectionBreak = true;
        }
        // the section's own words: from \sect up to the first paragraph or row definition
        if (w == "pard" || w == "plain" || w == "trowd")
            m_sectionCapture = false;
        if (m_sectionPending && m_sectionCapture && isSectionWord(w))
            m_sectionDef += node->raw.toByteArray().trimmed();
    }

    void controlSymbol(const RtfNode* node)
    {
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        switch (node->symbol) {
        case '\'': {
            bool ok = false;
            const uint byte = node->raw.sliced(2, 2).toByteArray().toUInt(&ok, 16);
            if (ok)
                putChar(RtfTextCodec::decode(uchar(byte)));
            break;
        }
        case '\\':
        case '{':
        case '}':
            putChar(QChar::fromLatin1(node->symbol));
            break;
        case '~':
            putChar(QChar(0x00A0));
            break;
        case '_':
            putChar(QChar(0x2011));
            break;
        case '-':
            break;
        case '\n':
        case '\r':
            flushParagraph(false);
            break;
        case '\t':
            put(QStringLiteral("\t"));
            break;
        default:
            break;
        }
    }

    void text(QByteArrayView raw)
    {
        QString out;
        out.reserve(raw.size());
        for (char ch : raw) {
            if (ch == '\r' || ch == '\n')
                continue;
            if (m_skip > 0) {
                --m_skip;
                continue;
            }
            out += RtfTextCodec::decode(uchar(ch));
        }
        if (!out.isEmpty())
            put(out);
    }

    void putChar(QChar c) { put(QString(c)); }

    // `unicode`: a character given by its code (\u), which is what it is in any font; the letters of a
    // symbol font stand for its symbols.
    void put(QString text, bool unicode = false)
    {
        if (st().ch.hidden)
            return;
        if (st().ch.symbolFont && !unicode) {
            for (QChar& c : text)
                if (c != QLatin1Char('\t') && c != QChar::LineSeparator)
                    c = symbolGlyph(c);
        }
        takeSection();
        m_chars += text.size();
        QTextCharFormat format = charFormat();
        if (!m_para.items.empty() && !m_para.items.back().isImage && m_para.items.back().format == format)
            m_para.items.back().text += text;
        else
            m_para.items.push_back({text, format, false, {}});
    }

    QColor color(int index) const
    {
        if (index > 0 && index < int(m_tables.colors.size()) && m_tables.colors[size_t(index)])
            return *m_tables.colors[size_t(index)];
        return {};
    }

    QTextCharFormat charFormat()
    {
        const CharState& c = st().ch;
        if (m_formatCacheValid && c.font == m_cachedState.font && c.halfPoints == m_cachedState.halfPoints &&
            c.bold == m_cachedState.bold && c.italic == m_cachedState.italic &&
            c.underline == m_cachedState.underline && c.strike == m_cachedState.strike &&
            c.color == m_cachedState.color && c.background == m_cachedState.background &&
            c.vertical == m_cachedState.vertical && m_cachedField == m_fieldId)
            return m_cachedFormat;
        QTextCharFormat f;
        const QString family = m_tables.fonts.value(c.font);
        if (!family.isEmpty() && !c.symbolFont)
            f.setFontFamilies({family});
        f.setFontPointSize(c.halfPoints / 2.0);
        if (c.bold)
            f.setFontWeight(QFont::Bold);
        if (c.italic)
            f.setFontItalic(true);
        if (c.underline)
            f.setFontUnderline(true);
        if (c.strike)
            f.setFontStrikeOut(true);
        if (const QColor fg = color(c.color); fg.isValid())
            f.setForeground(fg);
        if (const QColor bg = color(c.background); bg.isValid())
            f.setBackground(bg);
        if (c.vertical)
            f.setVerticalAlignment(c.vertical > 0 ? QTextCharFormat::AlignSuperScript
                                                  : QTextCharFormat::AlignSubScript);
        if (!m_fieldInstruction.isEmpty()) {
            f.setProperty(FieldInstruction, m_fieldInstruction);
            f.setProperty(FieldId, m_fieldId);
        }
        m_cachedState = c;
        m_cachedField = m_fieldId;
        m_cachedFormat = f;
        m_formatCacheValid = true;
        return f;
    }

    QTextBlockFormat blockFormat(const ParaState& p)
    {
        QTextBlockFormat b;
        b.setAlignment(p.alignment);
        b.setLeftMargin(units(p.li));
        b.setRightMargin(units(p.ri));
        if (!p.ls)
            b.setTextIndent(units(p.fi));
        b.setTopMargin(units(p.sb));
        b.setBottomMargin(units(p.sa));
        if (p.sl != 0) {
            if (p.slMult)
                b.setLineHeight(qAbs(p.sl) * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
            else if (p.sl > 0)
                b.setLineHeight(units(p.sl), QTextBlockFormat::MinimumHeight);
            else
                b.setLineHeight(units(-p.sl), QTextBlockFormat::FixedHeight);
        }
        if (p.pageBreakBefore)
            b.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        if (p.keepNext && !p.inTable)
            b.setProperty(KeepWithNext, true);
        if (!p.tabs.isEmpty()) {
            QList<QTextOption::Tab> tabs;
            for (int t : p.tabs)
                tabs.append(QTextOption::Tab(units(t), QTextOption::LeftTab));
            b.setTabPositions(tabs);
        }
        if (p.bottom.set) {
            b.setProperty(BottomRuleWidth, qMax<qreal>(p.bottom.width, 0.5));
            const QColor c = color(p.bottom.color);
            b.setProperty(BottomRuleColor, c.isValid() ? c : QColor(Qt::black));
            b.setProperty(BottomRuleSpace, p.bottom.space);
            // room for the rule below the text
            b.setBottomMargin(b.bottomMargin() + p.bottom.space + p.bottom.width);
        }
        if (p.widowControl)
            b.setProperty(WidowControl, true);
        if (p.keepTogether && !p.inTable)
            b.setProperty(KeepTogether, true);
        if (!p.leaders.trimmed().isEmpty())
            b.setProperty(TabLeaders, p.leaders);
        // \box draws the sides that have no rule of their own
        const Border top = p.top.set ? p.top : p.box;
        const Border left = p.left.set ? p.left : p.box;
        const Border right = p.right.set ? p.right : p.box;
        auto rule = [&](const Border& border, int width, int colour, int space) {
            b.setProperty(width, qMax<qreal>(border.width, 0.5));
            const QColor c = color(border.color);
            b.setProperty(colour, c.isValid() ? c : QColor(Qt::black));
            b.setProperty(space, border.space);
        };
        if (top.set) {
            rule(top, TopRuleWidth, TopRuleColor, TopRuleSpace);
            b.setTopMargin(b.topMargin() + top.space + top.width);
        }
        if (left.set)
            rule(left, LeftRuleWidth, LeftRuleColor, LeftRuleSpace);
        if (right.set)
            rule(right, RightRuleWidth, RightRuleColor, RightRuleSpace);
        if (p.box.set && !p.bottom.set) {
            rule(p.box, BottomRuleWidth, BottomRuleColor, BottomRuleSpace);
            b.setBottomMargin(b.bottomMargin() + p.box.space + p.box.width);
        }
        // paragraph shading: \shading is the share (in hundredths of a percent) of the pattern colour over
        // the background colour
        QColor fill = color(p.background);
        if (p.shading > 0) {
            const QColor pattern = color(p.pattern).isValid() ? color(p.pattern) : QColor(Qt::black);
            const QColor base = fill.isValid() ? fill : QColor(Qt::white);
            const qreal t = qBound(0, p.shading, 10000) / 10000.0;
            fill = QColor::fromRgbF(float(base.redF() * (1 - t) + pattern.redF() * t),
                                    float(base.greenF() * (1 - t) + pattern.greenF() * t),
                                    float(base.blueF() * (1 - t) + pattern.blueF() * t));
        }
        if (fill.isValid())
            b.setBackground(fill);
        if (p.style)
            b.setProperty(StyleNumber, p.style);
        return b;
    }

    void flushParagraphIfNotEmpty()
    {
        if (!m_para.items.empty())
            flushParagraph(st().para.inTable);
    }

    // Ends the current paragraph with the paragraph state in effect at its mark.
    void flushParagraph(bool cellEnd)
    {
        takeSection();
        const ParaState& p = st().para;
        m_para.block = blockFormat(p);
        m_para.mark = charFormat();
        m_para.mark.clearProperty(FieldInstruction);
        m_para.mark.clearProperty(FieldId);
        m_para.ls = p.ls;
        m_para.ilvl = p.ilvl;
        if (m_pageBreak) {
            m_para.block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            m_pageBreak = false;
        }
        if (m_sectionStarted) {
            m_para.block.setProperty(SectionDefinition, QString::fromLatin1(m_sectionDefOut));
            sections.back().marked = true;
            if (m_sectionBreakOut)
                m_para.block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            m_sectionStarted = false;
        }
        if (p.inTable || cellEnd) {
            m_cell.push_back(std::move(m_para));
        } else {
            finishTable();
            emitParagraph(m_para);
        }
        m_para = Paragraph{};
    }

    QTextList* list(int ls, int level)
    {
        const qint64 key = qint64(ls) * 16 + level;
        if (QTextList* existing = m_lists.value(key))
            return existing;
        const int id = m_tables.overrides.value(ls, -1);
        ListLevel def;
        const QList<ListLevel> levels = m_tables.levels.value(id);
        if (level >= 0 && level < levels.size())
            def = levels[level];
        QTextListFormat format;
        switch (def.nfc) {
        case 23:
        case 255:
            format.setStyle(QTextListFormat::ListDisc);
            break;
        case 1:
            format.setStyle(QTextListFormat::ListUpperRoman);
            break;
        case 2:
            format.setStyle(QTextListFormat::ListLowerRoman);
            break;
        case 3:
            format.setStyle(QTextListFormat::ListUpperAlpha);
            break;
        case 4:
            format.setStyle(QTextListFormat::ListLowerAlpha);
            break;
        default:
            format.setStyle(QTextListFormat::ListDecimal);
            break;
        }
        if (def.nfc != 23 && def.nfc != 255)
            format.setNumberSuffix(QStringLiteral("."));
        format.setIndent(0);
        format.setProperty(ListOverride, ls);
        QTextList* created = m_cursor.createList(format);
        m_lists.insert(key, created);
        return created;
    }

    // Word processors add one paragraph's space after to the next one's space before; Qt lays out the
    // larger of the two. The difference goes into the space before, marked so that it is not written.
    static void addSpaceAfter(QTextBlockFormat& block, qreal previousBottom)
    {
        const qreal top = block.topMargin();
        if (previousBottom <= 0 || top <= 0)
            return; // the larger of the two is the sum already
        block.setTopMargin(top + previousBottom);
        block.setProperty(TopMarginAdded, previousBottom);
    }

    void emitParagraph(Paragraph& p)
    {
        if (!m_first)
            addSpaceAfter(p.block, m_previousBottom);
        m_previousBottom = p.block.bottomMargin();
        if (m_first) {
            m_cursor.setBlockFormat(p.block);
            m_cursor.setBlockCharFormat(p.mark);
            m_first = false;
        } else {
            m_cursor.insertBlock(p.block, p.mark);
        }
        writeItems(p);
        attachList(p);
    }

    void attachList(const Paragraph& p)
    {
        if (p.ls <= 0)
            return;
        const qint64 key = qint64(p.ls) * 16 + p.ilvl;
        if (QTextList* existing = m_lists.value(key)) {
            existing->add(m_cursor.block());
        } else {
            const QTextBlockFormat keep = m_cursor.blockFormat();
            list(p.ls, p.ilvl);
            // createList resets the indents: put the paragraph's back, keeping the block in the list
            QTextBlockFormat format = m_cursor.blockFormat();
            format.setLeftMargin(keep.leftMargin());
            format.setIndent(0);
            format.setTextIndent(0);
            m_cursor.setBlockFormat(format);
        }
    }

    void writeItems(const Paragraph& p)
    {
        for (const Item& item : p.items) {
            if (item.isImage)
                m_cursor.insertImage(item.image);
            else
                m_cursor.insertText(item.text, item.format);
        }
    }

    void endCell()
    {
        if (m_cell.empty()) {
            Paragraph empty;
            empty.block = blockFormat(st().para);
            empty.mark = charFormat();
            m_cell.push_back(std::move(empty));
        }
        m_cells.push_back(std::move(m_cell));
        m_cell.clear();
    }

    void endRow()
    {
        if (!m_cell.empty())
            endCell();
        std::vector<std::vector<Paragraph>> cells = std::move(m_cells);
        m_cells.clear();
        if (cells.empty())
            return;
        RowDef def = m_row;
        while (def.cells.size() < cells.size()) {
            CellDef extra;
            extra.right = (def.cells.empty() ? def.left : def.cells.back().right) + 1440;
            def.cells.push_back(extra);
        }
        const int columns = int(cells.size());
        if (m_table && m_table->columns() != columns) {
            finishTable();
        }
        if (!m_table) {
            if (m_first && m_cursor.block() == m_doc.begin() && m_cursor.block().length() == 1 && !m_table) {
                // a document that starts with a table keeps an empty first block before it
                QTextBlockFormat lead;
                lead.setProperty(TableLead, true);
                m_cursor.setBlockFormat(lead);
            }
            m_first = false;
            QTextTableFormat format;
            format.setBorderCollapse(true);
            format.setBorder(0);
            format.setCellSpacing(0);
            format.setCellPadding(0);
            format.setMargin(0);
            format.setLeftMargin(units(qMax(def.left, 0)));
            format.setAlignment(Qt::AlignLeft);
            QList<QTextLength> widths;
            int left = def.left;
            for (const CellDef& cell : def.cells) {
                widths.append(QTextLength(QTextLength::FixedLength, units(qMax(cell.right - left, 30))));
                left = cell.right;
            }
            widths.resize(columns);
            format.setColumnWidthConstraints(widths);
            takeSection();
            if (m_sectionStarted) {
                m_sectionStarted = false;
                m_pageBreak = m_pageBreak || m_sectionBreakOut;
            }
            if (m_pendingPageBreak()) {
                format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            }
            m_table = m_cursor.insertTable(1, columns, format);
            m_tableRows = 0;
            m_headerRows = 0;
            m_tableHadBody = 0;
        } else {
            m_table->appendRows(1);
        }
        const int row = m_tableRows++;
        if (def.header && m_tableHadBody == 0)
            ++m_headerRows;
        else
            m_tableHadBody = 1;
        for (int column = 0; column < columns; ++column) {
            QTextTableCell cell = m_table->cellAt(row, column);
            const CellDef& cd = def.cells[size_t(column)];
            QTextTableCellFormat format;
            const Border* sides[4] = {&cd.borders[0], &cd.borders[1], &cd.borders[2], &cd.borders[3]};
            Border fallback[4];
            for (int k = 0; k < 4; ++k) {
                if (!sides[k]->set && def.rowBorders[k].set)
                    fallback[k] = def.rowBorders[k];
                else
                    fallback[k] = *sides[k];
            }
            if (!fallback[0].set && row > 0 && def.rowBorders[4].set)
                fallback[0] = def.rowBorders[4];
            if (!fallback[1].set && column > 0 && def.rowBorders[5].set)
                fallback[1] = def.rowBorders[5];
            auto side = [&](int k) {
                const Border& b = fallback[k];
                const qreal width = b.set ? qMax<qreal>(b.width, 0.75) : 0;
                const QColor c = color(b.color);
                const QBrush brush(c.isValid() ? c : QColor(Qt::black));
                const auto style =
                    b.set ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None;
                switch (k) {
                case 0:
                    format.setTopBorder(width), format.setTopBorderBrush(brush),
                        format.setTopBorderStyle(style);
                    break;
                case 1:
                    format.setLeftBorder(width), format.setLeftBorderBrush(brush),
                        format.setLeftBorderStyle(style);
                    break;
                case 2:
                    format.setBottomBorder(width), format.setBottomBorderBrush(brush),
                        format.setBottomBorderStyle(style);
                    break;
                default:
                    format.setRightBorder(width), format.setRightBorderBrush(brush),
                        format.setRightBorderStyle(style);
                    break;
                }
            };
            for (int k = 0; k < 4; ++k)
                side(k);
            const qreal pad = units(def.gap);
            format.setLeftPadding(pad);
            format.setRightPadding(pad);
            format.setTopPadding(0);
            format.setBottomPadding(0);
            QColor fill = color(cd.background);
            if (cd.shading > 0) {
                const QColor pattern = color(cd.pattern).isValid() ? color(cd.pattern) : QColor(Qt::black);
                const QColor base = fill.isValid() ? fill : QColor(Qt::white);
                const qreal t = cd.shading / 10000.0;
                fill = QColor::fromRgbF(float(base.redF() * (1 - t) + pattern.redF() * t),
                                        float(base.greenF() * (1 - t) + pattern.greenF() * t),
                                        float(base.blueF() * (1 - t) + pattern.blueF() * t));
            }
            if (fill.isValid())
                format.setBackground(fill);
            format.setVerticalAlignment(cd.vertical == Qt::AlignVCenter  ? QTextCharFormat::AlignMiddle
                                        : cd.vertical == Qt::AlignBottom ? QTextCharFormat::AlignBottom
                                                                         : QTextCharFormat::AlignTop);
            QTextCursor c = cell.firstCursorPosition();
            bool firstInCell = true;
            if (size_t(column) < cells.size()) {
                qreal previousBottom = 0;
                for (Paragraph& p : cells[size_t(column)]) {
                    if (!firstInCell)
                        addSpaceAfter(p.block, previousBottom);
                    previousBottom = p.block.bottomMargin();
                    if (firstInCell) {
                        c.setBlockFormat(p.block);
                        c.setBlockCharFormat(p.mark);
                        firstInCell = false;
                    } else {
                        c.insertBlock(p.block, p.mark);
                    }
                    std::swap(m_cursor, c);
                    writeItems(p);
                    attachList(p);
                    std::swap(m_cursor, c);
                }
            }
            // after the text: the first paragraph's mark format is the cell's own format
            cell.setFormat(format);
        }
        QTextTableFormat tf = m_table->format();
        if (tf.headerRowCount() != m_headerRows) {
            tf.setHeaderRowCount(m_headerRows);
            m_table->setFormat(tf);
        }
    }

    bool m_pendingPageBreak()
    {
        const bool pending = m_pageBreak;
        m_pageBreak = false;
        return pending;
    }

    void finishTable()
    {
        if (!m_table)
            return;
        m_cursor = m_table->lastCursorPosition();
        m_cursor.movePosition(QTextCursor::NextBlock);
        m_table = nullptr;
        // the block Qt keeps after a table takes the next paragraph
        m_first = true;
    }

    const Tables& m_tables;
    QTextDocument& m_doc;
    QTextCursor m_cursor;
    int* m_fieldCounter;
    std::vector<State> m_stack;
    int m_skip = 0;
    qsizetype m_chars = 0;
    bool m_first = true;
    QSet<const RtfNode*> m_blanks;
    qreal m_previousBottom = 0; // space after the paragraph before, in the flow of the body
    bool m_pageBreak = false;
    bool m_widowDefault = false; // \widowctrl
    bool m_sectionPending = false;
    bool m_sectionCapture = false;
    bool m_sectionBreak = true;
    bool m_sectionStarted = false;
    bool m_sectionBreakOut = false;
    QByteArray m_sectionDef;
    QByteArray m_sectionDefOut;
    QString m_fieldInstruction;
    int m_fieldId = 0;
    int m_pictures = 0;
    Paragraph m_para;
    std::vector<Paragraph> m_cell;
    std::vector<std::vector<Paragraph>> m_cells;
    RowDef m_row;
    CellDef m_pendingCell;
    QTextTable* m_table = nullptr;
    int m_tableRows = 0, m_headerRows = 0, m_tableHadBody = 0;
    QHash<qint64, QTextList*> m_lists;
    bool m_formatCacheValid = false;
    CharState m_cachedState;
    int m_cachedField = 0;
    QTextCharFormat m_cachedFormat;

    // The words after \sect up to the first text are the new section's definition; it goes to the paragraph
    // that starts the section.
    void takeSection()
    {
        if (!m_sectionPending)
            return;
        m_sectionPending = false;
        m_sectionDefOut = m_sectionDef;
        m_sectionBreakOut = m_sectionBreak;
        m_sectionStarted = true;
    }
};

} // namespace

namespace {

Builder::Tables readTables(const RtfNode* root)
{
    Builder::Tables t;
    for (const RtfNode* node : root->children) {
        if (is(node, "deff"))
            t.defaultFont = node->param;
        if (!node->isGroup())
            continue;
        const RtfNode* head = node->head();
        if (!head)
            continue;
        const QByteArrayView w = head->letters();
        if (w == "fonttbl") {
            for (const RtfNode* entry : node->children) {
                if (!entry->isGroup())
                    continue;
                int number = -1;
                bool symbol = false;
                for (const RtfNode* n : entry->children) {
                    if (is(n, "f"))
                        number = n->param;
                    else if (is(n, "fcharset") && n->param == 2)
                        symbol = true;
                }
                if (number < 0)
                    continue;
                QString name = RtfTextCodec::textOf(entry).trimmed();
                if (name.endsWith(QLatin1Char(';')))
                    name.chop(1);
                t.fonts.insert(number, name.trimmed());
                if (symbol || name.compare(QLatin1String("Wingdings"), Qt::CaseInsensitive) == 0 ||
                    name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
                    t.symbolFonts.insert(number);
            }
        } else if (w == "colortbl") {
            for (const std::optional<RtfColor>& c : RtfHeaderTables::colors(root))
                t.colors.push_back(c ? std::optional<QColor>(QColor(c->red, c->green, c->blue))
                                     : std::nullopt);
        } else if (w == "listtable" || (node->isStarred() && node->children.size() > 1 && [&] {
                       for (const RtfNode* n : node->children)
                           if (is(n, "listtable"))
                               return true;
                       return false;
                   }())) {
            for (const RtfNode* list : node->children) {
                if (!list->isGroup() || list->headWord() != RtfWord::list)
                    continue;
                int id = 0;
                QList<ListLevel> levels;
                for (const RtfNode* n : list->children) {
                    if (is(n, "listid"))
                        id = n->param;
                    if (n->isGroup() && n->headWord() == RtfWord::listlevel) {
                        ListLevel level;
                        for (const RtfNode* m : n->children) {
                            if (is(m, "levelnfc") || is(m, "levelnfcn"))
                                level.nfc = m->param;
                            else if (is(m, "levelstartat"))
                                level.start = m->param;
                        }
                        levels.append(level);
                    }
                }
                t.levels.insert(id, levels);
            }
        }
        if (w == "listoverridetable" || [&] {
                for (const RtfNode* n : node->children)
                    if (is(n, "listoverridetable"))
                        return true;
                return false;
            }()) {
            for (const RtfNode* entry : node->children) {
                if (!entry->isGroup())
                    continue;
                int id = 0, ls = 0;
                for (const RtfNode* n : entry->children) {
                    if (is(n, "listid"))
                        id = n->param;
                    else if (is(n, "ls"))
                        ls = n->param;
                }
                if (ls)
                    t.overrides.insert(ls, id);
            }
        }
    }
    return t;
}

// The fixed device every bridge document is laid out on: 96 dots per inch whatever the screen.
QPaintDevice* layoutDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        return image;
    }();
    return &device;
}

std::unique_ptr<QTextDocument> newDocument()
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDocumentMargin(0);
    document->setUseDesignMetrics(true);
    QTextOption option = document->defaultTextOption();
    option.setTabStopDistance(RtfPageSetup::toUnits(720));
    document->setDefaultTextOption(option);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(12);
    document->setDefaultFont(font);
    return document;
}

void finish(QTextDocument& document, qreal width, qreal pageHeight)
{
    // The page first: the layout, created by documentLayout(), then runs once, on the right device.
    if (pageHeight > 0)
        document.setPageSize(QSizeF(width, pageHeight));
    else
        document.setTextWidth(width);
    document.documentLayout()->setPaintDevice(layoutDevice());
    document.setUndoRedoEnabled(true);
}

} // namespace

void RtfTextRenderer::installFontSubstitutes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Metric-compatible families first (same advance widths, so the same line breaks and page count),
        // then the closest shapes.
        const QList<std::pair<QString, QStringList>> substitutes = {
            {QStringLiteral("Times New Roman"),
             {QStringLiteral("Liberation Serif"), QStringLiteral("Tinos"), QStringLiteral("DejaVu Serif")}},
            {QStringLiteral("Arial"),
             {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("DejaVu Sans")}},
            {QStringLiteral("Courier New"),
             {QStringLiteral("Liberation Mono"), QStringLiteral("Cousine"),
              QStringLiteral("DejaVu Sans Mono")}},
            {QStringLiteral("Verdana"), {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")}},
            {QStringLiteral("Trebuchet MS"),
             {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")}},
            {QStringLiteral("Tahoma"),
             {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans"),
              QStringLiteral("DejaVu Sans")}},
            {QStringLiteral("Wingdings"), {QStringLiteral("DejaVu Sans"), QStringLiteral("OpenSymbol")}},
            {QStringLiteral("Symbol"), {QStringLiteral("DejaVu Sans"), QStringLiteral("OpenSymbol")}},
        };
        const QStringList installed = QFontDatabase::families();
        for (const auto& [family, candidates] : substitutes) {
            if (installed.contains(family, Qt::CaseInsensitive))
                continue;
            QStringList present;
            for (const QString& candidate : candidates)
                if (installed.contains(candidate, Qt::CaseInsensitive))
                    present.append(candidate);
            if (!present.isEmpty())
                QFont::insertSubstitutions(family, present);
        }
    });
}

RtfRendering RtfTextRenderer::render(const RtfDocument& document)
{
    return render(document.toRtf());
}

RtfRendering RtfTextRenderer::render(const QByteArray& rtf)
{
    installFontSubstitutes();
    RtfTree tree;
    if (const RtfParseResult result = tree.read(rtf); !result.ok())
        throw result.toError();

    RtfRendering out;
    out.body = newDocument();
    out.header = newDocument();
    out.footer = newDocument();
    const RtfNode* root = tree.root();
    const Builder::Tables tables = readTables(root);
    int fields = 0;

    for (const RtfNode* node : root->children) {
        if (node->isGroup() && node->head() && node->head()->letters() == "info") {
            for (const RtfNode* entry : node->children)
                if (entry->isGroup() && entry->head() && entry->head()->letters() == "title")
                    out.body->setMetaInformation(QTextDocument::DocumentTitle,
                                                 RtfTextCodec::textOf(entry).trimmed());
        }
    }
    Builder body(tables, *out.body, &fields);
    body.run(root, 0, RtfBodyStart::indexIn(root));
    out.page = body.page;
    const qreal width = out.page.textWidth();

    auto side = [&](const RtfNode* group, QTextDocument& document) {
        if (!group)
            return;
        Builder builder(tables, document, &fields);
        const RtfNode* head = group->head();
        qsizetype from = 0;
        while (from < qsizetype(group->children.size()) && group->children[size_t(from)] != head)
            ++from;
        builder.run(group, from + 1);
    };
    side(body.header, *out.header);
    side(body.footer, *out.footer);

    finish(*out.header, width, -1);
    finish(*out.footer, width, -1);

    // Each header or footer group becomes one document, shared by the sections that inherit it; a section
    // whose first paragraph is not marked (empty, or cut short) cannot be placed and is left out, after
    // passing its headers and footers on.
    out.facingPages = body.facingPages;
    QHash<const RtfNode*, QTextDocument*> documents;
    if (body.header)
        documents.insert(body.header, out.header.get());
    if (body.footer)
        documents.insert(body.footer, out.footer.get());
    auto documentOf = [&](const RtfNode* group) -> QTextDocument* {
        if (!group)
            return nullptr;
        if (QTextDocument* known = documents.value(group))
            return known;
        out.sideDocuments.push_back(newDocument());
        QTextDocument* document = out.sideDocuments.back().get();
        side(group, *document);
        finish(*document, width, -1);
        documents.insert(group, document);
        return document;
    };
    std::array<const RtfNode*, 6> inherited{};
    for (size_t k = 0; k < body.sections.size(); ++k) {
        const Builder::Section& section = body.sections[k];
        for (size_t kind = 0; kind < 6; ++kind)
            if (section.groups[kind])
                inherited[kind] = section.groups[kind];
        if (!section.marked)
            continue;
        RtfSectionPages pages;
        pages.titlePage = section.titlePage;
        pages.pageNumberStart = section.restart || k == 0 ? section.start : 0;
        pages.header = documentOf(inherited[0]);
        pages.footer = documentOf(inherited[1]);
        pages.headerFirst = documentOf(inherited[2]);
        pages.footerFirst = documentOf(inherited[3]);
        pages.headerLeft = documentOf(inherited[4]);
        pages.footerLeft = documentOf(inherited[5]);
        out.sections.push_back(pages);
    }
    finish(*out.body, width, out.bodyArea().height());
    return out;
}

} // namespace richtext
