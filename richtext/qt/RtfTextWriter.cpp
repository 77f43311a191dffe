/*
 * Writes a QTextDocument back out as RTF, reusing the header groups of the RtfDocument it came
 * from. Writer reads that header into lookups of font names, colours and list overrides, then
 * body() walks the root frame recursively (frames, tables, blocks, fragments) and emits control
 * words for each item. Any font, colour, list or override the body needs that the header lacks is
 * built up as text in the extra byte arrays during that walk. write() then copies the preamble
 * nodes, splices those extras into the matching tables or adds new tables, appends the LateHead
 * bytes and the body. The extras are complete only after body() has run.
 */
#include "RtfTextWriter.h"

#include "RtfCellBorders.h"
#include "RtfPageSetup.h"
#include "RtfTextFormat.h"
#include "richtext/RtfBodyStart.h"
#include "richtext/RtfDocument.h"
#include "richtext/RtfHeader.h"
#include "richtext/RtfNode.h"
#include "richtext/RtfTextCodec.h"
#include "richtext/RtfTree.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

namespace richtext {

namespace {

using namespace RtfTextFormat;

// Converts document units to twips, rounded to the nearest integer; every length written to the
// RTF goes through it.
int twips(qreal units)
{
    return qRound(units * RtfPageSetup::kTwipsPerUnit);
}

// Builds a control word with a numeric parameter, e.g. word("fs", 24) gives \fs24; a negative
// value keeps its minus sign, as \sl uses for fixed line heights.
QByteArray word(const char* name, int value)
{
    return QByteArray("\\") + name + QByteArray::number(value);
}

// An \ls override number paired with whether its list's first level is a bullet; listFor matches
// lists made in the editor to these by that kind.
struct ListDefinition
{
    int ls = 0;
    bool bullet = false;
};

// Holds the output and the lookup tables, which grow as body() runs, so one Writer serves a single
// write.
class Writer
{
public:
    // Builds the lookups from the source header: lower-cased font name to its first number, the
    // symbol font numbers, colour to its first index, and the numbered overrides.
    Writer(const QTextDocument& document, const RtfNode* root) : m_doc(document)
    {
        const RtfHeader header = RtfHeader::read(root);
        for (const RtfHeader::Font& font : header.fonts) {
            // text is never written in a symbol font (its letters would read as symbols), and the first
            // entry of a family is the one used
            const QString name = font.name.toLower();
            if (font.symbol)
                m_symbolFonts.insert(font.number);
            else if (!m_fonts.contains(name))
                m_fonts.insert(name, font.number);
            // One past the highest number seen, so a new font never reuses a number even when the
            // table has gaps: fonts 0 and 3 give 4.
            m_nextFont = qMax(m_nextFont, font.number + 1);
        }
        for (const RtfHeader::Color& c : header.colors) {
            // An entry without RGB values still takes an index, so indices stay aligned with table
            // positions: in ";\red255\green0\blue0;" the red is 1.
            const QRgb rgb = c.rgb ? qRgb(c.rgb->red, c.rgb->green, c.rgb->blue) : 0;
            // With duplicate colours the first index is kept.
            if (c.rgb && !m_colors.contains(rgb))
                m_colors.insert(rgb, m_colorCount);
            ++m_colorCount;
        }
        // Overrides without a number are skipped; an override whose list is missing or has no
        // levels counts as numbered, not bullet.
        for (const RtfHeader::ListOverride& entry : header.overrides) {
            const RtfHeader::List* list = header.list(entry.listId);
            if (entry.number)
                m_overrides.append(
                    {entry.number, list && !list->levels.isEmpty() && list->levels[0].isBullet()});
        }
    }

    // Runs the walk once; m_out and the extra tables are filled as a side effect.
    QByteArray body()
    {
        // a number that some entry declares a symbol font is one for the renderer too
        for (auto it = m_fonts.begin(); it != m_fonts.end();)
            it = m_symbolFonts.contains(*it) ? m_fonts.erase(it) : std::next(it);
        writeFrame(m_doc.rootFrame(), false);
        return m_out;
    }

