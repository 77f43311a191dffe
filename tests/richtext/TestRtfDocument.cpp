/*
 * Tests RtfDocument through Qt Test: reading RTF, finding merge fields and bookmarks, setting
 * field results, and inserting bulleted lists and tables at bookmarks. Most tests build a document
 * from the shared head kHead with doc() and load it with load(). They then change it, write it out
 * and parse it again with reread(), so the checks see only what toRtf() actually wrote.
 * Data-driven tests pair a _data slot that fills columns with a slot that fetches them, and Qt
 * Test runs the second slot once per row. Merge field handles belong to one document and one load,
 * and fieldsNoLongerHeldAreRefused checks that rule.
 */
#include "richtext/RtfDocument.h"

#include <QFile>
#include <QTest>
#include <functional>

using namespace richtext;

namespace {

// Defines font 0 (Times New Roman), font 1 (Trebuchet MS), a colour table, a paper width of 11906
// twips and 1134-twip margins on each side. Inserted tables are therefore expected to span 11906 -
// 2 * 1134 = 9638 twips. The trailing \sectd and space end the head, so a body can follow
// directly.
const QByteArray kHead = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}"
                         "{\\f1\\fswiss Trebuchet MS;}}{\\colortbl;\\red0\\green0\\blue0;}"
                         "\\paperw11906\\margl1134\\margr1134\\sectd ";

// Closes the group that kHead opens. A body must balance its own braces, because this single added
// brace is the only close of the \rtf1 group.
QByteArray doc(const QByteArray& body)
{
    return kHead + body + "}";
}

// qFatal ends the whole test run, not just the current test. A fixture that no longer parses is
// therefore reported at once with the parser's message, rather than as a cascade of failed
// comparisons.
RtfDocument load(const QByteArray& rtf)
{
    RtfDocument document;
    const RtfParseResult result = document.load(rtf);
    if (!result.ok())
        qFatal("fixture does not read: %s", qPrintable(result.message()));
    return document;
}

// What another reader sees: the written document read afresh.
RtfNewTable::Cell textCell(const QString& text)
{
    RtfNewTable::Cell cell;
    cell.text = text;
    return cell;
}

// Writes the document and parses it again, so an edit counts only if toRtf() writes it in a form
// load() can read back. A failed reparse stops the run through load().
RtfDocument reread(const RtfDocument& document)
{
    return load(document.toRtf());
}

// A justified paragraph in style 2, font 1, 22 half-points, holding the bookmark "here" with start
// and end adjacent, so the bookmark spans no text. Insertions at "here" are expected to copy this
// style and formatting.
const QByteArray kEmptyBookmark =
    "\\pard\\plain\\s2\\qj\\f1\\fs22 {\\*\\bkmkstart here}{\\*\\bkmkend here}\\par ";

} // namespace

