/*
 * Adds a font, a colour, a bullet list or a list override to the head tables of an RTF tree,
 * reusing a matching entry when one exists. Each call looks at the tree as it is now, so numbers
 * given out by earlier calls are seen. Fonts and colours are checked through RtfHeader::read;
 * lists and overrides are found by scanning their tables. A new entry is parsed from a small piece
 * of RTF and appended at the end of its table. When that table is missing, addTable() creates it
 * in its place among the others. The table kind is an index into kOrder: 0 fonts, 2 colours, 4
 * lists, 5 overrides.
 */
#include "RtfHeaderTables.h"

#include "RtfHeader.h"

#include "RtfNode.h"
#include "RtfTextCodec.h"
#include "RtfTree.h"

#include <algorithm>
#include <climits>
#include <set>

namespace richtext {

namespace {

// The head tables in the order RTF puts them.
constexpr RtfWord kOrder[] = {RtfWord::fonttbl,    RtfWord::filetbl,   RtfWord::colortbl,
                              RtfWord::stylesheet, RtfWord::listtable, RtfWord::listoverridetable};

const RtfNode* directWord(const RtfNode* group, RtfWord word)
{
    for (const RtfNode* child : group->children) {
        if (child->isWord(word))
            return child;
    }
    return nullptr;
}

std::optional<int> paramOf(const RtfNode* group, RtfWord word)
{
    const RtfNode* node = directWord(group, word);
    if (!node)
        return std::nullopt;
    return node->param;
}

const RtfNode* firstGroup(const RtfNode* parent, RtfWord head)
{
    for (const RtfNode* child : parent->children) {
        if (child->isGroup() && child->headWord() == head)
            return child;
    }
    return nullptr;
}

bool isBulletText(const QString& text, QChar bullet)
{
    // {\leveltext\'01l;}: the length, the bullet, the closing ";". Symbol fonts may store the bullet in the
    // private-use area (U+F000 + code).
    if (text.size() < 2 || text[0] != QChar(1))
        return false;
    // Bullet "l" matches "\x01l;" and also "\x01" followed by U+F06C.
    if (text[1] != bullet && text[1].unicode() != 0xF000 + bullet.unicode())
        return false;
    // A text of just the length and the bullet, with no ";", also counts.
    return text.size() == 2 || text[2] == QLatin1Char(';');
}

// One more than the largest number in use or, past `limit`, the smallest one free.
int unusedNumber(const std::set<qint64>& used, int from, int limit = INT_MAX)
{
    // With used {1, 2, 5} and from 1 this gives 6. With used {1, 2, 2000} and a limit of 2000, the
    // loop below returns the smallest free number instead, 3.
    const qint64 next = used.empty() ? from : std::max<qint64>(*used.rbegin() + 1, from);
    if (next <= limit)
        return int(next);
    for (int candidate = from;; ++candidate) {
        if (!used.contains(candidate))
            return candidate;
    }
}

} // namespace

RtfNode* RtfHeaderTables::table(int kind) const
{
    return const_cast<RtfNode*>(firstGroup(m_tree.root(), kOrder[kind]));
}

RtfNode* RtfHeaderTables::addTable(int kind, const QByteArray& rtf)
{
    RtfNode* root = m_tree.root();
    const RtfNode* after = nullptr;
    // The new table goes after the last root group whose head is a kind before `kind` in kOrder,
    // so a new colour table lands after an existing font or file table.
    for (const RtfNode* child : root->children) {
        if (!child->isGroup())
            continue;
        const RtfWord head = child->headWord();
        if (std::find(kOrder, kOrder + kind, head) != kOrder + kind)
            after = child;
    }
    const std::vector<RtfNode*> nodes = m_tree.parse(rtf);
    if (after) {
        m_tree.insertAfter(after, nodes);
    } else {
        // Right after the header's control words (\rtf1\ansi\deff0...), before any group or text.
        qsizetype index = 0;
        while (index < qsizetype(root->children.size()) &&
               (root->children[index]->type == RtfNodeType::ControlWord ||
                root->children[index]->type == RtfNodeType::ControlSymbol ||
                root->children[index]->type == RtfNodeType::Ignorable))
            ++index;
        m_tree.insert(root, index, nodes);
    }
    // Returns the first parsed node, which is the new table group for the "{...}" text the callers
    // pass.
    return nodes.front();
}

int RtfHeaderTables::font(const QString& name, QByteArrayView family, int charset)
{
    RtfNode* fonttbl = table(0);
    const RtfHeader header = RtfHeader::read(m_tree.root());
    const std::vector<RtfHeader::Font>& entries = header.fonts;
    const RtfHeader::Font* found = nullptr;
    // Names compare without case. Among equal names the first with the asked charset wins, or else
    // the first of that name. Asking for Wingdings with charset 2, where \f3 has charset 0 and \f7
    // charset 2, returns 7.
    for (const RtfHeader::Font& entry : entries) {
        if (entry.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (!found || (found->charset != charset && entry.charset == charset))
            found = &entry;
    }
    // A font found by name is returned even when its family or charset differs from the ones asked
    // for.
    if (found)
        return found->number;

    std::set<qint64> used;
    for (const RtfHeader::Font& entry : entries)
        used.insert(entry.number);
    // The new number is one past the largest in use, counted from 0, so fonts 0, 1 and 5 give \f6.
    const int number = unusedNumber(used, 0);
    // For "Wingdings", family "fnil", charset 2 and number 6 this builds "{\f6\fnil\fcharset2
    // Wingdings;}".
    QByteArray rtf = "{\\f" + QByteArray::number(number) + '\\' + family.toByteArray() + "\\fcharset" +
                     QByteArray::number(charset) + ' ' + RtfTextCodec::encode(name) + ";}";
    if (!fonttbl) {
        addTable(0, "{\\fonttbl" + rtf + '}');
    } else {
        const std::vector<RtfNode*> nodes = m_tree.parse(rtf);
        m_tree.insert(fonttbl, qsizetype(fonttbl->children.size()), nodes);
    }
    return number;
}

int RtfHeaderTables::color(RtfColor color)
{
    RtfNode* colortbl = table(2);
    const RtfHeader header = RtfHeader::read(m_tree.root());
    const bool openEntry = header.colorTableOpen;
    const std::vector<RtfHeader::Color>& entries = header.colors;
    for (size_t index = 0; index < entries.size(); ++index) {
        // Only plain entries match, so an RGB entry that also carries theme words is never reused,
        // and an entry without RGB never equals a colour.
        if (entries[index].plain && entries[index].rgb == color)
            return int(index);
    }
    const QByteArray rgb = "\\red" + QByteArray::number(color.red) + "\\green" +
                           QByteArray::number(color.green) + "\\blue" + QByteArray::number(color.blue) + ';';
    if (!colortbl) {
        // Index 0 is the automatic colour.
        addTable(2, "{\\colortbl;" + rgb + '}');
        return 1;
    }
    // An entry left open by the document is closed first, so that ours does not merge into it.
    const std::vector<RtfNode*> nodes = m_tree.parse((openEntry ? ";" : "") + rgb);
    m_tree.insert(colortbl, qsizetype(colortbl->children.size()), nodes);
    // The new index is the count of closed entries, plus one when an open entry was closed first.
    // "{\colortbl;\red0\green0\blue0;}" holds two entries, so a new colour gets index 2.
    return int(entries.size()) + (openEntry ? 1 : 0);
}

int RtfHeaderTables::bulletList(const BulletStyle& style, int fontNumber)
{
    const RtfHeader header = RtfHeader::read(m_tree.root());
    RtfNode* listtable = table(4);
    RtfNode* overrides = table(5);

    // Collects every \listid and \listtemplateid of the list table and every \listid of the
    // override table, so a new id clashes with none of them.
    std::set<qint64> usedIds;
    std::optional<int> matchingId;
    if (listtable) {
        for (const RtfNode* list : listtable->children) {
            if (!list->isGroup() || list->headWord() != RtfWord::list)
                continue;
            const std::optional<int> id = paramOf(list, RtfWord::listid);
            if (!id)
                continue;
            usedIds.insert(*id);
            if (const auto templateId = paramOf(list, RtfWord::listtemplateid))
                usedIds.insert(*templateId);
            const RtfNode* level = firstGroup(list, RtfWord::listlevel);
            // Ids are still collected after a match, but only the first list whose first level
            // matches is taken.
            if (matchingId || !level)
                continue;
            const bool bullet = paramOf(level, RtfWord::levelnfc).value_or(-1) == 23 ||
                                paramOf(level, RtfWord::levelnfcn).value_or(-1) == 23;
            const RtfNode* levelText = firstGroup(level, RtfWord::leveltext);
            const RtfNode* levelNumbers = firstGroup(level, RtfWord::levelnumbers);
            const std::optional<int> fontOfLevel = paramOf(level, RtfWord::f);
            const int left = paramOf(level, RtfWord::li).value_or(paramOf(level, RtfWord::lin).value_or(0));
            // A list is reused only when its first level meets every one of these conditions. It
            // is a bullet (\levelnfc or \levelnfcn 23) with this bullet text. It has no level
            // numbers and a font of the same name. It has the same \fs, a \fi of minus the indent,
            // and \li (else \lin, else 0) equal to the indent. A missing \fs or \fi never matches.
            if (bullet && levelText && isBulletText(RtfTextCodec::textOf(levelText), style.bullet) &&
                (!levelNumbers || RtfTextCodec::textOf(levelNumbers).remove(QLatin1Char(';')).isEmpty()) &&
                fontOfLevel &&
                header.fontName(*fontOfLevel).compare(style.fontName, Qt::CaseInsensitive) == 0 &&
                paramOf(level, RtfWord::fs) == style.halfPoints &&
                paramOf(level, RtfWord::fi) == -style.indent && left == style.indent)
                matchingId = *id;
        }
    }
    if (overrides) {
        for (const RtfNode* entry : overrides->children) {
            if (!entry->isGroup() || entry->headWord() != RtfWord::listoverride)
                continue;
            const std::optional<int> id = paramOf(entry, RtfWord::listid);
            if (id)
                usedIds.insert(*id);
            // An override is reused only when its \listoverridecount is 0 or absent. Otherwise a
            // new override of the matched list is added below.
            if (matchingId && id == matchingId &&
                paramOf(entry, RtfWord::listoverridecount).value_or(0) == 0) {
                if (const auto ls = paramOf(entry, RtfWord::ls))
                    return *ls;
            }
        }
    }
    if (matchingId)
        return addListOverride(*matchingId);

    // The new list uses one number as both its \listtemplateid and its \listid.
    const int id = unusedNumber(usedIds, 1);
    const QByteArray indent = QByteArray::number(style.indent);
    // With bullet "l", halfPoints 12 and indent 512, the level reads \fs12\fi-512\li512\lin512.
    // The first line, holding the bullet, then starts 512 twips left of where the text runs.
    const QByteArray rtf =
        "{\\list\\listtemplateid" + QByteArray::number(id) +
        "\\listsimple1{\\listlevel\\levelnfc23\\levelnfcn23\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1"
        "\\levelspace0\\levelindent0{\\leveltext\\'01" +
        RtfTextCodec::encode(QString(style.bullet)) + ";}{\\levelnumbers;}\\f" +
        QByteArray::number(fontNumber) + "\\fs" + QByteArray::number(style.halfPoints) + "\\fi-" + indent +
        "\\li" + indent + "\\lin" + indent + " }{\\listname ;}\\listid" + QByteArray::number(id) + '}';
    if (!listtable) {
        addTable(4, "{\\*\\listtable" + rtf + '}');
    } else {
        const std::vector<RtfNode*> nodes = m_tree.parse(rtf);
        m_tree.insert(listtable, qsizetype(listtable->children.size()), nodes);
    }
    return addListOverride(id);
}

int RtfHeaderTables::addListOverride(int listId)
{
    RtfNode* overrides = table(5);
    std::set<qint64> used;
    if (overrides) {
        for (const RtfNode* entry : overrides->children) {
            if (entry->isGroup() && entry->headWord() == RtfWord::listoverride) {
                if (const auto ls = paramOf(entry, RtfWord::ls))
                    used.insert(*ls);
            }
        }
    }
    // Override numbers count from 1. Once \ls2000 is in use, the smallest free number is taken
    // instead.
    const int ls = unusedNumber(used, 1, 2000); // RTF allows \ls1 to \ls2000
    // A count of 0 means the override replaces no level of the list.
    const QByteArray rtf = "{\\listoverride\\listid" + QByteArray::number(listId) +
                           "\\listoverridecount0\\ls" + QByteArray::number(ls) + '}';
    if (!overrides) {
        addTable(5, "{\\*\\listoverridetable" + rtf + '}');
    } else {
        const std::vector<RtfNode*> nodes = m_tree.parse(rtf);
        m_tree.insert(overrides, qsizetype(overrides->children.size()), nodes);
    }
    return ls;
}

} // namespace richtext
