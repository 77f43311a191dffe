// The one reading of RTF: the header reader, the walker's rules, and the model and the Qt renderer seeing
// the same text because they are two sinks of the same walker.
#include "richtext/RtfDocument.h"
#include "richtext/RtfHeader.h"
#include "richtext/RtfInterpreter.h"
#include "richtext/RtfTree.h"
#include "richtext/qt/RtfExport.h"
#include "richtext/qt/RtfPagedLayout.h"
#include "richtext/qt/RtfQtTableBuilder.h"
#include "richtext/qt/RtfTextFormat.h"
#include "richtext/qt/RtfTextRenderer.h"
#include "richtext/qt/RtfTextWriter.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

using namespace richtext;

namespace {

// Font 0 is Times New Roman and 1 Arial; colour 0 is the empty entry, 1 red and 2 blue, so
// \brdrcf1 below means red and \cbpat2 blue.
const QByteArray kHead = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}"
                         "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\n";

QByteArray rtf(const QByteArray& body)
{
    // The body goes after the header and the brace closes the document's group.
    return kHead + body + "}";
}

// The body's text as the model reads it: paragraphs joined by newlines.
QString modelText(const QByteArray& source)
{
    RtfTree tree;
    // A read failure gives a marker text, so a comparison fails on it visibly instead of on an
    // empty string.
    if (!tree.read(source).ok())
        return QStringLiteral("<invalid>");
    QStringList lines;
    for (const RtfParagraph& p :
         RtfInterpreter(tree.root()).run(RtfInterpreter::Collect::Everything).paragraphs)
        lines.append(p.text);
    return lines.join(u'\n');
}

// The body's text as the renderer shows it: blocks joined by newlines, markers of bookmarks and pictures
// left out, line breaks as newlines.
QString renderedText(const QByteArray& source)
{
    const RtfRendering r = RtfTextRenderer::render(source);
    QStringList lines;
    for (QTextBlock b = r.body->begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().boolProperty(RtfTextFormat::TableLead))
            continue;
        lines.append(b.text().remove(QChar::ObjectReplacementCharacter).replace(QChar::LineSeparator, u'\n'));
    }
    return lines.join(u'\n');
}

// Words only: the two sinks lay out paragraphs and cells differently (Qt keeps an empty block after every
// table), and the renderer draws symbol-font letters as symbols; the words themselves must be the same.
QStringList words(const QString& text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // Splitting on runs of whitespace and dropping empty pieces makes blank blocks and extra
    // spaces invisible to the comparison.
    return text.split(space, Qt::SkipEmptyParts);
}

QTextTable* firstTable(const QTextDocument& document)
{
    // Only frames right under the root frame are searched, so a table nested in a cell is never
    // returned.
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            return table;
    return nullptr;
}

} // namespace

