#pragma once

#include "RtfNode.h"
#include "RtfParseResult.h"

#include <QByteArray>
#include <deque>
#include <span>
#include <vector>

namespace richtext {

// The node arena of one document, its reader and writer, and the editing primitives the operations build on.
// Writing an unchanged tree gives back the bytes read; only groups touched by an edit are written from their
// children, and nodes created from RTF text keep that text.
class RtfTree
{
public:
    RtfTree();
    RtfTree(const RtfTree&) = delete;
    RtfTree& operator=(const RtfTree&) = delete;

    // Replaces the content with `source`. On failure the tree is empty.
    RtfParseResult read(const QByteArray& source);
    QByteArray write() const;

    bool isEmpty() const { return m_root == nullptr; }
    // Different after every read() of any tree: nodes of an earlier content are gone, and handles must know
    // it.
    quint64 generation() const { return m_generation; }
    // The "{\rtf" group, or null when empty.
    RtfNode* root() const { return m_root; }

    // Nodes for a piece of balanced RTF written by the model itself; they are not linked anywhere yet.
    // Throws core::Error if the piece does not tokenize (a fault of the caller, not of the document).
    std::vector<RtfNode*> parse(const QByteArray& rtf);
    // A new empty group, not linked yet; it is written from its children.
    RtfNode* newGroup();
    // An unlinked copy of a leaf node (same bytes).
    RtfNode* copyLeaf(const RtfNode* leaf);

    // Links `nodes` into `parent` before position `index` and marks the parent changed.
    void insert(RtfNode* parent, qsizetype index, std::span<RtfNode* const> nodes);
    void insertAfter(const RtfNode* sibling, std::span<RtfNode* const> nodes);
    void insertBefore(const RtfNode* sibling, std::span<RtfNode* const> nodes);
    // Unlinks the children [from, to) of `parent` and returns them.
    std::vector<RtfNode*> take(RtfNode* parent, qsizetype from, qsizetype to);

    // The bytes of one node as write() gives them: a changed group is written from its children.
    static QByteArray bytesOf(const RtfNode* node);

    static qsizetype indexOf(const RtfNode* child);
    // Marks `group` and its ancestors as changed: they are written from their children from now on.
    static void markDirty(RtfNode* group);

private:
    RtfNode* newNode();
    void clear();

    QByteArray m_source;
    std::deque<RtfNode> m_nodes;
    std::deque<QByteArray> m_pieces; // RTF written by the model, viewed by the nodes made from it
    RtfNode m_top;                   // leading line breaks, the root group and the trailing bytes
    RtfNode* m_root = nullptr;
    quint64 m_generation = 0;
};

} // namespace richtext
