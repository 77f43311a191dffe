/*
 * Turns a paged layout into the bytes of an OpenDocument text package. A Flow walks one
 * QTextDocument, covering frames, lists, tables, paragraphs and fragments, and builds a tree of
 * Nodes. On the way it creates shared automatic styles and gathers fonts and pictures into a
 * Package common to every flow. The header and footer flows use styles prefixed "M", which go into
 * styles.xml; the body's unprefixed styles go into content.xml. Only after every flow has run does
 * write() serialise the files, because styles must be written before the text that names them.
 * write() then adds content.xml, styles.xml, meta.xml and the pictures to an OdfPackage.
 */
#include "RtfOdtWriter.h"

#include "OdfPackage.h"
#include "RtfCellBorders.h"
#include "RtfPagedLayout.h"
#include "RtfTextFormat.h"
#include "richtext/RtfFieldInstruction.h"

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
#include <QXmlStreamWriter>
#include <map>
#include <memory>
#include <vector>

namespace richtext {

namespace {

using namespace RtfTextFormat;

constexpr const char* kMimeType = "application/vnd.oasis.opendocument.text";

// Lengths are written in points: layout units are 96 per inch.
QString points(qreal value)
{
    // Three decimals with trailing zeros and the dot trimmed. For example, 12.5 gives "12.500",
    // then "12.5pt"; 10 gives "10pt"; -0.0001 rounds to "-0.000", which trims to "-0" and is
    // written as "0pt".
    QString out = QString::number(value, 'f', 3);
    while (out.endsWith(QLatin1Char('0')))
        out.chop(1);
    if (out.endsWith(QLatin1Char('.')))
        out.chop(1);
    if (out == QLatin1String("-0"))
        out = QStringLiteral("0");
    return out + QLatin1String("pt");
}

QString unitsToPoints(qreal units)
{
    // 0.75 points per layout unit, so 96 units give 72pt, one inch.
    return points(units * 0.75);
}

QString twipsToPoints(int twips)
{
    // A twip is a twentieth of a point, so 720 twips give 36pt.
    return points(twips / 20.0);
}

QString colorName(const QColor& color)
{
    // Written as #rrggbb; any alpha is dropped.
    return color.name(QColor::HexRgb);
}

// An element being built; written once everything it refers to (styles, pictures) is known. Children are
// owned through pointers so that an open list or span stays valid while siblings are added.
struct Node
{
    // Either an element with attributes and children, or a text node that holds only `text`.
    QString name; // empty: a text node
    QString text;
    std::vector<std::pair<QString, QString>> attributes;
    std::vector<std::unique_ptr<Node>> children;

    Node() = default;
    explicit Node(QString elementName) : name(std::move(elementName)) {}

    Node& add(const QString& element)
    {
        children.push_back(std::make_unique<Node>(element));
        return *children.back();
    }
    void addText(const QString& characters)
    {
        // Consecutive text is merged into one node, so the tree and key() stay the same however
        // the text arrived.
        if (!children.empty() && children.back()->name.isEmpty()) {
            children.back()->text += characters;
            return;
        }
        auto node = std::make_unique<Node>();
        node->text = characters;
        children.push_back(std::move(node));
    }
    Node& set(const QString& attribute, const QString& value)
    {
        // An existing attribute keeps its position and takes the new value. Attribute order
        // therefore stays stable, and so does key().
        for (auto& [key, existing] : attributes) {
            if (key == attribute) {
                existing = value;
                return *this;
            }
        }
        attributes.emplace_back(attribute, value);
        return *this;
    }
    bool isEmpty() const { return attributes.empty() && children.empty(); }

    // What makes two styles the same: everything but the name.
    QString key() const
    {
        // For example, a bold text style gives <style:style
        // style:family="text"><style:text-properties fo:font-weight="bold"></></>. The name is
        // inserted only after the key is taken, so styles that differ only by name match.
        QString out = QLatin1Char('<') + name;
        for (const auto& [attribute, value] : attributes)
            out += QLatin1Char(' ') + attribute + QLatin1String("=\"") + value + QLatin1Char('"');
        out += QLatin1Char('>');
        for (const auto& child : children)
            out += child->name.isEmpty() ? child->text : child->key();
        return out + QLatin1String("</>");
    }

    // Names and texts from the RTF (fonts, bookmarks, links) can hold characters XML cannot: they are left
    // out here, where everything passes, and in writeFontDeclarations, so that references still match.
    void write(QXmlStreamWriter& xml) const
    {
        // The cleaning happens here on output, while keys and lookups still use the raw strings.
        if (name.isEmpty()) {
            xml.writeCharacters(OdfPackage::xmlText(text));
            return;
        }
        xml.writeStartElement(name);
        for (const auto& [attribute, value] : attributes)
            xml.writeAttribute(attribute, OdfPackage::xmlText(value));
        for (const auto& child : children)
            child->write(xml);
        xml.writeEndElement();
    }
};

// The automatic styles of one XML file. Styles with the same properties share one name; the names of
// styles.xml and content.xml are kept apart by a prefix, as the two files share the name space of styles.
class AutomaticStyles
{
public:
    explicit AutomaticStyles(QString prefix) : m_prefix(std::move(prefix)) {}

    // The name of a style with the content of `style` (a style:style without its name), created if new.
    QString name(std::unique_ptr<Node> style, const QString& letter)
    {
        // A style whose key has been seen before gets the earlier name and is discarded.
        const QString key = style->key();
        const auto it = m_byKey.constFind(key);
        if (it != m_byKey.cend())
            return *it;
        // Numbered per letter within the prefix. For example, prefix "M" and letter "P" give MP1,
        // MP2 and so on; body paragraph styles get P1, P2.
        const QString name = m_prefix + letter + QString::number(++m_counts[letter]);
        // The name goes first among the attributes, ahead of style:family.
        style->attributes.insert(style->attributes.begin(), {QStringLiteral("style:name"), name});
        m_byKey.insert(key, name);
        m_styles.push_back(std::move(style));
        return name;
    }

