// The OpenDocument spreadsheet of a table document, read back: the package with libzip, content.xml cell by
// cell with an XML reader (text:s, text:tab and paragraphs turned back into text), styles and meta by their
// elements. Where LibreOffice is installed, it converts the spreadsheet to CSV, sheet by sheet, and the rows
// must be the document's.
#include "core/Error.h"
#include "report/OdsWriter.h"
#include "support/CsvReference.h"
#include "support/OdfPackageReader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using OdfPackageReader::Element;
using report::OdsWriter;
using report::TableDocument;
using report::TableSheet;

namespace {

// One table:table-cell as read back from content.xml. Its text is built from its paragraphs,
// valueType comes from office:value-type and style from table:style-name.
struct Cell
{
    QString text;
    QString valueType;
    QString style;
    // This counts the text:p elements, so a cell with no paragraph at all stays at 0.
    int paragraphs = 0;
    bool computed = false; // a formula or a value of its own, beside the text
};

// One table:table, with one column style per column after repeats are expanded. headerRows counts
// the rows found inside table:table-header-rows.
struct Sheet
{
    QString name;
    QStringList columnStyles;
    int headerRows = 0;
    QList<QList<Cell>> rows;

    // Only the cells' text, row by row, for comparing with the lists of strings a TableSheet
    // holds.
    QList<QStringList> texts() const
    {
        QList<QStringList> out;
        for (const QList<Cell>& row : rows) {
            QStringList cells;
            for (const Cell& cell : row)
                cells.append(cell.text);
            out.append(cells);
        }
        return out;
    }
};

// The sheets of content.xml as a spreadsheet program reads them. White space in a paragraph's character data
// is collapsed as OpenDocument consumers must: TAB, CR, LF and space count as a space, one after another or
// at either end of the paragraph is dropped; only text:s and text:tab keep spaces and tabs.
QList<Sheet> readSheets(const QByteArray& content, QString* error)
{
    // All the state is kept across tokens. cell points at the cell being read and is null outside
    // a table:table-cell, so character data outside cells is ignored.
    QList<Sheet> sheets;
    QXmlStreamReader xml(content);
    bool inHeader = false;
    Cell* cell = nullptr;
    int repeat = 1;
    // True when the text just appended ends in collapsed white space, or when nothing has been
    // appended yet in the paragraph. Further white space is then dropped.
    bool afterWhiteSpace = true;  // at the start of a paragraph too
    // Only a space that came from character data may be dropped at the paragraph's end. Spaces
    // from text:s never are.
    bool collapsibleAtEnd = false; // the cell's text ends with a space from character data
    while (!xml.atEnd()) {
        xml.readNext();
        // These are read for every token. For tokens that are not elements they are empty and
        // match none of the names below.
        const QStringView name = xml.qualifiedName();
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.isStartElement()) {
            if (name == u"table:table") {
                sheets.append(Sheet{attributes.value(QLatin1String("table:name")).toString(), {}, 0, {}});
            } else if (name == u"table:table-column") {
                // When the repeat attribute is absent, toInt gives 0 and qMax raises it to 1. With
                // table:number-columns-repeated="3", the style is recorded three times, once per
                // column.
                const int columns = qMax(1, attributes.value(QLatin1String("table:number-columns-repeated")).toInt());
                for (int i = 0; i < columns; ++i)
                    sheets.back().columnStyles.append(attributes.value(QLatin1String("table:style-name")).toString());
            } else if (name == u"table:table-header-rows") {
                inHeader = true;
            } else if (name == u"table:table-row") {
                sheets.back().rows.append(QList<Cell>());
                if (inHeader)
                    ++sheets.back().headerRows;
            } else if (name == u"table:table-cell") {
                // emplace_back returns the new cell. The pointer stays valid while that cell is
                // read, because nothing is added to the row until the cell's end tag.
                cell = &sheets.back().rows.back().emplace_back();
                cell->valueType = attributes.value(QLatin1String("office:value-type")).toString();
                cell->style = attributes.value(QLatin1String("table:style-name")).toString();
                cell->computed = attributes.hasAttribute(QLatin1String("table:formula")) ||
                                 attributes.hasAttribute(QLatin1String("office:value")) ||
                                 attributes.hasAttribute(QLatin1String("office:string-value"));
                // The cell's own repeat count, applied at its end tag once the text is complete.
                repeat = qMax(1, attributes.value(QLatin1String("table:number-columns-repeated")).toInt());
            } else if (name == u"text:p" && cell) {
                // Paragraphs after the first are joined with a line feed. For example, "INPS" and
                // "INAIL" read back as "INPS\nINAIL" with paragraphs 2.
                if (cell->paragraphs++ > 0)
                    cell->text += u'\n';
                // A new paragraph starts as if after white space, so its leading white space from
                // character data is dropped.
                afterWhiteSpace = true;
                collapsibleAtEnd = false;
            } else if (name == u"text:s" && cell) {
                // text:c gives the number of spaces and defaults to 1. For example, text:c="3"
                // adds three spaces, and none of them is ever collapsed or chopped.
                cell->text += QString(qMax(1, attributes.value(QLatin1String("text:c")).toInt()), u' ');
                afterWhiteSpace = collapsibleAtEnd = false;
            } else if (name == u"text:tab" && cell) {
                cell->text += u'\t';
                // White space from character data right after a kept tab still counts once,
                // because afterWhiteSpace is false.
                afterWhiteSpace = collapsibleAtEnd = false;
            } else if (name == u"text:line-break" && cell) {
                // A line break inside a paragraph starts collapsing afresh, as a new paragraph
                // does.
                cell->text += u'\n';
                afterWhiteSpace = true;
                collapsibleAtEnd = false;
            }
        } else if (xml.isEndElement()) {
            // Only one space can be pending here, because runs were already collapsed to one. For
            // example, character data "fine " reads back as "fine", so a writer must use text:s to
            // keep such a space.
            if (name == u"text:p" && cell && collapsibleAtEnd) {
                cell->text.chop(1);
                collapsibleAtEnd = false;
            } else if (name == u"table:table-header-rows") {
                inHeader = false;
            } else if (name == u"table:table-cell") {
                // The copy is taken before the repeats are appended, since appending may move the
                // row's cells. With repeat 4, the cell appears four times.
                const Cell copy = *cell;
                cell = nullptr;
                for (int i = 1; i < repeat; ++i)
                    sheets.back().rows.back().append(copy);
            }
        } else if (xml.isCharacters() && cell) {
            // Each run of TAB, CR, LF or space becomes a single space, and only when it follows
            // text. For example, "a \n b" reads as "a b", and "  a" at a paragraph's start reads
            // as "a".
            for (const QChar c : xml.text()) {
                if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
                    if (!afterWhiteSpace)
                        cell->text += u' ';
                    collapsibleAtEnd = collapsibleAtEnd || !afterWhiteSpace;
                    afterWhiteSpace = true;
                } else {
                    cell->text += c;
                    afterWhiteSpace = collapsibleAtEnd = false;
                }
            }
        }
    }
    // The error goes through the pointer, which must not be null. The sheets read before the error
    // are still returned.
    if (xml.hasError())
        *error = xml.errorString();
    return sheets;
}

