/*
 * Turns the walker's character, paragraph, shading and list states into Qt text formats. Colour
 * indexes are looked up in the header's colour table and twips become layout units through
 * RtfPageSetup::toUnits. blockFormat relies on color and shadingColor, and charFormat relies on
 * color. Values Qt has no field for, such as rules, keep and widow flags, tab leaders, style
 * number and list override, go into custom RtfTextFormat properties.
 */
#include "RtfQtFormats.h"

#include "RtfPageSetup.h"
#include "RtfTextFormat.h"

#include <QFont>

namespace richtext {

namespace {

using namespace RtfTextFormat;

qreal units(int twips)
{
    return RtfPageSetup::toUnits(twips);
}

} // namespace

QColor RtfQtFormats::color(const RtfHeader& header, int index)
{
    // An index of zero or below, or one the table lacks, gives an invalid QColor, which callers
    // read as no colour.
    if (index <= 0)
        return {};
    const std::optional<RtfColor> c = header.color(index);
    return c ? QColor(c->red, c->green, c->blue) : QColor();
}

QColor RtfQtFormats::shadingColor(const RtfHeader& header, const RtfShading& shading)
{
    QColor fill = color(header, shading.background);
    // percent is in hundredths of a percent, clamped to 0..10000. The base is blended toward the
    // pattern colour: a white base with a black pattern at 2500 gives t = 0.25 and 0.75 on each
    // channel, a light grey. A missing pattern counts as black and a missing background as white.
    if (shading.percent > 0) {
        const QColor patternColor = color(header, shading.pattern);
        const QColor pattern = patternColor.isValid() ? patternColor : QColor(Qt::black);
        const QColor base = fill.isValid() ? fill : QColor(Qt::white);
        const qreal t = qBound(0, shading.percent, 10000) / 10000.0;
        fill = QColor::fromRgbF(float(base.redF() * (1 - t) + pattern.redF() * t),
                                float(base.greenF() * (1 - t) + pattern.greenF() * t),
                                float(base.blueF() * (1 - t) + pattern.blueF() * t));
    }
    return fill;
}

QChar RtfQtFormats::symbolGlyph(QChar c)
{
    // Any code not listed falls back to the bullet, so every symbol-font character gets a visible
    // glyph.
    switch (c.unicode()) {
    case 'l':
        return QChar(0x25CF); // black circle
    case 'n':
    case 0xA7:
        return QChar(0x25A0); // black square
    case 'q':
    case 'o':
        return QChar(0x25A1); // white square
    case 0xD8:
        return QChar(0x27A2); // arrowhead
    case 0xFC:
        return QChar(0x2713); // check mark
    case 0xB7:
        return QChar(0x2022); // bullet (Symbol)
    default:
        return QChar(0x2022);
    }
}

QTextCharFormat RtfQtFormats::charFormat(const RtfCharState& c, const RtfHeader& header)
{
    QTextCharFormat f;
    const QString family = header.fontName(c.font);
    // A symbol font's family is not set, because the builder replaces its letters with the glyphs
    // from symbolGlyph.
    if (!family.isEmpty() && !header.isSymbolFont(c.font))
        f.setFontFamilies({family});
    // halfPoints 24 gives 12 pt.
    f.setFontPointSize(c.halfPoints / 2.0);
    if (c.bold)
        f.setFontWeight(QFont::Bold);
    if (c.italic)
        f.setFontItalic(true);
    if (c.underline)
        f.setFontUnderline(true);
    if (c.strike)
        f.setFontStrikeOut(true);
    if (const QColor fg = color(header, c.color); fg.isValid())
        f.setForeground(fg);
    if (const QColor bg = color(header, c.background); bg.isValid())
        f.setBackground(bg);
    // A positive vertical value is superscript, a negative one is subscript, and zero leaves the
    // alignment unset.
    if (c.vertical)
        f.setVerticalAlignment(c.vertical > 0 ? QTextCharFormat::AlignSuperScript
                                              : QTextCharFormat::AlignSubScript);
    return f;
}

QTextBlockFormat RtfQtFormats::blockFormat(const RtfParaState& p, const RtfHeader& header, bool widowControl)
{
    QTextBlockFormat b;
    b.setAlignment(p.alignment);
    b.setLeftMargin(units(p.leftIndent));
    b.setRightMargin(units(p.rightIndent));
    // A list paragraph's first-line indent is left unset.
    if (!p.listOverride)
        b.setTextIndent(units(p.firstIndent));
    b.setTopMargin(units(p.spaceBefore));
    b.setBottomMargin(units(p.spaceAfter));
    // Zero keeps Qt's default spacing. With lineMultiple, 240 means single spacing, so 360 becomes
    // 150%. Otherwise a positive value is an at-least height and a negative one an exact height.
    if (p.lineSpacing != 0) {
        if (p.lineMultiple)
            b.setLineHeight(qAbs(p.lineSpacing) * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (p.lineSpacing > 0)
            b.setLineHeight(units(p.lineSpacing), QTextBlockFormat::MinimumHeight);
        else
            b.setLineHeight(units(-p.lineSpacing), QTextBlockFormat::FixedHeight);
    }
    if (p.pageBreakBefore)
        b.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    // in a table it says that the row goes with the next one (RtfPagedLayout keeps such a table whole)
    if (p.keepNext)
        b.setProperty(KeepWithNext, true);
    if (p.keepTogether && !p.inTable)
        b.setProperty(KeepTogether, true);
    // A negative paragraph setting uses the document default passed in, 1 turns control on, and
    // any other value turns it off. Table paragraphs never get the flag.
    if ((p.widowControl < 0 ? widowControl : p.widowControl == 1) && !p.inTable)
        b.setProperty(WidowControl, true);
    if (!p.tabs.isEmpty()) {
        QList<QTextOption::Tab> tabs;
        QString leaders;
        for (const RtfTabStop& t : p.tabs) {
            // A decimal tab becomes a delimiter tab that aligns on a comma.
            const QTextOption::TabType type = t.kind == RtfTabStop::Right     ? QTextOption::RightTab
                                              : t.kind == RtfTabStop::Center  ? QTextOption::CenterTab
                                              : t.kind == RtfTabStop::Decimal ? QTextOption::DelimiterTab
                                                                              : QTextOption::LeftTab;
            tabs.append(QTextOption::Tab(units(t.position), type,
                                         type == QTextOption::DelimiterTab ? QChar(u',') : QChar()));
            // Leaders are kept as one character per tab, in the same order as the tabs. The
            // property is set only when at least one leader is not a space.
            leaders.append(QChar::fromLatin1(t.leader));
        }
        b.setTabPositions(tabs);
        if (leaders.trimmed().size() > 0)
            b.setProperty(TabLeaders, leaders);
    }
    const auto rule = [&](const RtfBorder& border, int widthProperty, int colorProperty, int spaceProperty) {
        if (!border.isSet())
            return;
        // A width of zero or less counts as 15 twips, and the result is at least 0.5 units. A rule
        // with no colour is black.
        const qreal width = qMax<qreal>(units(border.width > 0 ? border.width : 15), 0.5);
        const QColor c = color(header, border.color);
        b.setProperty(widthProperty, width);
        b.setProperty(colorProperty, c.isValid() ? c : QColor(Qt::black));
        b.setProperty(spaceProperty, units(border.space));
    };
    rule(p.borders[RtfParaState::Top], TopRuleWidth, TopRuleColor, TopRuleSpace);
    rule(p.borders[RtfParaState::Left], LeftRuleWidth, LeftRuleColor, LeftRuleSpace);
    rule(p.borders[RtfParaState::Right], RightRuleWidth, RightRuleColor, RightRuleSpace);
    rule(p.borders[RtfParaState::Bottom], BottomRuleWidth, BottomRuleColor, BottomRuleSpace);
    // The margins grow by the rule's space plus its width, so the rule sits outside the text and
    // the text keeps its own spacing.
    if (b.hasProperty(BottomRuleWidth)) // room for the rule below the text
        b.setBottomMargin(b.bottomMargin() + b.doubleProperty(BottomRuleSpace) +
                          b.doubleProperty(BottomRuleWidth));
    if (b.hasProperty(TopRuleWidth))
        b.setTopMargin(b.topMargin() + b.doubleProperty(TopRuleSpace) + b.doubleProperty(TopRuleWidth));
    if (const QColor fill = shadingColor(header, p.shading); fill.isValid())
        b.setBackground(fill);
    if (p.style)
        b.setProperty(StyleNumber, p.style);
    return b;
}

QTextListFormat RtfQtFormats::listFormat(const RtfHeader& header, int ls, int level)
{
    const RtfHeader::ListLevel* def = header.listLevel(ls, level);
    // With no level definition, nfc is 0, which takes the default numbering path.
    const int nfc = def ? def->nfc : 0;
    QTextListFormat format;
    // 23 and 255 give a disc, 1 to 4 give Roman numerals or letters, and every other value,
    // unknown ones included, gives decimals.
    switch (nfc) {
    case 23:
    case 255:
        format.setStyle(QTextListFormat::ListDisc);
        break;
    case 1:
        format.setStyle(QTextListFormat::ListUpperRoman);
        break;
    case 2:
        format.setStyle(QTextListFormat::ListLowerRoman);
        break;
    case 3:
        format.setStyle(QTextListFormat::ListUpperAlpha);
        break;
    case 4:
        format.setStyle(QTextListFormat::ListLowerAlpha);
        break;
    default:
        format.setStyle(QTextListFormat::ListDecimal);
        break;
    }
    // Every style except the two disc codes gets a "." after its number.
    if (nfc != 23 && nfc != 255)
        format.setNumberSuffix(QStringLiteral("."));
    format.setIndent(0);
    // The list override number is kept on the list format itself.
    format.setProperty(ListOverride, ls);
    return format;
}

} // namespace richtext
