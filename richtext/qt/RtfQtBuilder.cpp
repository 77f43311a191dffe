#include "RtfQtBuilder.h"

#include "RtfPicture.h"
#include "RtfQtFormats.h"
#include "RtfQtTableBuilder.h"
#include "RtfTextFormat.h"
#include "richtext/RtfBodyStart.h"
#include "richtext/RtfFieldInstruction.h"
#include "richtext/RtfNode.h"
#include "richtext/RtfTextCodec.h"
#include "richtext/RtfTree.h"
#include "richtext/RtfWalker.h"

#include <QImage>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <utility>

namespace richtext {

namespace {

using namespace RtfTextFormat;

qreal units(int twips)
{
    return RtfPageSetup::toUnits(twips);
}

// The target of a HYPERLINK field: "url", or "#bookmark" for \l "bookmark"; empty for other fields.
QString hyperlinkTarget(const QString& instruction)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re(^\s*HYPERLINK\s+(?:\\l\s+)?(?:"([^"]*)"|(\S+)))re"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(instruction);
    if (!m.hasMatch())
        return {};
    QString target = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    target.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    if (instruction.contains(QLatin1String("\\l"), Qt::CaseInsensitive) && !target.startsWith(u'#'))
        target.prepend(u'#');
    return target;
}

} // namespace

RtfQtBuilder::RtfQtBuilder(const RtfWalker& walker, QTextDocument& document, int* fieldCounter)
    : m_walker(walker), m_header(walker.header()), m_doc(document), m_cursor(&document),
      m_fieldCounter(fieldCounter), m_tables(std::make_unique<RtfQtTableBuilder>(*this, walker.header()))
{
    m_sections.emplace_back();
    m_sections.back().anchored = true;
}

RtfQtBuilder::~RtfQtBuilder() = default;

void RtfQtBuilder::markHead(const RtfNode* root)
{
    m_root = root;
    m_head = std::span(root->children).first(size_t(RtfBodyStart::indexIn(root)));
}

int RtfQtBuilder::sideIndex(RtfWord word)
{
    switch (word) {
    case RtfWord::header:
        return 0;
    case RtfWord::footer:
        return 1;
    case RtfWord::headerf:
        return 2;
    case RtfWord::footerf:
        return 3;
    case RtfWord::headerl:
        return 4;
    case RtfWord::footerl:
        return 5;
    case RtfWord::headerr:
        return 6;
    case RtfWord::footerr:
        return 7;
    default:
        return -1;
    }
}

void RtfQtBuilder::finish()
{
    if (!m_para.items.empty())
        flushParagraph(RtfWord::par);
    if (m_tables->isOpen())
        rowEnd(nullptr, 0);
    // the last section's properties, and the first's page when the body has no section break
    m_sections.back().state = m_walker.section();
    freezePage();
    keepLate();
}

void RtfQtBuilder::freezePage()
{
    if (m_pageFrozen)
        return;
    m_pageFrozen = true;
    const RtfSectionState& s = m_walker.section();
    m_page.paperWidth = s.paperWidth;
    m_page.paperHeight = s.paperHeight;
    m_page.marginLeft = s.marginLeft;
    m_page.marginRight = s.marginRight;
    m_page.marginTop = s.marginTop;
    m_page.marginBottom = s.marginBottom;
    m_page.headerY = s.headerY;
    m_page.footerY = s.footerY;
}

// A section's header and footer groups stand before its text: after \sect they are part of the section's
// definition, written back with it. A group among the body's paragraphs still counts for its section, and
// is kept with the section's start so that an edited document written back shows it too.
void RtfQtBuilder::headerFooter(const RtfNode* group, RtfWord kind)
{
    const int index = sideIndex(kind);
    if (index < 0 || m_sections.back().sides[index])
        return;
    m_sections.back().sides[index] = group;
    // a group the document's end closed has no closing brace of its own: its bytes would swallow what
    // follows them
    if (!group->raw.endsWith('}'))
        return;
    if (m_sectionPending)
        m_sectionDef += RtfTree::bytesOf(group);
    else if (isLate(group))
        m_sections.back().late += RtfTree::bytesOf(group);
}