// A written package together with the sheets read from it. error is empty only when both the
// package and content.xml were read without error.
struct Spreadsheet
{
    OdfPackageReader::Package package;
    QList<Sheet> sheets;
    QString error;

    // An attribute of the properties of automatic style `name` of content.xml.
    QString property(const QString& name, const QString& properties, const QString& attribute) const
    {
        // Only the automatic styles of content.xml are searched. The first style with the name
        // decides the result, and an empty string comes back when there is no such style or it has
        // no such properties element.
        for (const Element* s : package.content.all(QStringLiteral("style:style"))) {
            if (s->attribute(QStringLiteral("style:name")) != name)
                continue;
            const Element* p = s->first(properties);
            return p ? p->attribute(attribute) : QString();
        }
        return QString();
    }
    // A column's width in centimetres.
    double columnWidth(const Sheet& sheet, int column) const
    {
        // value() gives an empty style name for a column out of range, so such a column falls
        // through to -1.
        QString width = property(sheet.columnStyles.value(column), QStringLiteral("style:table-column-properties"),
                                 QStringLiteral("style:column-width"));
        // Widths in other units count as missing. For example, "4.5cm" gives 4.5, while a width
        // without "cm" gives -1.
        if (!width.endsWith(QLatin1String("cm")))
            return -1;
        return width.chopped(2).toDouble();
    }
};