class TestRtfDocument : public QObject
{
    Q_OBJECT

private slots:
    // Each row states whether a search for query finds the single field. Rows cover field case,
    // query case, a quoted name, a non-MERGEFIELD instruction, a query that has the name as a
    // prefix, and a field nested two groups deep.
    void mergeFieldsAreFoundWithAsciiCaseFolding_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("found");
        const QByteArray plain = "{\\field{\\*\\fldinst { MERGEFIELD ragsoc }}{\\fldrslt {ragsoc}}}";
        QTest::addRow("same case") << plain << "ragsoc" << true;
        QTest::addRow("field in capitals")
            << QByteArray("{\\field{\\*\\fldinst MERGEFIELD RAGSOC \\\\* MERGEFORMAT}{\\fldrslt x}}")
            << "ragsoc" << true;
        QTest::addRow("query in capitals") << plain << "RagSoc" << true;
        QTest::addRow("quoted name") << QByteArray(
                                            "{\\field{\\*\\fldinst MERGEFIELD \"ragsoc\"}{\\fldrslt x}}")
                                     << "ragsoc" << true;
        QTest::addRow("other field type")
            << QByteArray("{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}") << "page" << false;
        QTest::addRow("prefix is not a match") << plain << "ragsoc2" << false;
        // Only A-Z fold: a capital accented letter is another name.
        QTest::addRow("non-ASCII not folded")
            << QByteArray("{\\field{\\*\\fldinst MERGEFIELD citt\\'c0}{\\fldrslt x}}")
            << QString::fromUtf8("città") << false;
        QTest::addRow("field inside a nested group")
            << QByteArray("{\\b {\\i " + plain + "}}") << "ragsoc" << true;
    }

    void mergeFieldsAreFoundWithAsciiCaseFolding()
    {
        QFETCH(QByteArray, field);
        QFETCH(QString, query);
        QFETCH(bool, found);
        // The field sits between "A " and " B" in one paragraph. Every row holds exactly one
        // field, so the only possible counts are zero and one.
        const RtfDocument document = load(doc("\\pard A " + field + " B\\par "));
        QCOMPARE(document.findMergeFields(query).size(), found ? 1 : 0);
    }

    // Rows with no \fs word expect 24 half-points. The paragraph column is the plain text of "A ",
    // the merged text and " B" after a round trip.
    void mergeResultKeepsFieldAndFormatting_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("paragraph");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("halfPoints");

        QTest::addRow("formatting inside the result")
            << QByteArray("{\\field{\\*\\fldinst { MERGEFIELD ragsoc }}{\\fldrslt {\\b\\fs26 ragsoc}}}")
            << "Rossi S.r.l."
            << "A Rossi S.r.l. B" << true << 26;
        QTest::addRow("formatting around the field")
            << QByteArray("{\\fs20 {\\field{\\*\\fldinst MERGEFIELD ragsoc}{\\fldrslt ragsoc}}}")
            << QString::fromUtf8("Società «Più» €") << QString::fromUtf8("A Società «Più» € B") << false
            << 20;
        QTest::addRow("braces and backslash escaped")
            << QByteArray("{\\field{\\*\\fldinst MERGEFIELD ragsoc}{\\fldrslt x}}") << "a{b}\\c"
            << "A a{b}\\c B" << false << 24;
        // An empty result leaves the spaces on both sides of the field next to each other.
        QTest::addRow("empty text") << QByteArray(
                                           "{\\field{\\*\\fldinst MERGEFIELD ragsoc}{\\fldrslt {\\b x}}}")
                                    << ""
                                    << "A  B" << false << 24;
        QTest::addRow("line feed is a line break, CR dropped")
            << QByteArray("{\\field{\\*\\fldinst MERGEFIELD ragsoc}{\\fldrslt x}}") << "uno\r\ndue"
            << "A uno\ndue B" << false << 24;
        QTest::addRow("beyond Windows-1252")
            << QByteArray("{\\field{\\*\\fldinst MERGEFIELD ragsoc}{\\fldrslt x}}")
            << QString::fromUtf8("Łódź") << QString::fromUtf8("A Łódź B") << false << 24;
    }

    void mergeResultKeepsFieldAndFormatting()
    {
        QFETCH(QByteArray, field);
        QFETCH(QString, text);
        QFETCH(QString, paragraph);
        QFETCH(bool, bold);
        QFETCH(int, halfPoints);

        RtfDocument document = load(doc("\\pard A " + field + " B\\par "));
        const QList<RtfMergeField> fields = document.findMergeFields(u"ragsoc");
        QCOMPARE(fields.size(), 1);
        // The result is set in place and the document is then reread. The checks therefore cover
        // what was written, including escaped braces and backslashes and characters outside the
        // head's code page.
        document.setMergeFieldResult(fields.front(), text);

        const RtfDocument back = reread(document);
        QCOMPARE(back.plainText(), paragraph);
        const QList<RtfMergeField> merged = back.findMergeFields(u"ragsoc");
        QCOMPARE(merged.size(), 1); // still a field: the merge can be repeated
        // Carriage returns are dropped from the expected result while line feeds stay, matching
        // the "uno\r\ndue" row.
        QCOMPARE(merged.front().result(), QString(text).remove(QLatin1Char('\r')).replace("\n", "\n"));
        // An empty result has no text to carry a format, so bold and size are checked only when
        // text is non-empty.
        if (!text.isEmpty()) {
            QCOMPARE(merged.front().format().bold, bold);
            QCOMPARE(merged.front().format().halfPoints, halfPoints);
        }
        // A second merge replaces the first one.
        RtfDocument again = reread(document);
        // Works on a fresh reread copy, so the field found is the one the first merge wrote.
        // "Bianchi" must replace the earlier text rather than add to it.
        again.setMergeFieldResult(again.findMergeFields(u"ragsoc").front(), QStringLiteral("Bianchi"));
        QCOMPARE(reread(again).plainText(), QStringLiteral("A Bianchi B"));
    }

    // A handle outlives its field in three ways; each is refused, never followed into freed nodes.
    void fieldsNoLongerHeldAreRefused()
    {
        // The outer field's result holds a second field, so merging the outer one discards the
        // inner one.
        const QByteArray rtf = doc("{\\field{\\*\\fldinst MERGEFIELD outer}{\\fldrslt "
                                   "{\\field{\\*\\fldinst MERGEFIELD inner}{\\fldrslt inner}}}}\\par ");
        // A second document parsed from the same bytes. Its handles look alike but belong to
        // another document, so this document must reject them.
        const RtfDocument other = load(rtf);
        RtfDocument document = load(rtf);
        // Handles come in body order, outer first and inner second. The uses of fields[0] and
        // fields[1] below rely on that order.
        const QList<RtfMergeField> fields = document.mergeFields();
        QCOMPARE(fields.size(), 2);
        QVERIFY(!document.contains(other.mergeFields().front()));
        QVERIFY_THROWS_EXCEPTION(core::Error, document.setMergeFieldResult(other.mergeFields().front(), "x"));

        document.setMergeFieldResult(fields[0], "merged");
        QVERIFY(!document.contains(fields[1])); // went with the outer result
        QVERIFY_THROWS_EXCEPTION(core::Error, document.setMergeFieldResult(fields[1], "x"));
        QCOMPARE(reread(document).plainText(), QStringLiteral("merged"));

        const QList<RtfMergeField> before = document.mergeFields();
        // Loading again replaces the content, so handles taken before this load are stale even
        // though the bytes are the same. Handles freshly taken from mergeFields() are accepted.
        QVERIFY(document.load(rtf).ok());
        QVERIFY(!document.contains(before.front())); // from an earlier load
        QVERIFY_THROWS_EXCEPTION(core::Error, document.setMergeFieldResult(before.front(), "x"));
        QVERIFY(document.contains(document.mergeFields().front()));
    }

    void bookmarksAreFoundInBodyOrder()
    {
        // The body has a header bookmark, two empty bookmarks both named b, a bookmark around x, a
        // start with no end, and starts inside a field instruction and inside a field result.
        const RtfDocument document = load(
            doc("{\\header {\\*\\bkmkstart head}{\\*\\bkmkend head}\\par}"
                "\\pard {\\*\\bkmkstart b}{\\*\\bkmkend b}\\par {\\*\\bkmkstart a}x{\\*\\bkmkend a}\\par "
                "{\\*\\bkmkstart b}{\\*\\bkmkend b}\\par {\\*\\bkmkstart open}\\par "
                "{\\field{\\*\\fldinst {\\*\\bkmkstart inst}}{\\fldrslt {\\*\\bkmkstart res}}}\\par "));
        QStringList names;
        for (const RtfBookmark& bookmark : document.bookmarks())
            names << bookmark.name();
        // Header and instruction bookmarks are left out. The duplicate b stays in body order, and
        // the unclosed start still counts.
        QCOMPARE(names, (QStringList{"b", "a", "b", "open", "res"}));
        for (const char* name : {"a", "b", "open", "res"})
            QVERIFY2(document.hasBookmark(QString::fromLatin1(name)), name);
        for (const char* name : {"head", "inst", "B"})
            QVERIFY2(!document.hasBookmark(QString::fromLatin1(name)), name);
        // The b that is found spans no text, while a encloses x.
        QVERIFY(document.findBookmark(u"b").isEmpty());
        QVERIFY(!document.findBookmark(u"a").isEmpty());
        QVERIFY(!document.findBookmark(u"open").isClosed());
        QVERIFY(document.findBookmark(u"head").isNull()); // headers are not the body
        QVERIFY(document.findBookmark(u"B").isNull());    // names compare exactly
    }

    // Asking whether a bookmark is there and listing the bookmarks are one reading of the document.
    void hasBookmarkAgreesWithTheList_data()
    {
        // Each body places the start of bookmark m in a different construct. The test does not fix
        // whether m is found, only that both queries give the same answer. The "before the head"
        // row gives an empty body with no bookmark at all.
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("paragraphs") << QByteArray("\\pard {\\*\\bkmkstart m}{\\*\\bkmkend m}\\par ");
        QTest::newRow("field result") << QByteArray("{\\field{\\*\\fldinst {\\*\\bkmkstart m}}"
                                                    "{\\fldrslt {\\*\\bkmkstart m}}}\\par ");
        QTest::newRow("field instruction")
            << QByteArray("{\\field{\\*\\fldinst {\\*\\bkmkstart m}}{\\fldrslt x}}\\par ");
        QTest::newRow("header") << QByteArray("{\\header {\\*\\bkmkstart m}\\par}\\pard x\\par ");
        QTest::newRow("alternative text") << QByteArray("{\\upr{\\*\\bkmkstart m}a{\\*\\ud{b}}}\\par ");
        QTest::newRow("unicode alternative") << QByteArray("{\\upr{a}{\\*\\ud{{\\*\\bkmkstart m}b}}}\\par ");
        QTest::newRow("list text") << QByteArray("\\pard{\\listtext {\\*\\bkmkstart m}1.}x\\par ");
        QTest::newRow("nested groups") << QByteArray("{{{\\*\\bkmkstart m}x}}\\par ");
        QTest::newRow("name in a group") << QByteArray("{\\*\\bkmkstart {m}}x\\par ");
        QTest::newRow("name with a line break") << QByteArray("{\\*\\bkmkstart m\\line}x\\par ");
        QTest::newRow("name by code") << QByteArray("{\\*\\bkmkstart \\u109?}x\\par ");
        QTest::newRow("before the head") << QByteArray("");
        QTest::newRow("shape text") << QByteArray(
            "{\\shp{\\*\\shpinst{\\shptxt {\\*\\bkmkstart m}x}}}\\par ");
        QTest::newRow("footnote") << QByteArray("x{\\footnote {\\*\\bkmkstart m}n}\\par ");
        QTest::newRow("picture result") << QByteArray("{\\*\\shppict{\\pict{\\*\\bkmkstart m}00}}\\par ");
        QTest::newRow("nonshppict") << QByteArray("{\\nonshppict{\\*\\bkmkstart m}x}\\par ");
    }
    void hasBookmarkAgreesWithTheList()
    {
        QFETCH(QByteArray, body);
        const RtfDocument document = load(doc(body));
        QCOMPARE(document.hasBookmark(u"m"), !document.findBookmark(u"m").isNull());
    }

    void bulletedParagraphsGoInsideTheBookmark_data()
    {
        // An input text may hold CRLF. The expected column lists the resulting paragraphs, one per
        // line.
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("one measure") << QStringList{"Solo questa"} << QStringList{"Solo questa"};
        QTest::addRow("three in order")
            << QStringList{"uno", "due", "tre"} << QStringList{"uno", "due", "tre"};
        QTest::addRow("a measure of two lines") << QStringList{"prima riga\r\nseconda riga", "altra"}
                                                << QStringList{"prima riga", "seconda riga", "altra"};
        QTest::addRow("accents and braces")
            << QStringList{QString::fromUtf8("è {ok}")} << QStringList{QString::fromUtf8("è {ok}")};
    }

    void bulletedParagraphsGoInsideTheBookmark()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, expected);

        // Three paragraphs: "Prima:" in font 1, the bookmark paragraph, and "Dopo" in font 0. Any
        // list formatting leaking into the neighbours would show in the checks below.
        RtfDocument document = load(
            doc("\\pard\\plain\\f1\\fs22 Prima:\\par " + kEmptyBookmark + "\\pard\\plain\\f0 Dopo\\par "));
        QVERIFY(document.insertBulletedParagraphs(u"here", texts));
        const RtfDocument back = reread(document);

        const QList<RtfParagraph> paragraphs = back.paragraphs();
        // Only "Prima:" and "Dopo" are counted besides the items, so the empty bookmark paragraph
        // does not remain as a paragraph of its own.
        QCOMPARE(paragraphs.size(), expected.size() + 2);
        QCOMPARE(paragraphs.front().text, QStringLiteral("Prima:"));
        QVERIFY(!paragraphs.front().inList);
        QCOMPARE(paragraphs.back().text, QStringLiteral("Dopo"));
        QVERIFY(!paragraphs.back().inList);
        // "Dopo" keeps a zero left indent, so the list indent ends with the last item.
        QCOMPARE(paragraphs.back().leftIndent, 0);
        for (int i = 0; i < expected.size(); ++i) {
            const RtfParagraph& p = paragraphs[i + 1];
            QCOMPARE(p.text, expected[i]);
            QVERIFY(p.inList);
            QCOMPARE(p.style, 2);                    // the bookmark paragraph's style
            QCOMPARE(p.alignment, Qt::AlignJustify); // and its formatting
            QCOMPARE(p.format.fontName, QStringLiteral("Trebuchet MS"));
            QCOMPARE(p.format.halfPoints, 22);
            // Each item hangs by 512 twips: a left indent of 512 and a first line pulled back by
            // the same amount.
            QCOMPARE(p.leftIndent, 512);
            QCOMPARE(p.firstLineIndent, -512);
        }
        // One fallback bullet text is expected per item. Font index f2 is not defined in kHead, so
        // the bullet font was added to the font table.
        QCOMPARE(back.toRtf().count("{\\pntext\\plain\\f2\\fs12 l\\tab}"),
                 expected.size()); // fallback bullets
    }

    // The bullet list is defined once and shared by every list of the document.
    void bulletListIsDefinedOnceAndReused()
    {
        // Two empty bookmark paragraphs, "here" and "there", with x between them. The second copy
        // differs only in the bookmark name.
        RtfDocument document = load(doc(kEmptyBookmark + "\\pard\\plain x\\par " +
                                        QByteArray(kEmptyBookmark).replace("here", "there")));
        QVERIFY(document.insertBulletedParagraphs(u"here", {"a"}));
        QVERIFY(document.insertBulletedParagraphs(u"there", {"b"}));
        // An unknown bookmark gives false and inserts nothing.
        QVERIFY(!document.insertBulletedParagraphs(u"missing", {"c"}));
        const QByteArray rtf = document.toRtf();
        // Two insertions still leave one list and one override in the written tables.
        QCOMPARE(rtf.count("{\\list\\"), 1);
        QCOMPARE(rtf.count("{\\listoverride\\"), 1);
        QVERIFY(rtf.contains("\\levelnfc23"));
        QVERIFY(rtf.contains("{\\leveltext\\'01l;}"));
        QVERIFY(rtf.contains("Wingdings;}"));
        QVERIFY(rtf.contains("\\fs12\\fi-512\\li512"));
        const QList<RtfParagraph> paragraphs = reread(document).paragraphs();
        // Paragraphs 0 and 2 are the two items, with x between them. They must share one override
        // number, and that number must be above zero.
        QCOMPARE(paragraphs[0].listOverride, paragraphs[2].listOverride);
        QVERIFY(paragraphs[0].listOverride > 0);
    }

    // A document that already holds the same bullet list (the shipped template does) reuses it.
    void existingMatchingListIsReused()
    {
        // Defines a list with id 7, overridden as number 4, using font 5 spelled in capitals, with
        // the same level words the insertion writes. No other font or colour table is present.
        const QByteArray lists =
            "{\\fonttbl{\\f0 Times;}{\\f5\\fnil\\fcharset2 WINGDINGS;}}"
            "{\\*\\listtable{\\list\\listtemplateid9{\\listlevel\\levelnfc23\\levelnfcn23{\\leveltext\\'01l;}"
            "{\\levelnumbers;}\\f5\\fs12\\fi-512\\li512\\lin512}\\listid7}}"
            "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls4}}";
        RtfDocument document = load("{\\rtf1\\ansi" + lists + kEmptyBookmark + "}");
        QVERIFY(document.insertBulletedParagraphs(u"here", {"a"}));
        // Reuse shows as the item pointing at override 4 while the list table still holds one
        // list.
        QCOMPARE(reread(document).paragraphs().front().listOverride, 4);
        QCOMPARE(document.toRtf().count("{\\list\\"), 1);
    }

    // A series of insertions reads the document once; each must land exactly as if the document had been
    // read afresh before it, also with two bookmarks in one paragraph and one in a nested group.
    void insertionsInSeriesMatchFreshReads()
    {
        // Bookmarks a and b share a left-indented paragraph, c sits in a bold group that closes
        // after \par, and "here" is the shared empty bookmark. Each of them is a target in the
        // steps below.
        const QByteArray rtf = doc("\\pard\\plain\\li200\\f1 {\\*\\bkmkstart a}{\\*\\bkmkend a}x"
                                   "{\\*\\bkmkstart b}{\\*\\bkmkend b}\\par "
                                   "\\pard\\plain {\\b {\\*\\bkmkstart c}{\\*\\bkmkend c}\\par} after\\par " +
                                   kEmptyBookmark + "\\pard\\plain end\\par ");
        // One two-column table with two rows, inserted by three of the steps.
        RtfNewTable newTable;
        newTable.name = QStringLiteral("T");
        newTable.columns = 2;
        newTable.rows = {{textCell("h1"), textCell("h2")}, {textCell("d1"), textCell("d2")}};
        // The last step targets T, the name given to the tables. It expects T to be found as a
        // bookmark once an earlier step has inserted a table.
        const QList<std::function<void(RtfDocument&)>> steps = {
            [](RtfDocument& d) {
                QVERIFY(d.insertBulletedParagraphs(u"b", {"b1", "b2"}));
            },
            [&](RtfDocument& d) { QVERIFY(d.insertTableAfterBookmark(u"a", newTable)); },
            [](RtfDocument& d) { QVERIFY(d.insertBulletedParagraphs(u"a", {"a1"})); },
            [](RtfDocument& d) {
                QVERIFY(d.insertBulletedParagraphs(u"c", {"c1", "c2"}));
            },
            [&](RtfDocument& d) { QVERIFY(d.insertTableAfterBookmark(u"c", newTable)); },
            [&](RtfDocument& d) { QVERIFY(d.insertTableAfterBookmark(u"here", newTable)); },
            [](RtfDocument& d) { QVERIFY(d.insertBulletedParagraphs(u"T", {"t1"})); }, // added by a step
        };
        RtfDocument series = load(rtf);
        RtfDocument fresh = load(rtf);
        // series keeps its first parse through every step, while fresh is reparsed after each one.
        // Any stale position held by series therefore shows as a difference in the written RTF.
        for (const auto& step : steps) {
            step(series);
            step(fresh);
            fresh = reread(fresh);
            QCOMPARE(series.toRtf(), fresh.toRtf());
        }
        // Three table insertions give three tables after a reread.
        QCOMPARE(reread(series).tables().size(), 3);
    }

    void tableIsInsertedAfterTheBookmarkParagraph()
    {
        // Caption, then the empty bookmark paragraph, then a bold "Note" paragraph that must stay
        // outside the inserted table.
        RtfDocument document = load(doc("\\pard Tabella 1\\par " + kEmptyBookmark + "\\pard\\b Note\\par "));
        RtfNewTable newTable;
        newTable.name = QStringLiteral("Tabella11");
        newTable.columns = 3;
        RtfNewTable::Cell header;
        header.bold = true;
        // The header cells are bold, protected, shaded and centred. The data row keeps the
        // defaults apart from its text.
        header.isProtected = true;
        header.shading = RtfColor{250, 249, 225};
        header.alignment = Qt::AlignCenter;
        QList<RtfNewTable::Cell> headerRow(3, header);
        headerRow[0].text = "Uno";
        headerRow[1].text = "Due";
        headerRow[2].text = QString::fromUtf8("Finalità");
        RtfNewTable::Cell data;
        // Line feeds inside one cell must read back as line breaks within that same cell.
        data.text = "riga uno\nriga due\nriga tre";
        // The middle data cell is a default Cell and must read back as empty text.
        newTable.rows = {headerRow, {data, RtfNewTable::Cell(), textCell("x")}};
        QVERIFY(document.insertTableAfterBookmark(u"here", newTable));

        const RtfDocument back = reread(document);
        const QList<RtfTable> tables = back.tables();
        QCOMPARE(tables.size(), 1);
        const RtfTable table = back.findTable(u"Tabella11");
        QCOMPARE(table.rows.size(), 2);
        QVERIFY(table.rows[0].isHeader);
        QVERIFY(!table.rows[1].isHeader);
        // 11906 - 2 * 1134 = 9638 twips of text width, from kHead's paper width and margins. The
        // last cell of each row must end exactly there.
        const int textWidth = 11906 - 2 * 1134;
        for (const RtfTable::Row& row : table.rows) {
            QCOMPARE(row.cells.size(), 3);
            QCOMPARE(row.cells.back().right, textWidth);
            for (const RtfTable::Cell& cell : row.cells) {
                // 9638 / 3 is 3212 with a remainder of 2, so each cell width may differ from 3212
                // by up to 2 twips.
                QVERIFY(qAbs(cell.width() - textWidth / 3) <= 2);
                for (const RtfTable::Border& border :
                     {cell.top, cell.leftBorder, cell.bottom, cell.rightBorder}) {
                    QCOMPARE(border.style, QByteArray("brdrs"));
                    QCOMPARE(border.width, 10);
                }
                QCOMPARE(cell.format.fontName, QStringLiteral("Trebuchet MS"));
                // Every cell gets Trebuchet MS at 18 half-points, whatever the bookmark paragraph
                // uses.
                QCOMPARE(cell.format.halfPoints, 18);
            }
        }
        for (const RtfTable::Cell& cell : table.rows[0].cells) {
            QVERIFY(cell.format.bold);
            QVERIFY(cell.format.isProtected);
            QCOMPARE(cell.shading, std::optional<RtfColor>(RtfColor{250, 249, 225}));
            // Qt::AlignCenter is AlignHCenter | AlignVCenter, so both directions are expected to
            // be set.
            QCOMPARE(cell.alignment, Qt::AlignHCenter | Qt::AlignVCenter);
        }
        QCOMPARE(table.rows[0].cells[2].text, QString::fromUtf8("Finalità"));
        for (const RtfTable::Cell& cell : table.rows[1].cells) {
            QVERIFY(!cell.format.bold);
            QVERIFY(!cell.format.isProtected);
            QVERIFY(!cell.shading);
            // Cells left at their defaults read back as left and top aligned.
            QCOMPARE(cell.alignment, Qt::AlignLeft | Qt::AlignTop);
        }
        QCOMPARE(table.rows[1].cells[0].text, QStringLiteral("riga uno\nriga due\nriga tre"));
        QCOMPARE(table.rows[1].cells[1].text, QString());

        // Order in the body: caption, the bookmark's paragraph, the table, the notes (bold, outside the
        // table).
        const QList<RtfParagraph> paragraphs = back.paragraphs();
        QCOMPARE(paragraphs.front().text, QStringLiteral("Tabella 1"));
        QCOMPARE(paragraphs[1].text, QString());
        QVERIFY(!paragraphs[1].inTable);
        // paragraphs[2] is the first cell's paragraph, directly after the bookmark paragraph.
        QVERIFY(paragraphs[2].inTable);
        QCOMPARE(paragraphs.back().text, QStringLiteral("Note"));
        QVERIFY(!paragraphs.back().inTable);
        QVERIFY(paragraphs.back().format.bold);
        // The shading colour was added to the colour table once.
        QCOMPARE(document.toRtf().count("\\red250\\green249\\blue225"), 1);
    }

    // Every reader of a cell's border word agrees on which words draw a line.
    void tableBorderStyles_data()
    {
        // Each row names one RTF border word placed after \clbrdrt. The drawn column says whether
        // the top border reads as set.
        QTest::addColumn<QByteArray>("style");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("single") << QByteArray("brdrs") << true;
        QTest::newRow("double") << QByteArray("brdrdb") << true;
        QTest::newRow("none") << QByteArray("brdrnone") << false;
        QTest::newRow("nil") << QByteArray("brdrnil") << false;
        QTest::newRow("no table border") << QByteArray("brdrtbl") << false;
    }
    void tableBorderStyles()
    {
        QFETCH(QByteArray, style);
        QFETCH(bool, drawn);
        // fromRtf builds the document directly, without the load() fixture. The table has a single
        // cell ending at 2000 twips.
        const RtfDocument document =
            RtfDocument::fromRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\trowd\\clbrdrt\\" + style +
                                 "\\brdrw10\\cellx2000\\pard\\intbl A\\cell\\row}");
        QCOMPARE(document.tables().size(), 1);
        QCOMPARE(document.tables().front().rows.front().cells.front().top.isSet(), drawn);
    }

    void tableEdgeCases()
    {
        RtfDocument document = load(doc(kEmptyBookmark));
        RtfNewTable newTable;
        newTable.columns = 2;
        // An unknown bookmark gives false.
        QVERIFY(!document.insertTableAfterBookmark(u"missing", newTable));
        // With no rows the call still succeeds, but no table is added.
        QVERIFY(document.insertTableAfterBookmark(u"here", newTable)); // no rows: nothing inserted
        QVERIFY(document.tables().isEmpty());
        newTable.columns = 0;
        // Zero columns is an error even while the rows are still empty.
        QVERIFY_THROWS_EXCEPTION(core::Error, document.insertTableAfterBookmark(u"here", newTable));
    }

    // A bookmark whose paragraph ends with the section, or with the document.
    void tableAtTheEndOfASectionOrDocument_data()
    {
        // In the first body the bookmark paragraph ends with \sect rather than \par. In the
        // second, nothing follows the bookmark before the document's closing brace.
        QTest::addColumn<QByteArray>("body");
        QTest::addRow("section end") << QByteArray(
            "\\pard {\\*\\bkmkstart here}{\\*\\bkmkend here}\\sect\\sectd after\\par ");
        QTest::addRow("document end") << QByteArray("\\pard {\\*\\bkmkstart here}{\\*\\bkmkend here}");
    }

    void tableAtTheEndOfASectionOrDocument()
    {
        QFETCH(QByteArray, body);
        RtfDocument document = load(doc(body));
        RtfNewTable newTable;
        newTable.columns = 1;
        newTable.rows = {{textCell("c")}};
        QVERIFY(document.insertTableAfterBookmark(u"here", newTable));
        const RtfDocument back = reread(document);
        QCOMPARE(back.tables().size(), 1);
        QCOMPARE(back.tables().front().rows.front().cells.front().text, QStringLiteral("c"));
    }

    void fontsAndColoursAreAddedWhenMissing()
    {
        // There is no font table and no colour table at all. The insertion must create both,
        // giving the cell Trebuchet MS and the shading colour.
        RtfDocument document = load("{\\rtf1\\ansi " + kEmptyBookmark + "}"); // no font or colour table
        RtfNewTable newTable;
        newTable.columns = 1;
        RtfNewTable::Cell cell = textCell("c");
        cell.shading = RtfColor{1, 2, 3};
        newTable.rows = {{cell}};
        QVERIFY(document.insertTableAfterBookmark(u"here", newTable));
        const RtfDocument back = reread(document);
        const RtfTable::Cell got = back.tables().front().rows.front().cells.front();
        QCOMPARE(got.format.fontName, QStringLiteral("Trebuchet MS"));
        QCOMPARE(got.shading, std::optional<RtfColor>(RtfColor{1, 2, 3}));
    }
};

// QTEST_GUILESS_MAIN runs the slots without a GUI application. The moc include is needed because
// Q_OBJECT is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestRtfDocument)
#include "TestRtfDocument.moc"