void RtfQtBuilder::keepLate()
{
    if (!m_sections.front().late.isEmpty()) {
        QTextFrameFormat root = m_doc.rootFrame()->frameFormat();
        root.setProperty(LateHead, QString::fromLatin1(m_sections.front().late));
        m_doc.rootFrame()->setFrameFormat(root);
    }
    // the anchored sections after the first start at the marked blocks, in order
    auto section = m_sections.begin() + 1;
    for (QTextBlock block = m_doc.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        if (!format.hasProperty(SectionDefinition))
            continue;
        while (section != m_sections.end() && !section->anchored)
            ++section;
        if (section == m_sections.end())
            break;
        if (!section->late.isEmpty()) {
            format.setProperty(SectionDefinition,
                               format.stringProperty(SectionDefinition) + QString::fromLatin1(section->late));
            QTextCursor(block).setBlockFormat(format);
        }
        ++section;
    }
}

void RtfQtBuilder::controlWord(const RtfNode* node)
{
    m_formatCacheValid = m_formatCacheValid && node->word == RtfWord::Unknown;
    // the section's own words: from \sect up to the first paragraph or row definition
    if (node->word == RtfWord::pard || node->word == RtfWord::plain || node->word == RtfWord::trowd)
        m_sectionCapture = false;
    const bool sectionWord = node->classes & RtfWordClass::SectionWord;
    if (m_sectionPending && m_sectionCapture && sectionWord) {
        m_sectionDef += node->raw.toByteArray().trimmed();
        if (node->word == RtfWord::sbknone)
            m_sectionBreakSaid = BreakSaid::None;
        else if (node->word == RtfWord::sbkpage || node->word == RtfWord::sbkcol ||
                 node->word == RtfWord::sbkeven || node->word == RtfWord::sbkodd)
            m_sectionBreakSaid = BreakSaid::Page;
    } else if (m_sections.size() == 1 && (sectionWord || (node->classes & RtfWordClass::PageWord)) &&
               isLate(node))
        m_sections.back().late += node->raw.toByteArray().trimmed();
}

// Whether `node` stands after the document's head, where the section it belongs to had already begun its
// text, so that the writer would not find it in the head or in a section definition. Section words hold
// until the next \sectd wherever they stand, inside a group too. Only the first section's words are kept
// so (they shape its pages as a whole); a later section's would change its start if moved to its
// definition, which decides the break before it.
bool RtfQtBuilder::isLate(const RtfNode* node) const
{
    if (!m_root)
        return false;
    // Told by place in the tree, not by place in the source: a composed document's nodes come from
    // several buffers.
    while (node->parent && node->parent != m_root)
        node = node->parent;
    return node->parent == m_root && std::find(m_head.begin(), m_head.end(), node) == m_head.end();
}

QTextCharFormat RtfQtBuilder::charFormat()
{
    const RtfCharState& c = m_walker.character();
    if (m_formatCacheValid && c == m_cachedState && m_cachedField == m_fieldId)
        return m_cachedFormat;
    QTextCharFormat f = RtfQtFormats::charFormat(c, m_header);
    if (!m_fieldInstruction.isEmpty()) {
        f.setProperty(FieldInstruction, m_fieldInstruction);
        f.setProperty(FieldId, m_fieldId);
        if (!m_fieldHref.isEmpty()) {
            f.setAnchor(true);
            f.setAnchorHref(m_fieldHref);
            f.setProperty(HyperlinkTarget, m_fieldHref);
        }
    }
    f = m_charFormats.share(f);
    m_cachedState = c;
    m_cachedField = m_fieldId;
    m_cachedFormat = f;
    m_formatCacheValid = true;
    return f;
}

void RtfQtBuilder::text(QStringView text, bool unicode)
{
    QString out = text.toString();
    // the letters of a symbol font stand for its symbols; a character given by its code is itself
    if (!unicode && m_header.isSymbolFont(m_walker.character().font)) {
        for (QChar& c : out)
            if (c != QLatin1Char('\t') && c != QChar::LineSeparator)
                c = RtfQtFormats::symbolGlyph(c);
    }
    put(out, charFormat());
}