Spreadsheet write(const TableDocument& document)
{
    Spreadsheet out;
    // The writer's bytes go straight to the package reader, so every test sees only what the
    // package holds.
    out.package = OdfPackageReader::read(OdsWriter::write(document));
    out.error = out.package.error;
    QString error;
    out.sheets = readSheets(out.package.files[QStringLiteral("content.xml")], &error);
    // An error in content.xml replaces the package's error in the message.
    if (!error.isEmpty())
        out.error = QStringLiteral("content.xml: ") + error;
    return out;
}

// A register with a title, two heading lines and two tables. The first table holds a two-line
// cell, a formula-looking cell and an empty cell; the second holds a ';'. Several tests share it.
TableDocument registerDocument()
{
    TableDocument document;
    document.title = QStringLiteral("Registro delle attività di trattamento");
    document.heading = {QStringLiteral("Titolare: Rossi & Figli S.r.l., via Roma 1, Milano"),
                        QStringLiteral("Responsabile della protezione dei dati: da compilare")};
    document.sheets.append(TableSheet{
        QStringLiteral("Trattamenti"),
        {QStringLiteral("Trattamento"), QStringLiteral("Finalità"), QStringLiteral("Destinatari")},
        {{QStringLiteral("Paghe"), QStringLiteral("Retribuzioni e contributi"), QStringLiteral("INPS\nINAIL")},
         {QStringLiteral("Clienti"), QStringLiteral("=Fatturazione"), QString()}}});
    document.sheets.append(TableSheet{QStringLiteral("Amministratori di sistema"),
                                      {QStringLiteral("Nome"), QStringLiteral("Funzioni")},
                                      {{QStringLiteral("Mario Bianchi"), QStringLiteral("Server; backup")}}});
    return document;
}

} // namespace

