#pragma once

#include "RtfColor.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace richtext {

struct RtfNode;

// What the head of a document declares for the body to refer to by number: fonts, colours, styles, lists
// and list overrides. Read once per reading of a document; the model, the renderer and the writer all take
// this one value, so a table means the same everywhere. Entries keep the node they were read from, for the
// operations that edit the tables.
class RtfHeader
{
public:
    struct Font
    {
        int number = -1;
        QString name;      // without the closing ";"
        int charset = -1;  // \fcharset, -1 when not given
        QByteArray family; // "froman", "fswiss", "fnil"... empty when not given
        // A symbol font writes its glyphs as letters (\fcharset2, or the Symbol and Wingdings families that
        // old files declare with another charset); text must never be read or written as such letters.
        bool symbol = false;
    };

    struct Color
    {
        std::optional<RtfColor> rgb; // none: the automatic colour, or an entry without RGB
        bool plain = true;           // nothing but \red, \green, \blue (theme tints and shades are not plain)
    };

    struct Style
    {
        enum Kind
        {
            Paragraph, // \s
            Character, // \cs
            Section,   // \ds
            Table,     // \ts
        };
        Kind kind = Paragraph;
        int number = 0;
        int basedOn = -1; // \sbasedon, -1 when none
        QString name;
        const RtfNode* group = nullptr; // its words are the style's formatting
    };

    struct ListLevel
    {
        int nfc =
            0; // \levelnfc: 0 decimal, 1/2 upper/lower Roman, 3/4 upper/lower letter, 23 bullet, 255 none
        int start = 1;      // \levelstartat
        QString text;       // \leveltext: its length as first character, the level text, ";"
        int font = -1;      // \f of the level (the bullet's font)
        int halfPoints = 0; // \fs of the level, 0 when not given
        int leftIndent = 0;
        int firstIndent = 0;
        const RtfNode* group = nullptr;
        bool isBullet() const { return nfc == 23 || nfc == 255; }
    };

    struct List
    {
        int id = 0;
        std::optional<int> templateId;
        QList<ListLevel> levels;
        const RtfNode* group = nullptr;
    };

    struct ListOverride
    {
        int number = 0; // \ls
        int listId = 0;
        int count = 0; // \listoverridecount
        const RtfNode* group = nullptr;
    };

    // Reads the head of the document whose root group is `root` (null gives an empty header).
    static RtfHeader read(const RtfNode* root);

    int defaultFont = 0; // \deff
    std::vector<Font> fonts;
    std::vector<Color> colors;
    bool colorTableOpen = false; // words follow the last ";" of the colour table (an entry left open)
    std::vector<Style> styles;
    std::vector<List> lists;
    std::vector<ListOverride> overrides;
    const RtfNode* fontTable = nullptr;
    const RtfNode* colorTable = nullptr;
    const RtfNode* listTable = nullptr;
    const RtfNode* overrideTable = nullptr;

    // The first entry of that number, or null.
    const Font* font(int number) const;
    QString fontName(int number) const;
    // Whether any entry of that number declares a symbol font.
    bool isSymbolFont(int number) const { return m_symbolFonts.contains(number); }
    std::optional<RtfColor> color(int index) const;
    const Style* style(Style::Kind kind, int number) const;
    const List* list(int id) const;
    // The list an override number refers to, or null.
    const List* listOfOverride(int ls) const;
    // Level `level` of that override's list, or null.
    const ListLevel* listLevel(int ls, int level) const;

private:
    QHash<int, int> m_fontIndex; // number -> first entry
    QHash<int, bool> m_symbolFonts;
    QHash<int, int> m_listIndex;     // \listid -> first list
    QHash<int, int> m_overrideIndex; // \ls -> first override
    QHash<qint64, int> m_styleIndex; // kind and number -> first style
};

} // namespace richtext
