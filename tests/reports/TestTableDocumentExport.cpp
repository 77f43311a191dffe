// A document of tables in every format it is written in, each read back: RTF by our reader and renderer,
// ODT through its package, PDF with poppler's tools where installed, HTML as text.
#include "report/TableDocument.h"
#include "reports/TableDocumentExport.h"
#include "richtext/RtfDocument.h"
#include "richtext/qt/RtfTextRenderer.h"
#include "support/ExternalTools.h"
#include "support/OdfPackageReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using Format = TableDocumentExport::Format;
// QFETCH and QTest::addColumn need both the format and its optional wrapper registered as
// metatypes, or the data-driven formatByExtension cannot be built.
Q_DECLARE_METATYPE(Format)
Q_DECLARE_METATYPE(std::optional<Format>)

namespace {

// Builds the shared fixture: a title, two heading lines and two sheets. The first sheet's cells
// hold the cases each writer must handle: a text that looks like a formula, letters outside
// Latin-1, a newline with markup, and "da compilare", which together with the second heading line
// occurs exactly twice. Each extraRows step appends one row with a long note, so sample(200) ends
// with "Riga 199" and runs over several PDF pages.
report::TableDocument sample(int extraRows = 0)
{
    report::TableDocument document;
    document.title = QStringLiteral("Registro di prova");
    // The ampersand is what the HTML check expects escaped as &amp;.
    document.heading = {QStringLiteral("Titolare del trattamento: Alfa & Beta S.r.l."),
                        QStringLiteral("Dati di contatto del titolare: da compilare")};
    report::TableSheet first{
        QStringLiteral("Attività"),
        {QStringLiteral("Trattamento"), QStringLiteral("Categorie"), QStringLiteral("Note")},
        {{QStringLiteral("Paghe e contributi"), QStringLiteral("Dipendenti"),
          QStringLiteral("=SOMMA(A1:A3)")},
         {QStringLiteral("Clienti di Forlì e Łódź"), QStringLiteral("da compilare"),
          QStringLiteral("prima riga\nseconda riga <b>")}}};
    for (int i = 0; i < extraRows; ++i)
        first.rows.append({QStringLiteral("Riga %1").arg(i), QStringLiteral("Interessati %1").arg(i),
                           QStringLiteral("Una nota abbastanza lunga da andare a capo una volta o due nella "
                                          "colonna che la contiene, riga %1")
                               .arg(i)});
    // A sheet with a header and no rows: the RTF and ODT write only its title and a "Nessuna
    // voce." line, and the CSV leaves it out entirely.
    report::TableSheet empty{QStringLiteral("Nessuna riga"), {QStringLiteral("Colonna")}, {}};
    document.sheets = {first, empty};
    return document;
}

// Writes the PDF to documento.pdf inside folder and returns what pdftotext prints on standard
// output in layout mode. An empty string comes back both when the file cannot be written in full
// and when the tool gives nothing, and the caller skips in either case. The file stays in place
// because pdfRepeatsTheHeader runs pdfinfo on the same path afterwards.
QString pdfText(const QByteArray& pdf, const QString& folder)
{
    const QString path = folder + QStringLiteral("/documento.pdf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return {};
    file.close();
    return ExternalTools::run(QStringLiteral("pdftotext"),
                              {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

} // namespace

class TestTableDocumentExport : public QObject
{
    Q_OBJECT

private slots:
    void formatByExtension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<std::optional<Format>>("format");
        // The suffix of the file name alone decides, without regard to case: "REGISTRO.RTF" is
        // RTF, "cartella.pdf/registro" has no format because its dot is in the folder, and an
        // unsupported suffix such as docx gives an empty optional.
        QTest::addRow("pdf") << "a/registro.pdf" << std::optional(Format::Pdf);
        QTest::addRow("upper case") << "REGISTRO.RTF" << std::optional(Format::Rtf);
        QTest::addRow("odt") << "r.odt" << std::optional(Format::Odt);
        QTest::addRow("htm") << "r.htm" << std::optional(Format::Html);
        QTest::addRow("html") << "r.html" << std::optional(Format::Html);
        QTest::addRow("ods") << "r.ods" << std::optional(Format::Ods);
        QTest::addRow("csv") << "r.csv" << std::optional(Format::Csv);
        QTest::addRow("docx") << "r.docx" << std::optional<Format>();
        QTest::addRow("none") << "registro" << std::optional<Format>();
        QTest::addRow("dot in the folder") << "cartella.pdf/registro" << std::optional<Format>();
    }
    void formatByExtension()
    {
        QFETCH(QString, path);
        QFETCH(std::optional<Format>, format);
        QCOMPARE(TableDocumentExport::formatOf(path), format);
    }

    // A real table per sheet, its first row the header that repeats on every page, on a landscape page.
    void rtfTables()
    {
        const QByteArray rtf = TableDocumentExport::toRtf(sample());
        const richtext::RtfDocument document = richtext::RtfDocument::fromRtf(rtf);
        const QList<richtext::RtfTable> tables = document.tables();
        // Only the sheet with rows becomes a table, so two sheets give one.
        QCOMPARE(tables.size(), 1); // the sheet without rows says so instead
        const richtext::RtfTable& table = tables.first();
        // Three rows, the header and the two data rows of sample(); only the first is flagged as a
        // header.
        QCOMPARE(table.rows.size(), 3);
        QVERIFY(table.rows[0].isHeader);
        QVERIFY(!table.rows[1].isHeader);
        QCOMPARE(table.rows[0].cells.size(), 3);
        QCOMPARE(table.rows[0].cells[0].text, QStringLiteral("Trattamento"));
        // Cell texts come back verbatim: the formula-looking text gets no prefix, and the newline
        // and "<b>" survive as they are, unlike in the CSV and HTML.
        QCOMPARE(table.rows[1].cells[2].text, QStringLiteral("=SOMMA(A1:A3)"));
        QCOMPARE(table.rows[2].cells[0].text, QStringLiteral("Clienti di Forlì e Łódź"));
        QCOMPARE(table.rows[2].cells[2].text, QStringLiteral("prima riga\nseconda riga <b>"));
        // the columns share the width between the margins, none of them empty
        int previous = 0;
        for (const richtext::RtfTable::Cell& cell : table.rows[1].cells) {
            // cell.right is a right edge in twips, so starting from 0 each edge must lie more than
            // 500 twips past the one before, which no empty or collapsed column can do.
            QVERIFY(cell.right > previous + 500);
            previous = cell.right;
        }
        const QString text = document.plainText();
        QVERIFY(text.contains(QStringLiteral("Registro di prova")));
        QVERIFY(text.contains(QStringLiteral("Titolare del trattamento: Alfa & Beta S.r.l.")));
        // The empty sheet's title is followed directly by its placeholder paragraph.
        QVERIFY(text.contains(QStringLiteral("Nessuna riga\nNessuna voce.")));

        const richtext::RtfRendering rendering = richtext::RtfTextRenderer::render(rtf);
        // 16838 twips is the long side of A4, so that width, greater than the height, means
        // landscape A4.
        QVERIFY(rendering.page.paperWidth > rendering.page.paperHeight);
        QCOMPARE(rendering.page.paperWidth, 16838);
    }

    // "da compilare" stands out wherever it is: in the heading and in a cell.
    void missingItemsInRed()
    {
        const richtext::RtfRendering rendering =
            richtext::RtfTextRenderer::render(TableDocumentExport::toRtf(sample()));
        int found = 0;
        // Walks every block in document order, those inside table cells included, and each
        // fragment, a run of text sharing one character format.
        for (QTextBlock block = rendering.body->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.text().contains(TableDocumentExport::missingText()))
                    continue;
                // A fragment containing the missing-item text must be exactly that text, so the
                // writer gives it a run of its own instead of colouring the whole heading line or
                // cell.
                QCOMPARE(fragment.text(), TableDocumentExport::missingText());
                QCOMPARE(fragment.charFormat().foreground().color(), QColor(192, 0, 0));
                QCOMPARE(fragment.charFormat().fontWeight(), int(QFont::Bold));
                ++found;
            }
        }
        // Two: one in the second heading line and one in the "Categorie" cell of the second data
        // row.
        QCOMPARE(found, 2);
        const QString html = TableDocumentExport::toHtml(sample());
        // The HTML marks the same two occurrences with a class rather than an inline colour.
        QCOMPARE(html.count(QStringLiteral("<strong class=\"da-compilare\">da compilare</strong>")), 2);
    }

    void html()
    {
        const QString html = TableDocumentExport::toHtml(sample());
        QVERIFY(html.contains(QStringLiteral("<h1>Registro di prova</h1>")));
        // The heading's "&" is escaped.
        QVERIFY(html.contains(QStringLiteral("<p>Titolare del trattamento: Alfa &amp; Beta S.r.l.</p>")));
        QVERIFY(html.contains(QStringLiteral("<th>Trattamento</th><th>Categorie</th><th>Note</th>")));
        // The cell's newline becomes <br> and its markup is escaped, so "<b>" shows as text.
        QVERIFY(html.contains(QStringLiteral("<td>prima riga<br>seconda riga &lt;b&gt;</td>")));
        // Letters outside ASCII are written as characters, not entities.
        QVERIFY(html.contains(QStringLiteral("<td>Clienti di Forlì e Łódź</td>")));
        QVERIFY(html.contains(QStringLiteral("<h2>Nessuna riga</h2>\n<p><em>Nessuna voce.</em></p>")));
        // write() for HTML gives exactly the UTF-8 encoding of toHtml().
        QCOMPARE(TableDocumentExport::write(sample(), Format::Html), html.toUtf8());
    }

    // The ODT is the paged RTF: a table whose header rows are marked, the texts as they are, landscape.
    void odt()
    {
        const OdfPackageReader::Package package =
            OdfPackageReader::read(TableDocumentExport::write(sample(), Format::Odt));
        // The reader's error message is printed if the package cannot be opened or parsed.
        QVERIFY2(package.error.isEmpty(), qPrintable(package.error));
        const QList<const OdfPackageReader::Element*> tables =
            package.content.all(QStringLiteral("table:table"));
        // As in the RTF, the sheet without rows does not become a table.
        QCOMPARE(tables.size(), 1);
        QVERIFY(tables[0]->first(QStringLiteral("table:table-header-rows")));
        const QList<const OdfPackageReader::Element*> rows =
            tables[0]->all(QStringLiteral("table:table-row"));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[1]->all(QStringLiteral("table:table-cell"))[2]->text, QStringLiteral("=SOMMA(A1:A3)"));
        QCOMPARE(rows[2]->all(QStringLiteral("table:table-cell"))[0]->text,
                 QStringLiteral("Clienti di Forlì e Łódź"));
        // Passes when any page layout among the package's styles is landscape; the loop ORs over
        // all of them.
        bool landscape = false;
        for (const OdfPackageReader::Element* layout :
             package.styles.all(QStringLiteral("style:page-layout-properties")))
            landscape = landscape || layout->attribute(QStringLiteral("style:print-orientation")) ==
                                         QLatin1String("landscape");
        QVERIFY(landscape);
    }

