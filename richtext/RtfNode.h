#pragma once

#include "RtfWord.h"

#include <QByteArrayView>
#include <vector>

namespace richtext {

enum class RtfNodeType : quint8
{
    Group,
    ControlWord,
    ControlSymbol,
    Text,
    Binary,
    Ignorable, // CR/LF between tokens
    Raw,       // bytes after the document's closing brace, kept as they were
};

// One node of the lossless tree. `raw` holds the bytes exactly as read (or as the model wrote them for
// nodes it created); a group's raw bytes include its braces and stand for its children until the group is
// marked dirty, after which it is written from its children. Nodes live in the tree's arena: pointers stay
// valid as long as the tree, also after the node was moved or unlinked.
struct RtfNode
{
    // Mind the size: a long table's tree holds millions of nodes (see the assertion below).
    RtfNodeType type = RtfNodeType::Raw;
    RtfWord word = RtfWord::Unknown;
    bool opensDestination = false; // a control word that makes its group a destination
    bool hasParam = false;
    bool dirty = false;
    quint8 wordLength = 0;
    char symbol = 0;    // ControlSymbol: the character after "\"
    quint8 classes = 0; // ControlWord: its RtfWordClass flags
    qint32 param = 0;
    RtfNode* parent = nullptr;
    QByteArrayView raw;
    std::vector<RtfNode*> children;

    bool isGroup() const { return type == RtfNodeType::Group; }
    bool isWord(RtfWord w) const { return type == RtfNodeType::ControlWord && word == w; }
    bool isSymbol(char c) const { return type == RtfNodeType::ControlSymbol && symbol == c; }
    QByteArrayView letters() const { return raw.sliced(1, wordLength); }
    // A control word written without its delimiting space: a letter, digit, space or "-digit" written right
    // after it would be read as part of it.
    bool isBareWord() const { return type == RtfNodeType::ControlWord && !raw.endsWith(' '); }

    // Group: the control word that opens it ("\*" and line breaks skipped), or null when the group starts
    // with text or another group.
    const RtfNode* head() const
    {
        for (const RtfNode* child : children) {
            if (child->type == RtfNodeType::Ignorable || child->isSymbol('*'))
                continue;
            return child->type == RtfNodeType::ControlWord ? child : nullptr;
        }
        return nullptr;
    }
    RtfWord headWord() const
    {
        const RtfNode* h = head();
        return h ? h->word : RtfWord::Unknown;
    }
    // Group: "{\*..." — a destination that readers which do not know it skip.
    bool isStarred() const
    {
        for (const RtfNode* child : children) {
            if (child->type != RtfNodeType::Ignorable)
                return child->isSymbol('*');
        }
        return false;
    }
    bool isDestination() const
    {
        if (isStarred())
            return true;
        const RtfNode* h = head();
        return h && h->opensDestination;
    }
};

static_assert(sizeof(void*) != 8 || sizeof(RtfNode) == 64,
              "a node grew: the trees of long tables grow with it");

} // namespace richtext
