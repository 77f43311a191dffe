// The bridge between the RTF model and Qt text documents: what a rendering shows, and what an edited
// rendering writes back.
#include "richtext/RtfDocument.h"
#include "richtext/qt/RtfPagedLayout.h"
#include "richtext/qt/RtfTextFormat.h"
#include "richtext/qt/RtfTextRenderer.h"
#include "richtext/qt/RtfTextWriter.h"
#include "support/PngImage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>

using namespace richtext;
namespace F = RtfTextFormat;

namespace {

// The head every body is appended to. Fonts: 0 Times New Roman as the default, 1 Verdana, 2
// Wingdings with the symbol charset. Colours: index 0 automatic, 1 red, 2 blue, 3 a pale yellow.
// List override 1 is a bulleted list in font 2, override 2 a decimal list. The page is A4 portrait
// with margins in twips, and the section has the header "Intestazione" and a footer whose PAGE and
// NUMPAGES fields read "Pagina 1 di 1" until a paged layout fills them.
const QByteArray kHead =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0"
    "{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Verdana;}{\\f2\\fnil\\fcharset2 "
    "Wingdings;}}"
    "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;\\red250\\green249\\blue225;}"
    "{\\*\\listtable{\\list\\listtemplateid1\\listsimple{\\listlevel\\levelnfc23\\levelstartat1"
    "{\\leveltext\\'01l;}{\\levelnumbers;}\\f2\\fi-360\\li360}\\listid1}"
    "{\\list\\listtemplateid2\\listsimple{\\listlevel\\levelnfc0\\levelstartat1"
    "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li360}\\listid2}}"
    "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
    "{\\listoverride\\listid2\\listoverridecount0\\ls2}}\n"
    "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1417\\margb1134\n"
    "\\sectd\\pgwsxn11906\\pghsxn16838\\headery500\\footery400\n"
    "{\\header\\pard\\qc\\f1\\fs18 Intestazione\\par}\n"
    "{\\footer\\pard\\qr\\f1\\fs16 Pagina {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} di "
    "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}}\\par}\n";

QByteArray rtf(const QByteArray& body)
{
    // The closing brace ends the group opened by "{\rtf1" in kHead, so body must be balanced by
    // itself.
    return kHead + body + "}";
}

// Blocks of the root frame and of its tables, in document order.
QList<QTextBlock> blocks(const QTextDocument& document)
{
    QList<QTextBlock> out;
    // Qt's block iteration is flat, so the blocks of table cells come between the blocks before
    // and after their table.
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        out.append(b);
    return out;
}

// Returns the first block whose text contains text, or an invalid block when none does; a misspelt
// search then shows up as default formats failing the comparisons.
QTextBlock blockWith(const QTextDocument& document, const QString& text)
{
    for (const QTextBlock& b : blocks(document))
        if (b.text().contains(text))
            return b;
    return {};
}

QTextCharFormat formatOf(const QTextDocument& document, const QString& text)
{
    const QTextCursor found = document.find(text);
    // An empty format, which fails isValid(), tells the caller the text was not found.
    if (found.isNull())
        return {};
    QTextCursor c(found);
    // A cursor's charFormat() is that of the character before it, so the cursor is put one past
    // the match's start to read the first matched character rather than the one preceding the
    // match.
    c.setPosition(found.selectionStart() + 1);
    return c.charFormat();
}

QList<QTextTable*> tables(const QTextDocument& document)
{
    QList<QTextTable*> out;
    // Only direct children of the root frame are looked at, so a table nested inside a cell is not
    // returned.
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            out.append(table);
    return out;
}

QByteArray pngHex()
{
    // A 4 by 2 red PNG as hex digits, the form in which a \pict group carries its bytes.
    return pngImage(QSize(4, 2), Qt::red).toHex();
}

} // namespace