    // Entries the body needs beyond the original tables.
    QByteArray extraFonts() const { return m_extraFonts; }
    QByteArray extraColors() const { return m_extraColors; }
    QByteArray extraLists() const { return m_extraLists; }
    QByteArray extraOverrides() const { return m_extraOverrides; }

private:
    // Looks the first family up case-insensitively through its lower-cased name; an unknown family
    // gets the next free number and a \fnil entry in the extra fonts, and is recorded so later
    // runs reuse it.
    int font(const QTextCharFormat& format)
    {
        const QStringList families = format.fontFamilies().toStringList();
        QString family = families.isEmpty() ? QString() : families.first();
        // Text without a font of its own was in a font the table does not name (or in a symbol font, whose
        // letters the renderer turned into Unicode): it showed in the documents' default face, Times New
        // Roman, which is what it is written in. The default font is not it, or it would have been named.
        if (family.isEmpty())
            family = QStringLiteral("Times New Roman");
        const auto it = m_fonts.constFind(family.toLower());
        if (it != m_fonts.cend())
            return *it;
        const int number = m_nextFont++;
        m_fonts.insert(family.toLower(), number);
        m_extraFonts += "{" + word("f", number) + "\\fnil\\fcharset0 " + RtfTextCodec::encode(family) + ";}";
        return number;
    }

    // Matches on RGB only, so colours differing just in alpha share an entry; a new colour is
    // appended to the extra colours with the next index.
    int color(const QColor& c)
    {
        const QRgb rgb = qRgb(c.red(), c.green(), c.blue());
        const auto it = m_colors.constFind(rgb);
        if (it != m_colors.cend())
            return *it;
        // With no table yet, a leading empty entry takes index 0, so the first new colour becomes
        // index 1.
        if (m_colorCount == 0) {
            // a table that did not exist starts with the automatic colour
            m_extraColors += ";";
            m_colorCount = 1;
        }
        const int index = m_colorCount++;
        m_colors.insert(rgb, index);
        m_extraColors += word("red", c.red()) + word("green", c.green()) + word("blue", c.blue()) + ";";
        return index;
    }

    // Each run starts from \plain so it carries its whole format and nothing leaks from the run
    // before it.
    QByteArray charFormat(const QTextCharFormat& f)
    {
        QByteArray out = "\\plain" + word("f", font(f));
        const qreal size = f.fontPointSize() > 0 ? f.fontPointSize() : 12;
        // \fs is in half-points: 10.5 pt gives \fs21; a format without a size is written as 12 pt.
        out += word("fs", qRound(size * 2));
        // DemiBold and anything heavier count as bold.
        if (f.fontWeight() >= QFont::DemiBold)
            out += "\\b";
        if (f.fontItalic())
            out += "\\i";
        if (f.fontUnderline())
            out += "\\ul";
        if (f.fontStrikeOut())
            out += "\\strike";
        if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            out += "\\super";
        else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
            out += "\\sub";
        // Only brushes actually set and not NoBrush produce a colour; an unset brush writes
        // nothing.
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            out += word("cf", color(f.foreground().color()));
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush) {
            const int index = color(f.background().color());
            // The same index is written both as \chcbpat and as \cb.
            out += word("chcbpat", index) + word("cb", index);
        }
        return out;
    }