void RtfQtBuilder::put(const QString& text, const QTextCharFormat& format)
{
    takeSection();
    m_chars += text.size();
    if (!m_para.items.empty() && !m_para.items.back().isImage && m_para.items.back().format == format)
        m_para.items.back().text += text;
    else
        m_para.items.push_back({text, format, false});
}

void RtfQtBuilder::fieldStart(const RtfNode*, const QString& instruction)
{
    if (m_fieldDepth++ > 0)
        return; // a field inside a result belongs to the outer one
    m_fieldInstruction = instruction.simplified();
    m_fieldHref = hyperlinkTarget(m_fieldInstruction);
    m_fieldId = ++*m_fieldCounter;
    m_fieldStartChars = m_chars;
    m_formatCacheValid = false;
}

void RtfQtBuilder::fieldResult(bool) {}

void RtfQtBuilder::fieldEnd(const RtfNode*)
{
    if (--m_fieldDepth > 0)
        return;
    if (m_chars == m_fieldStartChars) {
        // a page field written without a result still shows its number
        const QString kind = RtfFieldInstruction(m_fieldInstruction).type();
        if (kind == QLatin1String("PAGE") || kind == QLatin1String("NUMPAGES") ||
            kind == QLatin1String("SECTIONPAGES") || kind == QLatin1String("DATE"))
            put(QStringLiteral("1"), charFormat());
    }
    m_fieldInstruction.clear();
    m_fieldHref.clear();
    m_fieldId = 0;
    m_formatCacheValid = false;
}

// Shown as a PAGE field, which the paged layout numbers and the writer writes as such.
void RtfQtBuilder::pageNumber(const RtfNode*)
{
    if (m_fieldDepth > 0) {
        put(QStringLiteral("1"), charFormat());
        return;
    }
    fieldStart(nullptr, QStringLiteral("PAGE"));
    put(QStringLiteral("1"), charFormat());
    fieldEnd(nullptr);
}

void RtfQtBuilder::bookmark(const RtfNode*, const QString& name, bool start)
{
    if (name.isEmpty())
        return;
    QTextCharFormat format = charFormat();
    format.setObjectType(BookmarkObject);
    format.setProperty(BookmarkName, name);
    format.setProperty(BookmarkStart, start);
    format.setAnchor(start);
    format.clearProperty(QTextFormat::AnchorHref);
    format.clearProperty(HyperlinkTarget);
    if (start)
        format.setAnchorNames({name});
    format.clearProperty(FieldInstruction);
    format.clearProperty(FieldId);
    m_para.items.push_back({QString(QChar::ObjectReplacementCharacter), format, false});
}

void RtfQtBuilder::picture(const RtfNode* group)
{
    const RtfPicture picture = RtfPicture::decode(group);
    QSize twips = picture.sizeTwips();
    if (twips.isEmpty() && picture.hasImage())
        twips = picture.image().size() * RtfPicture::kTwipsPerPixel;
    if (twips.isEmpty())
        return; // nothing to draw and no size to keep free
    const QSizeF size(units(twips.width()), units(twips.height()));
    // a picture we cannot draw keeps its place in the layout as a grey frame, never a hole
    const QImage image = picture.hasImage()
                             ? picture.image()
                             : RtfPicture::placeholder(QSize(qBound(1, qRound(size.width()), 4000),
                                                             qBound(1, qRound(size.height()), 4000)));
    const QString name = QStringLiteral("rtfpict:%1").arg(++m_pictures);
    m_doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(size.width());
    format.setHeight(size.height());
    if (!m_fieldInstruction.isEmpty()) {
        format.setProperty(FieldInstruction, m_fieldInstruction);
        format.setProperty(FieldId, m_fieldId);
    }
    takeSection();
    m_para.items.push_back({QString(QChar::ObjectReplacementCharacter), format, true});
    ++m_chars;
}

void RtfQtBuilder::pageBreak(const RtfNode*)
{
    if (!m_para.items.empty())
        flushParagraph(RtfWord::par);
    m_pageBreak = true;
}

void RtfQtBuilder::sectionBreak(const RtfNode*)
{
    freezePage();
    m_sections.back().state = m_walker.section();
    m_sections.emplace_back();
    m_sectionPending = true;
    m_sectionCapture = true;
    m_sectionDef.clear();
    m_sectionBreakSaid = BreakSaid::Nothing;
}