class TestRtfReading : public QObject
{
    Q_OBJECT

private slots:
    void headerTables()
    {
        // group entries and the old flat form, a symbol font declared by name, an open colour entry,
        // styles based on others, a list reached through its override
        RtfTree tree;
        // Font 3 is declared twice, and its {\*\falt Arial} does not join the name; font 7 uses
        // the flat form with no braces; the colour table's last \red4 has no ';'.
        QVERIFY(tree.read("{\\rtf1\\deff3{\\fonttbl{\\f3\\fswiss\\fcharset0 Verdana{\\*\\falt Arial};}"
                          "{\\f3\\froman Other;}\\f7\\fnil Wingdings;\\f8\\fcharset2 Marks;}"
                          "{\\colortbl;\\red1\\green2\\blue3;\\red9\\ctint100;\\red4}"
                          "{\\stylesheet{\\s0 Normal;}{\\s2\\b\\sbasedon0 Titolo;}{\\*\\cs5\\i Enfasi;}}"
                          "{\\*\\listtable{\\list{\\listlevel\\levelnfc23\\f7{\\leveltext\\'01l;}\\li360}"
                          "{\\listlevel\\levelnfc4\\levelstartat3}\\listid40}}"
                          "{\\*\\listoverridetable{\\listoverride\\listid40\\ls6}}Testo}")
                    .ok());
        const RtfHeader h = RtfHeader::read(tree.root());
        QCOMPARE(h.defaultFont, 3);
        QCOMPARE(h.fontName(3), QStringLiteral("Verdana")); // the first entry of a number wins
        QCOMPARE(h.font(3)->family, QByteArray("fswiss"));
        // Font 7 counts as a symbol font by its name, font 8 by \fcharset2.
        QCOMPARE(h.fontName(7), QStringLiteral("Wingdings"));
        QVERIFY(h.isSymbolFont(7));
        QVERIFY(h.isSymbolFont(8));
        QVERIFY(!h.isSymbolFont(3));
        // Three entries: the empty one, 1,2,3 and the tinted one; the unterminated \red4 is not
        // counted and is only reported as open.
        QCOMPARE(h.colors.size(), size_t(3));
        // Entry 0 is empty, so it gives no colour.
        QVERIFY(!h.color(0));
        QCOMPARE(*h.color(1), (RtfColor{1, 2, 3}));
        // \ctint makes entry 2 not plain.
        QVERIFY(!h.colors[2].plain);
        QVERIFY(h.colorTableOpen);
        QCOMPARE(h.style(RtfHeader::Style::Paragraph, 2)->name, QStringLiteral("Titolo"));
        QCOMPARE(h.style(RtfHeader::Style::Paragraph, 2)->basedOn, 0);
        QCOMPARE(h.style(RtfHeader::Style::Character, 5)->name, QStringLiteral("Enfasi"));
        // Style 5 is a character style, so no paragraph style has that number.
        QVERIFY(!h.style(RtfHeader::Style::Paragraph, 5));
        // Level 0 of list 40 is reached through override \ls6 and brings its \f7 and \li360;
        // \levelstartat3 sets level 1's start.
        QVERIFY(h.listLevel(6, 0)->isBullet());
        QCOMPARE(h.listLevel(6, 0)->font, 7);
        QCOMPARE(h.listLevel(6, 0)->leftIndent, 360);
        QCOMPARE(h.listLevel(6, 1)->start, 3);
        // List 40 has two levels, and no override is numbered 7.
        QVERIFY(!h.listLevel(6, 2));
        QVERIFY(!h.listLevel(7, 0));
    }