    // A list carrying a ListOverride number keeps it. Otherwise it takes the first override of its
    // kind, or a new list and override are appended whose ls is one past the highest known:
    // overrides 1 and 3 give ls 4 and list id 7004.
    ListDefinition listFor(QTextList* list)
    {
        const QTextListFormat format = list->format();
        const bool bullet = format.style() == QTextListFormat::ListDisc ||
                            format.style() == QTextListFormat::ListCircle ||
                            format.style() == QTextListFormat::ListSquare;
        if (const int ls = format.intProperty(ListOverride); ls > 0)
            return {ls, bullet};
        // a list made in the editor: the document's first list of the same kind, or a new one
        for (const ListDefinition& d : m_overrides)
            if (d.bullet == bullet)
                return d;
        int ls = 1;
        for (const ListDefinition& d : m_overrides)
            ls = qMax(ls, d.ls + 1);
        const int id = 7000 + ls;
        const QByteArray level = bullet ? QByteArray("{\\listlevel\\levelnfc23\\leveljc0\\levelfollow0\\level"
                                                     "startat1{\\leveltext\\'01\\u8226 ?;}"
                                                     "{\\levelnumbers;}\\fi-360\\li720}")
                                        : QByteArray("{\\listlevel\\levelnfc0\\leveljc0\\levelfollow0\\levels"
                                                     "tartat1{\\leveltext\\'02\\'00.;}"
                                                     "{\\levelnumbers\\'01;}\\fi-360\\li720}");
        m_extraLists += "{\\list\\listtemplateid" + QByteArray::number(id) + "\\listsimple" + level +
                        "{\\listname ;}" + word("listid", id) + "}";
        m_extraOverrides +=
            "{\\listoverride" + word("listid", id) + "\\listoverridecount0" + word("ls", ls) + "}";
        m_overrides.append({ls, bullet});
        return {ls, bullet};
    }