    // The spreadsheets come from their writers: CSV the first table alone, ODS every table on its own
    // sheet; a formula-looking text stays text in both.
    void spreadsheets()
    {
        const QByteArray csv = TableDocumentExport::write(sample(), Format::Csv);
        // The CSV opens with the UTF-8 byte order mark, separates fields with semicolons, ends
        // lines with CRLF and starts with the first sheet's header row.
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"
                               "Trattamento;Categorie;Note\r\n"));
        // The formula-looking text gets a leading apostrophe so a spreadsheet opening the CSV
        // keeps it as text.
        QVERIFY(csv.contains("Paghe e contributi;Dipendenti;'=SOMMA(A1:A3)\r\n"));
        // Only the first sheet goes into the CSV, so the empty sheet's title never appears.
        QVERIFY(!csv.contains("Nessuna riga"));

        const OdfPackageReader::Package ods =
            OdfPackageReader::read(TableDocumentExport::write(sample(), Format::Ods));
        QVERIFY2(ods.error.isEmpty(), qPrintable(ods.error));
        QStringList sheets;
        for (const OdfPackageReader::Element* table : ods.content.all(QStringLiteral("table:table")))
            sheets << table->attribute(QStringLiteral("table:name"));
        // A sheet named "Intestazione" comes first, then one per document sheet under its title,
        // the empty sheet included.
        QCOMPARE(sheets, (QStringList{"Intestazione", "Attività", "Nessuna riga"}));
        bool formulaText = false;
        for (const OdfPackageReader::Element* cell : ods.content.all(QStringLiteral("table:table-cell"))) {
            // No cell carries a formula attribute. formulaText stays false unless the
            // formula-looking cell is found and typed as string, so the final check also proves
            // the cell is there.
            QVERIFY(cell->attribute(QStringLiteral("table:formula")).isEmpty());
            if (cell->text == QLatin1String("=SOMMA(A1:A3)"))
                formulaText = cell->attribute(QStringLiteral("office:value-type")) == QLatin1String("string");
        }
        QVERIFY(formulaText);
    }

    // The preview takes the same document: its pages rendered from the RTF, its RTF and HTML the files'.
    void preparedForThePreview()
    {
        // prepare() must give the document's title, a landscape rendering whose body holds the
        // cell texts, and RTF and HTML byte for byte equal to what write() produces for the same
        // document.
        const report::PreparedReport prepared = TableDocumentExport::prepare(sample());
        QCOMPARE(prepared.title, QStringLiteral("Registro di prova"));
        QVERIFY(prepared.rendering.page.paperWidth > prepared.rendering.page.paperHeight);
        QVERIFY(prepared.rendering.body->toPlainText().contains(QStringLiteral("Clienti di Forlì e Łódź")));
        QCOMPARE(prepared.toRtf(), TableDocumentExport::write(sample(), Format::Rtf));
        QCOMPARE(prepared.toHtml().toUtf8(), TableDocumentExport::write(sample(), Format::Html));
    }

    // The PDF is landscape A4 and repeats the header row at the top of every page of a long table.
    void pdfRepeatsTheHeader()
    {
        // 200 extra rows make a table longer than three pages.
        const QByteArray pdf = TableDocumentExport::write(sample(200), Format::Pdf);
        QVERIFY(pdf.startsWith("%PDF-"));
        // The temporary folder, and the PDF written into it, are removed when dir goes out of
        // scope at the end of the function.
        QTemporaryDir dir;
        const QString text = pdfText(pdf, dir.path());
        if (text.isEmpty())
            QSKIP("pdftotext is not installed");
        // pdftotext separates pages with form feeds; SkipEmptyParts drops the empty piece after
        // the last one.
        const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QVERIFY2(pages.size() > 3, qPrintable(QString::number(pages.size())));
        // Each page must show the first two column titles, proving the header row repeats; a
        // failure prints the first 400 characters of that page.
        for (const QString& page : pages)
            QVERIFY2(page.contains(QStringLiteral("Trattamento")) &&
                         page.contains(QStringLiteral("Categorie")),
                     qPrintable(page.left(400)));
        // The last appended row and a name with letters outside ASCII both reach the text, so
        // nothing is cut off or lost in encoding.
        QVERIFY(text.contains(QStringLiteral("Riga 199")));
        QVERIFY(text.contains(QStringLiteral("Forlì")));
        const QString info =
            ExternalTools::run(QStringLiteral("pdfinfo"), {dir.path() + QStringLiteral("/documento.pdf")});
        // pdfinfo gives the page size in points: 842 x 595 is A4 with the long side across; the
        // title must also be in the document's metadata.
        QVERIFY2(info.contains(QStringLiteral("842 x 595")), qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("Registro di prova")), qPrintable(info));
    }
};

QTEST_MAIN(TestTableDocumentExport)
#include "TestTableDocumentExport.moc"
