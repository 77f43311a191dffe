// Preparing reports: a band's rows as parts of one body, the rich texts of the rows, the placeholders, the
// table, the page numbers as printed, and the RTF and HTML copies.
#include "core/Error.h"
#include "core/ProgramFolder.h"
#include "report/ReportEngine.h"
#include "richtext/RtfDocument.h"
#include "richtext/qt/RtfPagedLayout.h"
#include "richtext/qt/RtfTextFormat.h"
#include "richtext/qt/RtfTextRenderer.h"
#include "support/ExternalTools.h"
#include "support/PngImage.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>
#include <QUrl>

using report::PreparedReport;
using report::ReportEngine;
using report::ReportLayout;
using report::ReportTable;

namespace {

// Wraps an RTF body in a minimal document with one font, Times New Roman, as the default and A4
// paper given in twips (11906 by 16838), so every letter renders on a known page.
QByteArray rtf(const QByteArray& body)
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\paperw11906\\paperh16838 " + body + "}";
}

// Builds a layout from a band and optional elements placed before it, such as <page>, <header> or
// <footer>; the title "Prova" and the file name "prova.frf" are what later checks find in the
// report and in messages.
ReportLayout layout(const QByteArray& band, const QByteArray& head = {})
{
    return ReportLayout::parse("<report title=\"Prova\">" + head + band + "</report>",
                               QStringLiteral("prova.frf"));
}

// The people of the tests, in the order the data source gives them.
ReportTable people()
{
    // Row 0 holds characters that HTML must escape, row 1 has no birth date and row 2 has no
    // DITTA; DITTA is also a variable, so the column value "colonna" shows which of the two wins.
    ReportTable table({QStringLiteral("RAGSOC"), QStringLiteral("TITOLARE"), QStringLiteral("NASCITA"),
                       QStringLiteral("DITTA")});
    table.appendRow({QStringLiteral("Rossi & <Figli>"), QStringLiteral("Anna Neri"), QDate(2001, 3, 5),
                     QStringLiteral("colonna")});
    table.appendRow(
        {QStringLiteral("Bianchi"), QStringLiteral("Luca Verdi"), QVariant(), QStringLiteral("colonna")});
    table.appendRow(
        {QStringLiteral("Alberti"), QStringLiteral("Sara Gialli"), QDate(1999, 12, 31), QVariant()});
    return table;
}

// Variables the engine asks for by upper-case name and zero-based row; nullopt means the name is
// not a variable, so the engine goes on to the row's columns. Row 0 gives "Incaricato 1".
std::optional<QString> variables(const QString& upperName, int row)
{
    if (upperName == QLatin1String("DITTA"))
        return QStringLiteral("Ditta Esempio");
    if (upperName == QLatin1String("INCARICATO"))
        return QStringLiteral("Incaricato %1").arg(row + 1);
    return std::nullopt;
}

// The lookup finds only the band's own data source and returns nullptr for any other name, which
// the missing-source checks rely on.
PreparedReport prepare(const ReportLayout& layout, const ReportTable& data,
                       const ReportEngine::RichText& richText = {})
{
    return ReportEngine::prepare(
        layout, [&](const QString& name) { return name == layout.band.dataSource ? &data : nullptr; },
        variables, richText);
}

// The body's text without bookmark markers.
QString text(const QTextDocument& document)
{
    return document.toPlainText().remove(QChar::ObjectReplacementCharacter);
}

// An RTF \pict group holding a 4×4 PNG of one colour as hex, shown 600 twips wide and high.
QByteArray png(QColor color)
{
    return "{\\pict\\pngblip\\picw4\\pich4\\picwgoal600\\pichgoal600 " + pngImage(QSize(4, 4), color).toHex() + "}";
}

} // namespace

