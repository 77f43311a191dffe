/*
 * Reads the head tables of a parsed RTF tree (fonts, colours, styles, lists and list overrides)
 * into plain vectors, and each entry keeps a pointer to the node it came from. read() takes the
 * first group of each kind among the root's direct children and hands it to a reader for that
 * kind. It then builds hash indexes from number or id to the first entry carrying it. The lookup
 * methods answer through those indexes, so they cost no scan of the vectors.
 */
#include "RtfHeader.h"

#include "RtfNode.h"
#include "RtfTextCodec.h"

namespace richtext {

namespace {

// Looks only at direct children, and the first group with that head word wins.
const RtfNode* firstGroup(const RtfNode* parent, RtfWord head)
{
    for (const RtfNode* child : parent->children) {
        if (child->isGroup() && child->headWord() == head)
            return child;
    }
    return nullptr;
}

// A table may be written "{\*\listtable ...}" or, by old writers, without the star.
const RtfNode* table(const RtfNode* root, RtfWord head)
{
    return firstGroup(root, head);
}

bool symbolName(const QString& name)
{
    // Names compare without case, and any name starting with "Wingdings" counts, so "Wingdings 2"
    // and "Wingdings 3" are symbol fonts too.
    return name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0 ||
           name.startsWith(QLatin1String("Wingdings"), Qt::CaseInsensitive) ||
           name.compare(QLatin1String("Webdings"), Qt::CaseInsensitive) == 0;
}

void finishFont(RtfHeader::Font& entry, std::vector<RtfHeader::Font>& out)
{
    // The name is trimmed before the symbol test, so " Symbol" still counts. An entry with no \f
    // number (still -1) is dropped. The entry is reset either way, so the next flat entry starts
    // with none of this one's words.
    entry.name = entry.name.trimmed();
    entry.symbol = entry.charset == 2 || symbolName(entry.name);
    if (entry.number >= 0)
        out.push_back(entry);
    entry = RtfHeader::Font();
}

void fontWord(const RtfNode* word, RtfHeader::Font& entry)
{
    if (word->word == RtfWord::f)
        entry.number = word->param;
    else if (word->word == RtfWord::fcharset)
        entry.charset = word->param;
    else if (word->word == RtfWord::fontFamily)
        entry.family = word->letters().toByteArray();
}

// Entries are groups ("{\f0\fswiss Arial;}") or, in old files, follow each other inside the table.
std::vector<RtfHeader::Font> readFonts(const RtfNode* fonttbl)
{
    std::vector<RtfHeader::Font> out;
    if (!fonttbl)
        return out;
    RtfHeader::Font flat;
    // Group entries each start from a fresh Font. Words and text outside groups build up `flat`
    // until a ";" byte closes it, so "\f0\froman Times;" in an old table gives one entry.
    for (const RtfNode* child : fonttbl->children) {
        if (child->isGroup()) {
            if (child->isStarred())
                continue;
            RtfHeader::Font entry;
            for (const RtfNode* word : child->children) {
                if (word->type == RtfNodeType::ControlWord)
                    fontWord(word, entry);
            }
            // textOf leaves out the starred alternatives ({\*\falt ...}, {\*\panose ...})
            const QString text = RtfTextCodec::textOf(child);
            // indexOf gives -1 when there is no ";", and left(-1) keeps the whole text, so
            // "Arial;" and "Arial" both give "Arial".
            entry.name = text.left(text.indexOf(QLatin1Char(';')));
            finishFont(entry, out);
        } else if (child->type == RtfNodeType::ControlWord) {
            fontWord(child, flat);
        } else if (child->type == RtfNodeType::Text) {
            for (const char byte : child->raw) {
                if (byte == ';')
                    finishFont(flat, out);
                else
                    flat.name.append(RtfTextCodec::decode(uchar(byte)));
            }
        }
    }
    return out;
}

std::vector<RtfHeader::Color> readColors(const RtfNode* colortbl, bool& openEntry)
{
    std::vector<RtfHeader::Color> out;
    openEntry = false;
    if (!colortbl)
        return out;
    // Flags rather than std::optional while reading: GCC 12 reports a false "may be used uninitialized"
    // on the copy.
    bool hasRgb = false;
    bool plain = true; // nothing but \red, \green, \blue (theme tints and shades make an entry not plain)
    RtfColor rgb;
    for (const RtfNode* child : colortbl->children) {
        if (child->type == RtfNodeType::ControlWord) {
            // The table's own \colortbl word, when it appears among the children, is no entry
            // word.
            if (child->word == RtfWord::colortbl)
                continue;
            // Any word after the last ";" marks the entry as open until the next ";". openEntry
            // stays true when the table ends first.
            openEntry = true;
            // Parameters are clamped into a byte, so \red300 reads as 255 and \red-1 as 0. Non-RGB
            // words only clear `plain`.
            const quint8 value = quint8(qBound(0, child->param, 255));
            if (child->word == RtfWord::red)
                rgb.red = value;
            else if (child->word == RtfWord::green)
                rgb.green = value;
            else if (child->word == RtfWord::blue)
                rgb.blue = value;
            else
                plain = false;
            hasRgb = hasRgb || child->word == RtfWord::red || child->word == RtfWord::green ||
                     child->word == RtfWord::blue;
        } else if (child->type == RtfNodeType::Text) {
            // Every ";" closes one entry, with or without words before it.
            // "{\colortbl;\red255\green0\blue0;}" gives entry 0 with no RGB (the automatic colour)
            // and entry 1 with (255, 0, 0).
            for (const char byte : child->raw) {
                if (byte != ';')
                    continue;
                RtfHeader::Color entry;
                // An entry with only theme words gets no RGB, so color() reports it like the
                // automatic colour.
                if (hasRgb)
                    entry.rgb = rgb;
                entry.plain = plain;
                out.push_back(entry);
                hasRgb = false;
                plain = true;
                rgb = RtfColor();
                openEntry = false;
            }
        }
    }
    return out;
}

std::vector<RtfHeader::Style> readStyles(const RtfNode* stylesheet)
{
    std::vector<RtfHeader::Style> out;
    if (!stylesheet)
        return out;
    for (const RtfNode* entry : stylesheet->children) {
        if (!entry->isGroup())
            continue;
        RtfHeader::Style style;
        style.group = entry;
        for (const RtfNode* word : entry->children) {
            if (word->type != RtfNodeType::ControlWord)
                continue;
            // The last of \s, \cs, \ds or \ts in the group decides kind and number. A group with
            // none of them stays paragraph style 0, and only a negative number drops it below.
            switch (word->word) {
            case RtfWord::s:
                style.kind = RtfHeader::Style::Paragraph;
                style.number = word->param;
                break;
            case RtfWord::cs:
                style.kind = RtfHeader::Style::Character;
                style.number = word->param;
                break;
            case RtfWord::ds:
                style.kind = RtfHeader::Style::Section;
                style.number = word->param;
                break;
            case RtfWord::ts:
                style.kind = RtfHeader::Style::Table;
                style.number = word->param;
                break;
            case RtfWord::sbasedon:
                style.basedOn = word->param;
                break;
            default:
                break;
            }
        }
        if (style.number < 0)
            continue;
        const QString text = RtfTextCodec::textOf(entry);
        // The name is the text before the first ";", trimmed, so "{\s1 heading 1;}" gives "heading
        // 1".
        style.name = text.left(text.indexOf(QLatin1Char(';'))).trimmed();
        out.push_back(std::move(style));
    }
    return out;
}

RtfHeader::ListLevel readLevel(const RtfNode* group)
{
    RtfHeader::ListLevel level;
    level.group = group;
    for (const RtfNode* n : group->children) {
        if (n->isGroup()) {
            // Among nested groups only \leveltext is read; \levelnumbers and the rest are passed
            // over.
            if (n->headWord() == RtfWord::leveltext)
                level.text = RtfTextCodec::textOf(n);
            continue;
        }
        if (n->type != RtfNodeType::ControlWord)
            continue;
        switch (n->word) {
        // \levelnfc and \levelnfcn, like \li and \lin below, fill the same field, so whichever
        // comes later in the group wins.
        case RtfWord::levelnfc:
        case RtfWord::levelnfcn:
            level.nfc = n->param;
            break;
        case RtfWord::levelstartat:
            level.start = n->param;
            break;
        case RtfWord::f:
            level.font = n->param;
            break;
        case RtfWord::fs:
            level.halfPoints = n->param;
            break;
        case RtfWord::li:
        case RtfWord::lin:
            level.leftIndent = n->param;
            break;
        case RtfWord::fi:
            level.firstIndent = n->param;
            break;
        default:
            break;
        }
    }
    return level;
}

std::vector<RtfHeader::List> readLists(const RtfNode* listtable)
{
    std::vector<RtfHeader::List> out;
    if (!listtable)
        return out;
    for (const RtfNode* group : listtable->children) {
        if (!group->isGroup() || group->headWord() != RtfWord::list)
            continue;
        RtfHeader::List list;
        list.group = group;
        for (const RtfNode* n : group->children) {
            if (n->isWord(RtfWord::listid))
                list.id = n->param;
            else if (n->isWord(RtfWord::listtemplateid))
                list.templateId = n->param;
            else if (n->isGroup() && n->headWord() == RtfWord::listlevel && list.levels.size() < 9)
                list.levels.append(readLevel(n));
        }
        out.push_back(std::move(list));
    }
    return out;
}

std::vector<RtfHeader::ListOverride> readOverrides(const RtfNode* overridetable)
{
    std::vector<RtfHeader::ListOverride> out;
    if (!overridetable)
        return out;
    for (const RtfNode* group : overridetable->children) {
        if (!group->isGroup() || group->headWord() != RtfWord::listoverride)
            continue;
        RtfHeader::ListOverride entry;
        entry.group = group;
        for (const RtfNode* n : group->children) {
            if (n->isWord(RtfWord::listid))
                entry.listId = n->param;
            else if (n->isWord(RtfWord::ls))
                entry.number = n->param;
            else if (n->isWord(RtfWord::listoverridecount))
                entry.count = n->param;
        }
        out.push_back(entry);
    }
    return out;
}

} // namespace

RtfHeader RtfHeader::read(const RtfNode* root)
{
    RtfHeader h;
    if (!root)
        return h;
    for (const RtfNode* child : root->children) {
        // Only a \deff among the root's direct words counts, the first one found. Without one the
        // default font stays 0.
        if (child->isWord(RtfWord::deff)) {
            h.defaultFont = child->param;
            break;
        }
    }
    h.fontTable = table(root, RtfWord::fonttbl);
    h.colorTable = table(root, RtfWord::colortbl);
    h.listTable = table(root, RtfWord::listtable);
    h.overrideTable = table(root, RtfWord::listoverridetable);
    h.fonts = readFonts(h.fontTable);
    h.colors = readColors(h.colorTable, h.colorTableOpen);
    h.styles = readStyles(table(root, RtfWord::stylesheet));
    h.lists = readLists(h.listTable);
    h.overrides = readOverrides(h.overrideTable);

    // Indexes are filled in table order and never overwritten, so of two entries with the same
    // number the lookups return the first.
    for (int i = 0; i < int(h.fonts.size()); ++i) {
        const Font& f = h.fonts[size_t(i)];
        if (!h.m_fontIndex.contains(f.number))
            h.m_fontIndex.insert(f.number, i);
        // Every number with any symbol entry is recorded. isSymbolFont() can therefore be true for
        // a number whose first entry, as font() returns it, is not a symbol font.
        if (f.symbol)
            h.m_symbolFonts.insert(f.number, true);
    }
    for (int i = 0; i < int(h.styles.size()); ++i) {
        // The kind goes above bit 32 and the number, as unsigned, below it. Character style 5
        // becomes 0x100000005 while paragraph style 5 stays 5, so the kinds never collide.
        const qint64 key = qint64(h.styles[size_t(i)].kind) << 32 | quint32(h.styles[size_t(i)].number);
        if (!h.m_styleIndex.contains(key))
            h.m_styleIndex.insert(key, i);
    }
    for (int i = 0; i < int(h.lists.size()); ++i) {
        if (!h.m_listIndex.contains(h.lists[size_t(i)].id))
            h.m_listIndex.insert(h.lists[size_t(i)].id, i);
    }
    for (int i = 0; i < int(h.overrides.size()); ++i) {
        if (!h.m_overrideIndex.contains(h.overrides[size_t(i)].number))
            h.m_overrideIndex.insert(h.overrides[size_t(i)].number, i);
    }
    return h;
}

const RtfHeader::Font* RtfHeader::font(int number) const
{
    const auto it = m_fontIndex.constFind(number);
    return it == m_fontIndex.cend() ? nullptr : &fonts[size_t(*it)];
}

QString RtfHeader::fontName(int number) const
{
    const Font* f = font(number);
    return f ? f->name : QString();
}

std::optional<RtfColor> RtfHeader::color(int index) const
{
    // A negative or too large index and an entry without RGB both give nullopt.
    if (index < 0 || size_t(index) >= colors.size())
        return std::nullopt;
    return colors[size_t(index)].rgb;
}

const RtfHeader::Style* RtfHeader::style(Style::Kind kind, int number) const
{
    const auto it = m_styleIndex.constFind(qint64(kind) << 32 | quint32(number));
    return it == m_styleIndex.cend() ? nullptr : &styles[size_t(*it)];
}

const RtfHeader::List* RtfHeader::list(int id) const
{
    const auto it = m_listIndex.constFind(id);
    return it == m_listIndex.cend() ? nullptr : &lists[size_t(*it)];
}

const RtfHeader::List* RtfHeader::listOfOverride(int ls) const
{
    const auto it = m_overrideIndex.constFind(ls);
    // Two lookups: the override's \listid, then the first list with that id. The result is null
    // when either is missing.
    return it == m_overrideIndex.cend() ? nullptr : list(overrides[size_t(*it)].listId);
}

const RtfHeader::ListLevel* RtfHeader::listLevel(int ls, int level) const
{
    const List* l = listOfOverride(ls);
    // Levels count from 0 and end before the number read, which is at most 9.
    if (!l || level < 0 || level >= l->levels.size())
        return nullptr;
    return &l->levels[level];
}

} // namespace richtext