// The words after \sect up to the first text are the new section's definition; it goes to the paragraph
// that starts the section.
void RtfQtBuilder::takeSection()
{
    if (!m_sectionPending)
        return;
    m_sectionPending = false;
    m_sectionDefOut = m_sectionDef;
    m_sectionBreakOut = m_walker.section().pageBreak;
    m_sectionStarted = true;
    // The definition is written back as read, and must break as the section was drawn: where its words do
    // not say so (none given, or given where the reader did not take them), the break is added to them.
    if (m_sectionBreakSaid == BreakSaid::Nothing ||
        (m_sectionBreakSaid == BreakSaid::None) == m_sectionBreakOut)
        m_sectionDefOut += m_sectionBreakOut ? "\\sbkpage" : "\\sbknone";
}

void RtfQtBuilder::paragraphEnd(RtfWord mark, const RtfNode*)
{
    flushParagraph(mark);
}

// Ends the current paragraph with the paragraph state in effect at its mark.
void RtfQtBuilder::flushParagraph(RtfWord mark)
{
    takeSection();
    const RtfParaState& p = m_walker.paragraph();
    m_para.block = m_blockFormats.share(RtfQtFormats::blockFormat(p, m_header, m_walker.widowControl()));
    QTextCharFormat endMark = charFormat();
    endMark.clearProperty(FieldInstruction);
    endMark.clearProperty(FieldId);
    endMark.clearProperty(QTextFormat::AnchorHref);
    endMark.clearProperty(QTextFormat::IsAnchor);
    endMark.clearProperty(HyperlinkTarget);
    m_para.mark = m_charFormats.share(endMark);
    // the empty paragraph a section break ends takes the list state of the one before it, but is no item
    const bool emptyBeforeBreak = mark == RtfWord::sect && m_para.items.empty();
    m_para.ls = emptyBeforeBreak ? 0 : p.listOverride;
    m_para.ilvl = p.listLevel;
    const int depth = mark == RtfWord::cell ? 1 : mark == RtfWord::nestcell ? qMax(2, p.nesting) : p.nesting;
    // a cell deeper than tables are drawn is a paragraph of the deepest drawn cell
    const bool cellMark =
        (mark == RtfWord::cell || mark == RtfWord::nestcell) && depth <= RtfQtTableBuilder::kMaxDepth;
    const bool inTable = cellMark || (p.inTable && depth > 0);
    if (inTable && !m_tables->isOpen()) {
        // A break or a section start before a table belongs to the table: a page break before a cell's
        // paragraph has Qt lay the table out over several pages.
        m_tableStart.pageBreak = m_tableStart.pageBreak || m_pageBreak;
        m_pageBreak = false;
        if (m_sectionStarted) {
            m_tableStart.section = true;
            m_tableStart.definition = m_sectionDefOut;
            m_tableStart.pageBreak = m_tableStart.pageBreak || m_sectionBreakOut;
            m_sectionStarted = false;
        }
    }
    if (m_pageBreak) {
        m_para.block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        m_pageBreak = false;
    }
    // A section break among a table's rows cannot be drawn (nor written) there: the section starts with
    // whatever follows the table.
    if (m_sectionStarted && !inTable) {
        m_para.block.setProperty(SectionDefinition, QString::fromLatin1(m_sectionDefOut));
        m_sections.back().anchored = true;
        if (m_sectionBreakOut)
            m_para.block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        m_sectionStarted = false;
    }
    if (cellMark) {
        m_tables->endCell(depth, std::move(m_para));
    } else if (p.inTable && depth > 0) {
        m_tables->addParagraph(qMin(depth, RtfQtTableBuilder::kMaxDepth), std::move(m_para));
    } else {
        if (m_tables->isOpen())
            rowEnd(nullptr, 0);
        emitParagraph(m_para);
    }
    m_para = Paragraph{};
}

