/*
 * Wraps an RtfTree with reading and editing operations. Every query runs an RtfInterpreter pass
 * over the root: marks-only for fields and bookmarks, full for paragraphs and tables. Merge fields
 * record the tree and its generation, so a field from another document or an earlier load is
 * rejected before its node is touched. Bookmark insertions share a cached marks reading
 * (m_located), which locate fills on demand; load and setMergeFieldResult drop it, and a list
 * insertion prunes the bookmarks it affects.
 */
#include "RtfDocument.h"

#include "RtfFieldInstruction.h"
#include "RtfInterpreter.h"
#include "RtfListInserter.h"
#include "RtfNode.h"
#include "RtfTableInserter.h"
#include "RtfTextCodec.h"
#include "RtfTree.h"

namespace richtext {

namespace {

// The formatting words in effect at the first text of `group`, counted from the group's start: the words met
// on the way down to the text, without those of groups that close before it. False when there is no text.
bool formatBeforeText(const RtfNode* group, std::vector<const RtfNode*>& words)
{
    for (const RtfNode* child : group->children) {
        switch (child->type) {
        case RtfNodeType::ControlWord:
            // An output word means the text has begun; the words gathered so far are the format in
            // effect.
            if (isOutputWord(child->word))
                return true;
            if (!child->opensDestination && child->word != RtfWord::uc)
                words.push_back(child);
            break;
        case RtfNodeType::ControlSymbol:
            // Any control symbol other than \* produces output, so it counts as the text start.
            if (child->symbol != '*')
                return true;
            break;
        case RtfNodeType::Text:
        case RtfNodeType::Binary:
            return true;
        case RtfNodeType::Group: {
            // A nested field counts as the start of the text.
            if (child->headWord() == RtfWord::field)
                return true;
            // The words inside a destination do not apply outside it, so the group is skipped.
            if (child->isDestination())
                break;
            const size_t mark = words.size();
            if (formatBeforeText(child, words))
                return true;
            // The group closed before any text, so its words no longer apply and are removed.
            words.resize(mark);
            break;
        }
        default:
            break;
        }
    }
    return false;
}

// For a result without text: every formatting word in it, in order.
void allFormatting(const RtfNode* group, std::vector<const RtfNode*>& words)
{
    for (const RtfNode* child : group->children) {
        if (child->type == RtfNodeType::ControlWord && !isOutputWord(child->word) &&
            !child->opensDestination && child->word != RtfWord::uc)
            words.push_back(child);
        else if (child->isGroup() && !child->isDestination())
            allFormatting(child, words);
    }
}

// The located bookmark named `name` (see m_located), reading the document again when it is not known.
const RtfContent::Bookmark* locate(const RtfTree& tree, std::unique_ptr<RtfContent>& located,
                                   QStringView name)
{
    const auto find = [&]() -> const RtfContent::Bookmark* {
        for (const RtfContent::Bookmark& bookmark : located->bookmarks) {
            if (bookmark.name == name)
                return &bookmark;
        }
        return nullptr;
    };
    // The cache is tried first; on a miss the document is read again, so a name that is absent
    // costs one full marks pass on every call.
    if (located) {
        if (const RtfContent::Bookmark* found = find())
            return found;
    }
    located = std::make_unique<RtfContent>(RtfInterpreter(tree.root()).run(RtfInterpreter::Collect::Marks));
    // The pointer returned points into `located` and lasts only until that reading is replaced or
    // reset.
    return find();
}

} // namespace

RtfDocument::RtfDocument() : m_tree(std::make_unique<RtfTree>()) {}
RtfDocument::~RtfDocument() = default;
RtfDocument::RtfDocument(RtfDocument&&) noexcept = default;
RtfDocument& RtfDocument::operator=(RtfDocument&&) noexcept = default;

RtfParseResult RtfDocument::load(const QByteArray& rtf)
{
    // The tree is about to be replaced, so bookmark records that point at its nodes must go.
    m_located.reset();
    // A moved-from document has no tree; one is made here so that loading works again.
    if (!m_tree)
        m_tree = std::make_unique<RtfTree>();
    return m_tree->read(rtf);
}

RtfDocument RtfDocument::fromRtf(const QByteArray& rtf)
{
    RtfDocument document;
    const RtfParseResult result = document.load(rtf);
    // A failed parse becomes an exception, so fromRtf never returns a half-read document.
    if (!result)
        throw result.toError();
    return document;
}

QByteArray RtfDocument::toRtf() const
{
    return m_tree ? m_tree->write() : QByteArray();
}

const RtfNode* RtfDocument::root() const
{
    return m_tree ? m_tree->root() : nullptr;
}

bool RtfDocument::isEmpty() const
{
    return !m_tree || m_tree->isEmpty();
}

QList<RtfMergeField> RtfDocument::mergeFields() const
{
    QList<RtfMergeField> out;
    if (isEmpty())
        return out;
    const RtfContent content = RtfInterpreter(m_tree->root()).run(RtfInterpreter::Collect::Marks);
    for (const RtfContent::Field& found : content.fields) {
        const RtfFieldInstruction instruction(found.instruction);
        if (!instruction.isMergeField())
            continue;
        RtfMergeField field;
        field.m_name = instruction.argument();
        field.m_instruction = found.instruction.trimmed();
        field.m_result = found.result;
        field.m_format = found.format;
        // The owner and generation let contains() reject the field after a reload or in another
        // document.
        field.m_owner = m_tree.get();
        field.m_generation = m_tree->generation();
        // The reading yields const nodes, but setMergeFieldResult edits this group through the
        // handle.
        field.m_field = const_cast<RtfNode*>(found.group);
        out.append(field);
    }
    return out;
}

QList<RtfMergeField> RtfDocument::findMergeFields(QStringView name) const
{
    const QString folded = RtfFieldInstruction::foldCase(name);
    QList<RtfMergeField> out;
    for (const RtfMergeField& field : mergeFields()) {
        // Both names are case-folded before comparing, so the lookup ignores case.
        if (RtfFieldInstruction::foldCase(field.name()) == folded)
            out.append(field);
    }
    return out;
}

bool RtfDocument::contains(const RtfMergeField& field) const
{
    // The generation first: the nodes of a field from an earlier load no longer exist.
    if (isEmpty() || field.m_owner != m_tree.get() || field.m_generation != m_tree->generation() ||
        !field.m_field)
        return false;
    // The field counts only when its parent chain still reaches the current root.
    for (const RtfNode* node = field.m_field; node; node = node->parent) {
        if (node == m_tree->root())
            return true;
    }
    return false;
}

void RtfDocument::setMergeFieldResult(const RtfMergeField& field, const QString& text)
{
    if (!contains(field))
        throw core::Error(
            QStringLiteral("Il campo di unione \"%1\" non appartiene a questo documento.").arg(field.name()));

    m_located.reset(); // the old result may have held bookmarks
    RtfNode* group = field.m_field;
    RtfNode* result = nullptr;
    // When there are several \fldrslt groups, the last one is used.
    for (RtfNode* child : group->children) {
        if (child->isGroup() && child->headWord() == RtfWord::fldrslt)
            result = child;
    }

    std::vector<const RtfNode*> words;
    // When the result has no text, every formatting word in it is kept instead. For a result of
    // {\fldrslt {\b Name}} and the text "abc", the words are [\b] and the new group is {\b abc}.
    if (result && !formatBeforeText(result, words)) {
        words.clear();
        allFormatting(result, words);
    }
    QByteArray rtf = "{";
    for (const RtfNode* word : words)
        rtf += word->raw.toByteArray();
    if (!words.empty() && words.back()->isBareWord())
        rtf += ' '; // the delimiter; the space after a word is never text
    rtf += RtfTextCodec::encode(text);
    rtf += '}';

    if (!result) {
        // Without a result group, a whole {\fldrslt{...}} is appended at the end of the field
        // group.
        const std::vector<RtfNode*> nodes = m_tree->parse("{\\fldrslt" + rtf + '}');
        m_tree->insert(group, qsizetype(group->children.size()), nodes);
        return;
    }
    // Keep the result group and its \fldrslt word; replace what follows.
    qsizetype head = 0;
    // The children up to and including the \fldrslt word stay; everything after it is replaced by
    // the new group.
    while (head < qsizetype(result->children.size()) && !result->children[head]->isWord(RtfWord::fldrslt))
        ++head;
    m_tree->take(result, head + 1, qsizetype(result->children.size()));
    m_tree->insert(result, head + 1, m_tree->parse(rtf));
}

QList<RtfBookmark> RtfDocument::bookmarks() const
{
    QList<RtfBookmark> out;
    if (isEmpty())
        return out;
    const RtfContent content = RtfInterpreter(m_tree->root()).run(RtfInterpreter::Collect::Marks);
    for (const RtfContent::Bookmark& found : content.bookmarks) {
        RtfBookmark bookmark;
        bookmark.m_name = found.name;
        bookmark.m_empty = found.empty;
        // A bookmark is closed only when its end marker was matched.
        bookmark.m_closed = found.end != nullptr;
        bookmark.m_start = found.start;
        out.append(bookmark);
    }
    return out;
}

RtfBookmark RtfDocument::findBookmark(QStringView name) const
{
    // The first bookmark with exactly this name, in body order, is returned; the comparison is
    // case-sensitive. A null bookmark is returned when none matches.
    for (const RtfBookmark& bookmark : bookmarks()) {
        if (bookmark.name() == name)
            return bookmark;
    }
    return RtfBookmark();
}

bool RtfDocument::hasBookmark(QStringView name) const
{
    // the reading the insertions use, kept for the insertion that usually follows the question
    return !isEmpty() && locate(*m_tree, m_located, name) != nullptr;
}

bool RtfDocument::insertBulletedParagraphs(QStringView bookmark, const QStringList& texts)
{
    if (isEmpty())
        return false;
    const auto* found = locate(*m_tree, m_located, bookmark);
    if (!found)
        return false;
    RtfListInserter(*m_tree).insert(*found, texts);
    // The new paragraph marks now end the paragraph of this bookmark and of any other that shared it: their
    // records are dropped, so that the next insertion there reads the document again.
    const RtfNode* terminator = found->terminator;
    std::erase_if(m_located->bookmarks,
                  [terminator](const RtfContent::Bookmark& b) { return b.terminator == terminator; });
    return true;
}

bool RtfDocument::insertTableAfterBookmark(QStringView bookmark, const RtfNewTable& table)
{
    if (isEmpty())
        return false;
    const auto* found = locate(*m_tree, m_located, bookmark);
    if (!found)
        return false;
    RtfTableInserter(*m_tree).insert(*found, table);
    return true;
}

QString RtfDocument::plainText() const
{
    QStringList texts;
    // Each call runs a full collecting pass; paragraphs are joined by "\n", with no trailing
    // newline.
    for (const RtfParagraph& paragraph : paragraphs())
        texts.append(paragraph.text);
    return texts.join(QLatin1Char('\n'));
}

QList<RtfParagraph> RtfDocument::paragraphs() const
{
    if (isEmpty())
        return {};
    return RtfInterpreter(m_tree->root()).run(RtfInterpreter::Collect::Everything).paragraphs;
}

QList<RtfTable> RtfDocument::tables() const
{
    if (isEmpty())
        return {};
    return RtfInterpreter(m_tree->root()).run(RtfInterpreter::Collect::Everything).tables;
}

RtfTable RtfDocument::findTable(QStringView name) const
{
    // A full pass is run here too; the first table whose name matches exactly is returned, or an
    // empty RtfTable when none does.
    for (const RtfTable& table : tables()) {
        if (table.name == name)
            return table;
    }
    return RtfTable();
}

} // namespace richtext
