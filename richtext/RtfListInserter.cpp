/*
 * Inserts bulleted paragraphs at a bookmark found by an RtfInterpreter pass. insert splits the
 * texts into lines and gets the font and list numbers from RtfHeaderTables, adding entries when
 * they are missing. It then builds the list properties and the paragraphs as RTF. wrap tries to
 * enclose the stretch from the bookmark start to its paragraph's mark in a new group that opens
 * with the properties, using splitAfter to make the mark the last child of every group in between.
 * When wrapping is not possible, the properties go right after the start instead.
 */
#include "RtfListInserter.h"

#include "RtfInterpreter.h"
#include "RtfNode.h"
#include "RtfTextCodec.h"
#include "RtfTree.h"

#include <unordered_set>

namespace richtext {

namespace {

// Copies of the formatting words among `nodes`: what must be said again to restore their effect after the
// group that now holds them has closed.
std::vector<RtfNode*> formattingCopies(RtfTree& tree, const std::vector<RtfNode*>& nodes)
{
    std::vector<RtfNode*> copies;
    for (const RtfNode* node : nodes) {
        // Only formatting words are copied: output words and destination openers would insert
        // content or change a group's meaning. They are copied so that the originals stay where
        // they are.
        if (node->type == RtfNodeType::ControlWord && !isOutputWord(node->word) && !node->opensDestination)
            copies.push_back(tree.copyLeaf(node));
    }
    return copies;
}

} // namespace

RtfHeaderTables::BulletStyle RtfListInserter::bulletStyle()
{
    RtfHeaderTables::BulletStyle style;
    style.fontName = QStringLiteral("Wingdings");
    style.bullet = QLatin1Char('l');
    style.halfPoints = 12;
    style.indent = 512;
    return style;
}

void RtfListInserter::insert(const RtfContent::Bookmark& found, const QStringList& texts)
{
    const RtfContent::Bookmark* bookmark = &found;
    QStringList lines;
    // "\r" is dropped and "\n" starts a new line, so "a\r\nb" gives two bullets. An empty text
    // still gives one empty bullet.
    for (const QString& text : texts)
        lines += QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    if (lines.isEmpty())
        return;

    const RtfHeaderTables::BulletStyle style = bulletStyle();
    RtfHeaderTables tables(m_tree);
    const QByteArray font = QByteArray::number(tables.font(style.fontName, "fnil", 2));
    const QByteArray ls = QByteArray::number(tables.bulletList(style, font.toInt()));
    const QByteArray size = QByteArray::number(style.halfPoints);
    const QByteArray bullet = RtfTextCodec::encode(QString(style.bullet));
    // The text sits one indent further in than the bookmark's paragraph, and \fi- pulls the bullet
    // back. With 720 and 512, text is at 1232 and the bullet at 720.
    const QByteArray left = QByteArray::number(bookmark->leftIndent + style.indent);

    // \ls for list-aware readers, {\*\pn} for those that only know the older paragraph numbering.
    const QByteArray properties = "\\ls" + ls + "\\ilvl0\\fi-" + QByteArray::number(style.indent) + "\\li" +
                                  left + "\\lin" + left + "{\\*\\pn\\pnlvlblt\\pnf" + font + "\\pnfs" + size +
                                  "\\pnindent" + left + "\\pnhang{\\pntxtb " + bullet + "}}";
    // The bullet as text for readers that know neither \ls nor \pn; readers that know either skip \pntext.
    const QByteArray marker = "{\\pntext\\plain\\f" + font + "\\fs" + size + ' ' + bullet + "\\tab}";
    // Lines are separated by \par with none after the last. The last new paragraph is ended by the
    // bookmark's own mark, which the wrapped group also covers.
    QByteArray paragraphs = "{";
    for (qsizetype index = 0; index < lines.size(); ++index) {
        paragraphs += marker + RtfTextCodec::encode(lines[index]);
        if (index + 1 < lines.size())
            paragraphs += "\\par ";
    }
    paragraphs += '}';

    // The bookmark holds const pointers into this same tree, which the inserter is allowed to
    // change.
    RtfNode* start = const_cast<RtfNode*>(bookmark->start);
    RtfNode* terminator = const_cast<RtfNode*>(bookmark->terminator);
    // wrap runs first and moves the start into the new group, so the paragraphs inserted next
    // after the start land inside that group.
    const bool wrapped = terminator && wrap(start, terminator, properties);
    m_tree.insertAfter(start, m_tree.parse(paragraphs));
    if (!wrapped) {
        // No paragraph follows (or its mark sits inside a field): the properties go in front of the text.
        m_tree.insertAfter(start, m_tree.parse(properties));
    }
}

void RtfListInserter::splitAfter(RtfNode* group, RtfNode* child)
{
    const qsizetype index = RtfTree::indexOf(child);
    // A child that is already last needs no split.
    if (index + 1 >= qsizetype(group->children.size()))
        return;
    // Only the siblings before the child are scanned for formatting to repeat in the split-off
    // group.
    const std::vector<RtfNode*> before(group->children.begin(), group->children.begin() + index);
    std::vector<RtfNode*> rest = formattingCopies(m_tree, before);
    const std::vector<RtfNode*> moved = m_tree.take(group, index + 1, qsizetype(group->children.size()));
    rest.insert(rest.end(), moved.begin(), moved.end());
    RtfNode* second = m_tree.newGroup();
    m_tree.insert(second, 0, rest);
    // The moved siblings follow the original group in their own group, which keeps their scope
    // separate from the wrapped stretch.
    m_tree.insertAfter(group, {&second, 1});
}

bool RtfListInserter::wrap(RtfNode* start, RtfNode* terminator, const QByteArray& properties)
{
    std::unordered_set<const RtfNode*> startAncestors;
    for (const RtfNode* node = start->parent; node; node = node->parent)
        startAncestors.insert(node);
    RtfNode* common = terminator->parent;
    // This climbs from the terminator to the nearest group that also holds the start. Crossing a
    // destination on the way aborts.
    while (common && !startAncestors.contains(common)) {
        if (common->isDestination())
            return false;
        common = common->parent;
    }
    if (!common)
        return false;

    // Make the terminator the last thing in each group between it and the common ancestor.
    RtfNode* child = terminator;
    // Each group between the terminator and the common ancestor is split after the child on the
    // path, so the wrap can stop exactly at the mark.
    for (RtfNode* group = terminator->parent; group != common; child = group, group = group->parent)
        splitAfter(group, child);
    RtfNode* terminatorBranch = child;
    RtfNode* startBranch = start;
    while (startBranch->parent != common)
        startBranch = startBranch->parent;

    const qsizetype from = RtfTree::indexOf(startBranch);
    const qsizetype to = RtfTree::indexOf(terminatorBranch) + 1;
    // The range runs from the branch holding the start to the branch holding the terminator, both
    // included.
    const std::vector<RtfNode*> moved = m_tree.take(common, from, to);
    std::vector<RtfNode*> wrapped = m_tree.parse(properties);
    wrapped.insert(wrapped.end(), moved.begin(), moved.end());
    RtfNode* group = m_tree.newGroup();
    m_tree.insert(group, 0, wrapped);
    // Only direct children are scanned. Formatting inside nested groups already ends with those
    // groups, while words at this level would be undone when the new group closes.
    const std::vector<RtfNode*> restore = formattingCopies(m_tree, moved);
    m_tree.insert(common, from, {&group, 1});
    m_tree.insert(common, from + 1, restore);
    return true;
}

} // namespace richtext