    void write(QXmlStreamWriter& xml) const
    {
        for (const auto& style : m_styles)
            style->write(xml);
    }

private:
    QString m_prefix;
    // Style key → name.
    QHash<QString, QString> m_byKey;
    // Letter → the last number used with it.
    QHash<QString, int> m_counts;
    // Written in the order the styles were created.
    std::vector<std::unique_ptr<Node>> m_styles;
};

// The common start of an automatic style: a style:style of the given family, still without a name.
std::unique_ptr<Node> styleOf(const char* family)
{
    auto style = std::make_unique<Node>(QStringLiteral("style:style"));
    style->set(QStringLiteral("style:family"), QLatin1String(family));
    return style;
}

// The package's parts that outlive one document: fonts and pictures.
struct Package
{
    // The first family of each formatted run, collected for the font declarations.
    QSet<QString> fonts;
    // std::map keeps the paths sorted, so pictures are added to the archive in path order.
    std::map<QString, QByteArray> pictures; // path in the package → PNG
    // The same image name maps to one stored picture, however often it appears.
    QHash<QString, QString> pictureOf;      // image resource name → path
    // These counters are shared by every flow, so frame, table and list names stay unique across
    // header, footer and body.
    int frames = 0;
    int tables = 0;
    int lists = 0;
};

// The PAGE or NUMPAGES a field instruction names ("PAGE \* MERGEFORMAT"), or an empty string.
QString pageFieldKind(const QString& instruction)
{
    // Any other instruction yields an empty string, which the caller takes as ordinary text.
    const QString kind = RtfFieldInstruction(instruction).type();
    return kind == QLatin1String("PAGE") || kind == QLatin1String("NUMPAGES") ? kind : QString();
}

// Writes the text flow of one document (the body, the header or the footer) into an element.
class Flow
{
public:
    Flow(const QTextDocument& document, AutomaticStyles& styles, Package& package, qreal textWidth)
        : m_doc(document), m_styles(styles), m_package(package), m_textWidth(textWidth)
    {
        // A start without its end would leave an open range that readers reject: such a bookmark is
        // written as a point, an end without a start not at all.
        for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                // Every bookmark fragment falls into one of two sets: a start when BookmarkStart
                // is set, an end otherwise.
                if (f.objectType() != BookmarkObject)
                    continue;
                (f.boolProperty(BookmarkStart) ? m_starts : m_ends).insert(f.stringProperty(BookmarkName));
            }
        }
    }

    // Writing starts at the root frame; nested frames and tables recurse from there.
    void write(Node& parent) { writeFrame(m_doc.rootFrame(), parent); }

private:
    // The text:list that consecutive list paragraphs of the same QTextList go into. It is reset by
    // any other item, so the next list paragraph opens a new element.
    struct OpenList
    {
        QTextList* list = nullptr;
        Node* node = nullptr;
    };

