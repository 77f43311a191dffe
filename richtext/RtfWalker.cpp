#include "RtfWalker.h"

#include "RtfBodyStart.h"
#include "RtfNode.h"
#include "RtfSink.h"
#include "RtfTextCodec.h"

namespace richtext {

namespace {

// A border word's letters without a copy of their own: the cells of a long table name their style
// thousands of times, and each copy was a heap block.
QByteArray styleName(const RtfNode* node)
{
    // When the word table has letters for this word, the result views them instead of copying.
    // Only words missing from the table get a copy of their own.
    const std::string_view letters = rtfWordInfo(node->letters()).letters;
    if (letters.empty())
        return node->letters().toByteArray();
    return QByteArray::fromRawData(letters.data(), qsizetype(letters.size()));
}

bool flagOn(const RtfNode* node)
{
    // A word with no parameter, or with a nonzero one, turns the flag on: "\b" and "\b2" are on,
    // "\b0" is off.
    return !node->hasParam || node->param != 0;
}

RtfCellDefinition::Merge mergeOf(RtfWord word)
{
    // \clmgf and \clvmgf start a merge; \clmrg and \clvmrg continue it.
    return word == RtfWord::clmgf || word == RtfWord::clvmgf ? RtfCellDefinition::First
                                                             : RtfCellDefinition::Continue;
}

} // namespace

RtfWalker::RtfWalker(const RtfNode* root, const RtfHeader& header) : m_root(root), m_header(header)
{
    // Index 0 is never used: depth 1 is the outer table. rowDefinition() adds deeper levels as
    // they are needed.
    m_rows.resize(2);
    m_pendingCells.resize(2);
}

const RtfRowDefinition& RtfWalker::row(int depth) const
{
    // Depths below 1 or not yet reached get a shared empty definition.
    static const RtfRowDefinition none;
    if (depth < 1 || size_t(depth) >= m_rows.size())
        return none;
    return m_rows[size_t(depth)];
}

void RtfWalker::start(RtfSink& sink)
{
    // The sink is kept as a pointer and must outlive the walk. The stack restarts as one state
    // holding the header's default font.
    m_sink = &sink;
    m_stack.assign(1, State());
    m_stack.back().ch.font = m_header.defaultFont;
    m_skip = 0;
    m_resultDepth = 0;
}

void RtfWalker::walkBody(RtfSink& sink)
{
    start(sink);
    if (!m_root)
        return;
    // Children before the index RtfBodyStart gives are treated as the head.
    walkChildren(m_root, 0, RtfBodyStart::indexIn(m_root));
}

void RtfWalker::walkDestination(const RtfNode* group, RtfSink& sink)
{
    start(sink);
    if (!group)
        return;
    const RtfNode* head = group->head();
    qsizetype from = 0;
    // Finds the head word and walks only what follows it. If the head is null or missing, from
    // ends at the child count, and from + 1 walks nothing.
    while (from < qsizetype(group->children.size()) && group->children[size_t(from)] != head)
        ++from;
    walkChildren(group, from + 1);
}

void RtfWalker::walkChildren(const RtfNode* group, qsizetype from, qsizetype headEnd)
{
    const auto& children = group->children;
    // The sink can end the walk early; this is checked before each child.
    for (qsizetype i = from; i < qsizetype(children.size()) && !m_sink->stopped(); ++i) {
        const RtfNode* child = children[size_t(i)];
        const bool inHead = i < headEnd;
        switch (child->type) {
        case RtfNodeType::Group:
            walkGroup(child);
            break;
        case RtfNodeType::ControlWord:
            // the head is read for its properties only: a stray break or blank there is not body
            if (inHead && (isOutputWord(child->word) || child->word == RtfWord::sect))
                break;
            controlWord(child);
            break;
        case RtfNodeType::ControlSymbol:
            controlSymbol(child);
            break;
        case RtfNodeType::Text:
            // Text in the head is dropped.
            if (!inHead)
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

void RtfWalker::walkGroup(const RtfNode* group)
{
    m_skip = 0;
    // A destination gets no state copy of its own here; destination() decides for each head kind.
    if (group->isDestination()) {
        destination(group, group->headWord());
    } else {
        // Formatting set inside the group changes only this copy, and popping it restores the
        // state from before the '{'.
        m_stack.push_back(m_stack.back());
        walkChildren(group, 0);
        m_stack.pop_back();
    }
    // a \u fallback ends with its group
    m_skip = 0;
}

void RtfWalker::destination(const RtfNode* group, RtfWord head)
{
    // Only the heads listed here are read. Any other destination is skipped whole, text and
    // formatting included.
    switch (head) {
    case RtfWord::field:
        field(group);
        break;
    case RtfWord::fldrslt:        // a result outside a field: shown as text
    case RtfWord::shppict:        // the picture of a shape, for readers that draw no shapes
    case RtfWord::nesttableprops: // the definition and end of a nested row
        m_stack.push_back(m_stack.back());
        walkChildren(group, 0);
        m_stack.pop_back();
        break;
    case RtfWord::bkmkstart:
    case RtfWord::bkmkend:
        // The group's text, trimmed, is the bookmark name.
        m_sink->bookmark(group, RtfTextCodec::textOf(group).trimmed(), head == RtfWord::bkmkstart);
        break;
    case RtfWord::pn:
        // With no state pushed, \pn marks the enclosing paragraph state.
        m_stack.back().para.oldNumbering = true;
        break;
    case RtfWord::pict:
        m_sink->picture(group);
        break;
    case RtfWord::object:
        // an embedded object: what it last showed is its result
        m_sink->content();
        // Only \result groups inside the object are walked; the object's data and other groups are
        // skipped.
        for (const RtfNode* child : group->children) {
            if (child->isGroup() && child->headWord() == RtfWord::result) {
                m_stack.push_back(m_stack.back());
                walkChildren(child, 0);
                m_stack.pop_back();
            }
        }
        break;
    case RtfWord::shp:
        // A shape counts as content, but its inner text is not walked.
        m_sink->content();
        break;
    case RtfWord::header:
    case RtfWord::headerl:
    case RtfWord::headerr:
    case RtfWord::headerf:
    case RtfWord::footer:
    case RtfWord::footerl:
    case RtfWord::footerr:
    case RtfWord::footerf:
        m_sink->headerFooter(group, head);
        break;
    default: // tables of the head, document information, list text, alternatives for old readers...
        break;
    }
}

void RtfWalker::field(const RtfNode* group)
{
    QString instruction;
    // Every \fldinst group is joined into one instruction before fieldStart, so the sink sees the
    // whole instruction first.
    for (const RtfNode* child : group->children) {
        if (child->isGroup() && child->headWord() == RtfWord::fldinst)
            instruction += RtfTextCodec::textOf(child);
    }
    m_sink->fieldStart(group, instruction);
    m_stack.push_back(m_stack.back());
    for (const RtfNode* child : group->children) {
        if (m_sink->stopped())
            break;
        if (!child->isGroup()) {
            // Bare control words in the field group change the field's own state copy, pushed
            // below, and that copy is dropped at fieldEnd.
            if (child->type == RtfNodeType::ControlWord)
                controlWord(child);
            continue;
        }
        const RtfWord head = child->headWord();
        if (head == RtfWord::fldinst)
            continue;
        if (head != RtfWord::fldrslt) {
            walkGroup(child);
            continue;
        }
        m_skip = 0;
        // While this count is above zero, text() decodes text even for a sink that wants none, so
        // field results always reach the sink.
        ++m_resultDepth;
        m_sink->fieldResult(true);
        m_stack.push_back(m_stack.back());
        walkChildren(child, 0);
        m_stack.pop_back();
        m_sink->fieldResult(false);
        --m_resultDepth;
        m_skip = 0;
    }
    m_stack.pop_back();
    m_sink->fieldEnd(group);
}

bool RtfWalker::skipOne()
{
    if (m_skip <= 0)
        return false;
    --m_skip;
    return true;
}

void RtfWalker::put(QStringView text, bool unicode)
{
    if (text.isEmpty())
        return;
    // Hidden text is reported only as content.
    if (m_stack.back().ch.hidden) {
        m_sink->content();
        return;
    }
    m_sink->text(text, unicode);
}

void RtfWalker::text(const RtfNode* node)
{
    // Fast path: with no fallback pending, outside field results, and a sink that wants no text,
    // the bytes are not decoded.
    if (m_skip == 0 && m_resultDepth == 0 && !m_sink->wantsText()) {
        m_sink->content();
        return;
    }
    m_buffer.clear();
    for (const char byte : node->raw) {
        if (skipOne())
            continue;
        const uchar b = uchar(byte);
        if (b < 0x20 && b != '\t')
            continue;
        m_buffer.append(RtfTextCodec::decode(b));
    }
    put(m_buffer);
}

void RtfWalker::controlSymbol(const RtfNode* node)
{
    // The "\*" marker is never a fallback character.
    if (node->symbol == '*')
        return;
    if (skipOne())
        return;
    switch (node->symbol) {
    case '\'': {
        // The parameter of \' is the byte value, decoded like a text byte.
        const QChar c = RtfTextCodec::decode(uchar(node->param));
        put(QStringView(&c, 1));
        break;
    }
    case '~':
        put(u"\u00A0");
        break;
    case '_':
        put(u"\u2011");
        break;
    case '\\':
        put(u"\\");
        break;
    case '{':
        put(u"{");
        break;
    case '}':
        put(u"}");
        break;
    case '\t':
        put(u"\t");
        break;
    case '\r':
    case '\n':
        // A backslash before a line break ends the paragraph, the same as \par.
        m_sink->paragraphEnd(RtfWord::par, node);
        break;
    default: // "\-" optional hyphen, "\:" index subentry, "\|" formula: nothing to show
        break;
    }
}

void RtfWalker::controlWord(const RtfNode* node)
{
    if (isOutputWord(node->word)) {
        // a word that stands for a character is one of the fallback characters of \u
        if (node->word != RtfWord::u && skipOne())
            return;
        outputWord(node);
    } else if (!formattingWord(node)) {
        switch (node->word) {
        case RtfWord::s:
            m_stack.back().para.style = node->param;
            // The number is stored before the style's words are replayed, so words the style sets
            // override the current values.
            applyStyle(RtfHeader::Style::Paragraph, node->param);
            break;
        case RtfWord::cs:
            m_stack.back().ch.style = node->param;
            applyStyle(RtfHeader::Style::Character, node->param);
            break;
        case RtfWord::uc:
            // Clamped to 0..16. It lives in the stacked state, so it ends with its group.
            m_stack.back().uc = qBound(0, node->param, 16);
            break;
        case RtfWord::facingp:
            // Document-wide settings, kept outside the group stack.
            m_facingPages = flagOn(node);
            break;
        case RtfWord::widowctrl:
            m_widowControl = flagOn(node);
            break;
        default:
            break;
        }
    }
    // The sink gets every control word that was not used up as a fallback, whether or not it was
    // handled here.
    m_sink->controlWord(node);
}

void RtfWalker::outputWord(const RtfNode* node)
{
    switch (node->word) {
    case RtfWord::par:
    case RtfWord::cell:
    case RtfWord::nestcell:
        m_sink->paragraphEnd(node->word, node);
        break;
    case RtfWord::sect:
        m_sink->paragraphEnd(RtfWord::sect, node);
        m_sink->sectionBreak(node);
        break;
    case RtfWord::row:
        // \row always ends an outer row. \nestrow takes its depth from the paragraph's nesting,
        // clamped to at least 2.
        m_sink->rowEnd(node, 1);
        break;
    case RtfWord::nestrow:
        m_sink->rowEnd(node, qBound(2, m_stack.back().para.nesting, kMaxTableDepth));
        break;
    case RtfWord::page:
        m_sink->pageBreak(node);
        break;
    case RtfWord::chpgn:
        m_sink->pageNumber(node);
        break;
    case RtfWord::line:
        put(u"\u2028");
        break;
    case RtfWord::tab:
        put(u"\t");
        break;
    case RtfWord::emdash:
        put(u"\u2014");
        break;
    case RtfWord::endash:
        put(u"\u2013");
        break;
    case RtfWord::bullet:
        put(u"\u2022", true);
        break;
    case RtfWord::lquote:
        put(u"\u2018");
        break;
    case RtfWord::rquote:
        put(u"\u2019");
        break;
    case RtfWord::ldblquote:
        put(u"\u201C");
        break;
    case RtfWord::rdblquote:
        put(u"\u201D");
        break;
    case RtfWord::emspace:
    case RtfWord::enspace:
    case RtfWord::qmspace:
        put(u" ");
        break;
    case RtfWord::u: {
        const QChar c(char16_t(node->param < 0 ? node->param + 65536 : node->param));
        put(QStringView(&c, 1), true);
        m_skip = m_stack.back().uc;
        break;
    }
    default: // zero-width marks, \chpgn and other characters that have no text of their own here
        m_sink->content();
        break;
    }
}

bool RtfWalker::formattingWord(const RtfNode* node)
{
    const RtfWord w = node->word;
    // Each family handler returns false for a word it does not handle, so controlWord's own switch
    // can still try it.
    switch (rtfWordFamily(w)) {
    case RtfWordFamily::Character:
        return characterWord(w, node);
    case RtfWordFamily::Paragraph:
        return paragraphWord(w, node);
    case RtfWordFamily::Border:
        return borderWord(w, node);
    case RtfWordFamily::Table:
        return tableWord(w, node);
    case RtfWordFamily::Section:
        return sectionWord(w, node);
    case RtfWordFamily::None:
        break;
    }
    return false;
}

void RtfWalker::applyStyle(RtfHeader::Style::Kind kind, int number)
{
    // The kind goes in the high 32 bits and the number, as unsigned, in the low 32 bits. Kind 1
    // with number 5 gives 0x100000005.
    const qint64 key = qint64(kind) << 32 | quint32(number);
    auto it = m_styleWords.find(key);
    // A style's words are collected once and cached for the walker's lifetime, so the header must
    // not change while the walker lives.
    if (it == m_styleWords.end()) {
        std::vector<const RtfNode*> words;
        collectStyle(kind, number, 0, words);
        it = m_styleWords.insert(key, std::move(words));
    }
    for (const RtfNode* word : *it)
        formattingWord(word);
}

void RtfWalker::collectStyle(RtfHeader::Style::Kind kind, int number, int depth,
                             std::vector<const RtfNode*>& words) const
{
    const RtfHeader::Style* style = m_header.style(kind, number);
    if (!style || depth >= kMaxStyleDepth)
        return;
    // The base style's words come first, so the style's own words override them. A direct
    // self-reference is skipped, and longer cycles stop at kMaxStyleDepth.
    if (style->basedOn >= 0 && style->basedOn != number)
        collectStyle(kind, style->basedOn, depth + 1, words);
    for (const RtfNode* word : style->group->children) {
        // Output words and \s or \cs are left out, so replaying a style neither prints text nor
        // starts another style.
        if (word->type == RtfNodeType::ControlWord && !isOutputWord(word->word) && word->word != RtfWord::s &&
            word->word != RtfWord::cs)
            words.push_back(word);
    }
}

bool RtfWalker::characterWord(RtfWord word, const RtfNode* node)
{
    RtfCharState& c = m_stack.back().ch;
    const int p = node->param;
    switch (word) {
    case RtfWord::plain:
        // Resets every character property, style number included, and then puts back the default
        // font.
        c = RtfCharState();
        c.font = m_header.defaultFont;
        break;
    case RtfWord::b:
        c.bold = flagOn(node);
        break;
    case RtfWord::i:
        c.italic = flagOn(node);
        break;
    case RtfWord::ul:
        c.underline = flagOn(node);
        break;
    case RtfWord::ulnone:
        c.underline = false;
        break;
    case RtfWord::strike:
        c.strike = flagOn(node);
        break;
    case RtfWord::f:
        c.font = p;
        break;
    case RtfWord::fs:
        // A missing or non-positive size gives 24 half-points, and larger sizes are capped: \fs0
        // gives 24 and \fs5000 gives 3276.
        c.halfPoints = node->hasParam && p > 0 ? qMin(p, 3276) : 24;
        break;
    case RtfWord::protect:
        c.isProtected = flagOn(node);
        break;
    case RtfWord::v:
        c.hidden = flagOn(node);
        break;
    case RtfWord::cf:
        c.color = p;
        break;
    case RtfWord::cb:
    case RtfWord::highlight:
    case RtfWord::chcbpat:
        c.background = p;
        break;
    case RtfWord::super:
        c.vertical = 1;
        break;
    case RtfWord::sub:
        c.vertical = -1;
        break;
    case RtfWord::nosupersub:
        c.vertical = 0;
        break;
    default:
        return false;
    }
    return true;
}

bool RtfWalker::paragraphWord(RtfWord word, const RtfNode* node)
{
    State& s = m_stack.back();
    RtfParaState& para = s.para;
    const int p = node->param;
    switch (word) {
    case RtfWord::pard:
        // Table nesting is part of the paragraph state, so \pard also leaves the table until
        // \intbl or \itap comes again. Border words afterwards have no target.
        para = RtfParaState();
        s.target = BorderTarget::None;
        break;
    case RtfWord::ql:
        para.alignment = Qt::AlignLeft;
        break;
    case RtfWord::qc:
        para.alignment = Qt::AlignHCenter;
        break;
    case RtfWord::qr:
        para.alignment = Qt::AlignRight;
        break;
    case RtfWord::qj:
    case RtfWord::qd:
        para.alignment = Qt::AlignJustify;
        break;
    case RtfWord::li:
    case RtfWord::lin:
        para.leftIndent = p;
        break;
    case RtfWord::ri:
    case RtfWord::rin:
        para.rightIndent = p;
        break;
    case RtfWord::fi:
        para.firstIndent = p;
        break;
    case RtfWord::sb:
        para.spaceBefore = p;
        break;
    case RtfWord::sa:
        para.spaceAfter = p;
        break;
    case RtfWord::sl:
        para.lineSpacing = p;
        break;
    case RtfWord::slmult:
        para.lineMultiple = p != 0;
        break;
    case RtfWord::keepn:
        para.keepNext = flagOn(node);
        break;
    case RtfWord::keep:
        para.keepTogether = flagOn(node);
        break;
    case RtfWord::pagebb:
        para.pageBreakBefore = flagOn(node);
        break;
    case RtfWord::widctlpar:
        para.widowControl = 1;
        break;
    case RtfWord::nowidctlpar:
        para.widowControl = 0;
        break;
    case RtfWord::intbl:
        para.inTable = flagOn(node);
        // \intbl without an \itap puts the paragraph in the outer table.
        if (para.inTable && para.nesting == 0)
            para.nesting = 1;
        break;
    case RtfWord::itap:
        para.nesting = qBound(0, p, kMaxTableDepth);
        // \itap0 takes the paragraph out of any table.
        para.inTable = para.nesting > 0;
        break;
    case RtfWord::ls:
        para.listOverride = p;
        break;
    case RtfWord::ilvl:
        para.listLevel = qBound(0, p, 8);
        break;
    case RtfWord::tqr:
        // Kind and leader wait in pendingTab until \tx gives the position: "\tqr\tldot\tx5000"
        // adds a right tab at 5000 with a '.' leader.
        para.pendingTab.kind = RtfTabStop::Right;
        break;
    case RtfWord::tqc:
        para.pendingTab.kind = RtfTabStop::Center;
        break;
    case RtfWord::tqdec:
        para.pendingTab.kind = RtfTabStop::Decimal;
        break;
    case RtfWord::tldot:
        para.pendingTab.leader = '.';
        break;
    case RtfWord::tlhyph:
        para.pendingTab.leader = '-';
        break;
    case RtfWord::tlul:
        para.pendingTab.leader = '_';
        break;
    case RtfWord::tlth:
    case RtfWord::tleq:
        para.pendingTab.leader = '=';
        break;
    case RtfWord::tlmdot:
        para.pendingTab.leader = '\xB7';
        break;
    case RtfWord::tx:
        // At most 64 tab stops are kept. The pending stop is cleared either way.
        if (para.tabs.size() < 64) {
            para.pendingTab.position = p;
            para.tabs.append(para.pendingTab);
        }
        para.pendingTab = RtfTabStop();
        break;
    case RtfWord::tb: // a bar tab draws a line and places no text
        para.pendingTab = RtfTabStop();
        break;
    case RtfWord::shading:
        para.shading.percent = p;
        break;
    case RtfWord::cbpat:
        para.shading.background = p;
        break;
    case RtfWord::cfpat:
        para.shading.pattern = p;
        break;
    default:
        return false;
    }
    return true;
}

RtfBorder* RtfWalker::borderTarget(int side)
{
    State& s = m_stack.back();
    // Paragraph, Cell and Row use the side chosen by the last selector word. Box uses the loop's
    // side, so one attribute reaches all four sides.
    switch (s.target) {
    case BorderTarget::Paragraph:
        return &s.para.borders[s.side];
    case BorderTarget::Box:
        return &s.para.borders[side];
    case BorderTarget::Cell:
        return &pendingCell().borders[s.side];
    case BorderTarget::Row:
        return &rowDefinition().borders[s.side];
    default:
        return nullptr;
    }
}

bool RtfWalker::borderWord(RtfWord word, const RtfNode* node)
{
    State& s = m_stack.back();
    const auto target = [&s](BorderTarget kind, int side) {
        s.target = kind;
        s.side = side;
    };
    switch (word) {
    case RtfWord::brdrt:
        target(BorderTarget::Paragraph, RtfParaState::Top);
        break;
    case RtfWord::brdrl:
        target(BorderTarget::Paragraph, RtfParaState::Left);
        break;
    case RtfWord::brdrb:
        target(BorderTarget::Paragraph, RtfParaState::Bottom);
        break;
    case RtfWord::brdrr:
        target(BorderTarget::Paragraph, RtfParaState::Right);
        break;
    case RtfWord::brdrbtw:
        target(BorderTarget::Paragraph, RtfParaState::Between);
        break;
    case RtfWord::box:
        target(BorderTarget::Box, 0);
        break;
    case RtfWord::brdrbar:
    case RtfWord::chbrdr:
        target(BorderTarget::None, 0);
        break;
    case RtfWord::clbrdrt:
    case RtfWord::clbrdrl:
    case RtfWord::clbrdrb:
    case RtfWord::clbrdrr:
        // The side index is the word's distance from \clbrdrt in RtfWord, which assumes the four
        // cell words are declared in this order; \trbrdrt gets the same treatment below.
        target(BorderTarget::Cell, int(word) - int(RtfWord::clbrdrt));
        break;
    case RtfWord::trbrdrt:
    case RtfWord::trbrdrl:
    case RtfWord::trbrdrb:
    case RtfWord::trbrdrr:
    case RtfWord::trbrdrh:
    case RtfWord::trbrdrv:
        target(BorderTarget::Row, int(word) - int(RtfWord::trbrdrt));
        break;
    case RtfWord::borderStyle:
    case RtfWord::brdrw:
    case RtfWord::brdrcf:
    case RtfWord::brsp: {
        // With no target chosen, borderTarget returns null and the attribute is dropped.
        const int sides = s.target == BorderTarget::Box ? 4 : 1;
        for (int side = 0; side < sides; ++side) {
            RtfBorder* border = borderTarget(side);
            if (!border)
                break;
            if (word == RtfWord::borderStyle)
                border->style = styleName(node);
            else if (word == RtfWord::brdrw)
                border->width = qBound(0, node->param, 255);
            else if (word == RtfWord::brdrcf)
                border->color = node->param;
            else
                border->space = qBound(0, node->param, 31680);
        }
        break;
    }
    default:
        return false;
    }
    return true;
}

RtfRowDefinition& RtfWalker::rowDefinition()
{
    // Paragraphs outside any table still count as depth 1. Both vectors grow together, so
    // pendingCell can index the same depth.
    const size_t depth = size_t(qBound(1, m_stack.back().para.nesting, kMaxTableDepth));
    if (m_rows.size() <= depth) {
        m_rows.resize(depth + 1);
        m_pendingCells.resize(depth + 1);
    }
    return m_rows[depth];
}

RtfCellDefinition& RtfWalker::pendingCell()
{
    // Called only for its effect of growing the vectors to the current depth.
    rowDefinition();
    return m_pendingCells[size_t(qBound(1, m_stack.back().para.nesting, kMaxTableDepth))];
}

bool RtfWalker::tableWord(RtfWord word, const RtfNode* node)
{
    const int p = node->param;
    switch (word) {
    case RtfWord::trowd:
        // Starts a new row definition at the current depth and drops a half-built cell.
        rowDefinition() = RtfRowDefinition();
        pendingCell() = RtfCellDefinition();
        m_stack.back().target = BorderTarget::None;
        break;
    case RtfWord::trhdr:
        rowDefinition().header = flagOn(node);
        break;
    case RtfWord::trleft:
        rowDefinition().left = p;
        break;
    case RtfWord::trgaph:
        rowDefinition().gap = qMax(0, p);
        break;
    case RtfWord::trrh:
        rowDefinition().height = p;
        break;
    case RtfWord::cellx: {
        RtfRowDefinition& row = rowDefinition();
        RtfCellDefinition& cell = pendingCell();
        // \cellx gives the pending cell its right edge and stores it. The pending cell is then
        // reset and border words lose their target, so they cannot change the stored cell.
        cell.right = p;
        // a row of more cells than RTF allows is malformed; the rest share the last definition
        if (row.cells.size() < 63)
            row.cells.push_back(cell);
        cell = RtfCellDefinition();
        m_stack.back().target = BorderTarget::None;
        break;
    }
    case RtfWord::clcbpat:
        pendingCell().shading.background = p;
        break;
    case RtfWord::clcfpat:
        pendingCell().shading.pattern = p;
        break;
    case RtfWord::clshdng:
        pendingCell().shading.percent = p;
        break;
    case RtfWord::clvertalt:
        pendingCell().vertical = Qt::AlignTop;
        break;
    case RtfWord::clvertalc:
        pendingCell().vertical = Qt::AlignVCenter;
        break;
    case RtfWord::clvertalb:
        pendingCell().vertical = Qt::AlignBottom;
        break;
    case RtfWord::clmgf:
    case RtfWord::clmrg:
        pendingCell().horizontal = mergeOf(word);
        break;
    case RtfWord::clvmgf:
    case RtfWord::clvmrg:
        pendingCell().verticalMerge = mergeOf(word);
        break;
    default:
        return false;
    }
    return true;
}

bool RtfWalker::sectionWord(RtfWord word, const RtfNode* node)
{
    const int p = node->param;
    // document words set the document's page and the current section's
    const auto both = [this](int RtfSectionState::*field, int value) {
        m_document.*field = value;
        m_section.*field = value;
    };
    switch (word) {
    case RtfWord::paperw:
        both(&RtfSectionState::paperWidth, p);
        break;
    case RtfWord::paperh:
        both(&RtfSectionState::paperHeight, p);
        break;
    case RtfWord::margl:
        both(&RtfSectionState::marginLeft, p);
        break;
    case RtfWord::margr:
        both(&RtfSectionState::marginRight, p);
        break;
    case RtfWord::margt:
        both(&RtfSectionState::marginTop, p);
        break;
    case RtfWord::margb:
        both(&RtfSectionState::marginBottom, p);
        break;
    case RtfWord::sectd:
        m_section = m_document;
        break;
    case RtfWord::pgwsxn:
        m_section.paperWidth = p;
        break;
    case RtfWord::pghsxn:
        m_section.paperHeight = p;
        break;
    case RtfWord::marglsxn:
        m_section.marginLeft = p;
        break;
    case RtfWord::margrsxn:
        m_section.marginRight = p;
        break;
    case RtfWord::margtsxn:
        m_section.marginTop = p;
        break;
    case RtfWord::margbsxn:
        m_section.marginBottom = p;
        break;
    case RtfWord::headery:
        m_section.headerY = p;
        break;
    case RtfWord::footery:
        m_section.footerY = p;
        break;
    case RtfWord::titlepg:
        m_section.titlePage = flagOn(node);
        break;
    case RtfWord::sbknone:
    case RtfWord::sbkcol:
        m_section.pageBreak = false;
        break;
    case RtfWord::sbkpage:
    case RtfWord::sbkodd:
    case RtfWord::sbkeven:
        m_section.pageBreak = true;
        break;
    case RtfWord::pgnrestart:
        m_section.restartNumbering = true;
        break;
    case RtfWord::pgncont:
        m_section.restartNumbering = false;
        break;
    case RtfWord::pgnstarts:
        m_section.firstPageNumber = p;
        break;
    default:
        return false;
    }
    return true;
}

} // namespace richtext