    // Returns the paragraph's control words after a \pard\plain reset, ending in a space so the
    // text that follows is not read as part of the last word.
    QByteArray paragraphFormat(const QTextBlock& block, bool inTable)
    {
        const QTextBlockFormat f = block.blockFormat();
        QByteArray out = "\\pard\\plain";
        if (f.hasProperty(StyleNumber))
            out += word("s", f.intProperty(StyleNumber));
        switch (f.alignment() & Qt::AlignHorizontal_Mask) {
        case Qt::AlignHCenter:
            out += "\\qc";
            break;
        case Qt::AlignRight:
            out += "\\qr";
            break;
        case Qt::AlignJustify:
            out += "\\qj";
            break;
        default:
            out += "\\ql";
            break;
        }
        // A paragraph that carries a section definition gets its break from the \sect before it,
        // so it gets no \pagebb.
        if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore && !f.hasProperty(SectionDefinition))
            out += "\\pagebb";
        if (f.boolProperty(KeepWithNext))
            out += "\\keepn";
        if (f.boolProperty(KeepTogether))
            out += "\\keep";
        // said on every paragraph: the document's \\widowctrl would otherwise turn it on where it was off
        out += f.boolProperty(WidowControl) ? "\\widctlpar" : "\\nowidctlpar";
        // The stored bottom margin includes the rule's width and space, which are taken out again:
        // margin 10, width 1, space 3 writes \sa for 6 units, and never below 0.
        qreal bottom = f.bottomMargin();
        if (f.hasProperty(BottomRuleWidth)) {
            const qreal width = f.doubleProperty(BottomRuleWidth);
            const qreal space = f.doubleProperty(BottomRuleSpace);
            bottom = qMax<qreal>(0, bottom - width - space);
            out += "\\brdrb\\brdrs" + word("brdrw", twips(width)) + word("brsp", twips(space)) +
                   word("brdrcf", color(f.colorProperty(BottomRuleColor)));
        }
        // The part recorded as TopMarginAdded is taken back out of the top margin, and further
        // down so are the top rule's width and space.
        qreal top = f.topMargin() - f.doubleProperty(TopMarginAdded);
        // Writes one border only when its width property is set, taking the space and colour from
        // the paired property ids.
        const auto rule = [&](const char* side, int width, int colour, int space) {
            if (!f.hasProperty(width))
                return;
            out += QByteArray("\\") + side + "\\brdrs" + word("brdrw", twips(f.doubleProperty(width))) +
                   word("brsp", twips(f.doubleProperty(space))) +
                   word("brdrcf", color(f.colorProperty(colour)));
        };
        rule("brdrt", TopRuleWidth, TopRuleColor, TopRuleSpace);
        rule("brdrl", LeftRuleWidth, LeftRuleColor, LeftRuleSpace);
        rule("brdrr", RightRuleWidth, RightRuleColor, RightRuleSpace);
        if (f.hasProperty(TopRuleWidth))
            top = qMax<qreal>(0, top - f.doubleProperty(TopRuleWidth) - f.doubleProperty(TopRuleSpace));
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            out += word("cbpat", color(f.background().color()));
        // Only positive spacing is written; zero or a negative result leaves \sb or \sa out.
        if (top > 0)
            out += word("sb", twips(top));
        if (bottom > 0)
            out += word("sa", twips(bottom));
        // Proportional heights become 240ths with \slmult1 (150% gives \sl360); minimum heights
        // are positive twips and fixed heights negative twips, both with \slmult0.
        switch (f.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            out += word("sl", qRound(f.lineHeight() * 240 / 100)) + "\\slmult1";
            break;
        case QTextBlockFormat::MinimumHeight:
            out += word("sl", twips(f.lineHeight())) + "\\slmult0";
            break;
        case QTextBlockFormat::FixedHeight:
            out += word("sl", -twips(f.lineHeight())) + "\\slmult0";
            break;
        default:
            break;
        }
        // The leader characters run parallel to the tab positions; a tab past the end of the
        // string, or a left tab, writes no leader or type word.
        const QString leaders = f.stringProperty(TabLeaders);
        const QList<QTextOption::Tab> tabs = f.tabPositions();
        for (qsizetype t = 0; t < tabs.size(); ++t) {
            switch (tabs[t].type) {
            case QTextOption::RightTab:
                out += "\\tqr";
                break;
            case QTextOption::CenterTab:
                out += "\\tqc";
                break;
            case QTextOption::DelimiterTab:
                out += "\\tqdec";
                break;
            default:
                break;
            }
            switch (t < leaders.size() ? leaders[t].unicode() : u' ') {
            case u'.':
                out += "\\tldot";
                break;
            case u'-':
                out += "\\tlhyph";
                break;
            case u'_':
                out += "\\tlul";
                break;
            case u'=':
                out += "\\tlth";
                break;
            case 0xB7:
                out += "\\tlmdot";
                break;
            default:
                break;
            }
            out += word("tx", twips(tabs[t].position));
        }
        if (inTable)
            out += "\\intbl";
        if (inTable && m_depth > 1)
            out += word("itap", m_depth);
        // Left indent is the margin plus the indent level times the document's indent width.
        const int left = twips(f.leftMargin() + f.indent() * m_doc.indentWidth());
        QTextList* list = block.textList();
        // A list paragraph returns early with a \listtext group holding its marker in front of the
        // paragraph words. It is always written at level 0, with a first-line indent of minus the
        // left indent capped at 360: li 720 gives fi-360 and li 200 gives fi-200.
        if (list) {
            const ListDefinition def = listFor(list);
            // Without a left margin of its own the indent comes from the list's level: indent 1
            // gives 360 × 2 = 720.
            const int li = left > 0 ? left : 360 * (list->format().indent() + 1);
            out += word("fi", -qMin(li, 360)) + word("li", li) + word("ri", twips(f.rightMargin())) +
                   word("ls", def.ls) + word("ilvl", 0);
            const QByteArray marker =
                def.bullet ? QByteArray("\\u8226 ?") : RtfTextCodec::encode(list->itemText(block));
            return "{\\listtext\\pard\\plain " + marker + "\\tab}" + out + " ";
        }
        if (left)
            out += word("li", left);
        if (f.rightMargin() > 0)
            out += word("ri", twips(f.rightMargin()));
        if (f.textIndent() != 0)
            out += word("fi", twips(f.textIndent()));
        return out + " ";
    }