    void writeFrame(QTextFrame* frame, Node& parent)
    {
        // The iterators are collected first so that writeItems can tell which item is the last
        // one.
        std::vector<QTextFrame::iterator> items;
        for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it)
            items.push_back(it);
        writeItems(items, parent, frame == m_doc.rootFrame());
    }

    void writeItems(const std::vector<QTextFrame::iterator>& items, Node& parent, bool root)
    {
        OpenList open;
        for (size_t i = 0; i < items.size(); ++i) {
            const QTextFrame::iterator& it = items[i];
            if (QTextFrame* child = it.currentFrame()) {
                open = {};
                if (auto* table = qobject_cast<QTextTable*>(child))
                    writeTable(table, parent);
                else
                    writeFrame(child, parent);
                continue;
            }
            const QTextBlock block = it.currentBlock();
            // An empty block carrying TableLead produces no paragraph.
            if (block.blockFormat().boolProperty(TableLead) && block.length() <= 1)
                continue;
            // the empty block Qt keeps after a table that ends the document is no paragraph
            if (root && i + 1 == items.size() && block.length() <= 1 && !block.textList() &&
                block.blockFormat().boolProperty(TableTail))
                continue;
            QTextList* list = block.textList();
            if (!list) {
                open = {};
                writeParagraph(block, parent, nullptr);
                continue;
            }
            // A new text:list element opens whenever the QTextList changes. Its style is built
            // from the first paragraph of the run.
            if (open.list != list) {
                open.list = list;
                open.node = &parent.add(QStringLiteral("text:list"));
                open.node->set(QStringLiteral("text:style-name"), listStyle(list, block));
                // a list interrupted by other paragraphs goes on counting where it stopped
                const auto seen = m_listIds.constFind(list);
                if (seen == m_listIds.cend()) {
                    // Ids are numbered across the whole package. A later element of the same
                    // QTextList refers to the first element's id through text:continue-list.
                    const QString id = QStringLiteral("list%1").arg(++m_package.lists);
                    m_listIds.insert(list, id);
                    open.node->set(QStringLiteral("xml:id"), id);
                } else {
                    open.node->set(QStringLiteral("text:continue-list"), *seen);
                }
            }
            writeParagraph(block, open.node->add(QStringLiteral("text:list-item")), list);
        }
    }

    QString listStyle(QTextList* list, const QTextBlock& first)
    {
        const QTextListFormat format = list->format();
        const qreal left = listIndent(first, list);
        auto style = std::make_unique<Node>(QStringLiteral("text:list-style"));
        // Disc, circle and square lists become bullet styles; every other style becomes a numbered
        // style.
        const bool bullet = format.style() == QTextListFormat::ListDisc ||
                            format.style() == QTextListFormat::ListCircle ||
                            format.style() == QTextListFormat::ListSquare;
        Node& level = style->add(bullet ? QStringLiteral("text:list-level-style-bullet")
                                        : QStringLiteral("text:list-level-style-number"));
        level.set(QStringLiteral("text:level"), QStringLiteral("1"));
        if (bullet) {
            // Circle → ◦ (U+25E6), square → ▪ (U+25AA), disc → • (U+2022).
            const QChar symbol = format.style() == QTextListFormat::ListCircle   ? QChar(0x25E6)
                                 : format.style() == QTextListFormat::ListSquare ? QChar(0x25AA)
                                                                                 : QChar(0x2022);
            level.set(QStringLiteral("text:bullet-char"), symbol);
        } else {
            // Decimal and any style not listed fall back to "1".
            QString numbering = QStringLiteral("1");
            switch (format.style()) {
            case QTextListFormat::ListLowerAlpha:
                numbering = QStringLiteral("a");
                break;
            case QTextListFormat::ListUpperAlpha:
                numbering = QStringLiteral("A");
                break;
            case QTextListFormat::ListLowerRoman:
                numbering = QStringLiteral("i");
                break;
            case QTextListFormat::ListUpperRoman:
                numbering = QStringLiteral("I");
                break;
            default:
                break;
            }
            if (!format.numberPrefix().isEmpty())
                level.set(QStringLiteral("style:num-prefix"), format.numberPrefix());
            // The suffix is written even when it is empty.
            level.set(QStringLiteral("style:num-suffix"), format.numberSuffix());
            level.set(QStringLiteral("style:num-format"), numbering);
        }
        Node& properties = level.add(QStringLiteral("style:list-level-properties"));
        properties.set(QStringLiteral("text:list-level-position-and-space-mode"),
                       QStringLiteral("label-alignment"));
        Node& alignment = properties.add(QStringLiteral("style:list-level-label-alignment"));
        // In label-alignment mode the label starts at margin minus hang, and the text at the tab
        // stop. For example, left 48 units gives a margin and tab of 36pt and a text indent of
        // -18pt.
        alignment.set(QStringLiteral("text:label-followed-by"), QStringLiteral("listtab"))
            .set(QStringLiteral("text:list-tab-stop-position"), unitsToPoints(left))
            .set(QStringLiteral("fo:text-indent"), unitsToPoints(-listHang(left)))
            .set(QStringLiteral("fo:margin-left"), unitsToPoints(left));
        return m_styles.name(std::move(style), QStringLiteral("L"));
    }

    // Where the text of a list paragraph starts; its label hangs to the left of it (as the RTF writer
    // writes it back).
    qreal listIndent(const QTextBlock& block, QTextList* list) const
    {
        const QTextBlockFormat f = block.blockFormat();
        const qreal left = f.leftMargin() + f.indent() * m_doc.indentWidth();
        // Without an indent of its own, the text starts 24 units per list level. For example, list
        // indent 0 gives 24 and indent 1 gives 48.
        return left > 0 ? left : 24.0 * (list->format().indent() + 1);
    }
    // The label hangs at most 24 units. For a left of 10 it hangs 10, so the label starts at the
    // page-side edge.
    static qreal listHang(qreal left) { return qMin<qreal>(left, 24.0); }

    void textProperties(Node& properties, const QTextCharFormat& f)
    {
        // Only the first family is written; an empty family name sets no font.
        const QStringList families = f.fontFamilies().toStringList();
        if (!families.isEmpty() && !families.first().isEmpty()) {
            m_package.fonts.insert(families.first());
            properties.set(QStringLiteral("style:font-name"), families.first());
        }
        if (f.fontPointSize() > 0)
            properties.set(QStringLiteral("fo:font-size"), points(f.fontPointSize()));
        // DemiBold and heavier are all written as bold.
        if (f.fontWeight() >= QFont::DemiBold)
            properties.set(QStringLiteral("fo:font-weight"), QStringLiteral("bold"));
        if (f.fontItalic())
            properties.set(QStringLiteral("fo:font-style"), QStringLiteral("italic"));
        if (f.fontUnderline())
            properties.set(QStringLiteral("style:text-underline-style"), QStringLiteral("solid"))
                .set(QStringLiteral("style:text-underline-width"), QStringLiteral("auto"))
                .set(QStringLiteral("style:text-underline-color"), QStringLiteral("font-color"));
        if (f.fontStrikeOut())
            properties.set(QStringLiteral("style:text-line-through-style"), QStringLiteral("solid"));
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            properties.set(QStringLiteral("fo:color"), colorName(f.foreground().color()));
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            properties.set(QStringLiteral("fo:background-color"), colorName(f.background().color()));
        // Raised or lowered text is written at 58% of the font size.
        if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            properties.set(QStringLiteral("style:text-position"), QStringLiteral("super 58%"));
        else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
            properties.set(QStringLiteral("style:text-position"), QStringLiteral("sub 58%"));
    }

    QString textStyle(const QTextCharFormat& f)
    {
        auto style = styleOf("text");
        textProperties(style->add(QStringLiteral("style:text-properties")), f);
        // A fragment with no character properties gets no style, so it is written without a span.
        if (style->children.front()->isEmpty())
            return {};
        return m_styles.name(std::move(style), QStringLiteral("T"));
    }

    static bool pageBreakBefore(const QTextBlockFormat& f)
    {
        // True when the policy includes PageBreak_AlwaysBefore, whatever other flags it has.
        return f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
    }

    QString paragraphStyle(const QTextBlock& block, QTextList* list)
    {
        const QTextBlockFormat f = block.blockFormat();
        auto style = styleOf("paragraph");
        style->set(QStringLiteral("style:parent-style-name"), QStringLiteral("Standard"));
        Node& p = style->add(QStringLiteral("style:paragraph-properties"));
        switch (f.alignment() & Qt::AlignHorizontal_Mask) {
        case Qt::AlignHCenter:
            p.set(QStringLiteral("fo:text-align"), QStringLiteral("center"));
            break;
        case Qt::AlignRight:
            p.set(QStringLiteral("fo:text-align"), QStringLiteral("end"));
            break;
        case Qt::AlignJustify:
            p.set(QStringLiteral("fo:text-align"), QStringLiteral("justify"));
            break;
        default:
            p.set(QStringLiteral("fo:text-align"), QStringLiteral("start"));
            break;
        }
        // a list paragraph's indents are its list's: set here too, they win over the list style's
        const qreal left = list ? listIndent(block, list) : f.leftMargin() + f.indent() * m_doc.indentWidth();
        p.set(QStringLiteral("fo:margin-left"), unitsToPoints(left));
        p.set(QStringLiteral("fo:margin-right"), unitsToPoints(f.rightMargin()));
        p.set(QStringLiteral("fo:text-indent"), unitsToPoints(list ? -listHang(left) : f.textIndent()));
        // the renderer adds the space after of the paragraph before to the space before (Qt keeps the
        // larger of the two); a word processor adds them itself
        p.set(QStringLiteral("fo:margin-top"),
              unitsToPoints(qMax<qreal>(0, f.topMargin() - f.doubleProperty(TopMarginAdded))));
        qreal bottom = f.bottomMargin();
        if (f.hasProperty(BottomRuleWidth)) {
            const qreal width = f.doubleProperty(BottomRuleWidth);
            const qreal space = f.doubleProperty(BottomRuleSpace);
            // The rule and its gap are carved out of the bottom margin. For example, bottom 10,
            // width 1 and space 3 leave 6 units of margin, 1 unit of border and 3 of padding.
            bottom = qMax<qreal>(0, bottom - width - space);
            p.set(QStringLiteral("fo:border-bottom"), unitsToPoints(width) + QLatin1String(" solid ") +
                                                          colorName(f.colorProperty(BottomRuleColor)));
            p.set(QStringLiteral("fo:padding-bottom"), unitsToPoints(space));
            // two ruled paragraphs in a row keep a rule each
            p.set(QStringLiteral("style:join-border"), QStringLiteral("false"));
        }
        p.set(QStringLiteral("fo:margin-bottom"), unitsToPoints(bottom));
        switch (f.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            // For example, a proportional height of 115 is written as "115%"; fractions are
            // rounded.
            p.set(QStringLiteral("fo:line-height"),
                  QString::number(qRound(f.lineHeight())) + QLatin1Char('%'));
            break;
        case QTextBlockFormat::MinimumHeight:
            p.set(QStringLiteral("style:line-height-at-least"), unitsToPoints(f.lineHeight()));
            break;
        case QTextBlockFormat::FixedHeight:
            p.set(QStringLiteral("fo:line-height"), unitsToPoints(f.lineHeight()));
            break;
        default:
            break;
        }
        // a row cannot be cut: a break inside a table is its table's (see writeTable)
        if (pageBreakBefore(f) && m_tableDepth == 0)
            p.set(QStringLiteral("fo:break-before"), QStringLiteral("page"));
        if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter && m_tableDepth == 0)
            p.set(QStringLiteral("fo:break-after"), QStringLiteral("page"));
        if (f.boolProperty(KeepWithNext))
            p.set(QStringLiteral("fo:keep-with-next"), QStringLiteral("always"));
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            p.set(QStringLiteral("fo:background-color"), colorName(f.background().color()));
        // tab positions count from the paragraph's indent in OpenDocument, from the text's left edge in RTF
        const QList<QTextOption::Tab> tabs = f.tabPositions();
        if (!tabs.isEmpty()) {
            Node& stops = p.add(QStringLiteral("style:tab-stops"));
            for (const QTextOption::Tab& tab : tabs) {
                // Stops at or left of the indent have no place in OpenDocument and are dropped.
                // For example, left 36 with a tab at 72 gives a stop at 36 units, 27pt.
                if (tab.position - left <= 0)
                    continue;
                Node& stop = stops.add(QStringLiteral("style:tab-stop"));
                stop.set(QStringLiteral("style:position"), unitsToPoints(tab.position - left));
                if (tab.type == QTextOption::RightTab)
                    stop.set(QStringLiteral("style:type"), QStringLiteral("right"));
                else if (tab.type == QTextOption::CenterTab)
                    stop.set(QStringLiteral("style:type"), QStringLiteral("center"));
            }
        }
        // the mark's format: the height of an empty paragraph
        Node& t = style->add(QStringLiteral("style:text-properties"));
        // An empty result is removed, so it adds nothing to the style's key.
        textProperties(t, block.charFormat());
        if (t.isEmpty())
            style->children.pop_back();
        return m_styles.name(std::move(style), QStringLiteral("P"));
    }

    // Spaces after the first of a run, at the start of a paragraph and tabs are elements: XML readers of
    // OpenDocument collapse white space.
    void addText(Node& parent, const QString& text)
    {
        QString run;
        int spaces = 0;
        // Pending extra spaces become a single text:s element, with text:c only when there are
        // more than one.
        auto flushSpaces = [&] {
            if (spaces == 0)
                return;
            if (!run.isEmpty())
                parent.addText(run);
            run.clear();
            Node& s = parent.add(QStringLiteral("text:s"));
            if (spaces > 1)
                s.set(QStringLiteral("text:c"), QString::number(spaces));
            spaces = 0;
        };
        // The first space after text stays in the run; further ones are counted. For example, "a
        // b" gives the text "a ", a text:s with c=2, then "b". m_afterSpace starts true for each
        // paragraph, so a leading space is counted too.
        for (const QChar c : text) {
            if (c == QLatin1Char(' ')) {
                if (m_afterSpace) {
                    ++spaces;
                } else {
                    run += c;
                    m_afterSpace = true;
                }
                continue;
            }
            flushSpaces();
            if (c == QLatin1Char('\t') || c == QChar::LineSeparator || c == QLatin1Char('\n')) {
                if (!run.isEmpty())
                    parent.addText(run);
                run.clear();
                parent.add(c == QLatin1Char('\t') ? QStringLiteral("text:tab")
                                                  : QStringLiteral("text:line-break"));
                // After a tab or line break a space would be collapsed, so the next one is counted
                // as well.
                m_afterSpace = true;
                continue;
            }
            // Object characters (images and bookmarks are handled elsewhere), other controls and
            // the two noncharacters are dropped. They leave m_afterSpace unchanged.
            if (c == QChar::ObjectReplacementCharacter || (c.unicode() < 0x20) || c.unicode() == 0xFFFE ||
                c.unicode() == 0xFFFF)
                continue;
            run += c;
            m_afterSpace = false;
        }
        flushSpaces();
        if (!run.isEmpty())
            parent.addText(run);
    }

    void addImage(Node& parent, const QTextImageFormat& f)
    {
        // The path is looked up by resource name. The image is still loaded so that its size is
        // known.
        QString path = m_package.pictureOf.value(f.name());
        QImage image = m_doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
        // Without a document resource, the name is tried as a file to load.
        if (image.isNull())
            image = QImage(f.name());
        if (image.isNull())
            return;
        if (path.isEmpty()) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            // A picture that cannot be encoded as PNG is left out, and so is its frame.
            if (!image.save(&buffer, "PNG"))
                return;
            // Numbered by count, so the first picture is Pictures/image1.png.
            path = QStringLiteral("Pictures/image%1.png").arg(m_package.pictures.size() + 1);
            m_package.pictures.emplace(path, png);
            m_package.pictureOf.insert(f.name(), path);
        }
        auto style = styleOf("graphic");
        style->add(QStringLiteral("style:graphic-properties"))
            .set(QStringLiteral("style:vertical-pos"), QStringLiteral("top"))
            .set(QStringLiteral("style:vertical-rel"), QStringLiteral("baseline"))
            .set(QStringLiteral("fo:border"), QStringLiteral("none"))
            .set(QStringLiteral("fo:padding"), QStringLiteral("0pt"));
        // Without a size in the format, the image's pixel size is taken as layout units.
        const qreal width = f.width() > 0 ? f.width() : image.width();
        const qreal height = f.height() > 0 ? f.height() : image.height();
        Node& frame = parent.add(QStringLiteral("draw:frame"));
        // Every picture shares the same graphic style, so only one "fr" style is created per
        // styles set.
        frame.set(QStringLiteral("draw:style-name"), m_styles.name(std::move(style), QStringLiteral("fr")))
            .set(QStringLiteral("draw:name"), QStringLiteral("Immagine%1").arg(++m_package.frames))
            .set(QStringLiteral("text:anchor-type"), QStringLiteral("as-char"))
            .set(QStringLiteral("svg:width"), unitsToPoints(width))
            .set(QStringLiteral("svg:height"), unitsToPoints(height))
            .set(QStringLiteral("draw:z-index"), QStringLiteral("0"));
        frame.add(QStringLiteral("draw:image"))
            .set(QStringLiteral("xlink:href"), path)
            .set(QStringLiteral("xlink:type"), QStringLiteral("simple"))
            .set(QStringLiteral("xlink:show"), QStringLiteral("embed"))
            .set(QStringLiteral("xlink:actuate"), QStringLiteral("onLoad"));
        m_afterSpace = false;
    }

    void addBookmark(Node& parent, const QTextCharFormat& f)
    {
        const QString name = f.stringProperty(BookmarkName);
        const bool start = f.boolProperty(BookmarkStart);
        // An end whose name never starts in this document is ignored, as is any bookmark without a
        // name.
        if (name.isEmpty() || (!start && !m_starts.contains(name)))
            return;
        // the first start of a name wins: readers rename or drop a second one
        if (start && !m_written.contains(name)) {
            m_written.insert(name);
            // A name with no end anywhere in the document is written as a point bookmark.
            parent
                .add(m_ends.contains(name) ? QStringLiteral("text:bookmark-start")
                                           : QStringLiteral("text:bookmark"))
                .set(QStringLiteral("text:name"), name);
        } else if (!start && m_written.contains(name) && !m_closed.contains(name)) {
            m_closed.insert(name);
            parent.add(QStringLiteral("text:bookmark-end")).set(QStringLiteral("text:name"), name);
        }
    }

    void writeParagraph(const QTextBlock& block, Node& parent, QTextList* list)
    {
        Node& p = parent.add(QStringLiteral("text:p"));
        p.set(QStringLiteral("text:style-name"), paragraphStyle(block, list));
        m_afterSpace = true;
        Node* field = nullptr; // the page field being written
        int fieldId = 0;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            if (f.objectType() == BookmarkObject) {
                // A fragment holds one object character per bookmark, so each one is handled.
                for (int n = 0; n < fragment.length(); ++n)
                    addBookmark(p, f);
                continue;
            }
            const QString kind = pageFieldKind(f.stringProperty(FieldInstruction));
            // FieldId tells apart fragments of different page fields; any other fragment gets 0.
            const int id = kind.isEmpty() ? 0 : f.intProperty(FieldId);
            // Consecutive fragments of the same field, for example a result split by a format
            // change, go into the one field element.
            if (field && id == fieldId) {
                field->addText(fragment.text());
                continue;
            }
            field = nullptr;
            const QString styleName = textStyle(f);
            Node* target = &p;
            // A span is opened only when the fragment has properties of its own.
            if (!styleName.isEmpty()) {
                target = &p.add(QStringLiteral("text:span"));
                target->set(QStringLiteral("text:style-name"), styleName);
            }
            if (f.isImageFormat()) {
                // One frame for each object character in the fragment.
                for (int n = 0; n < fragment.length(); ++n)
                    addImage(*target, f.toImageFormat());
                continue;
            }
            if (!kind.isEmpty()) {
                // the result the renderer or the last painted page left is only a placeholder
                field = &target->add(kind == QLatin1String("PAGE") ? QStringLiteral("text:page-number")
                                                                   : QStringLiteral("text:page-count"));
                if (kind == QLatin1String("PAGE"))
                    field->set(QStringLiteral("text:select-page"), QStringLiteral("current"));
                field->addText(fragment.text());
                fieldId = id;
                m_afterSpace = false;
                continue;
            }
            addText(*target, fragment.text());
        }
    }

    static QString border(const RtfCellBorders::Edge& edge)
    {
        // A side with no line is written as "none", so the reader's default border does not show.
        if (edge.width <= 0)
            return QStringLiteral("none");
        return unitsToPoints(edge.width) + QLatin1String(" solid ") + colorName(edge.color);
    }

    QString cellStyle(const QTextTableCellFormat& cf)
    {
        auto style = styleOf("table-cell");
        Node& p = style->add(QStringLiteral("style:table-cell-properties"));
        switch (cf.verticalAlignment()) {
        case QTextCharFormat::AlignMiddle:
            p.set(QStringLiteral("style:vertical-align"), QStringLiteral("middle"));
            break;
        case QTextCharFormat::AlignBottom:
            p.set(QStringLiteral("style:vertical-align"), QStringLiteral("bottom"));
            break;
        default:
            p.set(QStringLiteral("style:vertical-align"), QStringLiteral("top"));
            break;
        }
        if (cf.hasProperty(QTextFormat::BackgroundBrush) && cf.background().style() != Qt::NoBrush)
            p.set(QStringLiteral("fo:background-color"), colorName(cf.background().color()));
        // the room the borders take is the borders' own in ODF
        const QMarginsF room = RtfCellBorders::room(cf);
        const RtfCellBorders borders = RtfCellBorders::of(cf);
        // The room the borders took is removed from the padding. For example, a padding of 5.5
        // units holding 1.5 of room gives 4 units, written as 3pt.
        p.set(QStringLiteral("fo:padding-left"), unitsToPoints(cf.leftPadding() - room.left()))
            .set(QStringLiteral("fo:padding-right"), unitsToPoints(cf.rightPadding() - room.right()))
            .set(QStringLiteral("fo:padding-top"), unitsToPoints(cf.topPadding() - room.top()))
            .set(QStringLiteral("fo:padding-bottom"), unitsToPoints(cf.bottomPadding() - room.bottom()))
            .set(QStringLiteral("fo:border-top"), border(borders.side[RtfCellBorders::Top]))
            .set(QStringLiteral("fo:border-left"), border(borders.side[RtfCellBorders::Left]))
            .set(QStringLiteral("fo:border-bottom"), border(borders.side[RtfCellBorders::Bottom]))
            .set(QStringLiteral("fo:border-right"), border(borders.side[RtfCellBorders::Right]));
        return m_styles.name(std::move(style), QStringLiteral("Ce"));
    }

    void writeTable(QTextTable* table, Node& parent)
    {
        const QTextTableFormat tf = table->format();
        const QList<QTextLength> constraints = tf.columnWidthConstraints();
        std::vector<qreal> widths;
        qreal total = 0;
        for (int column = 0; column < table->columns(); ++column) {
            // Without a constraint, columns share the text width equally. For example, 600 units
            // over 3 columns gives 200 each.
            qreal w = m_textWidth / table->columns();
            if (column < constraints.size() && constraints[column].type() == QTextLength::FixedLength)
                w = constraints[column].rawValue();
            else if (column < constraints.size() &&
                     constraints[column].type() == QTextLength::PercentageLength)
                w = m_textWidth * constraints[column].rawValue() / 100;
            widths.push_back(w);
            // The table's width is the sum of its columns, whether or not it matches the text
            // width.
            total += w;
        }

        auto style = styleOf("table");
        Node& tp = style->add(QStringLiteral("style:table-properties"));
        tp.set(QStringLiteral("style:width"), unitsToPoints(total))
            .set(QStringLiteral("table:align"), QStringLiteral("left"))
            .set(QStringLiteral("fo:margin-left"), unitsToPoints(tf.leftMargin()))
            .set(QStringLiteral("fo:margin-top"), unitsToPoints(tf.topMargin()))
            .set(QStringLiteral("fo:margin-bottom"), unitsToPoints(tf.bottomMargin()));
        // the renderer leaves a page break that comes before a table on the paragraphs of its first row
        bool breakBefore = tf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
        // A break before any paragraph that starts a first-row cell becomes a break before the
        // whole table.
        for (int column = 0; column < table->columns() && table->rows() > 0; ++column)
            breakBefore =
                breakBefore || pageBreakBefore(table->cellAt(0, column).firstCursorPosition().blockFormat());
        if (breakBefore)
            tp.set(QStringLiteral("fo:break-before"), QStringLiteral("page"));
        Node& node = parent.add(QStringLiteral("table:table"));
        // Table names are numbered across the whole package.
        node.set(QStringLiteral("table:name"), QStringLiteral("Tabella%1").arg(++m_package.tables))
            .set(QStringLiteral("table:style-name"), m_styles.name(std::move(style), QStringLiteral("Tab")));
        for (const qreal w : widths) {
            auto column = styleOf("table-column");
            column->add(QStringLiteral("style:table-column-properties"))
                .set(QStringLiteral("style:column-width"), unitsToPoints(w));
            node.add(QStringLiteral("table:table-column"))
                .set(QStringLiteral("table:style-name"),
                     m_styles.name(std::move(column), QStringLiteral("Co")));
        }

        // A header count larger than the table is clamped to the row count.
        const int headerRows = qMin(tf.headerRowCount(), table->rows());
        Node* rows = &node;
        if (headerRows > 0)
            rows = &node.add(QStringLiteral("table:table-header-rows"));
        for (int row = 0; row < table->rows(); ++row) {
            if (row == headerRows && headerRows > 0)
                rows = &node;
            Node& r = rows->add(QStringLiteral("table:table-row"));
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                // A place covered by a spanning cell returns that cell, whose own row or column
                // differs. ODF still needs an element for the place.
                if (cell.row() != row || cell.column() != column) {
                    r.add(QStringLiteral("table:covered-table-cell"));
                    continue;
                }
                Node& c = r.add(QStringLiteral("table:table-cell"));
                c.set(QStringLiteral("table:style-name"), cellStyle(cell.format().toTableCellFormat()))
                    .set(QStringLiteral("office:value-type"), QStringLiteral("string"));
                if (cell.columnSpan() > 1)
                    c.set(QStringLiteral("table:number-columns-spanned"), QString::number(cell.columnSpan()));
                if (cell.rowSpan() > 1)
                    c.set(QStringLiteral("table:number-rows-spanned"), QString::number(cell.rowSpan()));
                std::vector<QTextFrame::iterator> items;
                for (QTextFrame::iterator it = cell.begin(); it != cell.end(); ++it)
                    items.push_back(it);
                ++m_tableDepth;
                // The depth counter keeps paragraph page breaks out of cell paragraphs; see
                // paragraphStyle.
                writeItems(items, c, false);
                --m_tableDepth;
                // a cell holds at least one paragraph
                if (c.children.empty())
                    c.add(QStringLiteral("text:p"));
            }
        }
    }

    const QTextDocument& m_doc;
    AutomaticStyles& m_styles;
    Package& m_package;
    qreal m_textWidth;
    // Whether a space just went out, which decides whether the next one is counted. It is reset to
    // true at the start of each paragraph.
    bool m_afterSpace = true;
    int m_tableDepth = 0;
    // m_starts and m_ends come from the constructor's scan of the whole document. m_written and
    // m_closed record what has been written so far.
    QSet<QString> m_starts, m_ends, m_written, m_closed;
    // Maps each QTextList to the id of its first text:list element.
    QHash<QTextList*, QString> m_listIds;
};