// Each slot prepares a layout through ReportEngine and checks the resulting QTextDocument, its
// paged layout or its HTML and RTF copies.
class TestReportEngine : public QObject
{
    Q_OBJECT

private slots:
    // Each row is a part of the body of its own, its rich text that row's, from the second on a new page.
    void rowsArePartsOnNewPages()
    {
        const ReportTable data = people();
        // Records which rows the rich-text callback is asked for; three rows must give exactly 0,
        // 1, 2, each once.
        QList<int> asked;
        const auto letter = [&](const ReportLayout::Object& object, int row) {
            asked.append(row);
            // Only the object named "Lettera" gets a letter; any other object gets an empty byte
            // array.
            if (object.name != QLatin1String("Lettera"))
                return QByteArray();
            return rtf("\\pard\\qc Lettera " + QByteArray::number(row + 1) + "\\par\\pard Testo\\par");
        };
        const PreparedReport report =
            prepare(layout("<band data=\"FrIncaricati\" pagebreak=\"row\"><richtext name=\"Lettera\"/>"
                           "<text align=\"right\">Fine</text></band>"),
                    data, letter);
        QCOMPARE(asked, QList<int>({0, 1, 2}));
        const QTextDocument& body = *report.rendering.body;
        QStringList starts;
        for (QTextBlock block = body.begin(); block.isValid(); block = block.next()) {
            // The page-break policy is a set of flags, so only the AlwaysBefore bit is tested.
            const bool breaks = block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
            if (block.text().startsWith(QLatin1String("Lettera"))) {
                starts.append(block.text());
                // the letter's first paragraph keeps its own format
                QCOMPARE(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
                // The first letter opens the body, so only the letters of rows 1 and 2 carry the
                // break.
                QCOMPARE(breaks, block.text() != QLatin1String("Lettera 1"));
            } else {
                // No block other than a letter's first may break, not even a row's "Fine" text.
                QVERIFY2(!breaks, qPrintable(block.text()));
            }
        }
        QCOMPARE(starts, QStringList({"Lettera 1", "Lettera 2", "Lettera 3"}));
        QCOMPARE(text(body),
                 QStringLiteral("Lettera 1\nTesto\nFine\nLettera 2\nTesto\nFine\nLettera 3\nTesto\nFine"));
        // The "Fine" text object keeps its align="right" inside the body.
        QCOMPARE(body.findBlock(body.toPlainText().indexOf(QLatin1String("Fine"))).blockFormat().alignment() &
                     Qt::AlignHorizontal_Mask,
                 Qt::AlignRight);
        QCOMPARE(report.title, QStringLiteral("Prova"));
    }

    // The default rich text is the object's file in the program folder, read once however many rows.
    void richTextFromTheProgramFolder()
    {
        QTemporaryDir dir;
        // Points the program folder at the temporary directory so the layout's relative file
        // resolves there; the override is cleared before the comparison, so a failing check does
        // not leave it set for later slots.
        core::ProgramFolder::setOverride(dir.path());
        QDir(dir.path()).mkpath(QStringLiteral("lettere"));
        QFile file(dir.filePath(QStringLiteral("lettere/incarico.rtf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file holds a placeholder, so each row's copy shows its own TITOLARE.
        file.write(rtf("\\pard Gentile [TITOLARE]\\par"));
        file.close();
        const PreparedReport report = prepare(
            layout("<band data=\"FrIncaricati\"><richtext name=\"L\" file=\"lettere/incarico.rtf\"/></band>"),
            people());
        core::ProgramFolder::setOverride(QString());
        QCOMPARE(text(*report.rendering.body),
                 QStringLiteral("Gentile Anna Neri\nGentile Luca Verdi\nGentile Sara Gialli"));
    }

    void placeholders_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");

        // The table has one row, so INCARICATO resolves to "Incaricato 1".
        QTest::addRow("variable") << QByteArray("Gentile [INCARICATO],")
                                  << QStringLiteral("Gentile Incaricato 1,");
        QTest::addRow("column") << QByteArray("[RAGSOC]") << QStringLiteral("Rossi & <Figli>");
        // A date column prints as day/month/year: QDate(2001, 3, 5) gives "05/03/2001".
        QTest::addRow("date column") << QByteArray("nato il [NASCITA]")
                                     << QStringLiteral("nato il 05/03/2001");
        // DITTA is both a column ("colonna") and a variable; the variable is looked up first.
        QTest::addRow("variable before column") << QByteArray("[DITTA]") << QStringLiteral("Ditta Esempio");
        // Names match regardless of case.
        QTest::addRow("lower case") << QByteArray("[incaricato]/[ragsoc]")
                                    << QStringLiteral("Incaricato 1/Rossi & <Figli>");
        // Formatting groups inside or around the brackets split the text into runs, yet the
        // placeholder is still found across them.
        QTest::addRow("split by formatting")
            << QByteArray("<[TITO{\\b LARE}]>") << QStringLiteral("<Anna Neri>");
        QTest::addRow("split at the bracket")
            << QByteArray("{\\i [}TITOLARE{\\b ]}") << QStringLiteral("Anna Neri");
        // Bookmark markers inside the name do not break it either.
        QTest::addRow("bookmark inside")
            << QByteArray("[TITO{\\*\\bkmkstart x}{\\*\\bkmkend x}LARE]") << QStringLiteral("Anna Neri");
        // A well-formed name that is neither a variable nor a column is removed, leaving "ab".
        QTest::addRow("unknown name") << QByteArray("a[NESSUNO]b") << QStringLiteral("ab");
        // A space, an empty name or a hyphen leave the brackets as plain text; in "[[RAGSOC]]"
        // only the inner pair is a placeholder, so one bracket stays on each side.
        QTest::addRow("not a placeholder")
            << QByteArray("[a b] [] [x-y] [[RAGSOC]]") << QStringLiteral("[a b] [] [x-y] [Rossi & <Figli>]");
        // A placeholder inside an RTF table cell is resolved too; the cells become blocks of their
        // own, hence the line breaks in the expected text.
        QTest::addRow("inside a table") << QByteArray("\\trowd\\cellx3000\\cellx6000 [TITOLARE]\\cell "
                                                      "[NASCITA]\\cell\\row\\pard")
                                        << QStringLiteral("\nAnna Neri\n05/03/2001\n");
        // Column V holds "[RAGSOC]"; an inserted value is not scanned again, so it stays literal.
        QTest::addRow("value with brackets stays")
            << QByteArray("[V][V]") << QStringLiteral("[RAGSOC][RAGSOC]");
    }

    void placeholders()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // A one-row table with the extra column V, whose value looks like a placeholder.
        ReportTable one({QStringLiteral("RAGSOC"), QStringLiteral("TITOLARE"), QStringLiteral("NASCITA"),
                         QStringLiteral("DITTA"), QStringLiteral("V")});
        one.appendRow({QStringLiteral("Rossi & <Figli>"), QStringLiteral("Anna Neri"), QDate(2001, 3, 5),
                       QStringLiteral("colonna"), QStringLiteral("[RAGSOC]")});
        const PreparedReport report = prepare(layout("<band data=\"d\"><richtext name=\"L\"/></band>"), one,
                                              [&](const ReportLayout::Object&, int) { return rtf(body); });
        // Both sides are trimmed because the table case adds block separators around its cells.
        QCOMPARE(text(*report.rendering.body).trimmed(), expected.trimmed());
    }

    // The value takes the format of the "[" (not of what follows), without its field; bookmarks stay.
    void valueFormat()
    {
        // Four placeholders in each letter: one whose "[" is bold, one whose tail is bold, one as
        // the result of a MERGEFIELD in italics, and one with a bookmark inside.
        const QByteArray letter =
            rtf("\\pard {\\b [TITO}LARE] [TITO{\\b LARE}] {\\field{\\*\\fldinst MERGEFIELD x}{\\fldrslt {\\i "
                "[RAGSOC]}}} [TITO{\\*\\bkmkstart segno}{\\*\\bkmkend segno}LARE]\\par");
        const PreparedReport report =
            prepare(layout("<band data=\"d\"><richtext name=\"L\"/></band>"), people(),
                    [&](const ReportLayout::Object&, int) { return letter; });
        const QTextDocument& body = *report.rendering.body;
        const QString plain = body.toPlainText();
        // Returns where the first match from an offset starts and the format there; a cursor at
        // at+1 reports the format of the character before it, the match's first. The const_cast is
        // needed because QTextCursor takes a non-const document; this cursor only reads.
        const auto formatOf = [&](const QString& what, int from) {
            const int at = int(plain.indexOf(what, from));
            QTextCursor cursor(const_cast<QTextDocument*>(&body));
            cursor.setPosition(at + 1);
            return std::make_pair(at, cursor.charFormat());
        };
        // The three rows repeat the letter, so the first "Anna Neri" is row 0's first placeholder,
        // bold from its "[".
        const auto [first, bold] = formatOf(QStringLiteral("Anna Neri"), 0);
        QVERIFY(first >= 0);
        QCOMPARE(bold.fontWeight(), int(QFont::Bold));
        // The next match is the second placeholder, whose "[" is not bold though "LARE" is.
        const auto [second, plainFormat] = formatOf(QStringLiteral("Anna Neri"), first + 1);
        QVERIFY(second > first);
        QCOMPARE(plainFormat.fontWeight(), int(QFont::Normal));
        const auto [field, italic] = formatOf(QStringLiteral("Rossi"), 0);
        QVERIFY(field >= 0);
        QVERIFY(italic.fontItalic());
        // The value keeps the italic of the field result but no field instruction property.
        QVERIFY(!italic.hasProperty(richtext::RtfTextFormat::FieldInstruction));
        // the value stays whole: the end of a bold run inside it does not show
        QCOMPARE(formatOf(QStringLiteral("Neri"), first).second.fontWeight(), int(QFont::Bold));
        // Adds up the lengths of every bookmark-object fragment in the body.
        int markers = 0;
        for (QTextBlock block = body.begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().objectType() == richtext::RtfTextFormat::BookmarkObject)
                    markers += it.fragment().length();
        QCOMPARE(markers, 2 * 3); // a start and an end in each of the three letters
    }

    void richTextErrors_data()
    {
        QTest::addColumn<QByteArray>("content"); // null: no file
        QTest::addColumn<QString>("expected");
        QTest::addRow("missing") << QByteArray() << QStringLiteral("non esiste");
        // An empty but non-null array writes a file of zero bytes, unlike the null one, which
        // writes no file at all.
        QTest::addRow("empty") << QByteArray("") << QStringLiteral("vuoto");
        QTest::addRow("not rtf") << QByteArray("Cara Anna") << QStringLiteral("non è un testo RTF valido");
        // RTF cut off before its groups close.
        QTest::addRow("truncated") << QByteArray("{\\rtf1\\ansi {\\b ciao") << QStringLiteral("RTF valido");
    }

    void richTextErrors()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        core::ProgramFolder::setOverride(dir.path());
        // The absolute path the engine will read, which the message must quote.
        const QString path = core::ProgramFolder::file(QStringLiteral("incarico.rtf"));
        // Null content leaves the file absent.
        if (!content.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        try {
            prepare(layout("<band data=\"d\"><richtext name=\"L\" file=\"incarico.rtf\"/></band>"), people());
            QFAIL("the report was prepared");
        } catch (const core::Error& e) {
            // The message must name the file in double quotes and give the case's reason.
            QVERIFY2(e.message().contains(QStringLiteral("\"") + path + QStringLiteral("\"")),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
        }
        core::ProgramFolder::setOverride(QString());
    }

    void missingDataSource()
    {
        // A band over a data source that the lookup below never finds.
        const ReportLayout l = layout("<band data=\"frDBFigure\"/>");
        // The lookup returns nullptr for every name, so preparing must throw core::Error rather
        // than give an empty report.
        QVERIFY_THROWS_EXCEPTION(core::Error,
                                 ReportEngine::prepare(l, [](const QString&) { return nullptr; }));
    }

    // Pictures of two letters (both named "rtfpict:1" where they were rendered) stay apart in the report.
    void picturesAreCopied()
    {
        const QByteArray red = rtf("\\pard Rosso " + png(Qt::red) + "\\par");
        const QByteArray blue = rtf("\\pard Blu " + png(Qt::blue) + "\\par");
        const PreparedReport report =
            prepare(layout("<band data=\"d\"><richtext name=\"L\"/></band>"), people(),
                    [&](const ReportLayout::Object&, int row) { return row == 1 ? blue : red; });
        const QTextDocument& body = *report.rendering.body;
        QList<QRgb> colours;
        for (QTextBlock block = body.begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat()) {
                    const QImage image =
                        body.resource(QTextDocument::ImageResource,
                                      QUrl(it.fragment().charFormat().toImageFormat().name()))
                            .value<QImage>();
                    QVERIFY(!image.isNull());
                    colours.append(image.pixel(0, 0) & 0xffffff);
                }
        // Red, blue, red in row order shows that each row kept its own picture rather than the
        // last one rendered under the shared name.
        QCOMPARE(colours, QList<QRgb>({0xff0000, 0x0000ff, 0xff0000}));
    }

    // A table band prints one table over all rows, in the data source's order, its header repeated.
    void table()
    {
        // The column's field is written "nascita" while the data has NASCITA; the dates found in
        // the cells show that the match ignores case.
        const PreparedReport report =
            prepare(layout("<band data=\"frDBFigure\"><text>Elenco per [DITTA]</text><table>"
                           "<column field=\"RAGSOC\" title=\"Cognome e nome\" width=\"60mm\"/>"
                           "<column field=\"nascita\" title=\"Nato il\"/></table></band>"),
                    people());
        const QTextDocument& body = *report.rendering.body;
        QList<QTextTable*> tables;
        // Only direct children of the root frame are searched, and exactly one table is expected
        // for all three rows.
        for (QTextFrame* frame : body.rootFrame()->childFrames())
            if (auto* t = qobject_cast<QTextTable*>(frame))
                tables.append(t);
        QCOMPARE(tables.size(), 1);
        QTextTable* t = tables.front();
        QCOMPARE(t->format().headerRowCount(), 1);
        // One header row plus the three data rows.
        QCOMPARE(t->rows(), 4);
        QCOMPARE(t->columns(), 2);
        // Selects a cell's text from its first to its last cursor position.
        const auto cell = [&](int r, int c) {
            QTextCursor from = t->cellAt(r, c).firstCursorPosition();
            from.setPosition(t->cellAt(r, c).lastCursorPosition().position(), QTextCursor::KeepAnchor);
            return from.selectedText();
        };
        QCOMPARE(cell(0, 0), QStringLiteral("Cognome e nome"));
        QCOMPARE(cell(0, 1), QStringLiteral("Nato il"));
        QCOMPARE(cell(1, 0), QStringLiteral("Rossi & <Figli>"));
        QCOMPARE(cell(1, 1), QStringLiteral("05/03/2001"));
        QCOMPARE(cell(2, 0), QStringLiteral("Bianchi"));
        // Bianchi has no birth date, so the cell is empty.
        QCOMPARE(cell(2, 1), QString());
        QCOMPARE(cell(3, 0), QStringLiteral("Alberti"));
        // The header cells are shaded.
        QVERIFY(t->cellAt(0, 0).format().background().style() != Qt::NoBrush);
        // The text object before the table resolves [DITTA] to the variable, not to the column.
        QCOMPARE(body.begin().text(), QStringLiteral("Elenco per Ditta Esempio"));

        // The HTML copy escapes &, < and > in cell text and keeps the data source's row order.
        const QString html = report.toHtml();
        QVERIFY(html.contains(QLatin1String("<table")));
        QVERIFY(html.contains(QLatin1String("<th>Cognome e nome</th>")));
        QVERIFY(html.contains(QLatin1String("<td>Rossi &amp; &lt;Figli&gt;</td>")));
        QVERIFY(html.indexOf(QLatin1String("Bianchi")) < html.indexOf(QLatin1String("Alberti")));
    }

    // The faces a layout names: a text's, a table's for its titles and cells, a column's for its cells
    // alone; a generic last name makes the kind of face hold where none of the families is installed. The
    // RTF copy names the first family, the HTML copy the whole list.
    void fonts()
    {
        // Spaces around the table's first font name are trimmed; the third column names a face
        // that should not be installed, followed by the generic monospace.
        PreparedReport report = prepare(
            layout(
                "<band data=\"frDBFigure\"><text font=\"Liberation Sans, sans-serif\">Elenco</text>"
                "<table font=\" Liberation Sans ,sans-serif\">"
                "<column field=\"RAGSOC\" title=\"Nome\"/>"
                "<column field=\"TITOLARE\" title=\"Utente\" font=\"DejaVu Sans Mono, Liberation Mono, "
                "monospace\"/>"
                "<column field=\"DITTA\" title=\"Senza nome\" font=\"Nessun Carattere Simile, monospace\"/>"
                "</table></band>"),
            people());
        const QTextDocument& body = *report.rendering.body;
        const QStringList sans{QStringLiteral("Liberation Sans"), QStringLiteral("sans-serif")};
        const QStringList mono{QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                               QStringLiteral("monospace")};
        QCOMPARE(body.begin().charFormat().fontFamilies().toStringList(), sans);
        // The table is the root frame's first child frame, if there is one; the text object before
        // it is a plain block.
        QTextTable* t = body.rootFrame()->childFrames().isEmpty()
                            ? nullptr
                            : qobject_cast<QTextTable*>(body.rootFrame()->childFrames().front());
        QVERIFY(t);
        // Steps one character into the cell so charFormat gives the format of the cell's first
        // character.
        const auto format = [&](int r, int c) {
            QTextCursor inside = t->cellAt(r, c).firstCursorPosition();
            inside.movePosition(QTextCursor::NextCharacter);
            return inside.charFormat();
        };
        // QFontInfo reports the face the system actually resolved, so fixedPitch shows which kind
        // of face was chosen.
        const auto fixedPitch = [&](int r, int c) { return QFontInfo(format(r, c).font()).fixedPitch(); };
        QCOMPARE(format(0, 1).fontFamilies().toStringList(), sans); // a title keeps the table's face
        QVERIFY(format(0, 1).fontWeight() == QFont::Bold);
        QCOMPARE(format(1, 0).fontFamilies().toStringList(), sans);
        QCOMPARE(format(1, 1).fontFamilies().toStringList(), mono);
        QVERIFY(!fixedPitch(0, 1));
        QVERIFY(!fixedPitch(1, 0));
        QVERIFY(fixedPitch(1, 1));
        QVERIFY(fixedPitch(1, 2)); // by the generic name alone
        // The resolved sans face differs from the one Times New Roman resolves to, so the RTF
        // default font did not take over.
        QVERIFY(QFontInfo(format(1, 0).font()).family() !=
                QFontInfo(QFont(QStringLiteral("Times New Roman"))).family());

        // In the HTML copy, family names that contain spaces are quoted and generic names are not;
        // a column without a font gets the table's list in its cells.
        const QString html = report.toHtml();
        QVERIFY2(html.contains(QLatin1String(
                     "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" style=\"font-family: "
                     "'Liberation Sans', sans-serif\">")),
                 qPrintable(html));
        QVERIFY2(
            html.contains(QLatin1String("<td style=\"font-family: 'DejaVu Sans Mono', 'Liberation Mono', "
                                        "monospace\">Anna Neri</td>")),
            qPrintable(html));
        QVERIFY2(html.contains(
                     QLatin1String("<td style=\"font-family: 'Liberation Sans', sans-serif\">Bianchi</td>")),
                 qPrintable(html));

        // Reads the RTF copy back: rows[1] is the first data row and cells[1] its TITOLARE column,
        // whose RTF font is only the first family of its list.
        const QList<richtext::RtfTable> tables = richtext::RtfDocument::fromRtf(report.toRtf()).tables();
        QCOMPARE(tables.size(), 1);
        QCOMPARE(tables[0].rows[1].cells[1].text, QStringLiteral("Anna Neri"));
        QCOMPARE(tables[0].rows[1].cells[1].format.fontName, QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(tables[0].rows[1].cells[0].format.fontName, QStringLiteral("Liberation Sans"));
    }

    // Data the program does not have: the message names the layout's file (its title may be anything,
    // or nothing).
    void unknownDataSourceNamesTheFile()
    {
        // The layout has no title, so only its file path can identify it.
        const ReportLayout l =
            ReportLayout::parse("<report><band data=\"Altro\"><text name=\"T\">x</text></band></report>",
                                QStringLiteral("modelli/lettere.frf"));
        try {
            ReportEngine::prepare(l, [](const QString&) { return nullptr; }, variables, {});
            QFAIL("a layout over unknown data was prepared");
        } catch (const core::Error& e) {
            // The whole message is compared: the quoted file, then the quoted data source name.
            QCOMPARE(e.message(), QStringLiteral("Il modello di stampa \"modelli/lettere.frf\" usa i dati "
                                                 "\"Altro\", che non sono disponibili."));
        }
    }

    // A header of a thousand page numbers and counts, one paragraph of two thousand fields: on every page
    // each says that page and the count, in their order. (How the time grows with the fields is measured
    // in bench/BenchRichTextQt.)
    void headerOfManyPageFields()
    {
        // Each of the 1000 repetitions adds two fields; expected[page] collects what the header
        // must read on that zero-based page, e.g. "2/3 " a thousand times for page 1.
        QByteArray header;
        QString expected[3];
        for (int i = 0; i < 1000; ++i) {
            header += "[PAGE]/[PAGES] ";
            for (int page = 0; page < 3; ++page)
                expected[page] += QStringLiteral("%1/3 ").arg(page + 1);
        }
        const ReportLayout l =
            layout("<band data=\"FrIncaricati\" pagebreak=\"row\"><richtext name=\"L\"/></band>",
                   "<header>" + header + "</header>");
        PreparedReport report = prepare(
            l, people(), [](const ReportLayout::Object&, int) { return rtf("\\pard Lettera.\\par"); });
        // The rendering is moved into the paged layout, so report.rendering is not used again.
        const richtext::RtfPagedLayout pages(std::move(report.rendering));
        QCOMPARE(pages.pageCount(), 3);
        QImage image(pages.pageSize().toSize(), QImage::Format_RGB32);
        // Pages are painted out of order, so each header must be resolved for the page being
        // painted, not carried over from the previous one.
        for (int page : {2, 0, 1}) {
            // A new painter is made for each page and ends with the iteration.
            QPainter painter(&image);
            pages.paintPage(painter, page, 1.0);
            // header() holds the text as resolved for the page just painted.
            QCOMPARE(pages.header()->toPlainText().trimmed(), expected[page].trimmed());
        }
    }

    // Printed, each page says its number and the count, the header its company; the RTF copy keeps the
    // page, the header and the text.
    void pagesAndRtf()
    {
        // A 148 mm by 210 mm page with 15 mm side margins; the header uses a variable and the
        // footer uses page fields.
        const ReportLayout l =
            layout("<band data=\"FrIncaricati\" pagebreak=\"row\"><richtext name=\"L\"/></band>",
                   "<page width=\"148mm\" height=\"210mm\" left=\"15mm\" right=\"15mm\"/>"
                   "<header>[DITTA]</header><footer>Pagina [PAGE] di [PAGES]</footer>");
        PreparedReport report = prepare(l, people(), [](const ReportLayout::Object&, int row) {
            return rtf("\\pard Lettera per [TITOLARE] numero " + QByteArray::number(row + 1) + "\\par");
        });

        // The RTF copy is taken before the rendering is moved into the paged layout below, then
        // read back and rendered again to check that the page size, the margin and the header
        // survive.
        const richtext::RtfDocument back = richtext::RtfDocument::fromRtf(report.toRtf());
        QVERIFY(back.plainText().contains(QLatin1String("Lettera per Luca Verdi numero 2")));
        const richtext::RtfRendering again = richtext::RtfTextRenderer::render(back);
        QCOMPARE(again.page.paperWidth, l.paperWidth);
        QCOMPARE(again.page.marginLeft, l.marginLeft);
        QVERIFY(again.header->toPlainText().contains(QLatin1String("Ditta Esempio")));

        richtext::RtfPagedLayout pages(std::move(report.rendering));
        QCOMPARE(pages.pageCount(), 3);
        // Without pdftotext the print checks are skipped; the checks above have already run.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("lettere.pdf"));
        {
            // The writer lives in its own block so that it is destroyed, and the PDF finished,
            // before pdftotext reads it.
            QPdfWriter writer(pdf);
            pages.print(writer);
        }
        for (int page = 1; page <= 3; ++page) {
            // -f and -l limit the extraction to one page, and "-" sends the text to standard
            // output.
            const QString printed =
                ExternalTools::run(QStringLiteral("pdftotext"),
                                   {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                    QString::number(page), pdf, QStringLiteral("-")});
            // Page N must say "Pagina N di 3", the header's company and the letter numbered N, so
            // pages and rows line up one to one.
            QVERIFY2(printed.contains(QStringLiteral("Pagina %1 di 3").arg(page)), qPrintable(printed));
            QVERIFY2(printed.contains(QStringLiteral("Ditta Esempio")), qPrintable(printed));
            QVERIFY2(printed.contains(QStringLiteral("numero %1").arg(page)), qPrintable(printed));
        }
    }

    // Many letters of two pages each, all from one rendering: every row gets its own copy, resolved with its
    // own values, on its own pages. (How the time grows with the rows is measured in bench/BenchReports.)
    void manyLetters()
    {
        QByteArray body;
        // Ninety paragraphs with spacing after each make one letter longer than a page, and each
        // paragraph holds a placeholder.
        for (int i = 0; i < 90; ++i)
            body += "\\pard\\sa120 Paragrafo " + QByteArray::number(i) +
                    " della lettera per [TITOLARE], incaricato del trattamento dei dati personali.\\par";
        const QByteArray letter = rtf(body);
        ReportTable data({QStringLiteral("TITOLARE")});
        for (int i = 0; i < 100; ++i)
            data.appendRow({QStringLiteral("Persona %1").arg(i)});
        PreparedReport report =
            prepare(layout("<band data=\"d\" pagebreak=\"row\"><richtext name=\"L\"/></band>"), data,
                    [&](const ReportLayout::Object&, int) { return letter; });
        richtext::RtfPagedLayout pages(std::move(report.rendering));
        // Each of the 100 letters spans at least two pages.
        QVERIFY(pages.pageCount() >= 200);
        const QString text = pages.body()->toPlainText();
        // Every copy reaches its last paragraph.
        QCOMPARE(text.count(QLatin1String("Paragrafo 89 della lettera per Persona")), 100);
        // The last row's value appears, followed by the comma after the placeholder.
        QVERIFY(text.contains(QLatin1String("per Persona 99,")));
        // No placeholder is left unresolved in any copy.
        QVERIFY(!text.contains(QLatin1String("[TITOLARE]")));
    }
};

QTEST_MAIN(TestReportEngine)
#include "TestReportEngine.moc"
