#pragma once

#include "RtfColor.h"

#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

namespace richtext {

struct RtfNode;
class RtfTree;

// The tables at the head of a document that the operations refer to by number: fonts, colours, lists and
// list overrides. Finds an entry or adds it; a table that is missing is created in the place RTF gives it
// (font, file, colour table, style sheet, list table, list override table).
class RtfHeaderTables
{
public:
    // A one-level bullet list: the bullet character in a font at a size, with a hanging indent.
    struct BulletStyle
    {
        QString fontName;
        QChar bullet;
        int halfPoints = 24;
        int indent = 0; // twips from the paragraph's left edge to its text; the bullet hangs in it
    };

    explicit RtfHeaderTables(RtfTree& tree) : m_tree(tree) {}

    // The number of the font named `name` (compared without regard to case; with several, the one with
    // `charset` wins), added with `family` ("fswiss", "fnil"...) and `charset` when missing.
    int font(const QString& name, QByteArrayView family, int charset);
    // The index of `color`, added when missing.
    int color(RtfColor color);
    // The \ls number of a list override whose list has `style` at level 0; list and override are added when
    // there is none. `fontNumber` is the bullet font's number.
    int bulletList(const BulletStyle& style, int fontNumber);

private:
    RtfNode* table(int kind) const;
    RtfNode* addTable(int kind, const QByteArray& rtf);
    int addListOverride(int listId);

    RtfTree& m_tree;
};

} // namespace richtext
