/*
 * write lists the wanted sheet names: the tables first, then the heading sheet, or one unnamed
 * sheet when there is neither. sheetNames cleans these names and makes them unique. write then
 * fills Sheet records that borrow the document's lists and measures column widths. contentXml
 * turns them into one column style per distinct width, three cell styles and every table.
 * stylesXml adds the page layout and the footer, and OdfPackage assembles the parts together with
 * meta.xml.
 */
#include "OdsWriter.h"

#include "richtext/qt/OdfPackage.h"

#include <QHash>
#include <QSet>
#include <QXmlStreamWriter>
#include <algorithm>
#include <map>

namespace report {

namespace {

using richtext::OdfPackage;

// Also bounds a name that carries a clash suffix: sheetNames cuts the base so that base plus
// suffix stays within this length.
constexpr qsizetype kSheetNameLength = 31;
// Column widths in characters of the default font: a column is as wide as its longest line within these.
constexpr qsizetype kNarrowestColumn = 6;
constexpr qsizetype kWidestColumn = 50;
constexpr qsizetype kWidestHeadingColumn = 100;

const QString kHeadingSheet = QStringLiteral("Intestazione");

// Styles of content.xml; columns get "co<characters>", one per width used.
const QString kTableStyle = QStringLiteral("ta1");
const QString kBodyCell = QStringLiteral("ce1");
const QString kHeaderCell = QStringLiteral("ce2");
const QString kTitleCell = QStringLiteral("ce3");

// The Unicode line and paragraph separators count too, so they split paragraphs in writeParagraphs
// and reset the count in longestLine.
bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// Spaces, tabs and apostrophes at either end go, until none is left.
QString trimmedName(QString name)
{
    // Removes one apostrophe per pass and trims again each time: "' a' " gives "' a'", then " a'",
    // then "a'", then "a".
    for (;;) {
        name = name.trimmed();
        if (name.startsWith(u'\''))
            name.remove(0, 1);
        else if (name.endsWith(u'\''))
            name.chop(1);
        else
            return name;
    }
}

// Truncation can split a surrogate pair, so a lone high surrogate at the cut is dropped. The trim
// that follows can leave the name shorter than length. A name already short enough comes back
// untouched.
QString truncatedName(QString name, qsizetype length)
{
    if (name.size() <= length)
        return name;
    name.truncate(length);
    if (name.back().isHighSurrogate())
        name.chop(1);
    return trimmedName(name);
}

// Works on the text OdfPackage::xmlText returns and replaces characters one by one, so "Q1/Q2:
// [dati]" becomes "Q1-Q2- (dati)". An empty or blank name stays empty, for sheetNames to number.
QString cleanSheetName(const QString& wanted)
{
    QString name;
    for (const QChar c : OdfPackage::xmlText(wanted)) {
        switch (c.unicode()) {
        case u'[':
            name += u'(';
            break;
        case u']':
            name += u')';
            break;
        case u'*':
        case u'?':
        case u':':
        case u'/':
        case u'\\':
            name += u'-';
            break;
        default:
            // Control characters and line breaks become spaces, which simplified then collapses
            // into one and trims from the ends.
            name += c.unicode() < 0x20 || isLineBreak(c) ? QChar(u' ') : c;
        }
    }
    return truncatedName(trimmedName(name.simplified()), kSheetNameLength);
}

// The names of the sheets in the order given. Earlier names win a clash.
QStringList sheetNames(const QStringList& wanted, qsizetype firstPosition)
{
    QStringList names;
    QSet<QString> taken;
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        QString base = cleanSheetName(wanted.at(i));
        if (base.isEmpty())
            base = QStringLiteral("Foglio %1").arg(firstPosition + i);
        QString name = base;
        // Names compare case-folded, so "Dati" then "dati" gives "dati (2)". The base is cut to
        // leave room for the suffix: a 31-character base with " (2)" keeps 27 characters.
        for (int n = 2; taken.contains(name.toCaseFolded()); ++n) {
            const QString suffix = QStringLiteral(" (%1)").arg(n);
            name = truncatedName(base, kSheetNameLength - suffix.size()) + suffix;
        }
        taken.insert(name.toCaseFolded());
        names.append(name);
    }
    return names;
}

// Counts a tab as four characters and restarts after each line break: "ab\tc" measures 7, and an
// empty text measures 0.
qsizetype longestLine(const QString& text)
{
    qsizetype longest = 0;
    qsizetype current = 0;
    for (const QChar c : text) {
        if (isLineBreak(c)) {
            current = 0;
            continue;
        }
        current += c == u'\t' ? 4 : 1;
        longest = std::max(longest, current);
    }
    return longest;
}

QString columnStyle(qsizetype characters)
{
    // Columns of the same width share one style, named after the width, for example "co13".
    return QStringLiteral("co%1").arg(characters);
}

// A paragraph of a cell. Readers of OpenDocument collapse white space and drop it at either end of a
// paragraph: a space after another, first or last is a text:s, a tab a text:tab.
void writeParagraph(QXmlStreamWriter& xml, QStringView line)
{
    xml.writeStartElement(QStringLiteral("text:p"));
    QString run;
    qsizetype spaces = 0;
    // afterSpace starts true, so leading spaces become text:s as well, while a single space after
    // other text stays in the run. "a  b " writes "a ", an empty text:s, "b" and a final text:s.
    bool afterSpace = true;
    auto flushRun = [&] {
        if (!run.isEmpty())
            xml.writeCharacters(run);
        run.clear();
    };
    auto flushSpaces = [&] {
        if (spaces == 0)
            return;
        flushRun();
        xml.writeEmptyElement(QStringLiteral("text:s"));
        if (spaces > 1)
            xml.writeAttribute(QStringLiteral("text:c"), QString::number(spaces));
        spaces = 0;
    };
    for (const QChar c : line) {
        if (c == u' ') {
            if (afterSpace) {
                ++spaces;
            } else {
                run += c;
                afterSpace = true;
            }
            continue;
        }
        flushSpaces();
        // A tab sets afterSpace, so a space right after it is kept as a text:s element.
        if (c == u'\t') {
            flushRun();
            xml.writeEmptyElement(QStringLiteral("text:tab"));
            afterSpace = true;
            continue;
        }
        run += c;
        afterSpace = false;
    }
    if (spaces == 0 && run.endsWith(u' ')) { // readers drop white space at the end of a paragraph too
        run.chop(1);
        spaces = 1;
    }
    flushSpaces();
    flushRun();
    xml.writeEndElement();
}

// Each LF, lone CR, CR LF pair or Unicode separator ends a paragraph, so "a\r\nb" gives two
// paragraphs, and a text ending in a break gives a trailing empty one.
void writeParagraphs(QXmlStreamWriter& xml, const QString& text)
{
    const QString clean = OdfPackage::xmlText(text);
    const QStringView view(clean);
    qsizetype start = 0;
    for (qsizetype i = 0; i < view.size(); ++i) {
        if (!isLineBreak(view.at(i)))
            continue;
        writeParagraph(xml, view.mid(start, i - start));
        if (view.at(i) == u'\r' && i + 1 < view.size() && view.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    writeParagraph(xml, view.mid(start));
}

// An empty text gives a cell with no value type and no paragraph, which readers take for a blank
// cell. Without a style, the cell takes the column's default, kBodyCell.
void writeCell(QXmlStreamWriter& xml, const QString& text, const QString& style = QString())
{
    xml.writeStartElement(QStringLiteral("table:table-cell"));
    if (!style.isEmpty())
        xml.writeAttribute(QStringLiteral("table:style-name"), style);
    if (!text.isEmpty()) {
        xml.writeAttribute(QStringLiteral("office:value-type"), QStringLiteral("string"));
        writeParagraphs(xml, text);
    }
    xml.writeEndElement();
}

// Pads the row to width with empty cells; width is never less than any row's size, so no cell is
// dropped.
void writeRow(QXmlStreamWriter& xml, const QStringList& cells, qsizetype width,
              const QString& style = QString())
{
    xml.writeStartElement(QStringLiteral("table:table-row"));
    for (qsizetype i = 0; i < width; ++i)
        writeCell(xml, i < cells.size() ? cells.at(i) : QString(), style);
    xml.writeEndElement();
}

// A sheet as it is written: its columns' widths in characters, its header and its rows.
struct Sheet
{
    // A Sheet owns only its name and widths. header, title and rows borrow lists that must outlive
    // contentXml: the document's own, or locals of OdsWriter::write.
    QString name;
    std::vector<qsizetype> widths;
    const QStringList* header = nullptr; // a table's header row, repeated on printed pages
    const QString* title = nullptr;      // the heading sheet's first row
    const QList<QStringList>* rows = nullptr;
};

// Header cells count 1.1 per character for bold and values are rounded, then one character is
// added and the result clamped. A header "Cliente" (7.7, rounded to 8) and a longest value of 12
// give 13; an empty column gives 6.
std::vector<qsizetype> columnWidths(const QStringList* header, const QList<QStringList>& rows,
                                    qsizetype widest)
{
    qsizetype count = header ? header->size() : 0;
    for (const QStringList& row : rows)
        count = std::max(count, row.size());
    // an OpenDocument table has at least one column
    std::vector<qsizetype> widths(size_t(std::max<qsizetype>(count, 1)), 0);
    auto measure = [&](const QStringList& cells, double weight) {
        for (qsizetype i = 0; i < cells.size(); ++i)
            widths[size_t(i)] = std::max(widths[size_t(i)], qsizetype(longestLine(cells.at(i)) * weight + 0.5));
    };
    if (header)
        measure(*header, 1.1); // bold
    for (const QStringList& row : rows)
        measure(row, 1);
    for (qsizetype& width : widths)
        width = std::clamp(width + 1, kNarrowestColumn, widest);
    return widths;
}

void writeTable(QXmlStreamWriter& xml, const Sheet& sheet)
{
    xml.writeStartElement(QStringLiteral("table:table"));
    xml.writeAttribute(QStringLiteral("table:name"), sheet.name);
    xml.writeAttribute(QStringLiteral("table:style-name"), kTableStyle);
    for (const qsizetype width : sheet.widths) {
        xml.writeEmptyElement(QStringLiteral("table:table-column"));
        xml.writeAttribute(QStringLiteral("table:style-name"), columnStyle(width));
        xml.writeAttribute(QStringLiteral("table:default-cell-style-name"), kBodyCell);
    }
    // The column count comes from widths, so every row written has exactly that many cells.
    const qsizetype width = qsizetype(sheet.widths.size());
    if (sheet.header) {
        xml.writeStartElement(QStringLiteral("table:table-header-rows"));
        writeRow(xml, *sheet.header, width, kHeaderCell);
        xml.writeEndElement();
    }
    // Only the heading sheet has a title. An empty title writes no row, which puts the heading
    // lines from row 1.
    if (sheet.title && !sheet.title->isEmpty())
        writeRow(xml, {*sheet.title}, width, kTitleCell);
    for (const QStringList& row : *sheet.rows)
        writeRow(xml, row, width);
    // A table sheet always has its header row, so only the unnamed sheet of a document with no
    // tables and no heading gets here.
    if (!sheet.header && (!sheet.title || sheet.title->isEmpty()) && sheet.rows->isEmpty())
        writeRow(xml, {}, width); // and at least one row
    xml.writeEndElement();
}

// Cells wrap and align to the top. Bold is set for the Western, Asian and complex-script fonts, so
// it holds whatever the script of the text.
void writeCellStyle(QXmlStreamWriter& xml, const QString& name, bool bold, const QString& fontSize,
                    const QString& background)
{
    xml.writeStartElement(QStringLiteral("style:style"));
    xml.writeAttribute(QStringLiteral("style:name"), name);
    xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table-cell"));
    xml.writeAttribute(QStringLiteral("style:parent-style-name"), QStringLiteral("Default"));
    xml.writeEmptyElement(QStringLiteral("style:table-cell-properties"));
    xml.writeAttribute(QStringLiteral("fo:wrap-option"), QStringLiteral("wrap"));
    xml.writeAttribute(QStringLiteral("style:vertical-align"), QStringLiteral("top"));
    if (!background.isEmpty())
        xml.writeAttribute(QStringLiteral("fo:background-color"), background);
    if (bold || !fontSize.isEmpty()) {
        xml.writeEmptyElement(QStringLiteral("style:text-properties"));
        if (bold) {
            for (const char* weight : {"fo:font-weight", "style:font-weight-asian", "style:font-weight-complex"})
                xml.writeAttribute(QLatin1String(weight), QStringLiteral("bold"));
        }
        if (!fontSize.isEmpty())
            xml.writeAttribute(QStringLiteral("fo:font-size"), fontSize);
    }
    xml.writeEndElement();
}

QByteArray contentXml(const std::vector<Sheet>& sheets)
{
    // std::map keeps one entry per width, sorted, and emplace ignores repeats. A width of w
    // characters becomes 0.3 + 0.2w cm, so 6 gives 1.50cm, 13 gives 2.90cm and 50 gives 10.30cm.
    std::map<qsizetype, QString> columnWidths; // characters -> width
    for (const Sheet& sheet : sheets)
        for (const qsizetype width : sheet.widths)
            columnWidths.emplace(width, QString::number(0.3 + 0.2 * double(width), 'f', 2) + QLatin1String("cm"));

    QByteArray out;
    QXmlStreamWriter xml(&out);
    OdfPackage::startDocument(xml, "office:document-content");
    xml.writeStartElement(QStringLiteral("office:automatic-styles"));
    for (const auto& [characters, length] : columnWidths) {
        xml.writeStartElement(QStringLiteral("style:style"));
        xml.writeAttribute(QStringLiteral("style:name"), columnStyle(characters));
        xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table-column"));
        xml.writeEmptyElement(QStringLiteral("style:table-column-properties"));
        xml.writeAttribute(QStringLiteral("style:column-width"), length);
        xml.writeEndElement();
    }
    xml.writeStartElement(QStringLiteral("style:style"));
    xml.writeAttribute(QStringLiteral("style:name"), kTableStyle);
    xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table"));
    // "Default" is the master page that stylesXml defines, which gives every table the A4
    // landscape layout and the footer.
    xml.writeAttribute(QStringLiteral("style:master-page-name"), QStringLiteral("Default"));
    xml.writeEmptyElement(QStringLiteral("style:table-properties"));
    xml.writeAttribute(QStringLiteral("table:display"), QStringLiteral("true"));
    xml.writeEndElement();
    writeCellStyle(xml, kBodyCell, false, QString(), QString());
    writeCellStyle(xml, kHeaderCell, true, QString(), QStringLiteral("#dddddd"));
    writeCellStyle(xml, kTitleCell, true, QStringLiteral("14pt"), QString());
    xml.writeEndElement(); // office:automatic-styles

    xml.writeStartElement(QStringLiteral("office:body"));
    xml.writeStartElement(QStringLiteral("office:spreadsheet"));
    for (const Sheet& sheet : sheets)
        writeTable(xml, sheet);
    xml.writeEndElement();
    xml.writeEndElement();
    OdfPackage::endDocument(xml);
    return out;
}

// The default cell style carries the Italian language. Page layout pm1 is A4 landscape with 1.5 cm
// margins and a footer area, and the master page Default joins pm1 to the footer's fields.
QByteArray stylesXml()
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    OdfPackage::startDocument(xml, "office:document-styles");
    xml.writeStartElement(QStringLiteral("office:styles"));
    xml.writeStartElement(QStringLiteral("style:default-style"));
    xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table-cell"));
    xml.writeEmptyElement(QStringLiteral("style:text-properties"));
    xml.writeAttribute(QStringLiteral("fo:language"), QStringLiteral("it"));
    xml.writeAttribute(QStringLiteral("fo:country"), QStringLiteral("IT"));
    xml.writeEndElement();
    xml.writeEmptyElement(QStringLiteral("style:style"));
    xml.writeAttribute(QStringLiteral("style:name"), QStringLiteral("Default"));
    xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table-cell"));
    xml.writeEndElement(); // office:styles

    xml.writeStartElement(QStringLiteral("office:automatic-styles"));
    xml.writeStartElement(QStringLiteral("style:page-layout"));
    xml.writeAttribute(QStringLiteral("style:name"), QStringLiteral("pm1"));
    xml.writeEmptyElement(QStringLiteral("style:page-layout-properties"));
    xml.writeAttribute(QStringLiteral("fo:page-width"), QStringLiteral("29.7cm"));
    xml.writeAttribute(QStringLiteral("fo:page-height"), QStringLiteral("21cm"));
    xml.writeAttribute(QStringLiteral("style:print-orientation"), QStringLiteral("landscape"));
    for (const char* margin : {"fo:margin-top", "fo:margin-bottom", "fo:margin-left", "fo:margin-right"})
        xml.writeAttribute(QLatin1String(margin), QStringLiteral("1.5cm"));
    xml.writeStartElement(QStringLiteral("style:footer-style"));
    xml.writeEmptyElement(QStringLiteral("style:header-footer-properties"));
    xml.writeAttribute(QStringLiteral("fo:min-height"), QStringLiteral("0.6cm"));
    xml.writeAttribute(QStringLiteral("fo:margin-top"), QStringLiteral("0.3cm"));
    xml.writeEndElement();
    xml.writeEndElement(); // style:page-layout
    xml.writeEndElement(); // office:automatic-styles

    xml.writeStartElement(QStringLiteral("office:master-styles"));
    xml.writeStartElement(QStringLiteral("style:master-page"));
    xml.writeAttribute(QStringLiteral("style:name"), QStringLiteral("Default"));
    xml.writeAttribute(QStringLiteral("style:page-layout-name"), QStringLiteral("pm1"));
    xml.writeStartElement(QStringLiteral("style:footer"));
    xml.writeStartElement(QStringLiteral("style:region-left"));
    xml.writeStartElement(QStringLiteral("text:p"));
    // The element text is only the field's initial result; the field itself names what is shown:
    // the sheet's name here, and the page number and page count on the right.
    xml.writeTextElement(QStringLiteral("text:sheet-name"), QStringLiteral("???"));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("style:region-right"));
    xml.writeStartElement(QStringLiteral("text:p"));
    xml.writeCharacters(QStringLiteral("Pagina "));
    xml.writeTextElement(QStringLiteral("text:page-number"), QStringLiteral("1"));
    xml.writeCharacters(QStringLiteral(" di "));
    xml.writeTextElement(QStringLiteral("text:page-count"), QStringLiteral("1"));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement(); // style:footer
    xml.writeEndElement(); // style:master-page
    xml.writeEndElement(); // office:master-styles
    OdfPackage::endDocument(xml);
    return out;
}

} // namespace