class TestOdsWriter : public QObject
{
    Q_OBJECT

private slots:
    void packageIsASpreadsheet()
    {
        const Spreadsheet ods = write(registerDocument());
        QVERIFY2(ods.error.isEmpty(), qPrintable(ods.error));
        const OdfPackageReader::Package& package = ods.package;
        // readers recognise the type from the first entry's bytes: stored, no extra field
        QCOMPARE(package.entries.value(0), QStringLiteral("mimetype"));
        QVERIFY(package.mimetypeStored);
        // A ZIP local file header is 30 bytes, so the 8-byte name starts at offset 30. With no
        // extra field, the stored data starts at 38. The media type is 46 bytes long.
        QCOMPARE(package.raw.mid(30, 8), QByteArray("mimetype"));
        QCOMPARE(package.raw.mid(38, 46), QByteArray("application/vnd.oasis.opendocument.spreadsheet"));

        QSet<QString> listed;
        for (const Element* e : package.manifest.all(QStringLiteral("manifest:file-entry")))
            listed.insert(e->attribute(QStringLiteral("manifest:full-path")));
        // The set ignores order, so the manifest must list exactly these four paths.
        QCOMPARE(listed, (QSet<QString>{"/", "content.xml", "styles.xml", "meta.xml"}));
        // The first file entry in the manifest must carry the spreadsheet media type.
        QCOMPARE(package.manifest.first(QStringLiteral("manifest:file-entry"))->attribute(
                     QStringLiteral("manifest:media-type")),
                 QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"));

        QCOMPARE(package.meta.first(QStringLiteral("dc:title"))->text,
                 QStringLiteral("Registro delle attività di trattamento"));
        QCOMPARE(package.meta.first(QStringLiteral("dc:language"))->text, QStringLiteral("it-IT"));
        const Element* defaults = package.styles.first(QStringLiteral("style:default-style"));
        QVERIFY(defaults);
        const Element* text = defaults->first(QStringLiteral("style:text-properties"));
        QVERIFY(text);
        QCOMPARE(text->attribute(QStringLiteral("fo:language")), QStringLiteral("it"));
        QCOMPARE(text->attribute(QStringLiteral("fo:country")), QStringLiteral("IT"));

        // printed: A4 landscape on the master page every table uses, page number and count in the footer
        const Element* page = package.styles.first(QStringLiteral("style:page-layout-properties"));
        QVERIFY(page);
        QCOMPARE(page->attribute(QStringLiteral("style:print-orientation")), QStringLiteral("landscape"));
        // A width of 29.7 cm is the long side of A4, consistent with the landscape orientation.
        QCOMPARE(page->attribute(QStringLiteral("fo:page-width")), QStringLiteral("29.7cm"));
        const Element* master = package.styles.first(QStringLiteral("style:master-page"));
        QVERIFY(master);
        QVERIFY(master->first(QStringLiteral("text:page-number")));
        QVERIFY(master->first(QStringLiteral("text:page-count")));
        // Each table's style is looked up among content.xml's automatic styles, and each must be
        // shown.
        for (const Element* table : package.content.all(QStringLiteral("table:table")))
            QCOMPARE(ods.property(table->attribute(QStringLiteral("table:style-name")),
                                  QStringLiteral("style:table-properties"), QStringLiteral("table:display")),
                     QStringLiteral("true"));
    }

    // The heading on a sheet of its own, first; every table on its sheet with its header in row 1, bold,
    // repeated on printed pages; every cell that holds text a string, every empty cell empty.
    void sheetsHoldTheTables()
    {
        const TableDocument document = registerDocument();
        const Spreadsheet ods = write(document);
        QVERIFY2(ods.error.isEmpty(), qPrintable(ods.error));
        // Three sheets: the heading sheet, then one per table.
        QCOMPARE(ods.sheets.size(), 3);
        QCOMPARE(ods.sheets.at(0).name, QStringLiteral("Intestazione"));
        // The heading sheet has a single column: the title in row 1, then each heading line in a
        // row of its own.
        QCOMPARE(ods.sheets.at(0).texts(),
                 (QList<QStringList>{{document.title}, {document.heading.at(0)}, {document.heading.at(1)}}));
        QCOMPARE(ods.property(ods.sheets.at(0).rows.at(0).at(0).style, QStringLiteral("style:text-properties"),
                              QStringLiteral("fo:font-weight")),
                 QStringLiteral("bold"));
        QCOMPARE(ods.sheets.at(0).headerRows, 0);

        for (int i = 0; i < document.sheets.size(); ++i) {
            const TableSheet& table = document.sheets.at(i);
            // Table i is found at sheet i + 1 because the heading sheet comes first.
            const Sheet& sheet = ods.sheets.at(i + 1);
            QCOMPARE(sheet.name, table.name);
            QCOMPARE(sheet.headerRows, 1);
            // The header row comes first, then the rows unchanged, "INPS\nINAIL" included.
            QCOMPARE(sheet.texts(), QList<QStringList>{table.columns} + table.rows);
            QCOMPARE(sheet.columnStyles.size(), table.columns.size());
            for (const Cell& cell : sheet.rows.at(0))
                QCOMPARE(ods.property(cell.style, QStringLiteral("style:text-properties"),
                                      QStringLiteral("fo:font-weight")),
                         QStringLiteral("bold"));
            // The first data row must have no font weight in its style, so that bold is shown to
            // belong to the header alone.
            for (const Cell& cell : sheet.rows.at(1))
                QVERIFY(ods.property(cell.style, QStringLiteral("style:text-properties"),
                                     QStringLiteral("fo:font-weight"))
                            .isEmpty());
        }
        for (const Sheet& sheet : ods.sheets) {
            for (const QList<Cell>& row : sheet.rows) {
                for (const Cell& cell : row) {
                    // "=Fatturazione" must be a string too. An empty cell has no value type at
                    // all, not an empty string.
                    QCOMPARE(cell.valueType, cell.text.isEmpty() ? QString() : QStringLiteral("string"));
                    QVERIFY(!cell.computed);
                }
            }
        }
        // Row 2, column 2 of the first table is the empty third cell of "Clienti", since row 0 is
        // the header. It has no text:p at all.
        QCOMPARE(ods.sheets.at(1).rows.at(2).at(2).paragraphs, 0); // the empty cell
    }

    void cellText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("read");
        QTest::addColumn<int>("paragraphs");

        // For most cases the text must read back unchanged, in one paragraph unless stated
        // otherwise.
        const auto same = [](const char* name, const QString& text, int paragraphs = 1) {
            QTest::addRow("%s", name) << text << text << paragraphs;
        };
        // These texts look like formulas, numbers, dates or percentages to a spreadsheet, and each
        // must stay a plain string.
        same("formula", QStringLiteral("=SOMMA(A1:A9)"));
        same("formula with a function of another program", QStringLiteral("=HYPERLINK(\"http://x.invalid\")"));
        same("plus", QStringLiteral("+39 02 123456"));
        same("negative number", QStringLiteral("-5"));
        same("at", QStringLiteral("@A1"));
        same("decimal comma", QStringLiteral("1,5"));
        same("date", QStringLiteral("25/05/2018"));
        same("leading zeros", QStringLiteral("00123"));
        same("percent", QStringLiteral("10%"));
        same("markup and entities", QStringLiteral("<b>Rossi & Figli</b> \"&amp;\" 'x' ]]>"));
        same("unicode", QStringLiteral("perché € ✓ 😀"));
        same("line feed", QStringLiteral("INPS\nINAIL"), 2);
        // An empty line becomes an empty paragraph, so three lines make three paragraphs.
        same("empty lines kept", QStringLiteral("uno\n\ntre"), 3);
        // readSheets collapses white space in character data. These cases therefore come back
        // intact only if the writer puts spaces and tabs into text:s and text:tab.
        same("runs of spaces", QStringLiteral("  due  spazi   e tre "));
        same("tabs", QStringLiteral("\tcodice\t\t12\t"));
        same("spaces around tabs", QStringLiteral(" \t a \t"));
        same("a space at the end", QStringLiteral("fine "));
        same("spaces alone", QStringLiteral("   "));
        same("a space alone", QStringLiteral(" "));
        // CR LF is one line end, giving two paragraphs and not an empty one in between.
        QTest::addRow("CR LF") << QStringLiteral("uno\r\ndue") << QStringLiteral("uno\ndue") << 2;
        QTest::addRow("lone CR") << QStringLiteral("uno\rdue") << QStringLiteral("uno\ndue") << 2;
        // U+2028 is a line separator and is read back as a line feed.
        QTest::addRow("line separator") << QStringLiteral("uno\u2028due") << QStringLiteral("uno\ndue") << 2;
        QTest::addRow("control characters left out")
            << QStringLiteral("a\x01" "b\x1f" "c\x0b" "d\x7f") << QStringLiteral("abcd\x7f") << 1;
        QTest::addRow("NUL left out") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b"))
                                      << QStringLiteral("ab") << 1;
        QTest::addRow("non-characters left out")
            << QString(QStringLiteral("a") + QChar(0xFFFE) + QChar(0xFFFF) + QStringLiteral("b"))
            << QStringLiteral("ab") << 1;
        // Neither surrogate has a partner: 0xD800 is followed by 'b' and 0xDC00 follows it, so
        // both are dropped.
        QTest::addRow("lone surrogates left out")
            << QString(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00))
            << QStringLiteral("ab") << 1;
    }

    // In a header, a row and the heading alike: the text comes back as it was, always a string.
    void cellText()
    {
        QFETCH(QString, text);
        QFETCH(QString, read);
        QFETCH(int, paragraphs);
        TableDocument document;
        // With no title, the heading sheet's first row is this line.
        document.heading = {text};
        document.sheets.append(TableSheet{QStringLiteral("Foglio"), {text, QStringLiteral("B")},
                                          {{QStringLiteral("A"), text}}});
        const Spreadsheet ods = write(document);
        QVERIFY2(ods.error.isEmpty(), qPrintable(ods.error));
        QCOMPARE(ods.sheets.size(), 2);
        // The same text is checked as the first heading line, as a header cell and as a body cell.
        for (const Cell& cell : {ods.sheets.at(0).rows.at(0).at(0), ods.sheets.at(1).rows.at(0).at(0),
                                 ods.sheets.at(1).rows.at(1).at(1)}) {
            QCOMPARE(cell.text, read);
            QCOMPARE(cell.valueType, QStringLiteral("string"));
            QCOMPARE(cell.paragraphs, paragraphs);
            QVERIFY(!cell.computed);
        }
    }

    void sheetNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("wanted");
        QTest::addColumn<QStringList>("names");

        QTest::addRow("as given") << QString() << QStringList{"Trattamenti", "Violazioni"}
                                  << QStringList{"Trattamenti", "Violazioni"};
        // Names are cut to 31 characters. "Registro delle attività di trat" is exactly 31.
        QTest::addRow("cut at 31 characters")
            << QString() << QStringList{"Registro delle attività di trattamento"}
            << QStringList{"Registro delle attività di trat"};
        QTest::addRow("cut, then the space at the end goes")
            << QString() << QStringList{"Amministratori di sistema e loro funzioni"}
            << QStringList{"Amministratori di sistema e lor"};
        QTest::addRow("forbidden characters") << QString() << QStringList{"a[b]c*d?e:f/g\\h"}
                                              << QStringList{"a(b)c-d-e-f-g-h"};
        // Apostrophes are removed only at the ends of a name; the inner one in "l'elenco" stays.
        QTest::addRow("apostrophes at the ends") << QString() << QStringList{"'citato'", "l'elenco"}
                                                 << QStringList{"citato", "l'elenco"};
        // Line breaks, tabs and controls are removed or turned into spaces. The name is then
        // trimmed, and runs of spaces become one space.
        QTest::addRow("line breaks, tabs and controls")
            << QString() << QStringList{"  Registro\ndelle\tviolazioni\x01 "}
            << QStringList{"Registro delle violazioni"};
        // Names clash regardless of case. The n-th name of a clash gets " (n)".
        QTest::addRow("unique without regard to case")
            << QString() << QStringList{"Dati", "dati", "DATI"} << QStringList{"Dati", "dati (2)", "DATI (3)"};
        // Uniqueness is judged after cleaning, so all three become "a-b" first.
        QTest::addRow("unique after cleaning") << QString() << QStringList{"a/b", "a:b", "a-b"}
                                               << QStringList{"a-b", "a-b (2)", "a-b (3)"};
        // The suffix must fit within 31 characters. The base is cut to "Registro delle attività di
        // " (27 characters), its trailing space dropped, and " (2)" added, giving 30.
        QTest::addRow("unique and still 31 characters")
            << QString() << QStringList{"Registro delle attività di trattamento", "Registro delle attività di trattamento 2"}
            << QStringList{"Registro delle attività di trat", "Registro delle attività di (2)"};
        // An empty name becomes "Foglio" plus the table's position. "[]" is not empty once
        // cleaned, so it becomes "()".
        QTest::addRow("nameless: by position") << QString() << QStringList{"", "Dati", "[]"}
                                               << QStringList{"Foglio 1", "Dati", "()"};
        // Positions count the heading sheet, so the first table is sheet 2. "?" cleans to "-".
        QTest::addRow("nameless after the heading") << QStringLiteral("Titolo") << QStringList{"", "?"}
                                                    << QStringList{"Intestazione", "Foglio 2", "-"};
        // "''" loses both apostrophes, and " ' " is trimmed and then loses its apostrophe. Both
        // end up empty and fall back to a name by position.
        QTest::addRow("only forbidden and apostrophes") << QString() << QStringList{"''", " ' "}
                                                        << QStringList{"Foglio 1", "Foglio 2"};
        // The heading sheet gives way to the table: it is the one that takes " (2)".
        QTest::addRow("a table named like the heading keeps its name")
            << QStringLiteral("Titolo") << QStringList{"intestazione"}
            << QStringList{"Intestazione (2)", "intestazione"};
        // Thirty digits plus an emoji are 32 UTF-16 units. A cut at 31 would split the pair, so
        // the whole emoji goes and 30 characters remain.
        QTest::addRow("a surrogate pair is not cut in half")
            << QString() << QStringList{QStringLiteral("123456789012345678901234567890😀")}
            << QStringList{"123456789012345678901234567890"};
    }

    void sheetNames()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, wanted);
        QFETCH(QStringList, names);
        TableDocument document;
        document.title = title;
        for (const QString& name : wanted)
            document.sheets.append(TableSheet{name, {QStringLiteral("A")}, {}});
        const Spreadsheet ods = write(document);
        QVERIFY2(ods.error.isEmpty(), qPrintable(ods.error));
        QStringList read;
        for (const Sheet& sheet : ods.sheets)
            read.append(sheet.name);
        QCOMPARE(read, names);
    }

    // A package a spreadsheet program opens, also with nothing in it: an OpenDocument table has at least one
    // column and one row.
    void emptyDocuments_data()
    {
        QTest::addColumn<TableDocument>("document");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<QStringList>>("firstSheet");

        // An empty document still gets one sheet, "Foglio 1", holding a single empty cell.
        QTest::addRow("nothing") << TableDocument{} << QStringList{"Foglio 1"}
                                 << QList<QStringList>{{QString()}};
        QTest::addRow("a title alone") << TableDocument{QStringLiteral("Titolo"), {}, {}}
                                       << QStringList{"Intestazione"} << QList<QStringList>{{"Titolo"}};
        QTest::addRow("heading lines without a title")
            << TableDocument{QString(), {QStringLiteral("riga")}, {}} << QStringList{"Intestazione"}
            << QList<QStringList>{{"riga"}};
        QTest::addRow("a table without columns or rows")
            << TableDocument{QString(), {}, {TableSheet{QStringLiteral("Vuoto"), {}, {}}}}
            << QStringList{"Vuoto"} << QList<QStringList>{{QString()}};
        QTest::addRow("a table with a header and no rows")
            << TableDocument{QString(), {}, {TableSheet{QStringLiteral("Vuoto"), {"A", "B"}, {}}}}
            << QStringList{"Vuoto"} << QList<QStringList>{{"A", "B"}};
        // The widest row, three cells, sets the width. The header and the short row are filled
        // with empty cells.
        QTest::addRow("rows of other widths: filled, nothing cut")
            << TableDocument{QString(), {}, {TableSheet{QStringLiteral("Righe"), {"A", "B"}, {{"1"}, {"1", "2", "3"}}}}}
            << QStringList{"Righe"} << QList<QStringList>{{"A", "B", ""}, {"1", "", ""}, {"1", "2", "3"}};
    }

    void emptyDocuments()
    {
        QFETCH(TableDocument, document);
        QFETCH(QStringList, names);
        QFETCH(QList<QStringList>, firstSheet);
        const Spreadsheet ods = write(document);
        QVERIFY2(ods.error.isEmpty(), qPrintable(ods.error));
        QStringList read;
        for (const Sheet& sheet : ods.sheets) {
            read.append(sheet.name);
            // Every sheet needs at least one column and one row for the package to be a valid
            // table.
            QVERIFY(!sheet.columnStyles.isEmpty());
            QVERIFY(!sheet.rows.isEmpty());
        }
        QCOMPARE(read, names);
        QCOMPARE(ods.sheets.at(0).texts(), firstSheet);
        // The first sheet declares as many columns as its first row has cells.
        QCOMPARE(ods.sheets.at(0).columnStyles.size(), firstSheet.at(0).size());
    }

    // A column is as wide as its longest line, header included, within bounds: short codes do not get a
    // sliver, a long description does not run across ten screens (it wraps).
    void columnsFitTheirText()
    {
        const QString line40(40, u'x');
        // Column 1's longest line is 40 characters in both rows. Columns 2 and 3 are far past any
        // cap. Column 4's header, 24 characters, is much longer than its cell "a".
        TableSheet table{QStringLiteral("Larghezze"),
                         {QStringLiteral("N"), QStringLiteral("Descrizione"), QStringLiteral("Note"),
                          QStringLiteral("Altro"), QStringLiteral("Categorie di interessati")},
                         {{QStringLiteral("1"), line40, QString(500, u'y'), QString(5000, u'z'), QStringLiteral("a")},
                          {QStringLiteral("2"), QStringLiteral("breve\n") + line40 + QStringLiteral("\nbreve"),
                           QString(), QString(), QString()}}};
        const Spreadsheet ods = write(TableDocument{QString(), {}, {table}});
        QVERIFY2(ods.error.isEmpty(), qPrintable(ods.error));
        const Sheet& sheet = ods.sheets.at(0);
        QList<double> widths;
        for (int column = 0; column < 5; ++column)
            widths.append(ods.columnWidth(sheet, column));
        qInfo() << "column widths (cm):" << widths;
        QVERIFY(widths.at(0) >= 1.0);             // a readable minimum
        // The bounds allow for a character width near 0.2 cm: 40 characters give about 8 cm.
        QVERIFY(widths.at(1) > 6 && widths.at(1) < 12); // 40 characters of about 0.2 cm
        QVERIFY(widths.at(2) > widths.at(1));
        QVERIFY(widths.at(2) < 14);               // capped: the text wraps
        // 500 and 5000 characters give the same width, so the cap must apply to both.
        QCOMPARE(widths.at(3), widths.at(2));
        QVERIFY(widths.at(4) > widths.at(0) * 2); // the header counts
        // The automatic cell style named ce1 must wrap its text, so capped columns show long text
        // on several lines.
        QCOMPARE(ods.property(QStringLiteral("ce1"), QStringLiteral("style:table-cell-properties"),
                              QStringLiteral("fo:wrap-option")),
                 QStringLiteral("wrap"));
    }

    // Another program's reading: LibreOffice converts every sheet to CSV, and the rows are the document's,
    // the formula-looking texts included, as texts.
    void anotherSpreadsheetReadsTheRows()
    {
        const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        // Both LibreOffice and python3 are needed. Either one missing skips the test rather than
        // failing it.
        if (office.isEmpty())
            QSKIP("soffice (LibreOffice) is not on the PATH");
        if (!CsvReference::available())
            QSKIP("python3 is not installed");
        TableDocument document = registerDocument();
        // This row adds texts starting with '+', '-' and '@', a ';' and a run of spaces, all of
        // which must survive the conversion as text.
        document.sheets[0].rows.append({QStringLiteral("+39 02 123456"), QStringLiteral("-5"),
                                        QStringLiteral("@A1;  due  spazi")});
        // The temporary directory and everything written into it are removed when the test ends.
        QTemporaryDir work;
        QFile file(work.filePath(QStringLiteral("registro.ods")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(OdsWriter::write(document));
        file.close();

        // a profile of its own, so that a running LibreOffice or another test does not get in the way;
        // filter options: ";", '"', UTF-8, ..., every sheet to a file of its own (-1)
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), work.filePath(QStringLiteral("home")));
        QProcess convert;
        convert.setProcessEnvironment(env);
        // The profile path is turned into a file URL for LibreOffice's UserInstallation setting.
        convert.start(office, {"-env:UserInstallation=file://" + work.filePath(QStringLiteral("profile")),
                               "--headless", "--convert-to",
                               "csv:Text - txt - csv (StarCalc):59,34,76,1,,0,false,true,true,false,false,-1",
                               "--outdir", work.filePath(QStringLiteral("csv")), file.fileName()});
        // The wait is up to 240 seconds. A timeout makes waitForFinished return false and fails
        // the test.
        QVERIFY(convert.waitForFinished(240000));
        // LibreOffice's output is kept so that a missing CSV file can be reported with it.
        const QString output = QString::fromUtf8(convert.readAllStandardError() + convert.readAllStandardOutput());

        // The sheets in order: the heading sheet with the title and each heading line, then each
        // table's header and rows.
        QList<QList<QStringList>> expected{{{document.title}, {document.heading.at(0)}, {document.heading.at(1)}}};
        QStringList names{QStringLiteral("Intestazione")};
        for (const TableSheet& table : document.sheets) {
            expected.append(QList<QStringList>{table.columns} + table.rows);
            names.append(table.name);
        }
        for (int i = 0; i < names.size(); ++i) {
            // Each sheet becomes its own file named after the ODS file and the sheet. This works
            // because the register's sheet names are kept unchanged.
            QFile csv(work.filePath(QStringLiteral("csv/registro-%1.csv").arg(names.at(i))));
            QVERIFY2(csv.open(QIODevice::ReadOnly), qPrintable(names.at(i) + QLatin1String(": ") + output));
            const std::optional<QList<QStringList>> rows = CsvReference::read(csv.readAll());
            QVERIFY(rows);
            QCOMPARE(*rows, expected.at(i));
        }
    }
};

QTEST_GUILESS_MAIN(TestOdsWriter)
#include "TestOdsWriter.moc"