    // Reads the image from the document's resources, then from the name as a file path, and
    // returns no bytes when neither gives one. Whatever its source format, it is written as PNG,
    // with the goal size taken from the format's width and height or else the pixel size.
    QByteArray image(const QTextImageFormat& f)
    {
        const QVariant resource = m_doc.resource(QTextDocument::ImageResource, QUrl(f.name()));
        QImage img = resource.value<QImage>();
        if (img.isNull())
            img = QImage(f.name());
        if (img.isNull())
            return {};
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "PNG");
        const qreal w = f.width() > 0 ? f.width() : img.width();
        const qreal h = f.height() > 0 ? f.height() : img.height();
        QByteArray out = "{\\pict\\pngblip" + word("picw", img.width()) + word("pich", img.height()) +
                         word("picwgoal", twips(w)) + word("pichgoal", twips(h)) + "\n";
        const QByteArray hex = png.toHex();
        // The hex dump is broken into lines of 128 characters.
        for (qsizetype i = 0; i < hex.size(); i += 128)
            out += hex.mid(i, 128) + "\n";
        return out + "}";
    }

    static bool isMarker(const QTextCharFormat& f) { return f.objectType() == BookmarkObject; }

    // Groups consecutive fragments that share a FieldId into one \field with its result; a
    // fragment with an empty instruction counts as id 0, outside any field.
    void writeBlockText(const QTextBlock& block)
    {
        std::vector<QTextFragment> fragments;
        for (auto it = block.begin(); !it.atEnd(); ++it)
            fragments.push_back(it.fragment());
        int openField = 0;
        auto closeField = [&] {
            if (openField) {
                m_out += "}}";
                openField = 0;
            }
        };
        for (size_t k = 0; k < fragments.size(); ++k) {
            const QTextFragment& fragment = fragments[k];
            const QTextCharFormat f = fragment.charFormat();
            // With a field open, a marker looks ahead to the next fragment that is not a marker;
            // if that belongs to another field, or none follows (next stays 0), the field is
            // closed before the marker.
            if (isMarker(f)) {
                if (openField) {
                    // a marker inside a field's result stays there; one after it is outside
                    int next = 0;
                    for (size_t j = k + 1; j < fragments.size(); ++j) {
                        if (!isMarker(fragments[j].charFormat())) {
                            next = fragments[j].charFormat().intProperty(FieldId);
                            break;
                        }
                    }
                    if (next != openField)
                        closeField();
                }
                const QByteArray name = RtfTextCodec::encode(f.stringProperty(BookmarkName));
                // A marker fragment of length n yields n bookmark groups, one per character.
                for (int n = 0; n < fragment.length(); ++n)
                    m_out +=
                        (f.boolProperty(BookmarkStart) ? "{\\*\\bkmkstart " : "{\\*\\bkmkend ") + name + "}";
                continue;
            }
            const int id = f.stringProperty(FieldInstruction).isEmpty() ? 0 : f.intProperty(FieldId);
            if (id != openField) {
                closeField();
                if (id) {
                    m_out += "{\\field{\\*\\fldinst " +
                             RtfTextCodec::encode(f.stringProperty(FieldInstruction)) + "}{\\fldrslt ";
                    openField = id;
                }
            }
            // An image fragment writes one picture per character, and its text is not written.
            if (f.isImageFormat()) {
                for (int n = 0; n < fragment.length(); ++n)
                    m_out += image(f.toImageFormat());
                continue;
            }
            QString text = fragment.text();
            // The object replacement characters that stand for images and markers are dropped,
            // since those are written separately.
            text.replace(QChar::LineSeparator, QLatin1Char('\n'));
            text.remove(QChar::ObjectReplacementCharacter);
            // Each run goes in its own braced group, so its format ends with it.
            m_out += "{" + charFormat(f) + " " + RtfTextCodec::encode(text) + "}";
        }
        closeField();
    }

    // `terminator` is a view, not a C string: a section definition holds the bytes of its header and
    // footer groups, which may hold a NUL.
    void writeBlock(const QTextBlock& block, bool inTable, QByteArrayView terminator)
    {
        m_out += paragraphFormat(block, inTable);
        writeBlockText(block);
        // the mark carries the paragraph's character format (the height of an empty paragraph); a section
        // break stays outside the group, where its section's properties are not undone by the closing brace
        if (terminator.startsWith("\\sect"))
            m_out += "{" + charFormat(block.charFormat()) + "}" + terminator.toByteArray() + "\n";
        else
            m_out += "{" + charFormat(block.charFormat()) + terminator.toByteArray() + "}\n";
    }

    // Builds the definition of each row in def (\trowd, gap, left edge, header flag, then each
    // cell's properties and right edge) before writing the cell contents. A top-level row writes
    // def before its cells and again before \row; a nested row writes it only after its cells,
    // inside \nesttableprops.
    void writeTable(QTextTable* table)
    {
        const QTextTableFormat tf = table->format();
        const QList<QTextLength> widths = tf.columnWidthConstraints();
        const int left = twips(tf.leftMargin());
        for (int row = 0; row < table->rows(); ++row) {
            QByteArray def = "\\trowd";
            const QTextTableCellFormat first = table->cellAt(row, 0).format().toTableCellFormat();
            // The half-gap is the first cell's left padding less the room its border takes.
            def += word("trgaph", twips(first.leftPadding() - RtfCellBorders::room(first).left())) +
                   word("trleft", left);
            if (row < tf.headerRowCount())
                def += "\\trhdr";
            int right = left;
            QList<QTextTableCell> cells;
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                // A column without a fixed width is taken as toUnits(1440).
                const qreal w = column < widths.size() && widths[column].type() == QTextLength::FixedLength
                                    ? widths[column].rawValue()
                                    : RtfPageSetup::toUnits(1440);
                right += twips(w);
                if (cell.column() != column)
                    continue; // covered by a cell spanning from the left
                const int lastColumn = column + cell.columnSpan() - 1;
                // The columns a cell spans add to its right edge, and column then jumps to the
                // last of them so they are not added twice: fixed widths 100 and 200 under one
                // cell give a single \cellx at left plus twips(100) plus twips(200).
                for (int extra = column + 1; extra <= lastColumn; ++extra)
                    right +=
                        twips(extra < widths.size() ? widths[extra].rawValue() : RtfPageSetup::toUnits(1440));
                // A position covered by a cell starting in an earlier row is written as \clvmrg,
                // and an invalid cell is queued so the content loop writes it as an empty cell.
                if (cell.row() != row) {
                    // covered by a cell spanning from above: a cell merged into it, empty
                    def += "\\clvmrg" + word("cellx", right);
                    cells.append(QTextTableCell());
                    column = lastColumn;
                    continue;
                }
                if (cell.rowSpan() > 1)
                    def += "\\clvmgf";
                const QTextTableCellFormat cf = cell.format().toTableCellFormat();
                switch (cf.verticalAlignment()) {
                case QTextCharFormat::AlignMiddle:
                    def += "\\clvertalc";
                    break;
                case QTextCharFormat::AlignBottom:
                    def += "\\clvertalb";
                    break;
                default:
                    def += "\\clvertalt";
                    break;
                }
                const RtfCellBorders borders = RtfCellBorders::of(cf);
                auto side = [&](const char* name, const RtfCellBorders::Edge& edge) {
                    if (edge.width <= 0)
                        return;
                    // A border is at least 1 twip, so a width that rounds to 0 still shows; a
                    // black border writes no colour.
                    def += QByteArray("\\") + name + "\\brdrs" + word("brdrw", qMax(1, twips(edge.width)));
                    if (edge.color != Qt::black)
                        def += word("brdrcf", color(edge.color));
                };
                side("clbrdrt", borders.side[RtfCellBorders::Top]);
                side("clbrdrl", borders.side[RtfCellBorders::Left]);
                side("clbrdrb", borders.side[RtfCellBorders::Bottom]);
                side("clbrdrr", borders.side[RtfCellBorders::Right]);
                if (cf.hasProperty(QTextFormat::BackgroundBrush) && cf.background().style() != Qt::NoBrush)
                    def += word("clcbpat", color(cf.background().color()));
                def += word("cellx", right);
                cells.append(cell);
                column = lastColumn;
            }
            // Cells of a nested table end with \nestcell, and m_depth is what tells them apart.
            const char* cellEnd = m_depth > 1 ? "\\nestcell" : "\\cell";
            if (m_depth == 1)
                m_out += def + "\n";
            for (const QTextTableCell& cell : cells) {
                // Placeholder cells from vertical merges become one empty paragraph that ends the
                // cell.
                if (!cell.isValid()) {
                    m_out += "\\pard\\plain\\intbl" + (m_depth > 1 ? word("itap", m_depth) : QByteArray()) +
                             cellEnd;
                    continue;
                }
                // paragraphs, and tables nested in the cell at the next depth
                std::vector<QTextFrame::iterator> items;
                for (QTextFrame::iterator it = cell.begin(); it != cell.end(); ++it)
                    items.push_back(it);
                for (size_t i = 0; i < items.size(); ++i) {
                    if (auto* nested = qobject_cast<QTextTable*>(items[i].currentFrame())) {
                        // The depth goes up only while the nested table is written, so its
                        // paragraphs get \itap with their own depth.
                        ++m_depth;
                        writeTable(nested);
                        --m_depth;
                    } else if (items[i].currentBlock().isValid()) {
                        // The last item in the cell ends the cell; earlier paragraphs end with
                        // \par.
                        writeBlock(items[i].currentBlock(), true, i + 1 == items.size() ? cellEnd : "\\par");
                    }
                }
            }
            // A nested row ends with \nestrow after its definition, followed by a
            // {\nonesttables\par} group.
            if (m_depth > 1)
                m_out += "{\\*\\nesttableprops" + def + "\\nestrow}{\\nonesttables\\par}\n";
            else
                m_out += def + "\\row\n";
        }
    }

    // Whether `table` starts a section: its first paragraph carries the section's definition.
    static bool sectionStart(QTextTable* table)
    {
        // Reads the format of the first block in the first cell.
        return table->cellAt(0, 0).firstCursorPosition().blockFormat().hasProperty(SectionDefinition);
    }

    void writeFrame(QTextFrame* frame, bool inTable)
    {
        // The items are collected first so that each block can look at the item after it.
        std::vector<QTextFrame::iterator> items;
        for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it)
            items.push_back(it);
        for (size_t i = 0; i < items.size(); ++i) {
            const QTextFrame::iterator& it = items[i];
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* table = qobject_cast<QTextTable*>(child)) {
                    // a table that starts a section has its break from the \sect that ended the block before
                    if (table->format().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore &&
                        !sectionStart(table))
                        m_out += "\\pard\\plain\\page\n";
                    writeTable(table);
                } else {
                    writeFrame(child, inTable);
                }
                continue;
            }
            const QTextBlock block = it.currentBlock();
            // The block after this one is the next item's block or, when the next item is a table
            // that starts a section, its first cell's first block, so a section definition held
            // inside a table is still found.
            QTextBlock next;
            if (i + 1 < items.size()) {
                next = items[i + 1].currentBlock();
                if (auto* table = qobject_cast<QTextTable*>(items[i + 1].currentFrame());
                    table && sectionStart(table))
                    next = table->cellAt(0, 0).firstCursorPosition().block();
            }
            const bool sectionNext = next.isValid() && next.blockFormat().hasProperty(SectionDefinition);
            // An empty TableLead block is not written, unless a section starts next and this block
            // is needed to carry the \sect.
            if (block.blockFormat().boolProperty(TableLead) && block.length() <= 1 && !sectionNext)
                continue;
            if (sectionNext) {
                // The paragraph ends with \sect followed by the section definition's bytes,
                // converted as Latin-1, instead of \par.
                const QByteArray terminator =
                    "\\sect" + next.blockFormat().stringProperty(SectionDefinition).toLatin1();
                writeBlock(block, inTable, terminator);
            } else {
                // the empty block Qt keeps after a table that ends the document is no paragraph, unless
                // the document had one there (a table then an empty \par)
                const bool last = i + 1 == items.size() && frame == m_doc.rootFrame();
                if (last && block.length() <= 1 && !block.textList() &&
                    block.blockFormat().boolProperty(TableTail))
                    continue;
                writeBlock(block, inTable, "\\par");
            }
        }
    }

    // The document being written; the Writer keeps a reference to it and does not own it.
    const QTextDocument& m_doc;
    int m_depth = 1; // of the table being written: 2 and more for tables inside cells
    QByteArray m_out;
    // Lower-cased family name to font number: the first entry of each family, then fonts added
    // during the walk.
    QHash<QString, int> m_fonts;
    int m_nextFont = 0;
    QSet<int> m_symbolFonts;
    // RGB to colour index, with m_colorCount the table size including entries that have no RGB.
    QHash<QRgb, int> m_colors;
    int m_colorCount = 0;
    QList<ListDefinition> m_overrides;
    // Table entries to add, as raw RTF text, in the order they were first needed.
    QByteArray m_extraFonts, m_extraColors, m_extraLists, m_extraOverrides;
};

