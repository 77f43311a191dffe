/*
 * Reads an RTF document into a tree of nodes kept in a deque arena, and writes it back byte for
 * byte unless it was edited. read() checks what may come before "{\rtf", then build() turns the
 * tokenizer's tokens into nested nodes, giving each closed group a view of its bytes from '{' to
 * '}'. Leading line breaks, the root group and any trailing bytes become children of m_top. The
 * Writer copies clean groups from those views and rebuilds dirty groups from their children.
 * insert() and take() mark the parent chain dirty, so only the edited path is rebuilt.
 */
#include "RtfTree.h"

#include "RtfTokenizer.h"

#include <algorithm>
#include <atomic>

namespace richtext {

namespace {

// True when the bytes start with something a preceding bare control word would swallow: a letter
// would lengthen its name, a digit or "-digit" would become its parameter, and a space would be
// eaten as its delimiter. For example "\b" followed by "1" would read back as "\b1".
bool needsDelimiterBefore(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return false;
    const char c = bytes.front();
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ')
        return true;
    return c == '-' && bytes.size() > 1 && bytes[1] >= '0' && bytes[1] <= '9';
}

// Appends bytes, putting a space between a bare control word and whatever would otherwise run into it.
// Between two tokens that were adjacent when read this never fires, so unchanged bytes stay unchanged.
class Writer
{
public:
    explicit Writer(qsizetype expected) { m_out.reserve(expected); }

    // The flag set by the previous append decides whether a space goes in; each call then replaces
    // the flag, so only the bytes right after a bare word are checked.
    void append(QByteArrayView bytes, bool bareWord)
    {
        if (m_pendingDelimiter && needsDelimiterBefore(bytes))
            m_out.append(' ');
        m_out.append(bytes);
        m_pendingDelimiter = bareWord;
    }

    // A clean group with a recorded span is copied whole and its children are never visited. A
    // dirty group, or one with no span (made by newGroup), is written as braces around its
    // children, each child by the same rule.
    void node(const RtfNode* n)
    {
        if (n->isGroup()) {
            if (!n->dirty && !n->raw.isEmpty()) {
                append(n->raw, false);
                return;
            }
            append("{", false);
            for (const RtfNode* child : n->children)
                node(child);
            append("}", false);
            return;
        }
        // Leaves always write their raw bytes; isBareWord decides whether the next bytes may need
        // a space in front.
        append(n->raw, n->isBareWord());
    }