    // What the model and the renderer used to read differently, and the rules they now share.
    void sameText_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // the fallback of \u ends with its group: "x" after the group is text
        QTest::addRow("fallback ends with group")
            << QByteArray("{\\u8364}x\\par") << QStringLiteral("\u20ACx");
        // The one-character fallback '?' is dropped and x kept.
        QTest::addRow("fallback skipped") << QByteArray("\\u8364?x\\par") << QStringLiteral("\u20ACx");
        QTest::addRow("fallback \\'hh") << QByteArray("\\uc1\\u8364\\'80y\\par") << QStringLiteral("\u20ACy");
        // \uc is bounded: a huge count cannot swallow the rest of the document
        QTest::addRow("uc clamped") << QByteArray("{\\uc100000\\u8364 abcdefghijklmnopqrstuvwxyz}z\\par")
                                    << QStringLiteral("\u20ACqrstuvwxyzz");
        QTest::addRow("uc0") << QByteArray("\\uc0\\u8364 x\\par") << QStringLiteral("\u20ACx");
        QTest::addRow("negative code") << QByteArray("\\u-3913?\\par") << QStringLiteral("\uF0B7");
        QTest::addRow("hidden text") << QByteArray("a{\\v nascosto}b\\par") << QStringLiteral("ab");
        // \objdata is skipped and the \result text kept.
        QTest::addRow("object result")
            << QByteArray("a{\\object\\objemb{\\*\\objdata 0102}{\\result risultato}}b\\par")
            << QStringLiteral("arisultatob");
        // Only results are text: x, the inner result y, then z.
        QTest::addRow("nested field")
            << QByteArray(
                   "{\\field{\\*\\fldinst A}{\\fldrslt x{\\field{\\*\\fldinst B}{\\fldrslt y}}z}}\\par")
            << QStringLiteral("xyz");
        QTest::addRow("destinations skipped")
            << QByteArray("a{\\*\\unknown no}{\\info{\\title T}}{\\listtext L}b\\par")
            << QStringLiteral("ab");
    }
    void sameText()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // Both sinks must give this exact text, not merely the same words.
        QCOMPARE(modelText(rtf(body)), expected);
        QCOMPARE(renderedText(rtf(body)), expected);
    }

    // Every file of the fuzz corpus and the shipped template: the model and the renderer see the same words.
    void corpusSeenAlike_data()
    {
        QTest::addColumn<QString>("path");
        const QDir corpus(QStringLiteral(TUTELIO_SOURCE_DIR "/fuzz/corpus"));
        for (const QString& name : corpus.entryList({QStringLiteral("*.rtf")}, QDir::Files))
            QTest::addRow("%s", qPrintable(name)) << corpus.filePath(name);
        QTest::addRow("template") << QStringLiteral(TUTELIO_SOURCE_DIR "/resources/dps/dps_template.rtf");
    }
    void corpusSeenAlike()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray source = file.readAll();
        const QStringList model = words(modelText(source));
        const QStringList shown = words(renderedText(source));
        QCOMPARE(shown, model);
    }

    void stylesApply()
    {
        // a paragraph style's formatting, through the style it is based on, and a character style's;
        // words in the text override them
        const QByteArray source = "{\\rtf1\\deff0{\\fonttbl{\\f0 Times New Roman;}{\\f1 Arial;}}"
                                  "{\\stylesheet{\\s0\\f0\\fs24 Normal;}{\\s1\\qc\\f1\\fs40\\sbasedon0 Base;}"
                                  "{\\s2\\b\\sbasedon1 Titolo;}{\\*\\cs3\\i Enfasi;}}"
                                  "\\pard\\s2 Titolo\\par\\pard\\s2\\ql\\b0 Piano\\par"
                                  "\\pard {\\cs3 corsivo}\\par}";
        RtfTree tree;
        QVERIFY(tree.read(source).ok());
        const QList<RtfParagraph> paragraphs =
            RtfInterpreter(tree.root()).run(RtfInterpreter::Collect::Everything).paragraphs;
        QCOMPARE(paragraphs.size(), 3);
        // Paragraph 0 takes \b from Titolo and \qc, \f1 and \fs40 from Base through \sbasedon1.
        QVERIFY(paragraphs[0].format.bold);
        QCOMPARE(paragraphs[0].format.fontName, QStringLiteral("Arial"));
        QCOMPARE(paragraphs[0].format.halfPoints, 40);
        QCOMPARE(paragraphs[0].alignment, Qt::AlignHCenter);
        // \ql and \b0 after \s2 override the style.
        QVERIFY(!paragraphs[1].format.bold);
        QCOMPARE(paragraphs[1].alignment, Qt::AlignLeft);
        QVERIFY(paragraphs[2].format.italic);

        const RtfRendering r = RtfTextRenderer::render(source);
        const QTextBlock first = r.body->begin();
        QCOMPARE(first.blockFormat().alignment(), Qt::AlignHCenter);
        const QTextCharFormat f = first.begin().fragment().charFormat();
        QCOMPARE(f.fontWeight(), int(QFont::Bold));
        // \fs40 counts half points, so the renderer's font is 20 points.
        QCOMPARE(f.fontPointSize(), 20.0);
    }

    void mergedAndSpanningCells()
    {
        // row 1: three cells; row 2: the first two merged with \clmgf/\clmrg; row 3: one cell that spans
        // the width by its \cellx alone; rows 1 and 4: the last cell merged down with \clvmgf/\clvmrg
        const QByteArray body =
            "\\trowd\\cellx1000\\cellx2000\\clvmgf\\cellx3000\\pard\\intbl a\\cell b\\cell c\\cell\\row"
            "\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\clvmrg\\cellx3000\\pard\\intbl "
            "ab\\cell\\cell\\cell\\row"
            "\\trowd\\cellx3000\\pard\\intbl largo\\cell\\row"
            "\\trowd\\cellx1500\\cellx3000\\pard\\intbl x\\cell y\\cell\\row\\pard dopo\\par";
        const RtfRendering r = RtfTextRenderer::render(rtf(body));
        QTextTable* table = firstTable(*r.body);
        QVERIFY(table);
        QCOMPARE(table->rows(), 4);
        QCOMPARE(table->columns(), 4); // boundaries 0, 1000, 1500, 2000, 3000
        // With columns 0-1000, 1000-1500, 1500-2000 and 2000-3000, the merged cell covers 0 to
        // 2000, three columns.
        const QTextTableCell merged = table->cellAt(1, 0);
        QCOMPARE(merged.columnSpan(), 3);
        QCOMPARE(merged.firstCursorPosition().block().text(), QStringLiteral("ab"));
        // Row 1's \clvmgf cell and the \clvmrg cell below it make one cell two rows tall holding
        // c.
        const QTextTableCell down = table->cellAt(0, 3);
        QCOMPARE(down.rowSpan(), 2);
        QCOMPARE(down.firstCursorPosition().block().text(), QStringLiteral("c"));
        // Row 3's single cell reaches 3000, all four columns.
        QCOMPARE(table->cellAt(2, 0).columnSpan(), 4);
        QCOMPARE(table->cellAt(2, 0).firstCursorPosition().block().text(), QStringLiteral("largo"));
        // Row 4's boundary at 1500 splits the grid: x takes the first two columns, y the last two.
        QCOMPARE(table->cellAt(3, 0).columnSpan(), 2);
        QCOMPARE(table->cellAt(3, 2).columnSpan(), 2);
        QCOMPARE(table->cellAt(3, 2).firstCursorPosition().block().text(), QStringLiteral("y"));
    }

    // The column grid of a table: the union of its rows' boundaries, near ones taken as one.
    void tableGrid_data()
    {
        QTest::addColumn<QList<QList<int>>>("rows"); // \\trleft, then each \\cellx
        QTest::addColumn<QList<int>>("boundaries");
        QTest::addColumn<QString>("places"); // per row "column+span ..." separated by "|"
        QTest::addRow("same cells") << QList<QList<int>>{{0, 1000, 2000}, {0, 1000, 2000}}
                                    << QList<int>{0, 1000, 2000} << QStringLiteral("0+1 1+1|0+1 1+1");
        QTest::addRow("wide cell spans")
            << QList<QList<int>>{{0, 1000, 2000, 3000}, {0, 3000}} << QList<int>{0, 1000, 2000, 3000}
            << QStringLiteral("0+1 1+1 2+1|0+3");
        // The union 0, 1000, 1500, 3000 gives the first row 0+2 and 2+1, the second 0+1 and 1+2.
        QTest::addRow("staggered") << QList<QList<int>>{{0, 1500, 3000}, {0, 1000, 3000}}
                                   << QList<int>{0, 1000, 1500, 3000} << QStringLiteral("0+2 2+1|0+1 1+2");
        // 1012 lies 12 from 1000 and is taken as the same boundary.
        QTest::addRow("near boundaries are one")
            << QList<QList<int>>{{0, 1000}, {0, 1012}} << QList<int>{0, 1000} << QStringLiteral("0+1|0+1");
        // Cells 10 twips wide are widened: 10, 20 and 30 land at 30, 60 and 90, each 30 past the
        // one before.
        QTest::addRow("more cells than room") << QList<QList<int>>{{0, 10, 20, 30}}
                                              << QList<int>{0, 30, 60, 90} << QStringLiteral("0+1 1+1 2+1");
        // A row starting at 500 adds that boundary, and its one cell starts in column 1.
        QTest::addRow("indented row") << QList<QList<int>>{{500, 1500}, {0, 1500}} << QList<int>{0, 500, 1500}
                                      << QStringLiteral("1+1|0+2");
        // 1000 after 2000 goes back, so it is placed 30 past 2000.
        QTest::addRow("boundaries going back")
            << QList<QList<int>>{{0, 2000, 1000}} << QList<int>{0, 2000, 2030} << QStringLiteral("0+1 1+1");
    }
    void tableGrid()
    {
        QFETCH(QList<QList<int>>, rows);
        QFETCH(QList<int>, boundaries);
        QFETCH(QString, places);
        std::vector<RtfRowDefinition> definitions;
        std::vector<int> counts;
        for (const QList<int>& row : rows) {
            RtfRowDefinition def;
            def.left = row.first();
            for (qsizetype i = 1; i < row.size(); ++i) {
                RtfCellDefinition cell;
                cell.right = row[i];
                def.cells.push_back(cell);
            }
            counts.push_back(int(row.size()) - 1);
            definitions.push_back(def);
        }
        // Pointers are taken only after definitions is full, since a push_back that grows the
        // vector moves its elements and leaves earlier pointers dangling.
        std::vector<const RtfRowDefinition*> pointers;
        for (const RtfRowDefinition& def : definitions)
            pointers.push_back(&def);
        // counts gives each row's number of \cellx entries beside its definition.
        const RtfQtTableBuilder::Grid grid = RtfQtTableBuilder::grid(pointers, counts);
        QCOMPARE(QList<int>(grid.boundaries.begin(), grid.boundaries.end()), boundaries);
        QStringList shown;
        for (const auto& row : grid.places) {
            QStringList cells;
            for (const RtfQtTableBuilder::Grid::Place& place : row)
                cells.append(QStringLiteral("%1+%2").arg(place.column).arg(place.span));
            shown.append(cells.join(u' '));
        }
        QCOMPARE(shown.join(u'|'), places);
    }

    void nestedTable()
    {
        // Level-2 cells end with \nestcell and each nested row with \nestrow inside
        // \*\nesttableprops; the {\nonesttables\par} groups must add no lines.
        const QByteArray body =
            "\\trowd\\cellx3000\\cellx6000"
            "\\pard\\intbl\\itap1 fuori\\par"
            "\\pard\\intbl\\itap2 i1\\nestcell i2\\nestcell"
            "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}{\\nonesttables\\par}"
            "\\pard\\intbl\\itap2 i3\\nestcell i4\\nestcell"
            "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}{\\nonesttables\\par}"
            "\\pard\\intbl\\itap1 \\cell destra\\cell"
            "\\trowd\\cellx3000\\cellx6000\\row\\pard dopo\\par";
        const RtfRendering r = RtfTextRenderer::render(rtf(body));
        QTextTable* outer = firstTable(*r.body);
        QVERIFY(outer);
        QCOMPARE(outer->rows(), 1);
        QCOMPARE(outer->columns(), 2);
        QTextTable* inner = nullptr;
        // The first child frame that is a table is taken as the nested one.
        for (QTextFrame* frame : outer->childFrames())
            inner = inner ? inner : qobject_cast<QTextTable*>(frame);
        QVERIFY2(inner, "the nested table is drawn as a table inside the cell, not flattened");
        QCOMPARE(inner->rows(), 2);
        QCOMPARE(inner->columns(), 2);
        QCOMPARE(inner->cellAt(1, 1).firstCursorPosition().block().text(), QStringLiteral("i4"));
        QCOMPARE(outer->cellAt(0, 0).firstCursorPosition().block().text(), QStringLiteral("fuori"));
        QCOMPARE(outer->cellAt(0, 1).firstCursorPosition().block().text(), QStringLiteral("destra"));
        QVERIFY(r.body->toPlainText().contains(QStringLiteral("dopo")));
        // Three newlines in a row would mean the \nonesttables paragraphs were drawn.
        QVERIFY2(!r.body->toPlainText().contains(QStringLiteral("\n\n\n")), "{\\nonesttables} is not shown");
    }

    // Tables nested past the depth that is drawn keep their text in the deepest drawn cell, and a deep
    // nesting renders at once (Qt's nested table layout grows exponentially with depth).
    void deepNestingFlattened()
    {
        QByteArray body = "\\trowd\\cellx5000\\pard\\intbl\\itap1 top\\par";
        // Levels 2 to 30, 29 nested tables, each one cell holding its level's name.
        for (int depth = 2; depth <= 30; ++depth)
            body += "\\pard\\intbl\\itap" + QByteArray::number(depth) + " d" + QByteArray::number(depth) +
                    "\\nestcell{\\*\\nesttableprops\\trowd\\cellx4000\\nestrow}";
        body += "\\pard\\intbl\\itap1 \\cell\\row\\pard dopo\\par";
        const RtfRendering r = RtfTextRenderer::render(rtf(body));
        int depth = 0;
        // Walks down the first child frame at each level and counts the levels that have one.
        for (QTextFrame* frame = r.body->rootFrame(); frame;) {
            QTextFrame* child = nullptr;
            for (QTextFrame* f : frame->childFrames())
                child = child ? child : f;
            if (child)
                ++depth;
            frame = child;
        }
        // Drawing stops at kMaxDepth levels, yet d30 from the deepest level is still in the text,
        // the same words as the model's.
        QCOMPARE(depth, RtfQtTableBuilder::kMaxDepth);
        const QStringList text = words(renderedText(rtf(body)));
        QVERIFY(text.contains(QStringLiteral("d30")));
        QCOMPARE(text, words(modelText(rtf(body))));
    }

    void hyperlinks()
    {
        // "\\\\l" in the C++ string is \\l in the RTF, a backslash and l in the field instruction,
        // and its target comes back as a bookmark with a leading '#'.
        const RtfRendering r = RtfTextRenderer::render(
            rtf("Vedi {\\field{\\*\\fldinst HYPERLINK \"https://esempio.it/x\"}{\\fldrslt {\\ul sito}}} e "
                "{\\field{\\*\\fldinst HYPERLINK \\\\l \"capitolo\"}{\\fldrslt qui}}\\par"));
        QString sito, qui;
        for (auto it = r.body->begin().begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.text() == QLatin1String("sito"))
                sito = f.charFormat().anchorHref();
            if (f.text() == QLatin1String("qui"))
                qui = f.charFormat().anchorHref();
        }
        QCOMPARE(sito, QStringLiteral("https://esempio.it/x"));
        QCOMPARE(qui, QStringLiteral("#capitolo"));

        // and a reader of the PDF can follow it
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("link.pdf"));
        RtfExport::toPdf(
            RtfPagedLayout(RtfTextRenderer::render(
                rtf("{\\field{\\*\\fldinst HYPERLINK \"https://esempio.it/x\"}{\\fldrslt sito}}\\par"))),
            pdf);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The exported file must hold the URL as a /URI action for a PDF reader to follow.
        QVERIFY(file.readAll().contains("/URI (https://esempio.it/x)"));
    }

    // What the renderer reads, the writer writes back: a rendering of the written document is the same.
    void writerKeepsWhatItRead()
    {
        const QByteArray source =
            rtf("\\widowctrl\\pard\\keep\\box\\brdrs\\brdrw20\\brsp40\\brdrcf1\\cbpat2 Riquadro\\par"
                "\\pard\\nowidctlpar\\tqr\\tldot\\tx5000 Capitolo\\tab 3\\par"
                "\\trowd\\clvmgf\\cellx1000\\clmgf\\cellx2000\\clmrg\\cellx3000"
                "\\pard\\intbl alto\\cell largo\\cell\\cell\\row"
                "\\trowd\\clvmrg\\cellx1000\\cellx3000"
                "\\pard\\intbl\\cell\\pard\\intbl\\itap2 n1\\nestcell n2\\nestcell"
                "{\\*\\nesttableprops\\trowd\\cellx1500\\cellx2500\\nestrow}{\\nonesttables\\par}"
                "\\pard\\intbl\\itap1 fine\\cell\\row\\pard dopo\\par");
        const RtfDocument original = RtfDocument::fromRtf(source);
        const RtfRendering first = RtfTextRenderer::render(source);
        // The writer takes the rendered document and the original model; its output is rendered
        // again and compared with the first rendering.
        const QByteArray written = RtfTextWriter::write(*first.body, original);
        const RtfRendering again = RtfTextRenderer::render(written);

        // Rule widths and the top margin are compared with the first rendering, not with fixed
        // numbers, so only their survival through writing is tested.
        const QTextBlockFormat box = again.body->begin().blockFormat();
        for (const int width : {RtfTextFormat::TopRuleWidth, RtfTextFormat::LeftRuleWidth,
                                RtfTextFormat::BottomRuleWidth, RtfTextFormat::RightRuleWidth})
            QCOMPARE(box.doubleProperty(width), first.body->begin().blockFormat().doubleProperty(width));
        QVERIFY(box.boolProperty(RtfTextFormat::KeepTogether));
        QVERIFY(box.boolProperty(RtfTextFormat::WidowControl));
        // \cbpat2 names colour 2 of kHead, blue.
        QCOMPARE(box.background().color(), QColor(0, 0, 255));
        QCOMPARE(box.topMargin(), first.body->begin().blockFormat().topMargin());
        const QTextBlockFormat tabs = again.body->begin().next().blockFormat();
        QVERIFY(!tabs.boolProperty(RtfTextFormat::WidowControl));
        QCOMPARE(tabs.stringProperty(RtfTextFormat::TabLeaders), QStringLiteral("."));
        QCOMPARE(tabs.tabPositions().value(0).type, QTextOption::RightTab);

        QTextTable* table = firstTable(*again.body);
        QVERIFY(table);
        QCOMPARE(table->cellAt(0, 0).rowSpan(), 2);
        // the merged pair comes back as one cell as wide as both (written with one \\cellx)
        const QTextTableCell wide = table->cellAt(0, 1);
        QCOMPARE(wide.column() + wide.columnSpan(), table->columns());
        QCOMPARE(wide.firstCursorPosition().block().text(), QStringLiteral("largo"));
        QCOMPARE(table->cellAt(1, 1).firstCursorPosition().block().text(), QString());
        QTextTable* inner = nullptr;
        for (QTextFrame* frame : table->childFrames())
            inner = inner ? inner : qobject_cast<QTextTable*>(frame);
        QVERIFY(inner);
        QCOMPARE(inner->cellAt(0, 1).firstCursorPosition().block().text(), QStringLiteral("n2"));
        // Last, the words of both renderings must match.
        QCOMPARE(words(renderedText(written)), words(renderedText(source)));
    }

    // A picture that cannot be drawn (a metafile of lines only) keeps its size in the text as a grey frame.
    void undrawablePictureKeepsItsPlace()
    {
        const QByteArray wmf = "010009000003"
                               "0c000000"
                               "0000"
                               "03000000"
                               "0000"
                               "030000000000";
        // \picwgoal1440\pichgoal720 is one inch by half an inch, 96 by 48 on screen; the 2000 by
        // 1000 extent is overridden.
        const RtfRendering r = RtfTextRenderer::render(
            rtf("a{\\pict\\wmetafile8\\picw2000\\pich1000\\picwgoal1440\\pichgoal720 " + wmf + "}b\\par"));
        QTextImageFormat image;
        for (auto it = r.body->begin().begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                image = it.fragment().charFormat().toImageFormat();
        QVERIFY(image.isValid());
        QCOMPARE(image.width(), 96.0); // an inch
        QCOMPARE(image.height(), 48.0);
        // The frame is an image resource of the document, looked up by the image format's name.
        const QImage shown =
            r.body->resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
        QVERIFY(!shown.isNull());
        QVERIFY(qGray(shown.pixel(0, 0)) < 200);                                  // the frame
        QVERIFY(qGray(shown.pixel(shown.width() / 2, shown.height() / 2)) > 200); // the light inside
    }

    // The page number written as \chpgn, as older writers put it in footers, is numbered like a PAGE field.
    void pageNumberSymbol()
    {
        // \chpgn sits in the footer, and \page makes two pages.
        const RtfPagedLayout layout(
            RtfTextRenderer::render(rtf("{\\footer\\pard pag. \\chpgn\\par}\\pard uno\\page due\\par")));
        QCOMPARE(layout.pageCount(), 2);
        QImage sheet(10, 10, QImage::Format_RGB32);
        QPainter painter(&sheet);
        // Page index 1 is the second page, painted at scale 0.1 onto a 10x10 sheet; the footer is
        // read afterwards and shows 2.
        layout.paintPage(painter, 1, 0.1);
        QCOMPARE(layout.footer()->toPlainText(), QStringLiteral("pag. 2"));
    }

    void sectionHeadersAndFooters()
    {
        // the first section has a first-page footer; the second its own footer and, inherited, the header
        const QByteArray source =
            rtf("\\sectd\\titlepg{\\header\\pard H\\par}{\\footer\\pard F1\\par}{\\footerf\\pard Prima\\par}"
                "\\pard uno\\par\\sect\\sectd{\\footer\\pard F2\\par}\\pard due\\par");
        const RtfRendering r = RtfTextRenderer::render(source);
        QCOMPARE(r.sections.size(), size_t(2));
        QVERIFY(r.sections[0].titlePage);
        QCOMPARE(r.sections[0].footerFirst->toPlainText(), QStringLiteral("Prima"));
        // The first section's footer is the document-wide one, compared by pointer.
        QCOMPARE(r.sections[0].footer, r.footer.get());
        QCOMPARE(r.footer->toPlainText(), QStringLiteral("F1"));
        QCOMPARE(r.sections[1].footer->toPlainText(), QStringLiteral("F2"));
        QCOMPARE(r.sections[1].header, r.header.get());
        QVERIFY(!r.sections[1].titlePage);
        // The second section has no \titlepg yet keeps the first section's first-page footer, by
        // pointer.
        QCOMPARE(r.sections[1].footerFirst, r.sections[0].footerFirst);
    }
};

QTEST_MAIN(TestRtfReading)
#include "TestRtfReading.moc"
