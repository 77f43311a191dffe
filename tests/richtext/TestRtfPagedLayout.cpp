// How the paged layout places and decorates what a rendering holds: the headers and footers of sections,
// page fields, paragraphs kept whole or without widows, rules around paragraphs and tab leaders. Checked on
// the printed pages (pdftotext), the painted pixels and the layout's own page queries.
#include "core/Error.h"
#include "richtext/RtfDocument.h"
#include "richtext/qt/RtfPagedLayout.h"
#include "richtext/qt/RtfTextRenderer.h"
#include "richtext/qt/RtfTextWriter.h"
#include "support/ExternalTools.h"

#include <QAbstractTextDocumentLayout>
#include <QDate>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

using namespace richtext;

namespace {

// A small page (A6 wide, 10.5 lines of 16 units high) so that a few lines fill it; `head` goes after the
// page setup (document and section words, headers, footers), `body` after it.
QByteArray rtf(const QByteArray& head, const QByteArray& body)
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}"
           "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}"
           "\\paperw5953\\paperh3960\\margl720\\margr720\\margt720\\margb720\\headery240\\footery240 " +
           head + body + "}";
}

// `count` one-line paragraphs of exactly 16 units.
QByteArray filler(int count)
{
    QByteArray out;
    for (int i = 1; i <= count; ++i)
        out += "\\pard\\sl-240\\sa0\\sb0 Riga " + QByteArray::number(i) + "\\par ";
    return out;
}

// A paragraph of `count` lines of 16 units with widow control, the first starting with `name`.
QByteArray lines(const QByteArray& name, int count)
{
    QByteArray out = "\\pard\\sl-240\\sa0\\sb0\\widctlpar " + name;
    for (int i = 2; i <= count; ++i)
        out += "\\line riga " + QByteArray::number(i);
    return out + "\\par ";
}

// A table of one column 3000 twips wide, every side of every cell ruled: a heading row (\\trhdr) that says
// "Intestazione" when `heading`, then a row for each entry of `rows`, whose cell holds that many lines of 16
// units ("Voce N", then "riga N.2" and so on).
QByteArray ruledTable(bool heading, const QList<int>& rows)
{
    const QByteArray row = "\\trowd\\trgaph70\\clbrdrt\\brdrs\\brdrw15\\clbrdrl\\brdrs\\brdrw15"
                           "\\clbrdrb\\brdrs\\brdrw15\\clbrdrr\\brdrs\\brdrw15\\cellx3000";
    QByteArray out;
    if (heading)
        out += row + "\\trhdr\\pard\\intbl\\sl-240\\sa0\\sb0 Intestazione\\cell\\row ";
    for (int r = 0; r < rows.size(); ++r) {
        out += row + "\\pard\\intbl\\sl-240\\sa0\\sb0 Voce " + QByteArray::number(r + 1);
        for (int line = 2; line <= rows[r]; ++line)
            out += "\\line riga " + QByteArray::number(r + 1) + "." + QByteArray::number(line);
        out += "\\cell\\row ";
    }
    return out;
}

QByteArray pageField(const char* instruction)
{
    return QByteArray("{\\field{\\*\\fldinst ") + instruction + "}{\\fldrslt 1}}";
}

using ExternalTools::run;