void RtfQtBuilder::rowEnd(const RtfNode*, int depth)
{
    if (depth > RtfQtTableBuilder::kMaxDepth)
        return;
    if (depth > 0) {
        m_tables->endRow(depth, m_walker.row(depth));
        return;
    }
    // depth 0: the outer table has ended; it goes into the document now
    if (m_first && m_cursor.block() == m_doc.begin() && m_cursor.block().length() == 1) {
        // a document that starts with a table keeps an empty first block before it
        QTextBlockFormat lead;
        lead.setProperty(TableLead, true);
        m_cursor.setBlockFormat(lead);
    }
    m_first = false;
    QTextTableFormat format;
    const TableStart start = std::exchange(m_tableStart, TableStart{});
    if (start.pageBreak)
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    QTextTable* table = m_tables->insert(m_cursor, format);
    if (!table)
        return;
    if (start.section) {
        // the section starts at the table: its definition goes to the first cell's first paragraph, which
        // the paged layout and the writer look for
        QTextBlockFormat first;
        first.setProperty(SectionDefinition, QString::fromLatin1(start.definition));
        table->cellAt(0, 0).firstCursorPosition().mergeBlockFormat(first);
        m_sections.back().anchored = true;
    }
    m_cursor = table->lastCursorPosition();
    m_cursor.movePosition(QTextCursor::NextBlock);
    QTextBlockFormat tail;
    tail.setProperty(TableTail, true);
    m_cursor.setBlockFormat(tail);
    // the block Qt keeps after a table takes the next paragraph
    m_first = true;
    m_previousBottom = 0;
}

// Word processors add one paragraph's space after to the next one's space before; Qt lays out the
// larger of the two. The difference goes into the space before, marked so that it is not written.
void RtfQtBuilder::addSpaceAfter(QTextBlockFormat& block, qreal previousBottom)
{
    const qreal top = block.topMargin();
    if (previousBottom <= 0 || top <= 0)
        return; // the larger of the two is the sum already
    block.setTopMargin(top + previousBottom);
    block.setProperty(TopMarginAdded, previousBottom);
}

void RtfQtBuilder::emitParagraph(Paragraph& p)
{
    if (!m_first)
        addSpaceAfter(p.block, m_previousBottom);
    m_previousBottom = p.block.bottomMargin();
    writeParagraph(m_cursor, p, m_first);
    m_first = false;
}

void RtfQtBuilder::writeParagraph(QTextCursor& cursor, Paragraph& p, bool reuse)
{
    if (reuse) {
        cursor.setBlockFormat(p.block);
        cursor.setBlockCharFormat(p.mark);
    } else {
        cursor.insertBlock(p.block, p.mark);
    }
    // One edit for the paragraph's runs: outside an edit, every insertion lays out the whole paragraph
    // again to find the cursor's x, which makes a paragraph of many runs (thousands of fields in a
    // report's header) cost the square of their number.
    cursor.beginEditBlock();
    for (const Item& item : p.items) {
        if (item.isImage)
            cursor.insertImage(item.format.toImageFormat());
        else
            cursor.insertText(item.text, item.format);
    }
    cursor.endEditBlock();
    attachList(cursor, p);
}

QTextList* RtfQtBuilder::listFor(QTextCursor& cursor, int ls, int level)
{
    const qint64 key = qint64(ls) * 16 + level;
    if (QTextList* existing = m_lists.value(key))
        return existing;
    QTextList* created = cursor.createList(RtfQtFormats::listFormat(m_header, ls, level));
    m_lists.insert(key, created);
    return created;
}

void RtfQtBuilder::attachList(QTextCursor& cursor, const Paragraph& p)
{
    if (p.ls <= 0)
        return;
    const qint64 key = qint64(p.ls) * 16 + p.ilvl;
    if (QTextList* existing = m_lists.value(key)) {
        existing->add(cursor.block());
        return;
    }
    const QTextBlockFormat keep = cursor.blockFormat();
    listFor(cursor, p.ls, p.ilvl);
    // createList resets the indents: put the paragraph's back, keeping the block in the list
    QTextBlockFormat format = cursor.blockFormat();
    format.setLeftMargin(keep.leftMargin());
    format.setIndent(0);
    format.setTextIndent(0);
    cursor.setBlockFormat(format);
}

} // namespace richtext