QByteArray OdsWriter::write(const TableDocument& document)
{
    // A heading sheet exists when there is a title or at least one heading line. With neither and
    // no tables, one unnamed sheet is added so that the spreadsheet still has a table.
    const bool headingSheet = !document.title.isEmpty() || !document.heading.isEmpty();
    const bool emptySheet = !headingSheet && document.sheets.isEmpty();

    // the tables' names win over the heading sheet's
    QStringList wanted;
    for (const TableSheet& table : document.sheets)
        wanted.append(table.name);
    if (headingSheet)
        wanted.append(kHeadingSheet);
    if (emptySheet)
        wanted.append(QString());
    // The heading sheet is last in wanted but first in the file, so firstPosition is 2 when it
    // exists. Its name is names.back(), and the unnamed sheet's name is names.front(), which
    // becomes "Foglio 1".
    const QStringList names = sheetNames(wanted, headingSheet ? 2 : 1);

    std::vector<Sheet> sheets;
    // Sheet records borrow noRows and headingRows, so both must live until contentXml has run
    // below.
    const QList<QStringList> noRows;
    QList<QStringList> headingRows;
    if (headingSheet) {
        // Each reference taken from emplace_back is used only before the next emplace_back, since
        // a growing vector moves its elements.
        Sheet& heading = sheets.emplace_back();
        heading.name = names.back();
        heading.title = &document.title;
        // The title counts 1.4 per character for its 14 points. A 30-character title gives 42;
        // with a 60-character heading line the width becomes 60, so the column is 61 characters,
        // and the cap is 100.
        qsizetype characters = qsizetype(double(longestLine(document.title)) * 1.4 + 0.5); // 14 points
        for (const QString& line : document.heading) {
            headingRows.append(QStringList{line});
            characters = std::max(characters, longestLine(line));
        }
        heading.rows = &headingRows;
        heading.widths = {std::clamp(characters + 1, kNarrowestColumn, kWidestHeadingColumn)};
    }
    for (qsizetype i = 0; i < document.sheets.size(); ++i) {
        const TableSheet& table = document.sheets.at(i);
        Sheet& sheet = sheets.emplace_back();
        sheet.name = names.at(i);
        sheet.header = &table.columns;
        sheet.rows = &table.rows;
        sheet.widths = columnWidths(&table.columns, table.rows, kWidestColumn);
    }
    if (emptySheet) {
        Sheet& sheet = sheets.emplace_back();
        sheet.name = names.front();
        sheet.rows = &noRows;
        sheet.widths = columnWidths(nullptr, noRows, kWidestColumn);
    }

    OdfPackage package(QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"));
    const QString xmlType = QStringLiteral("text/xml");
    package.add(QStringLiteral("content.xml"), contentXml(sheets), xmlType);
    package.add(QStringLiteral("styles.xml"), stylesXml(), xmlType);
    package.add(QStringLiteral("meta.xml"), OdfPackage::meta(document.title, QStringLiteral("it-IT")), xmlType);
    return package.finish();
}

} // namespace report