void writeFontDeclarations(QXmlStreamWriter& xml, const QSet<QString>& fonts)
{
    // Names are cleaned as Node::write cleans them, so declarations match references. Sorting
    // gives a stable order.
    QSet<QString> names;
    for (const QString& font : fonts)
        names.insert(OdfPackage::xmlText(font));
    QStringList sorted(names.cbegin(), names.cend());
    sorted.sort();
    xml.writeStartElement(QStringLiteral("office:font-face-decls"));
    for (const QString& font : sorted) {
        xml.writeEmptyElement(QStringLiteral("style:font-face"));
        xml.writeAttribute(QStringLiteral("style:name"), font);
        // A family with spaces is quoted in svg:font-family.
        xml.writeAttribute(QStringLiteral("svg:font-family"),
                           font.contains(QLatin1Char(' ')) ? QLatin1Char('\'') + font + QLatin1Char('\'')
                                                           : font);
    }
    xml.writeEndElement();
}

} // namespace

QByteArray RtfOdtWriter::write(const RtfPagedLayout& layout)
{
    const RtfPageSetup& page = layout.pageSetup();
    const qreal textWidth = page.textWidth();
    Package package;

    // The styles for header and footer go into styles.xml, prefixed "M" so their names cannot
    // clash with the body's in content.xml.
    AutomaticStyles masterStyles(QStringLiteral("M"));
    Node header(QStringLiteral("style:header"));
    Node footer(QStringLiteral("style:footer"));
    // A missing or empty header or footer is not written, and then does not change the page
    // margins.
    const bool hasHeader = layout.header() && !layout.header()->isEmpty();
    const bool hasFooter = layout.footer() && !layout.footer()->isEmpty();
    if (hasHeader)
        Flow(*layout.header(), masterStyles, package, textWidth).write(header);
    if (hasFooter)
        Flow(*layout.footer(), masterStyles, package, textWidth).write(footer);

    AutomaticStyles bodyStyles(QString{});
    Node text(QStringLiteral("office:text"));
    Flow(*layout.body(), bodyStyles, package, textWidth).write(text);

    // The page's margins are the RTF ones: the header starts at its distance from the top edge and is at
    // least as tall as the gap down to the top margin, so that the body starts at the margin unless the
    // header reaches past it (as it does on the printed pages); the footer likewise from the bottom.
    QByteArray styles;
    {
        QXmlStreamWriter xml(&styles);
        OdfPackage::startDocument(xml, "office:document-styles");
        // Times New Roman is always declared because the default style below names it.
        writeFontDeclarations(xml, package.fonts + QSet<QString>{QStringLiteral("Times New Roman")});
        xml.writeStartElement(QStringLiteral("office:styles"));
        xml.writeStartElement(QStringLiteral("style:default-style"));
        xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("paragraph"));
        xml.writeEmptyElement(QStringLiteral("style:paragraph-properties"));
        // A default tab stop every 720 twips, that is 36pt.
        xml.writeAttribute(QStringLiteral("style:tab-stop-distance"), twipsToPoints(720));
        xml.writeEmptyElement(QStringLiteral("style:text-properties"));
        xml.writeAttribute(QStringLiteral("style:font-name"), QStringLiteral("Times New Roman"));
        xml.writeAttribute(QStringLiteral("fo:font-size"), QStringLiteral("12pt"));
        xml.writeAttribute(QStringLiteral("fo:language"), QStringLiteral("it"));
        xml.writeAttribute(QStringLiteral("fo:country"), QStringLiteral("IT"));
        xml.writeEndElement();
        xml.writeEmptyElement(QStringLiteral("style:style"));
        xml.writeAttribute(QStringLiteral("style:name"), QStringLiteral("Standard"));
        xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("paragraph"));
        xml.writeAttribute(QStringLiteral("style:class"), QStringLiteral("text"));
        xml.writeEndElement(); // office:styles

        xml.writeStartElement(QStringLiteral("office:automatic-styles"));
        xml.writeStartElement(QStringLiteral("style:page-layout"));
        xml.writeAttribute(QStringLiteral("style:name"), QStringLiteral("pm1"));
        xml.writeEmptyElement(QStringLiteral("style:page-layout-properties"));
        xml.writeAttribute(QStringLiteral("fo:page-width"), twipsToPoints(page.paperWidth));
        xml.writeAttribute(QStringLiteral("fo:page-height"), twipsToPoints(page.paperHeight));
        xml.writeAttribute(QStringLiteral("style:print-orientation"), page.paperWidth > page.paperHeight
                                                                          ? QStringLiteral("landscape")
                                                                          : QStringLiteral("portrait"));
        xml.writeAttribute(QStringLiteral("fo:margin-top"),
                           twipsToPoints(hasHeader ? qMin(page.headerY, page.marginTop) : page.marginTop));
        xml.writeAttribute(
            QStringLiteral("fo:margin-bottom"),
            twipsToPoints(hasFooter ? qMin(page.footerY, page.marginBottom) : page.marginBottom));
        xml.writeAttribute(QStringLiteral("fo:margin-left"), twipsToPoints(page.marginLeft));
        xml.writeAttribute(QStringLiteral("fo:margin-right"), twipsToPoints(page.marginRight));
        if (hasHeader) {
            xml.writeStartElement(QStringLiteral("style:header-style"));
            xml.writeEmptyElement(QStringLiteral("style:header-footer-properties"));
            xml.writeAttribute(QStringLiteral("fo:min-height"),
                               twipsToPoints(qMax(0, page.marginTop - page.headerY)));
            xml.writeAttribute(QStringLiteral("fo:margin-bottom"), QStringLiteral("0pt"));
            xml.writeAttribute(QStringLiteral("style:dynamic-spacing"), QStringLiteral("false"));
            xml.writeEndElement();
        }
        if (hasFooter) {
            xml.writeStartElement(QStringLiteral("style:footer-style"));
            xml.writeEmptyElement(QStringLiteral("style:header-footer-properties"));
            xml.writeAttribute(QStringLiteral("fo:min-height"),
                               twipsToPoints(qMax(0, page.marginBottom - page.footerY)));
            xml.writeAttribute(QStringLiteral("fo:margin-top"), QStringLiteral("0pt"));
            xml.writeAttribute(QStringLiteral("style:dynamic-spacing"), QStringLiteral("false"));
            xml.writeEndElement();
        }
        xml.writeEndElement(); // style:page-layout
        // The header and footer styles go among styles.xml's automatic styles, after the page
        // layout.
        masterStyles.write(xml);
        xml.writeEndElement(); // office:automatic-styles

        xml.writeStartElement(QStringLiteral("office:master-styles"));
        xml.writeStartElement(QStringLiteral("style:master-page"));
        xml.writeAttribute(QStringLiteral("style:name"), QStringLiteral("Standard"));
        xml.writeAttribute(QStringLiteral("style:page-layout-name"), QStringLiteral("pm1"));
        if (hasHeader)
            header.write(xml);
        if (hasFooter)
            footer.write(xml);
        xml.writeEndElement();
        xml.writeEndElement(); // office:master-styles
        OdfPackage::endDocument(xml);
    }

    QByteArray content;
    {
        QXmlStreamWriter xml(&content);
        OdfPackage::startDocument(xml, "office:document-content");
        writeFontDeclarations(xml, package.fonts + QSet<QString>{QStringLiteral("Times New Roman")});
        xml.writeStartElement(QStringLiteral("office:automatic-styles"));
        bodyStyles.write(xml);
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("office:body"));
        text.write(xml);
        xml.writeEndElement();
        OdfPackage::endDocument(xml);
    }

    // The package is assembled only after every part is complete.
    OdfPackage zip{QString::fromLatin1(kMimeType)};
    const QString xmlType = QStringLiteral("text/xml");
    zip.add(QStringLiteral("content.xml"), content, xmlType);
    zip.add(QStringLiteral("styles.xml"), styles, xmlType);
    zip.add(QStringLiteral("meta.xml"),
            OdfPackage::meta(layout.body()->metaInformation(QTextDocument::DocumentTitle)), xmlType);
    // Pictures go in as PNG and are stored, since the data is already compressed.
    for (const auto& [path, png] : package.pictures)
        zip.add(path, png, QStringLiteral("image/png"), OdfPackage::Compression::Stored);
    return zip.finish();
}

} // namespace richtext