// The text of every printed page.
QStringList printedPages(const RtfPagedLayout& layout, const QString& pdf)
{
    {
        QPdfWriter writer(pdf);
        writer.setResolution(300);
        layout.print(writer);
    }
    QStringList pages;
    for (int page = 1; page <= layout.pageCount(); ++page)
        pages.append(run(QStringLiteral("pdftotext"),
                         {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                          QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")}));
    return pages;
}

QImage paintedPage(const RtfPagedLayout& layout, int index)
{
    QImage image(layout.pageSize().toSize(), QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter painter(&image);
    layout.paintPage(painter, index, 1.0);
    painter.end();
    return image;
}

bool dark(const QImage& image, int x, int y)
{
    return image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 100;
}

// The block whose text starts with `start`.
QTextBlock blockWith(const QTextDocument& document, const QString& start)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        if (block.text().startsWith(start))
            return block;
    return {};
}

// The page of every line of `block`.
QList<int> linePages(const RtfPagedLayout& layout, const QTextBlock& block)
{
    QList<int> pages;
    const QRectF box = layout.body()->documentLayout()->blockBoundingRect(block);
    for (int i = 0; i < block.layout()->lineCount(); ++i)
        pages.append(layout.pageOfBody(box.top() + block.layout()->lineAt(i).y() +
                                       block.layout()->lineAt(i).height() / 2));
    return pages;
}

QString italianToday(const char* format)
{
    return QLocale(QLocale::Italian, QLocale::Italy).toString(QDate::currentDate(), QLatin1String(format));
}

} // namespace

class TestRtfPagedLayout : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QVERIFY(dir.isValid());
    }

    void sectionHeadersAndFooters_data()
    {
        QTest::addColumn<QByteArray>("document");
        // what each page shows of the markers in `markers`; the others must not be on it
        QTest::addColumn<QList<QStringList>>("shown");
        QTest::addColumn<QStringList>("markers");

        const QByteArray numbered =
            "{\\footer\\pard Pagina " + pageField("PAGE") + " di " + pageField("NUMPAGES") + "\\par}";
        QTest::addRow("title page")
            << rtf("\\sectd\\titlepg{\\headerf\\pard Prima pagina\\par}{\\header\\pard Intestazione\\par}" +
                       numbered,
                   "\\pard Uno\\page Due\\page Tre\\par")
            << QList<QStringList>{{"Prima pagina"},
                                  {"Intestazione", "Pagina 2 di 3"},
                                  {"Intestazione", "Pagina 3 di 3"}}
            << QStringList{"Prima pagina", "Intestazione", "Pagina"};
        QTest::addRow("facing pages")
            << rtf("\\facingp\\sectd{\\footerl\\pard Sinistra\\par}{\\footerr\\pard Destra\\par}",
                   "\\pard Uno\\page Due\\page Tre\\page Quattro\\par")
            << QList<QStringList>{{"Destra"}, {"Sinistra"}, {"Destra"}, {"Sinistra"}}
            << QStringList{"Sinistra", "Destra"};
        const QByteArray second = "\\sect\\sectd\\pgnrestart\\pgnstarts1{\\footer\\pard Sezione due " +
                                  pageField("PAGE") + " su " + pageField("SECTIONPAGES") + " totale " +
                                  pageField("NUMPAGES") + "\\par}";
        QTest::addRow("second section with its own footer and numbering")
            << rtf("\\sectd{\\header\\pard Intestazione comune\\par}{\\footer\\pard Sezione uno " +
                       pageField("PAGE") + " su " + pageField("SECTIONPAGES") + "\\par}",
                   "\\pard Uno\\page Due\\par" + second + "\\pard Tre\\page Quattro\\page Cinque\\par")
            << QList<QStringList>{{"Intestazione comune", "Sezione uno 1 su 2"},
                                  {"Intestazione comune", "Sezione uno 2 su 2"},
                                  {"Intestazione comune", "Sezione due 1 su 3 totale 5"},
                                  {"Intestazione comune", "Sezione due 2 su 3 totale 5"},
                                  {"Intestazione comune", "Sezione due 3 su 3 totale 5"}}
            << QStringList{"Sezione uno", "Sezione due"};
    }

    void sectionHeadersAndFooters()
    {
        QFETCH(QByteArray, document);
        QFETCH(QList<QStringList>, shown);
        QFETCH(QStringList, markers);
        const RtfPagedLayout layout(RtfTextRenderer::render(document));
        QCOMPARE(layout.pageCount(), shown.size());
        const QStringList pages = printedPages(layout, dir.filePath(QStringLiteral("sections.pdf")));
        for (int page = 0; page < pages.size(); ++page) {
            const QString text = pages[page].simplified();
            for (const QString& expected : shown[page])
                QVERIFY2(text.contains(expected),
                         qPrintable(QStringLiteral("page %1: %2 in '%3'").arg(page + 1).arg(expected, text)));
            for (const QString& marker : markers) {
                const bool expected = std::any_of(shown[page].begin(), shown[page].end(),
                                                  [&](const QString& line) { return line.contains(marker); });
                QVERIFY2(text.contains(marker) == expected,
                         qPrintable(QStringLiteral("page %1: %2 in '%3'").arg(page + 1).arg(marker, text)));
            }
        }
    }

    // A print dialog's page range prints those pages only, in order, each with its own page number; a
    // range wholly past the end is refused before anything is written.
    void printPageRanges_data()
    {
        QTest::addColumn<QString>("ranges");
        QTest::addColumn<QList<int>>("printed"); // empty: refused
        QTest::addRow("every page") << "" << QList<int>{1, 2, 3, 4, 5};
        QTest::addRow("one page") << "3" << QList<int>{3};
        QTest::addRow("a range") << "2-4" << QList<int>{2, 3, 4};
        QTest::addRow("two ranges") << "1,4-5" << QList<int>{1, 4, 5};
        QTest::addRow("past the end") << "4-9" << QList<int>{4, 5};
        QTest::addRow("wholly past the end") << "7-9" << QList<int>{};
    }
    void printPageRanges()
    {
        QFETCH(QString, ranges);
        QFETCH(QList<int>, printed);
        const RtfPagedLayout layout(RtfTextRenderer::render(
            rtf("{\\footer\\pard Pagina " + pageField("PAGE") + " di " + pageField("NUMPAGES") + "\\par}",
                "\\pard Uno\\page Due\\page Tre\\page Quattro\\page Cinque\\par")));
        QCOMPARE(layout.pageCount(), 5);
        const QString pdf = dir.filePath(QStringLiteral("ranges.pdf"));
        QFile::remove(pdf);
        try {
            QPdfWriter writer(pdf);
            layout.print(writer, QPageRanges::fromString(ranges));
        } catch (const core::Error& e) {
            QVERIFY2(printed.isEmpty(), qPrintable(e.message()));
            QVERIFY2(e.message().contains(ranges), qPrintable(e.message()));
            QVERIFY(!QFile::exists(pdf) || QFileInfo(pdf).size() == 0);
            return;
        }
        QVERIFY(!printed.isEmpty());
        QCOMPARE(ExternalTools::pdfPages(pdf), printed.size());
        for (int i = 0; i < printed.size(); ++i) {
            const QString text = run(QStringLiteral("pdftotext"),
                                     {QStringLiteral("-f"), QString::number(i + 1), QStringLiteral("-l"),
                                      QString::number(i + 1), pdf, QStringLiteral("-")})
                                     .simplified();
            QVERIFY2(text.contains(QStringLiteral("Pagina %1 di 5").arg(printed[i])), qPrintable(text));
        }
    }

    void bodyFieldsShowTheirPage()
    {
        const QByteArray body = "\\pard Copertina di " + pageField("NUMPAGES") + " pagine, stampata il " +
                                pageField("DATE \\\\@ \"dd/MM/yyyy\"") +
                                "\\page Seconda\\page Questa \\'e8 la pagina " + pageField("PAGE") + " del " +
                                pageField("DATE \\\\@ \"d MMMM yyyy\"") + "\\page Ultima pagina " +
                                pageField("PAGE") + "\\par";
        const QString before = italianToday("dd/MM/yyyy");
        const RtfPagedLayout layout(RtfTextRenderer::render(rtf("", body)));
        QCOMPARE(layout.pageCount(), 4);
        const QStringList pages = printedPages(layout, dir.filePath(QStringLiteral("fields.pdf")));
        // the date is read twice so that a test run across midnight still passes
        const QString after = italianToday("dd/MM/yyyy");
        QVERIFY2(pages[0].contains(QStringLiteral("Copertina di 4 pagine, stampata il %1").arg(before)) ||
                     pages[0].contains(QStringLiteral("Copertina di 4 pagine, stampata il %1").arg(after)),
                 qPrintable(pages[0]));
        QVERIFY2(pages[2].contains(QStringLiteral("Questa è la pagina 3 del ")), qPrintable(pages[2]));
        QVERIFY2(pages[2].contains(italianToday("d MMMM yyyy")) || before != after, qPrintable(pages[2]));
        QVERIFY2(pages[3].contains(QStringLiteral("Ultima pagina 4")), qPrintable(pages[3]));
    }

    // The results follow the layout after an edit, and undoing the edit brings the document back whole.
    void bodyFieldsFollowEditsAndUndo()
    {
        RtfPagedLayout layout(RtfTextRenderer::render(
            rtf("", "\\pard Uno\\par Due\\par\\pard\\pagebb Sono a pagina " + pageField("PAGE") + "\\par")));
        QTextDocument& body = *layout.body();
        QCOMPARE(layout.pageCount(), 2);
        QVERIFY(blockWith(body, "Sono a pagina 2").isValid());
        const QString original = body.toPlainText();

        QTextCursor cursor(blockWith(body, "Due"));
        QTextBlockFormat format = cursor.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        cursor.setBlockFormat(format);
        layout.relayout();
        QCOMPARE(layout.pageCount(), 3);
        QVERIFY2(blockWith(body, "Sono a pagina 3").isValid(), qPrintable(body.toPlainText()));

        body.undo();
        QCOMPARE(body.toPlainText(), original);
        QVERIFY(
            !(blockWith(body, "Due").blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore));
        layout.relayout();
        QCOMPARE(layout.pageCount(), 2);
        QVERIFY(blockWith(body, "Sono a pagina 2").isValid());
    }

    void linesKeptTogether_data()
    {
        QTest::addColumn<int>("fillerLines");
        QTest::addColumn<QByteArray>("words");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QList<int>>("pages"); // of every line of the paragraph
        // the page holds 10 lines of 16 units and a half
        QTest::addRow("no control leaves a widow")
            << 6 << QByteArray("\\nowidctlpar") << 5 << QList<int>{0, 0, 0, 0, 1};
        QTest::addRow("widow takes a line along")
            << 6 << QByteArray("\\widctlpar") << 5 << QList<int>{0, 0, 0, 1, 1};
        QTest::addRow("document default") << 6 << QByteArray() << 5 << QList<int>{0, 0, 0, 1, 1};
        QTest::addRow("orphan moves the paragraph")
            << 9 << QByteArray("\\widctlpar") << 4 << QList<int>{1, 1, 1, 1};
        QTest::addRow("three lines cannot be split")
            << 8 << QByteArray("\\widctlpar") << 3 << QList<int>{1, 1, 1};
        QTest::addRow("two and two stay") << 8 << QByteArray("\\widctlpar") << 4 << QList<int>{0, 0, 1, 1};
        QTest::addRow("keep together")
            << 8 << QByteArray("\\nowidctlpar\\keep") << 4 << QList<int>{1, 1, 1, 1};
        QTest::addRow("longer than a page is split")
            << 2 << QByteArray("\\nowidctlpar\\keep") << 12 << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1};
    }

    void linesKeptTogether()
    {
        QFETCH(int, fillerLines);
        QFETCH(QByteArray, words);
        QFETCH(int, lines);
        QFETCH(QList<int>, pages);
        QByteArray paragraph = "\\pard\\sl-240\\sa0\\sb0" + words + " Paragrafo";
        for (int i = 2; i <= lines; ++i)
            paragraph += "\\line riga " + QByteArray::number(i);
        const QByteArray document =
            rtf("\\widowctrl ", filler(fillerLines) + paragraph + "\\par\\pard\\sl-240 Dopo\\par");
        RtfPagedLayout layout(RtfTextRenderer::render(document));
        const QTextBlock block = blockWith(*layout.body(), "Paragrafo");
        QVERIFY(block.isValid());
        QCOMPARE(block.layout()->lineCount(), lines);
        QCOMPARE(linePages(layout, block), pages);
        // the lines before stay where they were
        QCOMPARE(linePages(layout, blockWith(*layout.body(), "Riga 1")), QList<int>{0});
        // a new layout takes the moves back before making them again
        layout.relayout();
        QCOMPARE(linePages(layout, blockWith(*layout.body(), "Paragrafo")), pages);
        // what the layout moved is not written back: the saved document lays out the same way again
        const QByteArray saved = RtfTextWriter::write(*layout.body(), RtfDocument::fromRtf(document));
        QVERIFY(!saved.contains("\\pagebb"));
        RtfPagedLayout again(RtfTextRenderer::render(saved));
        QCOMPARE(linePages(again, blockWith(*again.body(), "Paragrafo")), pages);
    }

    // The moves are made from the top down, each on the layout the moves above it left: a widow fixed higher
    // up can push a paragraph kept with the next one to the foot of a page, which then moves as well; moves
    // far apart, on either side of a page break or not, are all made.
    void movesSettleFromTheTop_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("starts");      // paragraphs, by their first word
        QTest::addColumn<QList<QList<int>>>("pages"); // of every line of each
        QTest::addRow("a widow pushes a heading to the foot")
            << filler(6) + lines("Vedova", 5) + filler(7) + "\\pard\\sl-240\\keepn Titolo\\par" +
                   "\\pard\\sl-240 Corpo\\par"
            << QStringList{"Vedova", "Titolo", "Corpo"} << QList<QList<int>>{{0, 0, 0, 1, 1}, {2}, {2}};
        QTest::addRow("widows on either side of a page break")
            << filler(6) + lines("Vedova", 5) + "\\pard\\sl-240\\pagebb Oltre\\par" + filler(5) +
                   lines("Seconda", 5) + "\\pard\\sl-240 Dopo\\par"
            << QStringList{"Vedova", "Oltre", "Seconda", "Dopo"}
            << QList<QList<int>>{{0, 0, 0, 1, 1}, {2}, {2, 2, 2, 3, 3}, {3}};
        QTest::addRow("an orphan, then a widow on the next page")
            << filler(9) + lines("Orfana", 4) + filler(2) + lines("Vedova", 5) + "\\pard\\sl-240 Dopo\\par"
            << QStringList{"Orfana", "Vedova", "Dopo"}
            << QList<QList<int>>{{1, 1, 1, 1}, {1, 1, 1, 2, 2}, {2}};
        // long enough for Qt to lay it out in steps
        QTest::addRow("widows forty pages apart")
            << filler(6) + lines("Vedova", 5) + filler(404) + lines("Seconda", 5) + "\\pard\\sl-240 Dopo\\par"
            << QStringList{"Vedova", "Seconda", "Dopo"}
            << QList<QList<int>>{{0, 0, 0, 1, 1}, {41, 41, 41, 42, 42}, {42}};
    }

    void movesSettleFromTheTop()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, starts);
        QFETCH(QList<QList<int>>, pages);
        RtfPagedLayout layout(RtfTextRenderer::render(rtf("\\widowctrl ", body)));
        QTextDocument& document = *layout.body();
        for (qsizetype i = 0; i < starts.size(); ++i) {
            const QTextBlock block = blockWith(document, starts[i]);
            QVERIFY2(block.isValid(), qPrintable(starts[i]));
            QVERIFY2(linePages(layout, block) == pages[i], qPrintable(starts[i]));
        }
        QCOMPARE(layout.pageCount(), pages.last().last() + 1);

        // The moves are cuts between pages, not edits: the body is as it was read, and laid out again it
        // gives the same pages.
        QCOMPARE(document.availableUndoSteps(), 0);
        QCOMPARE(document.pageSize().height(), -1.0);
        const int count = layout.pageCount();
        document.setPageSize(QSizeF(document.pageSize().width() + 1, -1));
        layout.relayout();
        QCOMPARE(layout.pageCount(), count);
        for (qsizetype i = 0; i < starts.size(); ++i)
            QVERIFY2(linePages(layout, blockWith(document, starts[i])) == pages[i], qPrintable(starts[i]));
    }

    void paragraphRules_data()
    {
        QTest::addColumn<QByteArray>("words");
        QTest::addColumn<bool>("top");
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("bottom");
        QTest::addColumn<bool>("right");
        const QByteArray rule = "\\brdrs\\brdrw30\\brsp60";
        QTest::addRow("top") << "\\brdrt" + rule << true << false << false << false;
        QTest::addRow("left") << "\\brdrl" + rule << false << true << false << false;
        QTest::addRow("right") << "\\brdrr" + rule << false << false << false << true;
        QTest::addRow("bottom") << "\\brdrb" + rule << false << false << true << false;
        QTest::addRow("box") << "\\box" + rule << true << true << true << true;
        QTest::addRow("four sides") << "\\brdrt" + rule + "\\brdrl" + rule + "\\brdrb" + rule + "\\brdrr" +
                                           rule
                                    << true << true << true << true;
    }

    void paragraphRules()
    {
        QFETCH(QByteArray, words);
        QFETCH(bool, top);
        QFETCH(bool, left);
        QFETCH(bool, bottom);
        QFETCH(bool, right);
        const RtfPagedLayout layout(
            RtfTextRenderer::render(rtf("", "\\pard Sopra\\par\\pard\\li720\\ri720\\sb120\\sa120" + words +
                                                " Riquadro\\line seconda riga\\par\\pard Sotto\\par")));
        const QTextBlock block = blockWith(*layout.body(), "Riquadro");
        const QRectF box = layout.body()->documentLayout()->blockBoundingRect(block);
        const QTextLayout* text = block.layout();
        int page = 0;
        const QPointF textTop = layout.bodyToPage(box.topLeft() + QPointF(48, text->lineAt(0).y()), &page);
        const QTextLine last = text->lineAt(text->lineCount() - 1);
        const qreal textBottom =
            layout.bodyToPage(box.topLeft() + QPointF(0, last.y() + last.height()), &page).y();
        const qreal textLeft = textTop.x();
        const qreal textRight = layout.bodyArea().right() - 48;
        const QImage image = paintedPage(layout, page);
        const int midY = int((textTop.y() + textBottom) / 2);
        const int midX = int((textLeft + textRight) / 2) + 20; // past the text of the second line
        // a rule stands 4 units from the text and is 2 units wide: looked for within 8 units outside
        auto anyDark = [&](int x0, int y0, int dx, int dy) {
            for (int i = 1; i <= 8; ++i)
                if (dark(image, x0 + dx * i, y0 + dy * i))
                    return true;
            return false;
        };
        QCOMPARE(anyDark(midX, int(textTop.y()), 0, -1), top);
        QCOMPARE(anyDark(int(textLeft), midY, -1, 0), left);
        QCOMPARE(anyDark(midX, int(textBottom), 0, 1), bottom);
        QCOMPARE(anyDark(int(textRight), midY, 1, 0), right);
    }

    // Rules are painted on the page their paragraph lies on now: after an edit moved it to the next page,
    // also when a view paints before it calls relayout(), and after that.
    void rulesFollowTheirParagraph()
    {
        RtfPagedLayout layout(RtfTextRenderer::render(
            rtf("", "\\pard Sopra\\par\\pard\\brdrb\\brdrs\\brdrw30\\brsp60 Riquadro\\par" + filler(20))));
        QVERIFY(layout.pageCount() >= 3);
        const QTextBlock block = blockWith(*layout.body(), "Riquadro");
        // the rule under the paragraph, where it is now: page and the point just below the text
        const auto ruleAt = [&](int* page) {
            const QRectF box = layout.body()->documentLayout()->blockBoundingRect(block);
            const QTextLine line = block.layout()->lineAt(0);
            return layout.bodyToPage(box.topLeft() + QPointF(box.width() / 2, line.y() + line.height()),
                                     page);
        };
        const auto ruleDrawn = [&](int page, QPointF below) {
            const QImage image = paintedPage(layout, page);
            for (int dy = 1; dy <= 8; ++dy)
                if (dark(image, int(below.x()), int(below.y()) + dy))
                    return true;
            return false;
        };
        int page = -1;
        QPointF below = ruleAt(&page);
        QCOMPARE(page, 0);
        QVERIFY(ruleDrawn(0, below));

        QTextCursor cursor(layout.body());
        cursor.insertText(QStringLiteral("Testo aggiunto\n").repeated(9));
        below = ruleAt(&page);
        QCOMPARE(page, 1);
        QVERIFY(ruleDrawn(1, below)); // painted before the relayout
        layout.relayout();
        below = ruleAt(&page);
        QCOMPARE(page, 1);
        QVERIFY(ruleDrawn(1, below));
        QVERIFY(!ruleDrawn(0, below));
    }

    void shadingFillsTheTextArea()
    {
        const RtfPagedLayout layout(RtfTextRenderer::render(
            rtf("", "\\pard Sopra\\par\\pard\\li720\\ri720\\cbpat2 Ombra\\par\\pard Sotto\\par")));
        const QTextBlock block = blockWith(*layout.body(), "Ombra");
        const QRectF box = layout.body()->documentLayout()->blockBoundingRect(block);
        const QTextLine line = block.layout()->lineAt(0);
        int page = 0;
        const QPointF middle =
            layout.bodyToPage(box.topLeft() + QPointF(box.width() - 60, line.y() + line.height() / 2), &page);
        const QImage image = paintedPage(layout, page);
        QCOMPARE(QColor(image.pixel(middle.toPoint())), QColor(Qt::red));
        // the paragraph above is not shaded
        const QTextBlock above = blockWith(*layout.body(), "Sopra");
        const QRectF aboveBox = layout.body()->documentLayout()->blockBoundingRect(above);
        const QPointF outside =
            layout.bodyToPage(aboveBox.topLeft() + QPointF(aboveBox.width() - 60, 4), &page);
        QCOMPARE(QColor(image.pixel(outside.toPoint())), QColor(Qt::white));
    }

    void tabLeaders_data()
    {
        QTest::addColumn<QByteArray>("leader");
        QTest::addColumn<QChar>("glyph"); // of the printed leader; a space for none
        QTest::addRow("dots") << QByteArray("\\tldot") << QChar(u'.');
        QTest::addRow("hyphens") << QByteArray("\\tlhyph") << QChar(u'-');
        QTest::addRow("middle dots") << QByteArray("\\tlmdot") << QChar(0x00B7);
        QTest::addRow("none") << QByteArray() << QChar(u' ');
    }

    void tabLeaders()
    {
        QFETCH(QByteArray, leader);
        QFETCH(QChar, glyph);
        const RtfPagedLayout layout(
            RtfTextRenderer::render(rtf("", "\\pard" + leader + "\\tx3600 Capitolo 1\\tab 3\\par\\pard" +
                                                leader + "\\tx3600 Capitolo 12 lungo\\tab 17\\par")));
        const QString page = printedPages(layout, dir.filePath(QStringLiteral("leaders.pdf"))).value(0);
        QVERIFY2(page.contains(QStringLiteral("Capitolo 1")) && page.contains(QStringLiteral("17")),
                 qPrintable(page));
        // the first tab spans about 1.7 inches: a leader of half a dozen glyphs at least, and one on the
        // second line too
        const QRegularExpression run(QStringLiteral("[.\\-\u00B7]{4,}"));
        if (glyph == QLatin1Char(' ')) {
            QVERIFY2(!run.match(page).hasMatch(), qPrintable(page));
            return;
        }
        QVERIFY2(page.contains(QString(6, glyph)), qPrintable(page));
        QVERIFY2(page.count(QRegularExpression(QRegularExpression::escape(QString(4, glyph)) +
                                               QStringLiteral("+"))) >= 2,
                 qPrintable(page));
    }

    void underlineLeaderIsALine()
    {
        const RtfPagedLayout layout(
            RtfTextRenderer::render(rtf("", "\\pard\\tlul\\tx3600 Firma\\tab X\\par")));
        const QTextBlock block = layout.body()->begin();
        const QTextLine line = block.layout()->lineAt(0);
        const int tab = int(block.text().indexOf(QLatin1Char('\t')));
        int page = 0;
        const QPointF from = layout.bodyToPage(QPointF(line.cursorToX(tab), line.y()), &page);
        const QPointF to =
            layout.bodyToPage(QPointF(line.cursorToX(tab + 1), line.y() + line.height()), &page);
        const QImage image = paintedPage(layout, page);
        // one row under the baseline is dark from one end of the tab to the other
        const int x0 = int(from.x()) + 4, x1 = int(to.x()) - 4;
        bool found = false;
        for (int y = int(from.y()); y <= int(to.y()) && !found; ++y) {
            bool all = true;
            for (int x = x0; x <= x1 && all; ++x)
                all = dark(image, x, y);
            found = all;
        }
        QVERIFY(x1 - x0 > 50);
        QVERIFY(found);
    }

    // Tables are cut between rows, a row taller than a page between its lines, and the heading rows start
    // every page the table goes on to; no row or line is printed twice, none is lost.
    void tablesAcrossPages_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QList<QStringList>>("pages"); // what each page starts with and ends with
        QTest::addRow("rows go whole under the heading")
            << filler(2) + ruledTable(true, QList<int>(14, 1)) + "\\pard Fine\\par"
            << QList<QStringList>{{"Riga 1", "Voce 7"}, {"Intestazione", "Fine"}};
        QTest::addRow("a row taller than a page is cut between its lines")
            << ruledTable(true, {1, 14, 1}) + "\\pard Fine\\par"
            << QList<QStringList>{{"Intestazione", "riga 2.8"}, {"Intestazione", "Fine"}};
        QTest::addRow("a heading left alone takes the table along")
            << filler(8) + ruledTable(true, {2, 1}) + "\\pard Fine\\par"
            << QList<QStringList>{{"Riga 1", "Riga 8"}, {"Intestazione", "Fine"}};
        QTest::addRow("a paragraph across pages")
            << filler(6) + "\\pard\\sl-240\\sa0\\sb0 Voce 1\\line riga 1.2\\line riga 1.3\\line riga 1.4\\line riga 1.5"
                           "\\line riga 1.6\\par\\pard Fine\\par"
            << QList<QStringList>{{"Riga 1", "riga 1.4"}, {"riga 1.5", "Fine"}};
        QTest::addRow("no heading, nothing repeated")
            << ruledTable(false, QList<int>(12, 1)) + "\\pard Fine\\par"
            << QList<QStringList>{{"Voce 1", "Voce 9"}, {"Voce 10", "Fine"}};
    }

    void tablesAcrossPages()
    {
        QFETCH(QByteArray, body);
        QFETCH(QList<QStringList>, pages);
        const RtfPagedLayout layout(RtfTextRenderer::render(rtf("", body)));
        const QStringList printed = printedPages(layout, dir.filePath(QStringLiteral("tables.pdf")));
        QCOMPARE(printed.size(), pages.size());
        QString all;
        for (qsizetype i = 0; i < printed.size(); ++i) {
            QStringList lines = printed[i].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            lines.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
            QVERIFY2(!lines.isEmpty(), qPrintable(QString::number(i)));
            QVERIFY2(lines.first().trimmed() == pages[i][0], qPrintable(printed[i]));
            QVERIFY2(lines.last().trimmed() == pages[i][1], qPrintable(printed[i]));
            all += printed[i];
        }
        // every line of the table once, in order, and the heading once a page
        const QRegularExpression entry(QStringLiteral(R"((Voce \d+|riga \d+\.\d+)\b)"));
        QStringList inBody, inPrint;
        for (auto it = entry.globalMatch(QString::fromLatin1(body)); it.hasNext();)
            inBody.append(it.next().captured(1));
        for (auto it = entry.globalMatch(all); it.hasNext();)
            inPrint.append(it.next().captured(1));
        QVERIFY2(inPrint == inBody, qPrintable(printed.join(QStringLiteral("=====\n"))));
        const bool heading = body.contains("\\trhdr");
        const qsizetype tablePages = std::count_if(printed.begin(), printed.end(), [](const QString& page) {
            return page.contains(QLatin1String("Voce ")) || page.contains(QLatin1String("riga "));
        });
        QCOMPARE(all.count(QStringLiteral("Intestazione")), heading ? tablePages : 0);
    }

    // What cannot fit on a page is laid out all the same: a line taller than the page stands alone on its
    // page (cut at the page's foot), and a header taller than the paper is cut to leave the body a quarter
    // of the page, instead of pushing the body off the paper.
    void tallerThanAPage_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("pages");
        QTest::addRow("a line taller than the page")
            << QByteArray() << filler(2) + "\\pard\\fs400 G\\par\\pard\\plain Dopo\\par" << 3;
        QByteArray tall;
        for (int i = 0; i < 40; ++i)
            tall += "Intestazione\\line ";
        QTest::addRow("a header taller than the paper")
            << "{\\header\\pard " + tall + "\\par}" << filler(3) << 2;
    }

    void tallerThanAPage()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, body);
        QFETCH(int, pages);
        const RtfPagedLayout layout(RtfTextRenderer::render(rtf(head, body)));
        QCOMPARE(layout.pageCount(), pages);
        const QStringList printed = printedPages(layout, dir.filePath(QStringLiteral("tall.pdf")));
        const QString all = printed.join(QString());
        for (const QString& text : {QStringLiteral("Riga 1"), QStringLiteral("Riga 2")})
            QVERIFY2(all.contains(text), qPrintable(all));
        if (body.contains("Dopo")) {
            // the tall line has its page to itself; what follows it goes on
            QVERIFY2(!printed[1].contains(QLatin1String("Riga")), qPrintable(printed[1]));
            QVERIFY2(printed[2].contains(QLatin1String("Dopo")), qPrintable(printed[2]));
        } else {
            QVERIFY2(all.contains(QLatin1String("Riga 3")), qPrintable(all));
        }
    }

    // The lines between cells are painted: where two cells meet, round the table, and at the top of a page
    // the table goes on to, above and below the repeated heading.
    void cellBordersOnEveryPage()
    {
        const RtfPagedLayout layout(RtfTextRenderer::render(rtf("", ruledTable(true, QList<int>(14, 1)))));
        QCOMPARE(layout.pageCount(), 2);
        QAbstractTextDocumentLayout* body = layout.body()->documentLayout();
        auto rowOf = [&](const char* text) { return body->blockBoundingRect(blockWith(*layout.body(), text)); };
        auto darkRow = [](const QImage& image, int y, int x0, int x1) {
            for (int dy = -1; dy <= 1; ++dy) {
                bool all = true;
                for (int x = x0; x <= x1 && all; ++x)
                    all = dark(image, x, y + dy);
                if (all)
                    return true;
            }
            return false;
        };
        const QImage first = paintedPage(layout, 0);
        const QImage second = paintedPage(layout, 1);
        const QRectF area = layout.bodyArea();
        const int x0 = qRound(area.left()) + 2;
        const int x1 = qRound(area.left() + 3000 / 15.0) - 2;
        int page = 0;
        // between the first two rows, and the foot of the last row on the first page
        const QPointF between = layout.bodyToPage(rowOf("Voce 2").topLeft(), &page);
        QCOMPARE(page, 0);
        QVERIFY(darkRow(first, qRound(between.y()) - 1, x0, x1) || darkRow(first, qRound(between.y()) - 2, x0, x1));
        // the second page: the heading at the body's top, ruled above and below, then the rows
        QVERIFY(darkRow(second, qRound(area.top()), x0, x1));
        // the first row of the second page
        QPointF next;
        for (int row = 2; page == 0 && row <= 14; ++row)
            next = layout.bodyToPage(rowOf(QByteArray("Voce " + QByteArray::number(row)).constData()).topLeft(), &page);
        QCOMPARE(page, 1);
        QVERIFY(next.y() > area.top() + 10);
        QVERIFY(darkRow(second, qRound(next.y()) - 1, x0, x1) || darkRow(second, qRound(next.y()) - 2, x0, x1));
        // the sides run down the page, the cell's inside stays white
        const int middle = qRound(next.y()) + 8;
        QVERIFY(dark(second, qRound(area.left()), middle) || dark(second, qRound(area.left()) - 1, middle) ||
                dark(second, qRound(area.left()) + 1, middle));
        QVERIFY(!dark(second, (x0 + x1) / 2 + 40, middle));
        // a click on the repeated heading finds the heading itself
        const QPointF heading = layout.pageToBody(1, QPointF(x0 + 10, area.top() + 5));
        QCOMPARE(layout.body()->findBlock(body->hitTest(heading, Qt::FuzzyHit)).text(), QStringLiteral("Intestazione"));
    }
};

QTEST_MAIN(TestRtfPagedLayout)
#include "TestRtfPagedLayout.moc"