    QByteArray take() { return std::move(m_out); }

private:
    QByteArray m_out;
    bool m_pendingDelimiter = false;
};

} // namespace

// m_top is dirty from the start, so markDirty's upward walk stops at it. write() goes through
// m_top's children directly and never writes m_top's braces.
RtfTree::RtfTree()
{
    m_top.type = RtfNodeType::Group;
    m_top.dirty = true;
}

// Links into m_nodes are dropped before the arena goes, and m_source goes last because the nodes'
// raw views point into it. m_generation is left as it is.
void RtfTree::clear()
{
    m_top.children.clear();
    m_root = nullptr;
    m_nodes.clear();
    m_pieces.clear();
    m_source.clear();
}

// A deque keeps the addresses of earlier elements when it grows at the end, and every parent and
// child pointer in the tree depends on that.
RtfNode* RtfTree::newNode()
{
    return &m_nodes.emplace_back();
}

RtfNode* RtfTree::newGroup()
{
    RtfNode* group = newNode();
    group->type = RtfNodeType::Group;
    group->dirty = true;
    return group;
}

// The copy shares the leaf's raw view, so it writes the same bytes for as long as the source or
// piece behind them lives. Parent and children are reset so the copy is unlinked.
RtfNode* RtfTree::copyLeaf(const RtfNode* leaf)
{
    RtfNode* copy = newNode();
    *copy = *leaf;
    copy->parent = nullptr;
    copy->children.clear();
    return copy;
}

namespace {

// Builds nodes from tokens into `container` until the input ends or, with `stopAtClose`, until the first
// group opened at the container's level closes. Returns the offset where it stopped.
template <typename NewNode>
qsizetype build(RtfTokenizer& tokenizer, QByteArrayView input, RtfNode* container, bool stopAtClose,
                NewNode newNode)
{
    // Stack of groups still open, each with the offset of its '{'. Tokens outside any open group
    // go into `container`.
    std::vector<std::pair<RtfNode*, qsizetype>> open;
    for (RtfToken token = tokenizer.next(); token.type != RtfToken::Type::End; token = tokenizer.next()) {
        RtfNode* parent = open.empty() ? container : open.back().first;
        if (token.type == RtfToken::Type::GroupStart) {
            RtfNode* group = newNode();
            group->type = RtfNodeType::Group;
            group->parent = parent;
            parent->children.push_back(group);
            open.emplace_back(group, token.offset);
            continue;
        }
        if (token.type == RtfToken::Type::GroupEnd) {
            RtfNode* group = open.back().first;
            // The group's view runs from its '{' to its '}' inclusive: '{' at 5 and '}' at 12 give
            // 8 bytes. A group that never closes keeps an empty view.
            group->raw = input.sliced(open.back().second, token.offset + 1 - open.back().second);
            open.pop_back();
            // Only the first group opened at the container's level ends the build. read() relies
            // on this to leave the bytes after the root group to the tail node.
            if (open.empty() && stopAtClose)
                return token.offset + 1;
            continue;
        }
        RtfNode* node = newNode();
        node->parent = parent;
        node->raw = token.bytes;
        switch (token.type) {
        case RtfToken::Type::ControlWord: {
            const RtfWordInfo info = rtfWordInfo(token.word);
            node->type = RtfNodeType::ControlWord;
            node->word = info.word;
            node->opensDestination = info.opensDestination;
            node->classes = info.classes;
            // The tokenizer caps word length at kMaxWordLength (32), so the length fits a quint8.
            node->wordLength = quint8(token.word.size());
            break;
        }
        case RtfToken::Type::ControlSymbol:
            node->type = RtfNodeType::ControlSymbol;
            node->symbol = token.symbol;
            break;
        case RtfToken::Type::Binary:
            node->type = RtfNodeType::Binary;
            node->word = RtfWord::bin;
            node->wordLength = 3;
            break;
        case RtfToken::Type::Ignorable:
            node->type = RtfNodeType::Ignorable;
            break;
        default:
            node->type = RtfNodeType::Text;
            break;
        }
        node->hasParam = token.hasParameter;
        node->param = token.parameter;
        parent->children.push_back(node);
    }
    // Reached the end of the input without stopping. Groups still open at this point have no raw
    // view.
    return input.size();
}

} // namespace

RtfParseResult RtfTree::read(const QByteArray& source)
{
    // Emptied first, so every early return leaves an empty tree.
    clear();
    // Unique across trees: a tree created where a destroyed one lived must not accept the old one's handles.
    static std::atomic<quint64> generations{0};
    // Counted on every call, including calls that fail or get empty input.
    m_generation = ++generations;
    if (source.isEmpty())
        return {RtfStatus::EmptyInput, 0};
    m_source = source;
    const QByteArrayView input(m_source);

    // Only line breaks may precede the document group, and the group must open with \rtf.
    qsizetype start = 0;
    // For "\r\n{\rtf1...", start is 2. The two bytes become an Ignorable node, so write() gives
    // them back.
    while (start < input.size() && (input[start] == '\r' || input[start] == '\n'))
        ++start;
    if (!input.sliced(start).startsWith("{\\rtf")) {
        clear();
        return {RtfStatus::NotRtf, start};
    }
    if (start > 0) {
        RtfNode* lead = newNode();
        lead->type = RtfNodeType::Ignorable;
        lead->parent = &m_top;
        lead->raw = input.first(start);
        m_top.children.push_back(lead);
    }

    RtfTokenizer tokenizer(input.sliced(start));
    // Token offsets are relative to `start`; views are into the source either way.
    RtfNode scratch;
    scratch.type = RtfNodeType::Group;
    const qsizetype stop =
        build(tokenizer, input.sliced(start), &scratch, true, [this] { return newNode(); });
    if (!tokenizer.result().ok()) {
        RtfParseResult failed = tokenizer.result();
        // Tokenizer offsets count from the slice, so start is added to make them count from the
        // whole source.
        failed.offset += start;
        clear();
        return failed;
    }
    if (scratch.children.empty() || !scratch.children.front()->isGroup() ||
        scratch.children.front()->raw.isEmpty()) {
        // The tokenizer reached the end with the group still open.
        clear();
        return {RtfStatus::UnexpectedEnd, input.size()};
    }
    m_root = scratch.children.front();
    m_root->parent = &m_top;
    m_top.children.push_back(m_root);

    // stop is relative to the slice. With start 2, stop 100 and 105 bytes of input, the last 3
    // bytes become a Raw tail node.
    if (start + stop < input.size()) {
        RtfNode* tail = newNode();
        tail->type = RtfNodeType::Raw;
        tail->parent = &m_top;
        tail->raw = input.sliced(start + stop);
        m_top.children.push_back(tail);
    }
    return {};
}

QByteArray RtfTree::write() const
{
    // The reserve is only a capacity hint, with extra room for bytes added by edits.
    Writer writer(m_source.size() + 4096);
    for (const RtfNode* child : m_top.children)
        writer.node(child);
    return writer.take();
}

QByteArray RtfTree::bytesOf(const RtfNode* node)
{
    Writer writer(node->raw.size());
    writer.node(node);
    return writer.take();
}

std::vector<RtfNode*> RtfTree::parse(const QByteArray& rtf)
{
    // The deque keeps the piece at a fixed address for the tree's lifetime, and the new nodes view
    // its bytes.
    QByteArray& piece = m_pieces.emplace_back(rtf);
    // kept as long as the tree: room reserved for it while it was written is not
    piece.squeeze();
    RtfTokenizer tokenizer(piece);
    RtfNode scratch;
    scratch.type = RtfNodeType::Group;
    build(tokenizer, piece, &scratch, false, [this] { return newNode(); });
    // Here build does not stop at a close, so unbalanced braces show up as a nonzero depth instead
    // of a short result.
    if (!tokenizer.result().ok() || tokenizer.depth() != 0)
        throw core::Error(QStringLiteral("Errore interno nella composizione del documento RTF."),
                          tokenizer.result().offset);
    // Only the top-level nodes are unlinked; nested ones keep their parent inside the piece.
    // Groups from the piece are clean, so they are written from the piece's bytes until edited.
    for (RtfNode* node : scratch.children)
        node->parent = nullptr;
    return std::move(scratch.children);
}

// `child` must be linked. If it is not among its parent's children, the result is the sibling
// count.
qsizetype RtfTree::indexOf(const RtfNode* child)
{
    const auto& siblings = child->parent->children;
    return std::find(siblings.begin(), siblings.end(), child) - siblings.begin();
}

void RtfTree::markDirty(RtfNode* group)
{
    // Stops at the first group already dirty, which assumes its ancestors are dirty too; marking
    // through these primitives always marks the whole chain up to m_top.
    for (; group && !group->dirty; group = group->parent)
        group->dirty = true;
}

// `index` must lie in [0, size]. Each node's parent is overwritten but the node is not removed
// from any earlier parent, so the nodes must be unlinked first.
void RtfTree::insert(RtfNode* parent, qsizetype index, std::span<RtfNode* const> nodes)
{
    for (RtfNode* node : nodes)
        node->parent = parent;
    parent->children.insert(parent->children.begin() + index, nodes.begin(), nodes.end());
    markDirty(parent);
}

void RtfTree::insertAfter(const RtfNode* sibling, std::span<RtfNode* const> nodes)
{
    insert(sibling->parent, indexOf(sibling) + 1, nodes);
}

void RtfTree::insertBefore(const RtfNode* sibling, std::span<RtfNode* const> nodes)
{
    insert(sibling->parent, indexOf(sibling), nodes);
}

std::vector<RtfNode*> RtfTree::take(RtfNode* parent, qsizetype from, qsizetype to)
{
    // Requires from <= to <= size. The taken nodes keep their own bytes, so linking them in
    // elsewhere writes them unchanged.
    std::vector<RtfNode*> taken(parent->children.begin() + from, parent->children.begin() + to);
    parent->children.erase(parent->children.begin() + from, parent->children.begin() + to);
    for (RtfNode* node : taken)
        node->parent = nullptr;
    markDirty(parent);
    return taken;
}

} // namespace richtext