class TestRtfBridge : public QObject
{
    Q_OBJECT

private slots:
    void characterFormat_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("family");
        QTest::addColumn<qreal>("points");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("underline");
        QTest::addColumn<QColor>("color");
        // \plain resets to the default font 0 at the default 12 points.
        QTest::addRow("plain") << QByteArray("\\pard\\plain Parola\\par") << "Times New Roman" << 12.0
                               << false << false << false << QColor();
        // RTF sizes are half-points, so \fs28 gives 14 points; \cf1 picks red from the colour
        // table.
        QTest::addRow("all set") << QByteArray("\\pard\\plain\\f1\\fs28\\b\\i\\ul\\cf1 Parola\\par")
                                 << "Verdana" << 14.0 << true << true << true << QColor(255, 0, 0);
        // Bold and blue apply only to "altro" inside the braces; "Parola" after the group keeps
        // the Verdana at 10 points set before it.
        QTest::addRow("group ends the formatting")
            << QByteArray("\\pard\\plain\\f1\\fs20 {\\b\\cf2 altro} Parola\\par") << "Verdana" << 10.0
            << false << false << false << QColor();
        QTest::addRow("switched off") << QByteArray("\\pard\\plain\\b\\i\\ul x \\b0\\i0\\ulnone Parola\\par")
                                      << "Times New Roman" << 12.0 << false << false << false << QColor();
    }

    void characterFormat()
    {
        QFETCH(QByteArray, body);
        const RtfRendering r = RtfTextRenderer::render(rtf(body));
        const QTextCharFormat f = formatOf(*r.body, "Parola");
        QVERIFY(f.isValid());
        QFETCH(QString, family);
        QFETCH(qreal, points);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(bool, underline);
        QFETCH(QColor, color);
        QCOMPARE(f.fontFamilies().toStringList().value(0), family);
        QCOMPARE(f.fontPointSize(), points);
        // Bold counts as any weight at or above QFont::Bold, so a heavier weight also passes.
        QCOMPARE(f.fontWeight() >= QFont::Bold, bold);
        QCOMPARE(f.fontItalic(), italic);
        QCOMPARE(f.fontUnderline(), underline);
        // A format with no foreground property compares as an invalid QColor, matching the rows
        // that expect no colour.
        QCOMPARE(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : QColor(), color);
    }

    void paragraphFormat_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<qreal>("left");
        QTest::addColumn<qreal>("indent");
        QTest::addColumn<qreal>("above");
        QTest::addColumn<qreal>("below");
        // Expected values are layout units; in the justified row below, \li720 / 15 = 48, \fi-360
        // / 15 = -24, \sb120 / 15 = 8 and \sa60 / 15 = 4.
        QTest::addRow("defaults") << QByteArray("\\pard Testo\\par") << int(Qt::AlignLeft) << 0.0 << 0.0
                                  << 0.0 << 0.0;
        // 15 twips to a layout unit
        QTest::addRow("justified, indented, spaced")
            << QByteArray("\\pard\\qj\\li720\\fi-360\\sb120\\sa60 Testo\\par") << int(Qt::AlignJustify)
            << 48.0 << -24.0 << 8.0 << 4.0;
        QTest::addRow("centred") << QByteArray("\\pard\\qc Testo\\par") << int(Qt::AlignHCenter) << 0.0 << 0.0
                                 << 0.0 << 0.0;
        // RTF adds the space after of the paragraph before to the space before
        QTest::addRow("spaces add up") << QByteArray("\\pard\\sa120 x\\par\\pard\\sb60 Testo\\par")
                                       << int(Qt::AlignLeft) << 0.0 << 0.0 << 12.0 << 0.0;
        // In the row above, \sa120 (8 units) of "x" plus \sb60 (4) of "Testo" give its 12 units
        // above, while its own space below stays 0. Here \pard before "Testo" drops the right
        // alignment and indent of the paragraph before.
        QTest::addRow("pard resets") << QByteArray("\\pard\\qr\\li300 x\\par\\pard Testo\\par")
                                     << int(Qt::AlignLeft) << 0.0 << 0.0 << 0.0 << 0.0;
    }

    void paragraphFormat()
    {
        QFETCH(QByteArray, body);
        const RtfRendering r = RtfTextRenderer::render(rtf(body));
        // All five values are read from the block that holds "Testo", the last paragraph in every
        // row.
        const QTextBlockFormat f = blockWith(*r.body, "Testo").blockFormat();
        QFETCH(int, alignment);
        QFETCH(qreal, left);
        QFETCH(qreal, indent);
        QFETCH(qreal, above);
        QFETCH(qreal, below);
        // Only the horizontal bits are compared, since the alignment may also carry vertical
        // flags.
        QCOMPARE(int(f.alignment() & Qt::AlignHorizontal_Mask), alignment);
        QCOMPARE(f.leftMargin(), left);
        QCOMPARE(f.textIndent(), indent);
        QCOMPARE(f.topMargin(), above);
        QCOMPARE(f.bottomMargin(), below);
    }

    void headingRuleBelow()
    {
        const RtfRendering r =
            RtfTextRenderer::render(rtf("\\pard\\sa40\\brdrb\\brdrs\\brdrw30\\brsp15\\brdrcf2 Titolo\\par"));
        const QTextBlockFormat f = blockWith(*r.body, "Titolo").blockFormat();
        // \brdrw30 / 15 gives a rule 2 units thick and \brsp15 / 15 a gap of 1; \brdrcf2 colours
        // it blue. All three are kept as custom block properties, not as Qt borders.
        QCOMPARE(f.doubleProperty(F::BottomRuleWidth), 2.0);
        QCOMPARE(f.colorProperty(F::BottomRuleColor), QColor(0, 0, 255));
        QCOMPARE(f.doubleProperty(F::BottomRuleSpace), 1.0);
    }

    // Wingdings "l" is the bullet of the lists the model makes: it must come out as a bullet, in a list
    // and in the text.
    void bulletsAreBullets()
    {
        const RtfRendering r =
            RtfTextRenderer::render(rtf("\\pard\\ls1\\fi-360\\li360{\\listtext\\f2 l\\tab}Primo\\par"
                                        "{\\listtext\\f2 l\\tab}Secondo\\par"
                                        "\\pard\\ls2{\\listtext 1.\\tab}Uno\\par{\\listtext 2.\\tab}Due\\par"
                                        "\\pard Segno {\\f2 l} qui\\par"));
        const QTextBlock first = blockWith(*r.body, "Primo");
        // The "l\tab" in \listtext is not in the block text: the list item's own bullet replaces
        // it.
        QVERIFY(first.textList());
        QCOMPARE(first.text(), "Primo");
        QCOMPARE(first.textList()->format().style(), QTextListFormat::ListDisc);
        QCOMPARE(first.textList(), blockWith(*r.body, "Secondo").textList());
        // \li360 / 15 is the 24-unit indent of the list.
        QCOMPARE(first.blockFormat().leftMargin(), 24.0);
        const QTextBlock numbered = blockWith(*r.body, "Due");
        QCOMPARE(numbered.textList()->format().style(), QTextListFormat::ListDecimal);
        // The item text comes from the block's place in the list: "Due" is the second item of the
        // decimal list.
        QCOMPARE(numbered.textList()->itemText(numbered), "2.");
        // Outside a list the Wingdings letter becomes U+25CF, a black circle, so it reads the same
        // in any font.
        QCOMPARE(blockWith(*r.body, "Segno").text(), QString("Segno ") + QChar(0x25CF) + " qui");

        // a section break right after an item ends an empty paragraph in the list's state: no empty item
        const RtfRendering broken = RtfTextRenderer::render(
            rtf("\\pard\\ls1\\fi-360\\li360{\\listtext\\f2 l\\tab}Ultimo\\par\\sect\\sectd\\pard Dopo\\par"));
        QVERIFY(blockWith(*broken.body, "Ultimo").textList());
        QVERIFY(!blockWith(*broken.body, "Dopo").previous().textList());
        QCOMPARE(blockWith(*broken.body, "Dopo").previous().text(), QString());

        // and the shipped template, as any word processor reads it, has no empty item anywhere
        QFile file(QStringLiteral(TUTELIO_SOURCE_DIR "/resources/dps/dps_template.rtf"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString before;
        for (const RtfParagraph& p : RtfDocument::fromRtf(file.readAll()).paragraphs()) {
            // A list paragraph holding only whitespace fails, and the message names the text of
            // the paragraph before it to locate it in the template.
            QVERIFY2(!p.inList || !p.text.trimmed().isEmpty(), qPrintable("empty item after: " + before));
            before = p.text;
        }

        // a symbol font as the default font: symbols from the first letter, and text in a text font after a
        // round trip
        QByteArray symbolFirst = rtf("l\\par");
        // Switching \deff0 to \deff2 makes Wingdings the default font, so the bare "l" is a symbol
        // with no font change before it.
        symbolFirst.replace("\\deff0", "\\deff2");
        const RtfDocument original = RtfDocument::fromRtf(symbolFirst);
        const RtfRendering symbols = RtfTextRenderer::render(original);
        QCOMPARE(symbols.body->toPlainText(), QString(QChar(0x25CF)));
        // Written back against the original and read again, the circle must render the same.
        const RtfDocument back = RtfDocument::fromRtf(RtfTextWriter::write(*symbols.body, original));
        QCOMPARE(RtfTextRenderer::render(back).body->toPlainText(), QString(QChar(0x25CF)));
    }

    void table()
    {
        const RtfRendering r = RtfTextRenderer::render(rtf(
            "\\pard Prima\\par"
            "\\trowd\\trgaph60\\trhdr\\clvertalc\\clbrdrt\\brdrs\\brdrw15\\clbrdrb\\brdrs\\brdrw30\\brdrcf1"
            "\\clcbpat3\\cellx1500\\clbrdrl\\brdrs\\cellx4500"
            "\\pard\\intbl Nome\\cell\\qc Ruolo\\cell\\row"
            "\\trowd\\trgaph60\\cellx1500\\cellx4500"
            "\\pard\\intbl Anna\\par riga 2\\cell Titolare\\cell\\row"
            "\\pard Dopo\\par"));
        // One table: "Prima" and "Dopo" stay outside it.
        const QList<QTextTable*> found = tables(*r.body);
        QCOMPARE(found.size(), 1);
        QTextTable* t = found.first();
        QCOMPARE(t->rows(), 2);
        QCOMPARE(t->columns(), 2);
        // \trhdr on the first row alone makes one header row.
        QCOMPARE(t->format().headerRowCount(), 1);
        const QList<QTextLength> widths = t->format().columnWidthConstraints();
        // Widths come from \cellx: the first cell ends at 1500 twips, 100 units, and the second
        // spans 4500 - 1500 = 3000 twips, 200 units.
        QCOMPARE(widths.value(0).rawValue(), 100.0);
        QCOMPARE(widths.value(1).rawValue(), 200.0);
        const QTextTableCellFormat head = t->cellAt(0, 0).format().toTableCellFormat();
        QCOMPARE(head.verticalAlignment(), QTextCharFormat::AlignMiddle);
        // \brdrw15 gives a top border of 1 unit and \brdrw30 a bottom one of 2, \brdrcf1 makes the
        // bottom red, \clcbpat3 shades with colour 3, and \trgaph60 / 15 gives 4 units of padding.
        QCOMPARE(head.topBorder(), 1.0);
        QCOMPARE(head.bottomBorder(), 2.0);
        QCOMPARE(head.bottomBorderBrush().color(), QColor(255, 0, 0));
        // The first cell has no \clbrdrl, so no left border; the second cell's \clbrdrl gives it
        // one.
        QCOMPARE(head.leftBorderStyle(), QTextFrameFormat::BorderStyle_None);
        QCOMPARE(head.background().color(), QColor(250, 249, 225));
        QCOMPARE(head.leftPadding(), 4.0);
        const QTextTableCellFormat second = t->cellAt(0, 1).format().toTableCellFormat();
        QVERIFY(second.leftBorder() > 0);
        // The shading belongs to the first cell alone.
        QVERIFY(!second.hasProperty(QTextFormat::BackgroundBrush));
        QTextCursor cell = t->cellAt(1, 0).firstCursorPosition();
        cell.setPosition(t->cellAt(1, 0).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        // The \par inside the cell splits it into two blocks, which the selection joins with a
        // newline.
        QCOMPARE(cell.selection().toPlainText(), "Anna\nriga 2");
        QCOMPARE(t->cellAt(0, 1).firstCursorPosition().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignHCenter);
        // The body's last line is "Dopo", so no extra paragraph is left between the table and it.
        QCOMPARE(r.body->toPlainText().section('\n', -1), "Dopo");
    }

    void breaks_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("breaksBefore");
        // \page, \pagebb and a section with \sbkpage put a page break before "Due"; \sbknone and a
        // plain paragraph end do not.
        QTest::addRow("page") << QByteArray("\\pard Uno\\par\\page\\pard Due\\par") << true;
        QTest::addRow("page break before") << QByteArray("\\pard Uno\\par\\pard\\pagebb Due\\par") << true;
        QTest::addRow("new section on a new page")
            << QByteArray("\\pard Uno\\sect\\sectd\\sbkpage\\pard Due\\par") << true;
        QTest::addRow("continuous section")
            << QByteArray("\\pard Uno\\sect\\sectd\\sbknone\\pard Due\\par") << false;
        QTest::addRow("paragraph") << QByteArray("\\pard Uno\\par\\pard Due\\par") << false;
    }

    void breaks()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, breaksBefore);
        RtfPagedLayout layout(RtfTextRenderer::render(rtf(body)));
        const QTextBlock due = blockWith(*layout.body(), "Due");
        // The break is a PageBreak_AlwaysBefore flag on the block of "Due", and the paged layout
        // follows it: two pages when set, one otherwise.
        QCOMPARE(bool(due.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore),
                 breaksBefore);
        QCOMPARE(layout.pageCount(), breaksBefore ? 2 : 1);
    }

    void pictures()
    {
        // The \shppict picture is used and the \nonshppict alternative ignored; \picwgoal1500 and
        // \pichgoal750 twips give 100 by 50 units, whatever the 4 by 2 pixel size.
        const RtfRendering r = RtfTextRenderer::render(
            rtf("\\pard Foto {\\*\\shppict{\\pict\\pngblip\\picw4\\pich2\\picwgoal1500\\pichgoal750 " +
                pngHex() + "}}{\\nonshppict{\\pict\\wmetafile8 0000}}\\par"));
        QTextCursor c(r.body.get());
        // "Foto " is five characters, so after the sixth the cursor is past the picture's object
        // character, and charFormat() reads the picture's format.
        c.setPosition(blockWith(*r.body, "Foto").position() + 6);
        const QTextCharFormat f = c.charFormat();
        QVERIFY(f.isImageFormat());
        QCOMPARE(f.toImageFormat().width(), 100.0);
        QCOMPARE(f.toImageFormat().height(), 50.0);
        // The picture is held as a document resource under the format's name, the decoded 4 by 2
        // PNG.
        const QImage image =
            r.body->resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name())).value<QImage>();
        QCOMPARE(image.size(), QSize(4, 2));
        QCOMPARE(blockWith(*r.body, "Foto").text(), QString("Foto ") + QChar::ObjectReplacementCharacter);
    }

    void fieldsAndBookmarks()
    {
        const RtfRendering r = RtfTextRenderer::render(
            rtf("\\pard Ditta: {\\field{\\*\\fldinst { MERGEFIELD ragsoc }}{\\fldrslt {\\b Rossi S.r.l.}}}"
                "{\\*\\bkmkstart misure}{\\*\\bkmkend misure}\\par"));
        const QTextCharFormat field = formatOf(*r.body, "Rossi");
        // The field instruction is kept on the result's characters, stripped of the spaces around
        // it in the source, and the result keeps its own bold.
        QCOMPARE(field.stringProperty(F::FieldInstruction), "MERGEFIELD ragsoc");
        QVERIFY(field.fontWeight() >= QFont::Bold);
        const QTextBlock block = blockWith(*r.body, "Ditta");
        QList<QTextCharFormat> markers;
        // Start and end of the bookmark each become an object fragment in the block; the start
        // also carries the name as an anchor.
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().objectType() == F::BookmarkObject)
                markers.append(it.fragment().charFormat());
        QCOMPARE(markers.size(), 2);
        QCOMPARE(markers[0].stringProperty(F::BookmarkName), "misure");
        QVERIFY(markers[0].boolProperty(F::BookmarkStart));
        QCOMPARE(markers[0].anchorNames(), QStringList("misure"));
        QVERIFY(!markers[1].boolProperty(F::BookmarkStart));
    }

    void pageSetupAndHeaderFooter()
    {
        const RtfRendering r = RtfTextRenderer::render(rtf("\\pard Testo\\par"));
        // Page values stay in twips as read: A4's 11906 by 16838, the top margin, and the header
        // and footer distances from \sectd.
        QCOMPARE(r.page.paperWidth, 11906);
        QCOMPARE(r.page.paperHeight, 16838);
        QCOMPARE(r.page.marginTop, 1417);
        QCOMPARE(r.page.headerY, 500);
        QCOMPARE(r.page.footerY, 400);
        QCOMPARE(r.header->toPlainText(), "Intestazione");
        // The footer's fields show their stored results until a paged layout paints a page.
        QCOMPARE(r.footer->toPlainText(), "Pagina 1 di 1");
        QVERIFY(!r.body->toPlainText().contains("Intestazione"));
    }

    // The footer shows each page's own number and the count, page after page.
    void pageNumbersOnEveryPage()
    {
        RtfPagedLayout layout(RtfTextRenderer::render(rtf("\\pard Uno\\page Due\\page Tre\\par")));
        QCOMPARE(layout.pageCount(), 3);
        QImage page(layout.pageSize().toSize(), QImage::Format_RGB32);
        // Pages are painted out of order, so the footer must be filled from the page being
        // painted, not counted on from the previous call; after each paintPage, footer() holds
        // that page's text.
        for (int i : {2, 0, 1}) {
            QPainter painter(&page);
            layout.paintPage(painter, i, 1.0);
            QCOMPARE(layout.footer()->toPlainText(), QString("Pagina %1 di 3").arg(i + 1));
        }
    }

    // Where body text lands on the pages: what a page view hit-tests and draws the caret with.
    void bodyOnPages()
    {
        RtfPagedLayout layout(RtfTextRenderer::render(rtf("\\pard Uno\\page Due\\par")));
        const QRectF area = layout.bodyArea();
        // The left margin of 1134 twips is 75.6 units, the top margin of 1417 twips about 94.47.
        QCOMPARE(area.left(), 1134 / 15.0);
        QCOMPARE(area.top(), 1417 / 15.0); // the one-line header ends above the top margin
        const QTextBlock block = blockWith(*layout.body(), "Due");
        const QTextLine line = block.layout()->lineAt(0);
        const QRectF due(block.layout()->position() + line.position(), line.rect().size());
        // After the \page, the first line of "Due" lies on the second page, index 1.
        QCOMPARE(layout.pageOfBody(due.top()), 1);
        int page = -1;
        // bodyToPage reports the page through the pointer and gives a point on it; a page's first
        // body line lands on the top-left of the body area, and pageToBody maps it back exactly.
        const QPointF onPage = layout.bodyToPage(due.topLeft(), &page);
        QCOMPARE(page, 1);
        QCOMPARE(onPage, area.topLeft());
        QCOMPARE(layout.pageToBody(page, onPage), due.topLeft());
        // A position far past the end is clamped to the last page.
        QCOMPARE(layout.pageOfBody(1e9), 1);

        // a header taller than the top margin pushes the body down rather than being overprinted
        RtfPagedLayout tall(
            RtfTextRenderer::render(kHead.left(kHead.indexOf("{\\header")) +
                                    "{\\header\\pard\\fs72 A\\par B\\par C\\par}\\pard Testo\\par}"));
        QVERIFY(tall.bodyArea().top() > 1417 / 15.0);
        // The body then starts at the header distance, 500 / 15 or about 33.3 units, plus the
        // height of the header's three lines at 36 points.
        QCOMPARE(tall.bodyArea().top(), 500 / 15.0 + tall.header()->size().height());
    }

    // A heading that would end a page alone goes with its paragraph to the next page; the page break that
    // does it is the layout's, never written.
    void keepWithNext_data()
    {
        QTest::addColumn<QByteArray>("headingWords");
        QTest::addColumn<int>("headingPage");
        QTest::addRow("kept with the next") << QByteArray("\\keepn") << 1;
        QTest::addRow("free") << QByteArray() << 0;
    }

    void keepWithNext()
    {
        QFETCH(QByteArray, headingWords);
        QFETCH(int, headingPage);
        // 23 lines of 40 units fill 920 of the page's 952; the heading's 20 still fit, the paragraph does not
        QByteArray body;
        for (int i = 0; i < 23; ++i)
            body += "\\pard\\sl-600 Riga\\par";
        // \sl-600 is an exact line height of 600 twips, 40 units, and \sl-300 gives the heading
        // 20.
        body += "\\pard\\sl-300" + headingWords + " Titolo\\par\\pard\\sl-600 Paragrafo\\par";
        const RtfDocument original = RtfDocument::fromRtf(rtf(body));
        RtfPagedLayout layout(RtfTextRenderer::render(original));
        // A block's page is found from its first line: the block's bounding top plus that line's
        // offset, in body coordinates.
        auto pageOf = [&](const char* text) {
            const QTextBlock block = blockWith(*layout.body(), text);
            return layout.pageOfBody(layout.body()->documentLayout()->blockBoundingRect(block).top() +
                                     block.layout()->lineAt(0).y());
        };
        // The paragraph never fits on the first page; with \keepn the heading follows it to page
        // 1, without it the heading stays at the foot of page 0.
        QCOMPARE(pageOf("Paragrafo"), 1);
        QCOMPARE(pageOf("Titolo"), headingPage);
        QCOMPARE(layout.pageCount(), 2);
        const QByteArray written = RtfTextWriter::write(*layout.body(), original);
        // The move is the layout's own, so no \pagebb is written, and \keepn appears only when the
        // source had it.
        QVERIFY(!written.contains("\\pagebb"));
        QCOMPARE(written.contains("\\keepn"), !headingWords.isEmpty());
        // once the text before it shrinks, the heading goes back
        QTextCursor cursor(layout.body());
        // Selecting from the start across two block boundaries and deleting leaves 21 "Riga"
        // lines: 840 units, plus the heading's 20 and the paragraph's 40, make 900, within 952.
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, 2);
        cursor.removeSelectedText();
        // The layout is computed again after the edit before pages are asked for.
        layout.relayout();
        QCOMPARE(pageOf("Titolo"), 0);
    }

    // A table whose rows but the last keep with the next (two signatures side by side, their lines and
    // names below) stays whole: with the keep-with-next paragraph before it, it goes to the next page rather
    // than part its rows there. Without the marks the rows part as they fall. The marks are written back.
    void keptTableMovesWithItsHeading_data()
    {
        QTest::addColumn<QByteArray>("rowWords");
        QTest::addColumn<QList<int>>("rowPages");
        QTest::addRow("kept") << QByteArray("\\keepn") << QList<int>{1, 1, 1};
        QTest::addRow("free") << QByteArray() << QList<int>{0, 1, 1};
    }

    void keptTableMovesWithItsHeading()
    {
        QFETCH(QByteArray, rowWords);
        QFETCH(QList<int>, rowPages);
        // 22 lines of 40 units and the heading's 20 fill 900 of the page's 952: the first row (40) still
        // fits, the second does not
        QByteArray body;
        for (int i = 0; i < 22; ++i)
            body += "\\pard\\sl-600 Riga\\par";
        // The heading always has \keepn; rowWords adds it to each paragraph of the first two rows,
        // never to "Nome", the last row.
        body += "\\pard\\sl-300\\keepn Titolo\\par";
        for (const char* row : {"Intestazione", "Linea", "Nome"}) {
            const QByteArray words = QByteArray(row) == "Nome" ? QByteArray() : rowWords;
            // Each row has two cells, ending at 4000 and 8000 twips, each holding one 40-unit line
            // named after the row and the cell, such as "Linea B".
            body += "\\trowd\\cellx4000\\cellx8000\\pard\\intbl\\sl-600" + words + " " + row +
                    " A\\cell"
                    "\\pard\\intbl\\sl-600" +
                    words + " " + row + " B\\cell\\row";
        }
        body += "\\pard Dopo\\par";
        const RtfDocument original = RtfDocument::fromRtf(rtf(body));
        RtfPagedLayout layout(RtfTextRenderer::render(original));
        auto pageOf = [&](const char* text) {
            const QTextBlock block = blockWith(*layout.body(), QString::fromLatin1(text));
            return layout.pageOfBody(layout.body()->documentLayout()->blockBoundingRect(block).top() +
                                     block.layout()->lineAt(0).y());
        };
        // Kept, the three rows and the heading all move to page 1; free, the first row stays on
        // page 0 and the next ones fall on page 1. In both cases the heading goes with the first
        // row.
        QCOMPARE(QList<int>({pageOf("Intestazione A"), pageOf("Linea B"), pageOf("Nome A")}), rowPages);
        QCOMPARE(pageOf("Titolo"), rowPages.front());
        const QByteArray written = RtfTextWriter::write(*layout.body(), original);
        QVERIFY(!written.contains("\\pagebb"));
        // One \keepn for the heading plus, when kept, one for each of the four cells of the first
        // two rows.
        QCOMPARE(written.count("\\keepn"), 1 + (rowWords.isEmpty() ? 0 : 4));
    }

    // The space before a cell's first paragraph and after its last is kept, as word processors keep it
    // (Qt drops it by itself): the room to sign above a line in a table of signatures. Written back as it
    // was.
    void cellParagraphSpacing()
    {
        const RtfDocument original = RtfDocument::fromRtf(rtf(
            "\\trowd\\cellx4000\\cellx8000\\pard\\intbl\\sb480 Spaziata\\cell\\pard\\intbl Stretta\\cell\\row"
            "\\trowd\\cellx4000\\cellx8000\\pard\\intbl\\sa300 Prima\\cell\\pard\\intbl Seconda\\cell\\row"
            "\\trowd\\cellx4000\\cellx8000\\pard\\intbl Sotto\\cell\\pard\\intbl Sotto "
            "B\\cell\\row\\pard\\par"));
        RtfPagedLayout layout(RtfTextRenderer::render(original));
        const auto top = [&](const char* text) {
            return layout.body()->documentLayout()->blockBoundingRect(blockWith(*layout.body(), text)).top();
        };
        // \sb480 / 15 is 32 units, so "Spaziata" starts 32 below "Stretta" in the same row.
        QCOMPARE(top("Spaziata") - top("Stretta"), 480 / 15.0);
        // the row below starts after the space under "Prima"
        QVERIFY(top("Sotto") - top("Prima") >= 300 / 15.0 + 10);
        // Cells of one row start level whatever the spacing in the rows above.
        QCOMPARE(top("Sotto B"), top("Sotto"));
        const QByteArray written = RtfTextWriter::write(*layout.body(), original);
        // The written RTF keeps both values as read, not as laid-out positions.
        QVERIFY(written.contains("\\sb480"));
        QVERIFY(written.contains("\\sa300"));
    }

    // Render, write back, read with the model: what the composition and the window rely on is kept.
    void roundTrip()
    {
        // The source covers a field with a bold result, an empty bookmark, a bulleted list, a
        // heading with a bottom rule, a second bookmark, a two-row table with a header and
        // borders, a continuous section with its own page width, spacing that adds up, and a page
        // break before.
        const QByteArray source = rtf(
            "\\pard\\plain\\s2\\qj\\f1\\fs22 Ditta: {\\field{\\*\\fldinst { MERGEFIELD ragsoc }}{\\fldrslt "
            "{\\b ragsoc}}} fine.\\par"
            "\\pard\\plain\\s2 {\\*\\bkmkstart misure1}{\\*\\bkmkend misure1}\\par"
            "\\pard\\ls1\\fi-360\\li360{\\listtext\\f2 l\\tab}Primo\\par{\\listtext\\f2 l\\tab}Secondo\\par"
            "\\pard\\plain\\brdrb\\brdrs\\brdrw10\\brsp20\\brdrcf2\\b Titolo\\par"
            "\\pard {\\*\\bkmkstart tabella1}{\\*\\bkmkend tabella1}\\par"
            "\\trowd\\trgaph108\\trhdr\\clbrdrt\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clcbpat3\\cellx3000"
            "\\clbrdrt\\brdrs\\brdrw10\\cellx6000\\pard\\intbl A\\cell B\\cell\\row"
            "\\trowd\\trgaph108\\cellx3000\\cellx6000\\pard\\intbl C\\cell D\\cell\\row"
            "\\pard Nuova sezione\\sect\\sectd\\sbknone\\pgwsxn11906\\pard Seconda\\par"
            "\\pard\\sa120 Spazio\\par\\pard\\sb60 Dopo lo spazio\\par"
            "\\pard\\pagebb Ultima\\par");
        const RtfDocument original = RtfDocument::fromRtf(source);
        const RtfRendering r = RtfTextRenderer::render(original);
        const QByteArray written = RtfTextWriter::write(*r.body, original);
        // The written RTF is read back with the model, so every check below is on what was
        // written, not on the rendering.
        const RtfDocument back = RtfDocument::fromRtf(written);

        QCOMPARE(back.mergeFields().size(), 1);
        QCOMPARE(back.mergeFields().first().name(), "ragsoc");
        QCOMPARE(back.mergeFields().first().result(), "ragsoc");
        QVERIFY(back.mergeFields().first().format().bold);
        QStringList names;
        for (const RtfBookmark& b : back.bookmarks())
            names << b.name();
        QCOMPARE(names, QStringList({"misure1", "tabella1"}));
        // findBookmark gives the bookmark's content, empty here since its start and end are
        // adjacent.
        QVERIFY(back.findBookmark(u"misure1").isEmpty());

        QList<RtfParagraph> listed;
        for (const RtfParagraph& p : back.paragraphs())
            if (p.inList)
                listed.append(p);
        QCOMPARE(listed.size(), 2);
        // The list keeps override 1, the bulleted list of the head.
        QCOMPARE(listed[0].listOverride, 1);
        QCOMPARE(listed[1].text, "Secondo");

        QCOMPARE(back.tables().size(), 1);
        const RtfTable table = back.tables().first();
        QCOMPARE(table.rows.size(), 2);
        QVERIFY(table.rows[0].isHeader);
        QCOMPARE(table.rows[1].cells[1].text, "D");
        // Cell geometry comes through: right edge at 3000 twips, a top border but no left one, and
        // shading from colour 3, whose blue is 225.
        QCOMPARE(table.rows[0].cells[0].right, 3000);
        QVERIFY(table.rows[0].cells[0].top.isSet());
        QVERIFY(!table.rows[0].cells[0].leftBorder.isSet());
        QVERIFY(table.rows[0].cells[0].shading.has_value());
        QCOMPARE(table.rows[0].cells[0].shading->blue, 225);

        // the document's head (tables, page, header and footer) comes through byte for byte
        // spacing is written as read, not as laid out
        QVERIFY(written.contains("\\sb60"));
        // 180 twips would be \sa120 plus \sb60, the spacing as the layout adds it; only the 60
        // read from the source may be written.
        QVERIFY(!written.contains("\\sb180"));
        // head is all before the first body paragraph; trimmed() drops the newline that ends kHead
        // so the comparison does not hang on it.
        const QByteArray head = source.left(source.indexOf("\\pard\\plain\\s2\\qj"));
        QVERIFY(written.startsWith(head.trimmed()));

        // and a second rendering shows the same text, breaks and page setup
        const RtfRendering again = RtfTextRenderer::render(back);
        QCOMPARE(again.body->toPlainText(), r.body->toPlainText());
        // The two page setups must be equal field for field.
        QCOMPARE(again.page, r.page);
        QCOMPARE(again.footer->toPlainText(), r.footer->toPlainText());
        for (const char* text : {"Seconda", "Ultima", "Titolo"}) {
            const QTextBlockFormat before = blockWith(*r.body, text).blockFormat();
            const QTextBlockFormat after = blockWith(*again.body, text).blockFormat();
            QCOMPARE(after.pageBreakPolicy(), before.pageBreakPolicy());
            QCOMPARE(after.hasProperty(F::BottomRuleWidth), before.hasProperty(F::BottomRuleWidth));
        }
        // The continuous section's definition stays verbatim on its first block, "Seconda", with
        // the \pgwsxn11906 from the source.
        QCOMPARE(blockWith(*again.body, "Seconda").blockFormat().stringProperty(F::SectionDefinition),
                 "\\sectd\\sbknone\\pgwsxn11906");
    }

    // Qt keeps a block after a table that ends the document: it is written only when the document had an
    // empty paragraph there, so neither form gains or loses a paragraph.
    void tableAtTheEnd_data()
    {
        QTest::addColumn<QByteArray>("after");
        QTest::addRow("nothing after the table") << QByteArray();
        // With no paragraph, one formatted empty paragraph or two empty ones after the table, the
        // written document must keep the source's paragraph count.
        QTest::addRow("an empty paragraph after it") << QByteArray("\\pard\\plain\\s2\\qj\\sb60\\par\n");
        QTest::addRow("two empty paragraphs") << QByteArray("\\pard\\par\\pard\\par");
    }

    void tableAtTheEnd()
    {
        QFETCH(QByteArray, after);
        const RtfDocument original = RtfDocument::fromRtf(
            rtf("\\pard Prima\\par\\trowd\\cellx3000\\cellx6000\\pard\\intbl A\\cell B\\cell\\row\n" + after));
        const RtfRendering r = RtfTextRenderer::render(original);
        // typing into the table makes the writer write the body again rather than give the source back
        QTextCursor cursor = tables(*r.body).first()->cellAt(0, 0).firstCursorPosition();
        // Typing goes at the start of the first cell, before "A".
        cursor.insertText(QStringLiteral("x"));
        const RtfDocument back = RtfDocument::fromRtf(RtfTextWriter::write(*r.body, original));
        QCOMPARE(back.paragraphs().size(), original.paragraphs().size());
        // The body's only capital A is the cell's, so the expected text is the source's with "x"
        // put before it.
        QCOMPARE(back.plainText(), QString(original.plainText()).replace(QStringLiteral("A"), QStringLiteral("xA")));
    }

    // A section that starts with a table: its break and its definition stay with the table, on paper and
    // when an edited document is written back.
    void sectionStartingWithATable_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("lastFooter");
        // \pgnrestart\pgnstarts5 numbers the second page 5 while NUMPAGES still counts two pages,
        // hence "Pagina 5 di 2".
        QTest::addRow("new page, numbered from 5")
            << QByteArray("\\pard Prima\\sect\\sectd\\sbkpage\\pgnrestart\\pgnstarts5"
                          "\\trowd\\cellx3000\\pard\\intbl A\\cell\\row\\pard Dopo\\par")
            << 2 << "Pagina 5 di 2";
        QTest::addRow("continuous")
            << QByteArray("\\pard Prima\\sect\\sectd\\sbknone\\trowd\\cellx3000\\pard\\intbl A\\cell\\row"
                          "\\pard Dopo\\par")
            << 1 << "Pagina 1 di 1";
        // A \sect before any text makes an empty first section on a page of its own; the table's
        // section follows on page 2, and its paragraph holds a PAGE field with no stored result.
        QTest::addRow("nothing before the break")
            << QByteArray("\\sect\\trowd\\cellx3000\\pard\\intbl A\\cell\\row{\\field{\\*\\fldinst PAGE}}\\par")
            << 2 << "Pagina 2 di 2";
    }

    void sectionStartingWithATable()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, pages);
        QFETCH(QString, lastFooter);
        // Painting the last page fills the footer's fields for that page, and the footer's text is
        // then returned.
        auto lastPageFooter = [](const RtfPagedLayout& layout) {
            QImage page(layout.pageSize().toSize(), QImage::Format_RGB32);
            QPainter painter(&page);
            layout.paintPage(painter, layout.pageCount() - 1, 1.0);
            return layout.footer()->toPlainText();
        };
        const RtfDocument original = RtfDocument::fromRtf(rtf(body));
        RtfPagedLayout layout(RtfTextRenderer::render(original));
        QCOMPARE(layout.pageCount(), pages);
        QCOMPARE(lastPageFooter(layout), lastFooter);
        // typing into the table makes the writer write the body again rather than give the source back
        QTextCursor cursor = tables(*layout.body()).first()->cellAt(0, 0).firstCursorPosition();
        cursor.insertText(QStringLiteral("x"));
        const RtfDocument back = RtfDocument::fromRtf(RtfTextWriter::write(*layout.body(), original));
        // The edited write-back must render into as many sections as the source, then match its
        // page count, last footer and text.
        QCOMPARE(RtfTextRenderer::render(back).sections.size(), RtfTextRenderer::render(original).sections.size());
        const RtfPagedLayout again(RtfTextRenderer::render(back));
        QCOMPARE(again.pageCount(), pages);
        QCOMPARE(lastPageFooter(again), lastFooter);
        QCOMPARE(again.body()->toPlainText(), layout.body()->toPlainText());
    }

    // Headers and footers that stand in the body (a later section's, after its \\sect; or, against the
    // rules but read all the same, one in the middle of the text) survive an edited document's writing back.
    void headersInTheBody_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("footer");
        // A header and footer defined after the second section's \sect belong to section 1.
        QTest::addRow("second section's own")
            << QByteArray("\\pard Uno\\sect\\sectd\\sbkpage{\\header\\pard Seconda intestazione\\par}"
                          "{\\footer\\pard Secondo piede\\par}\\pard Due\\par")
            << 1 << "Seconda intestazione" << "Secondo piede";
        // \footerf amid the first section's text becomes its first-page footer, leaving the head's
        // header and footer in place.
        QTest::addRow("first section's, amid the text")
            << QByteArray("\\pard Uno\\par{\\footerf\\pard Piede tardivo\\par}\\pard Due\\par") << 0
            << "Intestazione" << "Pagina 1 di 1";
        // A header amid the second section's text replaces the header that section would otherwise
        // have.
        QTest::addRow("second section's, amid its text")
            << QByteArray("\\pard Uno\\sect\\sectd\\pard Due\\par{\\header\\pard Tardiva\\par}\\pard Tre\\par")
            << 1 << "Tardiva" << "Pagina 1 di 1";
    }

    void headersInTheBody()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, section);
        QFETCH(QString, header);
        QFETCH(QString, footer);
        const RtfDocument original = RtfDocument::fromRtf(rtf(body));
        const RtfRendering r = RtfTextRenderer::render(original);
        // Inserting "x" at the start edits the document, so the writer writes the body out instead
        // of giving the source back.
        QTextCursor(r.body.get()).insertText(QStringLiteral("x"));
        const RtfDocument back = RtfDocument::fromRtf(RtfTextWriter::write(*r.body, original));
        const RtfRendering again = RtfTextRenderer::render(back);
        // The checks run both on the first rendering and on the one from the written RTF, so the
        // write-back must keep the sections and their headers and footers.
        for (const RtfRendering* rendering : {&r, &again}) {
            QCOMPARE(rendering->sections.size(), r.sections.size());
            const RtfSectionPages& pages = rendering->sections[size_t(section)];
            QCOMPARE(pages.header->toPlainText(), header);
            QCOMPARE(pages.footer->toPlainText(), footer);
            if (section == 0) {
                QVERIFY(pages.footerFirst);
                QCOMPARE(pages.footerFirst->toPlainText(), "Piede tardivo");
            }
        }
    }

    // Whole documents: the shipped template and the reader's seed files keep their text, fields, bookmarks,
    // lists and tables through rendering and writing back.
    void roundTripFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addRow("template") << QStringLiteral(TUTELIO_SOURCE_DIR "/resources/dps/dps_template.rtf");
        // Each .rtf file in the two corpus folders becomes a row named after the file; a folder
        // with none adds no rows.
        for (const char* folder : {"/fuzz/corpus", "/fuzz/corpus-template"}) {
            const QDir corpus(QStringLiteral(TUTELIO_SOURCE_DIR) + QLatin1String(folder));
            for (const QString& name : corpus.entryList({"*.rtf"}, QDir::Files))
                QTest::addRow("%s", qPrintable(name)) << corpus.filePath(name);
        }
    }

    void roundTripFiles()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const RtfDocument original = RtfDocument::fromRtf(file.readAll());
        const RtfRendering r = RtfTextRenderer::render(original);
        // Written back with no edit, against the original document.
        const RtfDocument back = RtfDocument::fromRtf(RtfTextWriter::write(*r.body, original));
        QCOMPARE(RtfTextRenderer::render(back).body->toPlainText(), r.body->toPlainText());
        QCOMPARE(back.plainText(), original.plainText());
        // Fields, bookmarks and list items are compared as strings, so a failure prints which one
        // differs.
        auto fields = [](const RtfDocument& d) {
            QStringList out;
            for (const RtfMergeField& f : d.mergeFields())
                out << f.instruction() + " = " + f.result();
            return out;
        };
        QCOMPARE(fields(back), fields(original));
        auto bookmarks = [](const RtfDocument& d) {
            QStringList out;
            for (const RtfBookmark& b : d.bookmarks())
                out << b.name() + (b.isEmpty() ? " (empty)" : "");
            return out;
        };
        QCOMPARE(bookmarks(back), bookmarks(original));
        auto listed = [](const RtfDocument& d) {
            QStringList out;
            for (const RtfParagraph& p : d.paragraphs())
                if (p.inList)
                    out << QString::number(p.listOverride) + ": " + p.text;
            return out;
        };
        QCOMPARE(listed(back), listed(original));
        QCOMPARE(back.tables().size(), original.tables().size());
        // Row counts are compared table by table, in document order.
        for (qsizetype i = 0; i < original.tables().size(); ++i)
            QCOMPARE(back.tables()[i].rows.size(), original.tables()[i].rows.size());
    }

    // An edit: a word typed inside a field's result stays in the field; new fonts and colours and a new
    // list are added to the tables.
    void editedDocument()
    {
        const RtfDocument original = RtfDocument::fromRtf(
            rtf("\\pard Ditta: {\\field{\\*\\fldinst MERGEFIELD ragsoc}{\\fldrslt ragsoc}} fine.\\par"
                "\\pard Elenco\\par"));
        RtfRendering r = RtfTextRenderer::render(original);
        QTextCursor c = r.body->find("ragsoc");
        // The field result "ragsoc" is found and "X" goes after its third letter, so the result
        // becomes "ragXsoc" inside the field.
        c.setPosition(c.selectionStart() + 3);
        c.insertText("X");
        QTextCursor end(r.body.get());
        end.movePosition(QTextCursor::End);
        QTextCharFormat added;
        added.setFontFamilies({"Courier New"});
        added.setFontPointSize(9);
        added.setForeground(QColor(1, 2, 3));
        // Inserted at the end of the document, which is the end of "Elenco", in a font and colour
        // the head's tables do not contain.
        end.insertText(" aggiunto", added);
        QTextCursor list = r.body->find("Elenco");
        // Makes "Elenco" a new decimal list, which the writer must add to the list tables, as
        // listOverride > 0 checks.
        list.createList(QTextListFormat::ListDecimal);

        const RtfDocument back = RtfDocument::fromRtf(RtfTextWriter::write(*r.body, original));
        QCOMPARE(back.mergeFields().size(), 1);
        QCOMPARE(back.mergeFields().first().result(), "ragXsoc");
        QVERIFY(back.plainText().contains("Elenco aggiunto"));
        const RtfParagraph last = back.paragraphs().last();
        QVERIFY(last.inList);
        QVERIFY(last.listOverride > 0);
        const RtfRendering again = RtfTextRenderer::render(back);
        // The added run comes back with its family, size and colour, so the writer entered them
        // into the font and colour tables.
        const QTextCharFormat f = formatOf(*again.body, "aggiunto");
        QCOMPARE(f.fontFamilies().toStringList().value(0), "Courier New");
        QCOMPARE(f.fontPointSize(), 9.0);
        QCOMPARE(f.foreground().color(), QColor(1, 2, 3));
        QCOMPARE(blockWith(*again.body, "Elenco").textList()->format().style(), QTextListFormat::ListDecimal);
    }

    // Text in a font the table does not name shows in the default face; written back, it says so, rather
    // than taking the document's default font, which has a face of its own.
    void unnamedFontKeepsItsFace()
    {
        // The head is written inline so the font table names only \f0; the \f7 used in the body is
        // in no table.
        const RtfDocument original =
            RtfDocument::fromRtf("{\\rtf1\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard Prima {\\f7 seconda}\\par}");
        const RtfRendering r = RtfTextRenderer::render(original);
        // The edit makes the writer write the body out rather than return the source.
        QTextCursor(r.body.get()).insertText(QStringLiteral("x"));
        const RtfRendering again =
            RtfTextRenderer::render(RtfDocument::fromRtf(RtfTextWriter::write(*r.body, original)));
        QCOMPARE(formatOf(*again.body, "Prima").fontFamilies().toStringList().value(0), "Arial");
        // The unnamed font has no family name to compare, so the face Qt resolves for it is
        // compared before and after the write.
        QCOMPARE(QFontInfo(formatOf(*again.body, "seconda").font()).family(),
                 QFontInfo(formatOf(*r.body, "seconda").font()).family());
    }

    void brokenRtfIsAnError()
    {
        // The inner "{" and the outer group are never closed; rendering it must throw core::Error.
        QVERIFY_THROWS_EXCEPTION(core::Error, RtfTextRenderer::render(QByteArray("{\\rtf1 {")));
    }
};

QTEST_MAIN(TestRtfBridge)
#include "TestRtfBridge.moc"