// Returns the group's bytes with the entries put before its closing brace: "{\fonttbl{\f0
// Times;}}" plus "{\f3 X;}" gives "{\fonttbl{\f0 Times;}{\f3 X;}}".
QByteArray withEntries(const RtfNode* group, const QByteArray& entries)
{
    QByteArray raw = RtfTree::bytesOf(group);
    if (entries.isEmpty())
        return raw;
    raw.chop(1);
    return raw + entries + "}";
}

} // namespace

// Serialises body into RTF, reusing the header, tables and preamble of the source document; throws
// nothing of its own.
QByteArray RtfTextWriter::write(const QTextDocument& body, const RtfDocument& original)
{
    // The original's own tree, as composed so far: a changed group is written from its children.
    RtfTree fallback;
    // A document without a tree is written over a minimal one built here; fallback stays in scope
    // because root points into it.
    const RtfNode* root = original.root();
    if (!root) {
        fallback.read("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}}");
        root = fallback.root();
    }
    Writer writer(body, root);
    // This must come before the extras are read, as the walk is what fills them.
    const QByteArray text = writer.body();

    QByteArray out = "{";
    bool hasFonts = false, hasColors = false, hasLists = false, hasOverrides = false;
    const qsizetype bodyStart = RtfBodyStart::indexIn(root);
    QByteArray preamble;
    qsizetype firstGroup = -1;
    // Copies each node before the body start as it stands, except the four tables, which get their
    // extra entries; firstGroup keeps the offset in preamble of the first group.
    for (qsizetype i = 0; i < bodyStart; ++i) {
        const RtfNode* node = root->children[size_t(i)];
        if (node->isGroup() && firstGroup < 0)
            firstGroup = preamble.size();
        if (node->isGroup() && node->headWord() == RtfWord::fonttbl) {
            preamble += withEntries(node, writer.extraFonts());
            hasFonts = true;
        } else if (node->isGroup() && node->headWord() == RtfWord::colortbl) {
            preamble += withEntries(node, writer.extraColors());
            hasColors = true;
        } else if (node->isGroup() && node->headWord() == RtfWord::listtable) {
            preamble += withEntries(node, writer.extraLists());
            hasLists = true;
        } else if (node->isGroup() && node->headWord() == RtfWord::listoverridetable) {
            preamble += withEntries(node, writer.extraOverrides());
            hasOverrides = true;
        } else {
            preamble += RtfTree::bytesOf(node);
        }
    }
    // tables the original lacks go before its first group (after the character set words)
    QByteArray missing;
    // A table the source lacks is created only when the walk needed entries for it.
    if (!hasFonts && !writer.extraFonts().isEmpty())
        missing += "{\\fonttbl" + writer.extraFonts() + "}";
    if (!hasColors && !writer.extraColors().isEmpty())
        missing += "{\\colortbl" + writer.extraColors() + "}";
    if (!hasLists && !writer.extraLists().isEmpty())
        missing += "{\\*\\listtable" + writer.extraLists() + "}";
    if (!hasOverrides && !writer.extraOverrides().isEmpty())
        missing += "{\\*\\listoverridetable" + writer.extraOverrides() + "}";
    // Missing tables go at the first group's offset, or at the end of a preamble that has no
    // group.
    preamble.insert(firstGroup < 0 ? preamble.size() : firstGroup, missing);
    out += preamble;
    // The LateHead string stored on the root frame is written after the preamble, before the body
    // text.
    out += body.rootFrame()->frameFormat().stringProperty(LateHead).toLatin1();
    out += "\n" + text + "}";
    return out;
}

} // namespace richtext
