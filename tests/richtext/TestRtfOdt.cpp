// The OpenDocument export: small RTF fixtures are rendered, paged and exported, and the package is read back
// with libzip and an XML reader. Where LibreOffice is installed, it converts our package and the RTF to PDF
// and the two are compared.
#include "core/Error.h"
#include "richtext/qt/RtfExport.h"
#include "richtext/qt/RtfPagedLayout.h"
#include "richtext/qt/RtfTextFormat.h"
#include "richtext/qt/RtfTextRenderer.h"
#include "support/ExternalTools.h"
#include "support/OdfPackageReader.h"
#include "support/PngImage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QXmlStreamReader>
#include <functional>
#include <map>
#include <unistd.h>
#include <vector>
#include <zip.h>

using namespace richtext;

namespace {

// Exercises the OpenDocument text export end to end. Each test builds RTF from the shared head
// kHead (fonts, colours, two list definitions, a title, an A4 page with margins, and a header and
// footer with page fields) plus a body, renders and pages it, writes a package with
// RtfExport::toOdt and reads it back through Odt, which finds styles and paragraphs in the parsed
// XML parts. Most checks follow a style-name attribute from a content element to its automatic
// style and compare one property, with lengths turned into twips by twips() to match the RTF
// values. One case checks that a failed write leaves the target folder as it was, and one has
// LibreOffice convert both the package and the RTF so their page counts and footers can be
// compared.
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
    "{\\listoverride\\listid2\\listoverridecount0\\ls2}}"
    "{\\info{\\title Prova di esportazione}}\n"
    "\\paperw11906\\paperh16838\\margl1134\\margr1701\\margt1417\\margb1134\n"
    "\\sectd\\headery500\\footery400\n"
    "{\\header\\pard\\qc\\f1\\fs18 Intestazione\\par}\n"
    "{\\footer\\pard\\qr\\f1\\fs16 Pagina {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} di "
    "{\\field{\\*\\fldinst NUMPAGES \\\\* MERGEFORMAT}{\\fldrslt 1}}\\par}\n";

// Closes the group kHead opens. kHead has no final brace, so every fixture built here is a whole
// document whose body follows the header and footer groups.
QByteArray rtf(const QByteArray& body)
{
    return kHead + body + "}";
}

using OdfPackageReader::Element;

// Adds lookups to the package read back. The parsed parts (meta, styles, content, manifest), the
// entry names, the raw bytes and error all come from OdfPackageReader::Package, which readOdt
// assigns.
struct Odt : OdfPackageReader::Package
{
    // The automatic style (or list style) `name` of content.xml or styles.xml.
    const Element* style(const Element& document, const QString& name) const
    {
        // Plain styles are searched first, then list styles, so a name found in both returns the
        // style:style. A name found in neither gives nullptr, which callers check with QVERIFY or
        // read as "no style".
        for (const QString& element : {QStringLiteral("style:style"), QStringLiteral("text:list-style")})
            for (const Element* s : document.all(element))
                if (s->attribute(QStringLiteral("style:name")) == name)
                    return s;
        return nullptr;
    }
    // An attribute of the properties element `properties` of style `name` of content.xml.
    QString property(const QString& name, const QString& properties, const QString& attribute) const
    {
        // Only content.xml is searched, so styles that live in styles.xml give an empty string
        // here. A missing style, a missing properties element or a missing attribute all give an
        // empty QString, which tests compare with QString() to assert that an attribute is absent.
        const Element* s = style(content, name);
        const Element* p = s ? s->first(properties) : nullptr;
        return p ? p->attribute(attribute) : QString();
    }
    const Element* paragraph(const QString& text) const
    {
        // Matches the whole text of a text:p exactly and returns the first match. The text
        // compared leaves out element-only content such as text:tab, which is why the tab test
        // looks for "ABC".
        for (const Element* p : content.all(QStringLiteral("text:p")))
            if (p->text == text)
                return p;
        return nullptr;
    }
};

Odt readOdt(const QString& path)
{
    // The static_cast assigns only the Package part of odt; the lookup helpers keep no state of
    // their own.
    Odt odt;
    QFile file(path);
    // A file that cannot be opened is reported through error instead of throwing, so the first
    // QVERIFY2 of each test shows the path.
    if (file.open(QIODevice::ReadOnly))
        static_cast<OdfPackageReader::Package&>(odt) = OdfPackageReader::read(file.readAll());
    else
        odt.error = QStringLiteral("cannot open %1").arg(path);
    return odt;
}

using ExternalTools::pdfPages;
using ExternalTools::run;

// Converts an ODF length in points to twips at 20 twips per point: "36pt" gives 720 and "1.5pt"
// gives 30. Any other unit, or an empty attribute, gives -1, which no expected value matches, so a
// length in another unit fails the comparison instead of passing by chance.
int twips(const QString& length)
{
    if (!length.endsWith(QLatin1String("pt")))
        return -1;
    return qRound(length.chopped(2).toDouble() * 20);
}

} // namespace

// Each private slot is one Qt Test case. The _data slots feed rows to the slot of the same name,
// and exportRtf writes every package into dir, which lives as long as the test object.
class TestRtfOdt : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Numbers the packages so each export gets its own file in dir, and the package read back is
    // always the one just written.
    int exported = 0;

    // Renders and pages the RTF, writes it to the next numbered file and parses that file back.
    // Errors thrown by toOdt are not caught here.
    Odt exportRtf(const QByteArray& document)
    {
        const RtfPagedLayout layout(RtfTextRenderer::render(document));
        const QString path = dir.filePath(QStringLiteral("export%1.odt").arg(++exported));
        RtfExport::toOdt(layout, path);
        return readOdt(path);
    }

private slots:
    void packageHasItsPartsInOrder()
    {
        // The smallest document, one paragraph, is enough to produce every part of the package.
        const Odt odt = exportRtf(rtf("\\pard Testo\\par"));
        QVERIFY2(odt.error.isEmpty(), qPrintable(odt.error));
        // readers recognise the type from the first entry's bytes: stored, no extra field
        QCOMPARE(odt.entries.value(0), QStringLiteral("mimetype"));
        // A ZIP local header is 30 bytes, so the first entry's name starts at offset 30. With no
        // extra field, its stored data starts at 30 + 8 = 38, and the 39 bytes there must be the
        // media type itself, uncompressed.
        QVERIFY(odt.mimetypeStored);
        QCOMPARE(odt.raw.mid(30, 8), QByteArray("mimetype"));
        QCOMPARE(odt.raw.mid(38, 39), QByteArray("application/vnd.oasis.opendocument.text"));
        for (const char* part : {"content.xml", "styles.xml", "meta.xml", "META-INF/manifest.xml"})
            QVERIFY2(odt.entries.contains(QLatin1String(part)), part);
        // The title comes from kHead's \info group and ends up in meta.xml as dc:title.
        QCOMPARE(odt.meta.first(QStringLiteral("dc:title"))->text, QStringLiteral("Prova di esportazione"));
    }

    // QXmlStreamWriter stops at a character XML cannot hold and leaves the part unfinished: a control
    // character in the document's title, a font's or a bookmark's name used to give a package whose XML
    // could not be read. They are left out, and what refers to the name still finds it.
    void controlCharactersAreLeftOut_data()
    {
        // Each row has an RTF fragment from, its replacement to with control characters written as
        // \' escapes, and where the cleaned name should appear: the element, the attribute that
        // holds the name (empty means the element's text) and the name with the control characters
        // removed.
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QString>("expected");

        // \title sits in kHead's \info group; this row puts two control characters inside it.
        QTest::addRow("title") << QByteArray("{\\title Prova di esportazione}")
                               << QByteArray("{\\title Prova\\'01 di\\'1f esportazione}")
                               << QStringLiteral("dc:title") << QString()
                               << QStringLiteral("Prova di esportazione");
        // Verdana is font f1 of kHead's table. The body below selects \f1, so the font is both
        // used and declared.
        QTest::addRow("font name") << QByteArray("{\\f1\\fswiss Verdana;}")
                                   << QByteArray("{\\f1\\fswiss Ver\\'01dana;}")
                                   << QStringLiteral("style:font-face") << QStringLiteral("style:name")
                                   << QStringLiteral("Verdana");
        // Wraps the body's text in a bookmark whose name carries a control character at both start
        // and end, so the two names must still agree after cleaning.
        QTest::addRow("bookmark name") << QByteArray("Testo\\par")
                                       << QByteArray("{\\*\\bkmkstart se\\'02gno}Testo{\\*\\bkmkend "
                                                     "se\\'02gno}\\par")
                                       << QStringLiteral("text:bookmark-start") << QStringLiteral("text:name")
                                       << QStringLiteral("segno");
    }

    void controlCharactersAreLeftOut()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, element);
        QFETCH(QString, attribute);
        QFETCH(QString, expected);
        QByteArray document = rtf("\\pard\\f1 Testo\\par");
        // Guards the replace: if kHead or the body changed and from no longer matched, replace
        // would do nothing and the test would pass on an untouched document.
        QVERIFY(document.contains(from));
        document.replace(from, to);
        const Odt odt = exportRtf(document);
        QVERIFY2(odt.error.isEmpty(), qPrintable(odt.error));
        QStringList found;
        // All three parsed parts are searched, since the title lives in meta.xml and font faces
        // may be in styles.xml or content.xml. found collects every candidate, so a failure lists
        // everything that was written.
        for (const Element* root : {&odt.meta, &odt.styles, &odt.content})
            for (const Element* e : root->all(element))
                found.append(attribute.isEmpty() ? e->text : e->attribute(attribute));
        QVERIFY2(found.contains(expected), qPrintable(found.join(QLatin1String(", "))));
        // For a bookmark, the end must carry the same cleaned name as the start, or the two would
        // no longer pair up.
        if (element == QLatin1String("text:bookmark-start")) {
            const Element* end = odt.content.first(QStringLiteral("text:bookmark-end"));
            QVERIFY(end);
            QCOMPARE(end->attribute(QStringLiteral("text:name")), expected);
        }
    }

    void manifestListsEveryFile()
    {
        // A 4 x 2 red PNG. The RTF asks for it at 1440 x 720 twips through picwgoal and pichgoal,
        // which is 72pt by 36pt whatever its pixel size.
        const QByteArray png = pngImage(QSize(4, 2), Qt::red);
        const Odt odt =
            exportRtf(rtf("\\pard Logo {\\pict\\pngblip\\picw4\\pich2\\picwgoal1440\\pichgoal720 " +
                          png.toHex() + "} fine\\par"));
        QVERIFY2(odt.error.isEmpty(), qPrintable(odt.error));
        QSet<QString> listed;
        for (const Element* e : odt.manifest.all(QStringLiteral("manifest:file-entry")))
            listed.insert(e->attribute(QStringLiteral("manifest:full-path")));
        // Every stored entry except mimetype and the manifest itself must be listed, together with
        // the "/" entry for the package root. Comparing sets fails both on an unlisted picture and
        // on a listed file that was never stored.
        QSet<QString> stored(odt.entries.cbegin(), odt.entries.cend());
        stored.remove(QStringLiteral("mimetype"));
        stored.remove(QStringLiteral("META-INF/manifest.xml"));
        stored.insert(QStringLiteral("/"));
        QCOMPARE(listed, stored);

        // the picture: in the package, as a character, at the size the RTF asked for
        const Element* frame = odt.content.first(QStringLiteral("draw:frame"));
        QVERIFY(frame);
        // as-char keeps the picture inline between "Logo" and "fine", as the \pict group is inside
        // the paragraph.
        QCOMPARE(frame->attribute(QStringLiteral("text:anchor-type")), QStringLiteral("as-char"));
        QCOMPARE(twips(frame->attribute(QStringLiteral("svg:width"))), 1440);
        QCOMPARE(twips(frame->attribute(QStringLiteral("svg:height"))), 720);
        const QString href =
            frame->first(QStringLiteral("draw:image"))->attribute(QStringLiteral("xlink:href"));
        QVERIFY(href.startsWith(QLatin1String("Pictures/")));
        // Decoding the stored bytes checks that the same pixels survived, not just a file name.
        const QImage back = QImage::fromData(odt.files.at(href), "PNG");
        QCOMPARE(back.size(), QSize(4, 2));
        QCOMPARE(back.pixelColor(0, 0), QColor(Qt::red));
    }

    void pageGeometry_data()
    {
        // Lengths are in twips, as in the RTF. The first row is built on kHead; the second is bare
        // RTF with no header or footer group, so it must get neither style:header nor
        // style:footer.
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QList<int>>("page"); // width, height, left, right, top, bottom in twips
        QTest::addColumn<bool>("headerAndFooter");
        QTest::addRow("A4 with header and footer")
            << rtf("\\pard Testo\\par") << QList<int>{11906, 16838, 1134, 1701, 1417, 1134} << true;
        QTest::addRow("landscape letter, no header")
            << QByteArray("{\\rtf1\\ansi\\paperw15840\\paperh12240\\margl1000\\margr1200\\margt900"
                          "\\margb1300\\pard Testo\\par}")
            << QList<int>{15840, 12240, 1000, 1200, 900, 1300} << false;
    }

    void pageGeometry()
    {
        QFETCH(QByteArray, document);
        QFETCH(QList<int>, page);
        QFETCH(bool, headerAndFooter);
        const Odt odt = exportRtf(document);
        QVERIFY2(odt.error.isEmpty(), qPrintable(odt.error));
        // The master page named Standard is the one applied by default, so the page layout it
        // points to governs every page.
        const Element* master = odt.styles.first(QStringLiteral("style:master-page"));
        QVERIFY(master);
        QCOMPARE(master->attribute(QStringLiteral("style:name")), QStringLiteral("Standard"));
        const Element* layout = nullptr;
        // The layout is found by the name the master page gives in style:page-layout-name. The
        // last match wins, and no match leaves layout null, which the QVERIFY below catches.
        for (const Element* l : odt.styles.all(QStringLiteral("style:page-layout")))
            if (l->attribute(QStringLiteral("style:name")) ==
                master->attribute(QStringLiteral("style:page-layout-name")))
                layout = l;
        QVERIFY(layout);
        const Element* p = layout->first(QStringLiteral("style:page-layout-properties"));
        QCOMPARE(twips(p->attribute(QStringLiteral("fo:page-width"))), page[0]);
        QCOMPARE(twips(p->attribute(QStringLiteral("fo:page-height"))), page[1]);
        QCOMPARE(twips(p->attribute(QStringLiteral("fo:margin-left"))), page[2]);
        QCOMPARE(twips(p->attribute(QStringLiteral("fo:margin-right"))), page[3]);
        QCOMPARE(bool(master->first(QStringLiteral("style:header"))), headerAndFooter);
        QCOMPARE(bool(master->first(QStringLiteral("style:footer"))), headerAndFooter);
        // Without a header or footer, the RTF margins are written unchanged.
        if (!headerAndFooter) {
            QCOMPARE(twips(p->attribute(QStringLiteral("fo:margin-top"))), page[4]);
            QCOMPARE(twips(p->attribute(QStringLiteral("fo:margin-bottom"))), page[5]);
            return;
        }
        // the header starts at \headery, and with its spacing reaches down to the top margin
        const Element* header = layout->first(QStringLiteral("style:header-style"))
                                    ->first(QStringLiteral("style:header-footer-properties"));
        // For kHead the top margin is \headery, 500 twips, so the header's min-height plus its
        // bottom margin must make up 1417 - 500 = 917 twips.
        QCOMPARE(twips(p->attribute(QStringLiteral("fo:margin-top"))), 500);
        QCOMPARE(twips(p->attribute(QStringLiteral("fo:margin-top"))) +
                     twips(header->attribute(QStringLiteral("fo:min-height"))) +
                     twips(header->attribute(QStringLiteral("fo:margin-bottom"))),
                 page[4]);
        const Element* footer = layout->first(QStringLiteral("style:footer-style"))
                                    ->first(QStringLiteral("style:header-footer-properties"));
        // The footer mirrors this from \footery: 400 twips, so the footer's min-height plus its
        // top margin must come to 1134 - 400 = 734 twips.
        QCOMPARE(twips(p->attribute(QStringLiteral("fo:margin-bottom"))), 400);
        QCOMPARE(twips(p->attribute(QStringLiteral("fo:margin-bottom"))) +
                     twips(footer->attribute(QStringLiteral("fo:min-height"))) +
                     twips(footer->attribute(QStringLiteral("fo:margin-top"))),
                 page[5]);
    }

    void headerAndFooterCarryPageFields()
    {
        // The body adds a NUMPAGES field and a merge field. The header and footer come from kHead,
        // whose footer holds PAGE and NUMPAGES fields with results of 1.
        const Odt odt = exportRtf(rtf("\\pard Pagine: {\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 9}}\\par"
                                      "\\pard Cliente: {\\field{\\*\\fldinst MERGEFIELD ragsoc}{\\fldrslt "
                                      "Rossi Srl}}\\par"));
        QVERIFY2(odt.error.isEmpty(), qPrintable(odt.error));
        const Element* master = odt.styles.first(QStringLiteral("style:master-page"));
        QCOMPARE(master->first(QStringLiteral("style:header"))->text, QStringLiteral("Intestazione"));
        const Element* footer = master->first(QStringLiteral("style:footer"));
        const Element* number = footer->first(QStringLiteral("text:page-number"));
        const Element* count = footer->first(QStringLiteral("text:page-count"));
        QVERIFY(number);
        QVERIFY(count);
        // select-page "current" gives each page its own number rather than the previous or next
        // one.
        QCOMPARE(number->attribute(QStringLiteral("text:select-page")), QStringLiteral("current"));
        QVERIFY(footer->text.startsWith(QLatin1String("Pagina ")));
        // a field's result is a placeholder: one field each, not one per painted digit
        QCOMPARE(footer->all(QStringLiteral("text:page-number")).size(), 1);
        QCOMPARE(footer->all(QStringLiteral("text:page-count")).size(), 1);
        // the footer's styles live in styles.xml, where the master page can reach them
        for (const Element* p : footer->all(QStringLiteral("text:p")))
            QVERIFY(odt.style(odt.styles, p->attribute(QStringLiteral("text:style-name"))));
        // in the body too a count of pages counts; any other field is its result
        QVERIFY(odt.content.first(QStringLiteral("text:page-count")));
        // The merge field has no page counterpart, so its RTF result is written as plain text
        // inside its paragraph.
        QVERIFY(odt.paragraph(QStringLiteral("Cliente: Rossi Srl")));
    }

    void paragraphProperties_data()
    {
        // Each row gives an RTF body, the exact text of the paragraph to find, the
        // paragraph-properties attribute to read and its expected value. Twips become points by
        // dividing by 20: \li720 gives 36pt, \ri360 18pt, \fi-360 -18pt, \sb120 6pt and \sa240
        // 12pt.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QString>("expected");
        // Both a \page before the paragraph and \pagebb on it must end up as a break before in the
        // next paragraph's style.
        QTest::addRow("page break") << QByteArray("\\pard Prima\\par\\page\\pard Dopo\\par") << "Dopo"
                                    << "fo:break-before"
                                    << "page";
        QTest::addRow("page break before")
            << QByteArray("\\pard Prima\\par\\pard\\pagebb Dopo\\par") << "Dopo"
            << "fo:break-before"
            << "page";
        QTest::addRow("keep with next")
            << QByteArray("\\pard\\keepn Titolo\\par\\pard Testo\\par") << "Titolo"
            << "fo:keep-with-next"
            << "always";
        // \brdrw20 is 20 twips, which is 1pt, and \brdrcf2 picks colour 2 of kHead's table, blue.
        // \brsp40 is not part of the compared value.
        QTest::addRow("bottom rule") << QByteArray(
                                            "\\pard\\brdrb\\brdrs\\brdrw20\\brsp40\\brdrcf2 Titolo\\par")
                                     << "Titolo"
                                     << "fo:border-bottom"
                                     << "1pt solid #0000ff";
        QTest::addRow("centred") << QByteArray("\\pard\\qc Centro\\par") << "Centro"
                                 << "fo:text-align"
                                 << "center";
        QTest::addRow("justified") << QByteArray("\\pard\\qj Giustificato\\par") << "Giustificato"
                                   << "fo:text-align"
                                   << "justify";
        QTest::addRow("left indent") << QByteArray("\\pard\\li720\\ri360\\fi-360 Rientro\\par") << "Rientro"
                                     << "fo:margin-left"
                                     << "36pt";
        QTest::addRow("right indent") << QByteArray("\\pard\\li720\\ri360\\fi-360 Rientro\\par") << "Rientro"
                                      << "fo:margin-right"
                                      << "18pt";
        QTest::addRow("first line") << QByteArray("\\pard\\li720\\ri360\\fi-360 Rientro\\par") << "Rientro"
                                    << "fo:text-indent"
                                    << "-18pt";
        // the renderer adds the previous paragraph's space after to the space before; written once only
        QTest::addRow("space before")
            << QByteArray("\\pard\\sa200 Uno\\par\\pard\\sb120\\sa240 Due\\par") << "Due"
            << "fo:margin-top"
            << "6pt";
        QTest::addRow("space after") << QByteArray("\\pard\\sb120\\sa240 Due\\par") << "Due"
                                     << "fo:margin-bottom"
                                     << "12pt";
        // A negative \sl with \slmult0 is an exact height (360 twips is 18pt); a positive one is a
        // minimum (300 twips is 15pt).
        QTest::addRow("exact line") << QByteArray("\\pard\\sl-360\\slmult0 Riga\\par") << "Riga"
                                    << "fo:line-height"
                                    << "18pt";
        QTest::addRow("at least line") << QByteArray("\\pard\\sl300\\slmult0 Riga\\par") << "Riga"
                                       << "style:line-height-at-least"
                                       << "15pt";
        // With \slmult1 the value counts in single lines of 240 twips: 360 / 240 = 1.5, written as
        // 150%.
        QTest::addRow("proportional line") << QByteArray("\\pard\\sl360\\slmult1 Riga\\par") << "Riga"
                                           << "fo:line-height"
                                           << "150%";
    }

    void paragraphProperties()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QFETCH(QString, attribute);
        QFETCH(QString, expected);
        const Odt odt = exportRtf(rtf(body));
        QVERIFY2(odt.error.isEmpty(), qPrintable(odt.error));
        const Element* p = odt.paragraph(text);
        QVERIFY(p);
        // The paragraph's automatic style is reached through its text:style-name. An empty result
        // means that style lacks the attribute.
        QCOMPARE(odt.property(p->attribute(QStringLiteral("text:style-name")),
                              QStringLiteral("style:paragraph-properties"), attribute),
                 expected);
    }

    // A heading kept with the next paragraph, in a document of several pages: the ODT keeps it with the next
    // and gives it no break of its own, as another word processor paginates for itself.
    void keptHeadingIsNoBreak()
    {
        // Sixty one-line paragraphs push the heading past the first page, so the paged layout has
        // to break somewhere near it.
        QByteArray filler;
        for (int i = 0; i < 60; ++i)
            filler += "\\pard Riga\\par ";
        // The layout is built here instead of through exportRtf so pageCount can be checked before
        // exporting.
        const RtfPagedLayout layout(
            RtfTextRenderer::render(rtf(filler + "\\pard\\keepn Titolo\\par\\pard Seguito\\par")));
        QVERIFY(layout.pageCount() > 1);
        const QString path = dir.filePath(QStringLiteral("kept.odt"));
        RtfExport::toOdt(layout, path);
        const Odt odt = readOdt(path);
        const QString style =
            odt.paragraph(QStringLiteral("Titolo"))->attribute(QStringLiteral("text:style-name"));
        // The heading's style must hold no fo:break-before taken from our own paging, only the
        // keep-with-next that \keepn asks for.
        QCOMPARE(odt.property(style, QStringLiteral("style:paragraph-properties"),
                              QStringLiteral("fo:break-before")),
                 QString());
        QCOMPARE(odt.property(style, QStringLiteral("style:paragraph-properties"),
                              QStringLiteral("fo:keep-with-next")),
                 QStringLiteral("always"));
    }

    void tabStopsCountFromTheIndent()
    {
        // \li720 with stops at \tx1440 and \tx2880. The expected positions are 1440 - 720 = 720
        // twips (36pt) and 2880 - 720 = 2160 twips (108pt), counted from the left indent.
        const Odt odt = exportRtf(rtf("\\pard\\li720\\tx1440\\tx2880 A\\tab B\\tab C\\par"));
        const Element* p = odt.paragraph(QStringLiteral("ABC"));
        QVERIFY(p);
        // Each \tab becomes one text:tab element between the letters.
        QCOMPARE(p->all(QStringLiteral("text:tab")).size(), 2);
        const Element* s = odt.style(odt.content, p->attribute(QStringLiteral("text:style-name")));
        QStringList positions;
        for (const Element* stop : s->all(QStringLiteral("style:tab-stop")))
            positions.append(stop->attribute(QStringLiteral("style:position")));
        QCOMPARE(positions, QStringList({"36pt", "108pt"}));
    }

    void characterProperties_data()
    {
        // Each row is a control word applied only to "segnato". Colours and fonts refer to kHead's
        // tables: \cf1 is red, \chcbpat3 is colour 3 and \f1 is Verdana.
        QTest::addColumn<QByteArray>("run");
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QString>("expected");
        QTest::addRow("bold") << QByteArray("\\b") << "fo:font-weight"
                              << "bold";
        QTest::addRow("italic") << QByteArray("\\i") << "fo:font-style"
                                << "italic";
        QTest::addRow("underline") << QByteArray("\\ul") << "style:text-underline-style"
                                   << "solid";
        QTest::addRow("strike") << QByteArray("\\strike") << "style:text-line-through-style"
                                << "solid";
        QTest::addRow("superscript") << QByteArray("\\super") << "style:text-position"
                                     << "super 58%";
        QTest::addRow("subscript") << QByteArray("\\sub") << "style:text-position"
                                   << "sub 58%";
        QTest::addRow("colour") << QByteArray("\\cf1") << "fo:color"
                                << "#ff0000";
        QTest::addRow("background") << QByteArray("\\chcbpat3") << "fo:background-color"
                                    << "#faf9e1";
        // \fs counts half points, so 30 gives 15pt.
        QTest::addRow("size") << QByteArray("\\fs30") << "fo:font-size"
                              << "15pt";
        QTest::addRow("font") << QByteArray("\\f1") << "style:font-name"
                              << "Verdana";
    }

    void characterProperties()
    {
        QFETCH(QByteArray, run);
        QFETCH(QString, attribute);
        QFETCH(QString, expected);
        // "Prima " and " dopo" sit outside the group and stay plain, which gives a span to compare
        // with.
        const Odt odt = exportRtf(rtf("\\pard Prima {" + run + " segnato} dopo\\par"));
        QVERIFY2(odt.error.isEmpty(), qPrintable(odt.error));
        const Element* marked = nullptr;
        const Element* plain = nullptr;
        for (const Element* span : odt.content.all(QStringLiteral("text:span"))) {
            if (span->text == QLatin1String("segnato"))
                marked = span;
            else if (span->text == QLatin1String("Prima "))
                plain = span;
        }
        QVERIFY(marked);
        QVERIFY(plain);
        const QString style = marked->attribute(QStringLiteral("text:style-name"));
        QCOMPARE(odt.property(style, QStringLiteral("style:text-properties"), attribute), expected);
        // The plain span must not show the same value, so the property comes from the run and not
        // from a shared default.
        QVERIFY(odt.property(plain->attribute(QStringLiteral("text:style-name")),
                             QStringLiteral("style:text-properties"), attribute) != expected);
        // every font a style names is declared
        QSet<QString> declared;
        // Font-face declarations are looked for in content.xml, the same part as the text
        // properties that name them.
        for (const Element* face : odt.content.all(QStringLiteral("style:font-face")))
            declared.insert(face->attribute(QStringLiteral("style:name")));
        for (const Element* p : odt.content.all(QStringLiteral("style:text-properties")))
            if (const QString font = p->attribute(QStringLiteral("style:font-name")); !font.isEmpty())
                QVERIFY2(declared.contains(font), qPrintable(font));
    }

    void spacesSurviveWhiteSpaceCollapsing()
    {
        // Three spaces follow \pard (the first ends the control word), two more sit between the
        // words, and \line follows.
        const Odt odt = exportRtf(rtf("\\pard   tre  spazi\\line a capo\\par"));
        const Element* p = odt.content.all(QStringLiteral("text:p")).value(0);
        QVERIFY(p);
        QString spaces;
        // A text:s without text:c stands for one space; each count is appended as a digit to build
        // a string to compare.
        for (const Element* s : p->all(QStringLiteral("text:s")))
            spaces += s->attribute(QStringLiteral("text:c")).isEmpty()
                          ? QStringLiteral("1")
                          : s->attribute(QStringLiteral("text:c"));
        // the two leading ones (the first space ends \pard) are elements, a reader would drop them; of two
        // inside, the second is one
        QCOMPARE(spaces, QStringLiteral("21"));
        // \line becomes a text:line-break inside the same paragraph, not a new text:p.
        QCOMPARE(p->all(QStringLiteral("text:line-break")).size(), 1);
    }

    void alikeFormatsShareOneStyle()
    {
        // "Uno" and "Due" share centring and a bold run, while "Tre" differs in both.
        const Odt odt =
            exportRtf(rtf("\\pard\\qc {\\b Uno}\\par\\pard\\qc {\\b Due}\\par\\pard\\qr {\\i Tre}\\par"));
        QVERIFY2(odt.error.isEmpty(), qPrintable(odt.error));
        const QString one =
            odt.paragraph(QStringLiteral("Uno"))->attribute(QStringLiteral("text:style-name"));
        QCOMPARE(odt.paragraph(QStringLiteral("Due"))->attribute(QStringLiteral("text:style-name")), one);
        QVERIFY(odt.paragraph(QStringLiteral("Tre"))->attribute(QStringLiteral("text:style-name")) != one);
        // no two automatic styles say the same
        const Element* automatic = odt.content.first(QStringLiteral("office:automatic-styles"));
        QSet<QString> seen;
        // Two automatic styles that differ only in style:name mean a format was written twice.
        // Each style is copied without its name and flattened into a key of element names and
        // attributes, nested children included; a key seen twice fails and is shown.
        for (const Element& style : automatic->children) {
            Element unnamed = style;
            unnamed.attributes.erase(QStringLiteral("style:name"));
            QString key = unnamed.name;
            // std::function lets the lambda call itself for the nested properties elements.
            std::function<void(const Element&)> serialise = [&](const Element& e) {
                key += QLatin1Char('<') + e.name;
                for (const auto& [name, value] : e.attributes)
                    key += name + QLatin1Char('=') + value + QLatin1Char(';');
                for (const Element& child : e.children)
                    serialise(child);
            };
            serialise(unnamed);
            QVERIFY2(!seen.contains(key), qPrintable(key));
            seen.insert(key);
        }
    }

    void tableKeepsHeaderRowsBordersAndWidths()
    {
        // Two cells. The first is centred vertically, has a 1pt top border, a 1.5pt blue bottom
        // border and colour 3 as background, and ends at 2000 twips. The second is top-aligned
        // with 1pt top and left borders and ends at 5000. %1 is where the header-row marker goes.
        const QByteArray row = "\\trowd\\trgaph70\\trleft0%1"
                               "\\clvertalc\\clbrdrt\\brdrs\\brdrw20\\clbrdrb\\brdrs\\brdrw30\\brdrcf2"
                               "\\clcbpat3\\cellx2000"
                               "\\clvertalt\\clbrdrt\\brdrs\\brdrw20\\clbrdrl\\brdrs\\brdrw20\\cellx5000\n";
        // QByteArray::replace edits in place, so the const row is copied first, and header and
        // body both come from the same template.
        const QByteArray header = QByteArray(row).replace("%1", "\\trhdr");
        const QByteArray body = QByteArray(row).replace("%1", "");
        // The \page before the table must become a break on the table's own style, since the table
        // is what follows it.
        const Odt odt =
            exportRtf(rtf("\\pard Prima\\par\\page\n" + header +
                          "\\pard\\intbl Nome\\cell\\pard\\intbl Ruolo\\cell\\row\n" + body +
                          "\\pard\\intbl Rossi\\cell\\pard\\intbl Titolare\\cell\\row\n\\pard Dopo\\par"));
        QVERIFY2(odt.error.isEmpty(), qPrintable(odt.error));
        const Element* table = odt.content.first(QStringLiteral("table:table"));
        QVERIFY(table);
        QCOMPARE(odt.property(table->attribute(QStringLiteral("table:style-name")),
                              QStringLiteral("style:table-properties"), QStringLiteral("fo:break-before")),
                 QStringLiteral("page"));
        QList<int> widths;
        for (const Element* column : table->all(QStringLiteral("table:table-column")))
            widths.append(twips(odt.property(column->attribute(QStringLiteral("table:style-name")),
                                             QStringLiteral("style:table-column-properties"),
                                             QStringLiteral("style:column-width"))));
        // Column widths are the differences between the \cellx right edges: 2000, and 5000 - 2000
        // = 3000 twips.
        QCOMPARE(widths, QList<int>({2000, 3000}));
        const Element* headerRows = table->first(QStringLiteral("table:table-header-rows"));
        QVERIFY(headerRows);
        QCOMPARE(headerRows->all(QStringLiteral("table:table-row")).size(), 1);
        QCOMPARE(headerRows->text, QStringLiteral("NomeRuolo"));
        // all() reaches into table-header-rows, so the two rows are the header row and the body
        // row.
        QCOMPARE(table->all(QStringLiteral("table:table-row")).size(), 2);

        const QList<const Element*> cells = table->all(QStringLiteral("table:table-cell"));
        QCOMPARE(cells.size(), 4);
        // Cells 0 and 1 belong to the header row; cells 2 and 3 are the body row's cells, checked
        // below.
        QCOMPARE(cells[2]->text, QStringLiteral("Rossi"));
        auto cell = [&](int index, const char* attribute) {
            return odt.property(cells[index]->attribute(QStringLiteral("table:style-name")),
                                QStringLiteral("style:table-cell-properties"), QLatin1String(attribute));
        };
        // A border without \brdrcf is written black, and a side the RTF leaves out is written as
        // none.
        QCOMPARE(cell(2, "fo:border-top"), QStringLiteral("1pt solid #000000"));
        QCOMPARE(cell(2, "fo:border-bottom"), QStringLiteral("1.5pt solid #0000ff"));
        QCOMPARE(cell(2, "fo:border-left"), QStringLiteral("none"));
        QCOMPARE(cell(2, "fo:background-color"), QStringLiteral("#faf9e1"));
        QCOMPARE(cell(2, "style:vertical-align"), QStringLiteral("middle"));
        QCOMPARE(cell(3, "fo:border-left"), QStringLiteral("1pt solid #000000"));
        QCOMPARE(cell(3, "fo:background-color"), QString());
        QCOMPARE(cell(3, "style:vertical-align"), QStringLiteral("top"));
        // The paragraph after the last \row must survive outside the table.
        QVERIFY(odt.paragraph(QStringLiteral("Dopo")));
    }

    void listsBecomeTextLists()
    {
        // \ls1 and \ls2 refer to kHead's list overrides, one written as bullets and one as
        // numbers. "Interruzione" has no \ls, so it splits the numbered list in two.
        const Odt odt = exportRtf(rtf("\\pard\\ls1\\li720 Mela\\par\\pard\\ls1\\li720 Pera\\par"
                                      "\\pard\\ls2\\li720 Primo\\par\\pard Interruzione\\par"
                                      "\\pard\\ls2\\li720 Secondo\\par"));
        QVERIFY2(odt.error.isEmpty(), qPrintable(odt.error));
        const QList<const Element*> lists = odt.content.all(QStringLiteral("text:list"));
        // Three lists: the two bullet items, then "Primo", then "Secondo" after the break.
        QCOMPARE(lists.size(), 3);
        QCOMPARE(lists[0]->all(QStringLiteral("text:list-item")).size(), 2);
        QCOMPARE(lists[0]->text, QStringLiteral("MelaPera"));
        const Element* bullets =
            odt.style(odt.content, lists[0]->attribute(QStringLiteral("text:style-name")));
        QVERIFY(bullets);
        QVERIFY(bullets->first(QStringLiteral("text:list-level-style-bullet")));
        const Element* numbers =
            odt.style(odt.content, lists[1]->attribute(QStringLiteral("text:style-name")));
        QVERIFY(numbers);
        const Element* level = numbers->first(QStringLiteral("text:list-level-style-number"));
        QVERIFY(level);
        QCOMPARE(level->attribute(QStringLiteral("style:num-format")), QStringLiteral("1"));
        QCOMPARE(level->attribute(QStringLiteral("style:num-suffix")), QStringLiteral("."));
        // "Secondo" is item 2 of the list "Primo" started, not a new item 1
        QCOMPARE(lists[2]->text, QStringLiteral("Secondo"));
        // The continuation is expressed by xml:id on one list and text:continue-list on the next,
        // so the id must be present for the reference to point anywhere.
        QVERIFY(!lists[1]->attribute(QStringLiteral("xml:id")).isEmpty());
        QCOMPARE(lists[2]->attribute(QStringLiteral("text:continue-list")),
                 lists[1]->attribute(QStringLiteral("xml:id")));
        QVERIFY(odt.paragraph(QStringLiteral("Interruzione")));
    }

    void bookmarksKeepTheirNames()
    {
        // "tabella1" starts and ends around "segnato"; "punto" starts at the end of the paragraph
        // and never ends.
        const Odt odt =
            exportRtf(rtf("\\pard Prima {\\*\\bkmkstart tabella1}segnato{\\*\\bkmkend tabella1} dopo"
                          "{\\*\\bkmkstart punto}\\par"));
        QVERIFY2(odt.error.isEmpty(), qPrintable(odt.error));
        const Element* start = odt.content.first(QStringLiteral("text:bookmark-start"));
        const Element* end = odt.content.first(QStringLiteral("text:bookmark-end"));
        QVERIFY(start);
        QVERIFY(end);
        QCOMPARE(start->attribute(QStringLiteral("text:name")), QStringLiteral("tabella1"));
        QCOMPARE(end->attribute(QStringLiteral("text:name")), QStringLiteral("tabella1"));
        // a start without an end would be an open range: it is a point
        const Element* point = odt.content.first(QStringLiteral("text:bookmark"));
        QVERIFY(point);
        QCOMPARE(point->attribute(QStringLiteral("text:name")), QStringLiteral("punto"));
        // Only tabella1 is a range; punto was written as a point instead.
        QCOMPARE(odt.content.all(QStringLiteral("text:bookmark-start")).size(), 1);
        // Bookmarks add no text, so the paragraph still reads as the words alone.
        QVERIFY(odt.paragraph(QStringLiteral("Prima segnato dopo")));
    }

    void unwritableTargetIsLeftAlone_data()
    {
        // Three ways the target cannot be written: its folder does not exist, the path is itself a
        // non-empty folder, or the folder is read-only and already holds a file with that name.
        QTest::addColumn<QString>("target");
        QTest::addRow("missing folder") << QStringLiteral("manca/dps.odt");
        QTest::addRow("target is a folder") << QStringLiteral("cartella");
        QTest::addRow("read-only folder") << QStringLiteral("solalettura/dps.odt");
    }

    void unwritableTargetIsLeftAlone()
    {
        QFETCH(QString, target);
        QTemporaryDir here;
        // cartella/dentro makes the folder non-empty, so removing or replacing it would show up.
        QVERIFY(QDir(here.path()).mkpath(QStringLiteral("cartella/dentro")));
        QVERIFY(QDir(here.path()).mkpath(QStringLiteral("solalettura")));
        QFile existing(here.filePath(QStringLiteral("solalettura/dps.odt")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("contenuto precedente");
        existing.close();
        const QString readOnly = here.filePath(QStringLiteral("solalettura"));
        // The owner may still read and enter the folder but not write to it.
        QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
        // When writing is still allowed, as for root, no failure can be provoked, so the case is
        // skipped.
        if (target.startsWith(QLatin1String("solalettura")) && ::access(qPrintable(readOnly), W_OK) == 0)
            QSKIP("this user writes into read-only folders (root): permissions cannot make the target fail");

        // The listing taken before the export, to check that no temporary or partial file is left
        // beside the target.
        const QStringList before = QDir(here.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QString path = here.filePath(target);
        const RtfPagedLayout layout(RtfTextRenderer::render(rtf("\\pard Testo\\par")));
        try {
            RtfExport::toOdt(layout, path);
            QFAIL("no error");
        } catch (const core::Error& e) {
            // The error must name the target path and start with the message prefix checked next.
            QVERIFY2(e.message().contains(path), qPrintable(e.message()));
            QVERIFY(e.message().startsWith(QLatin1String("Impossibile scrivere")));
        }
        // Write permission is restored before the checks, so a failing QCOMPARE cannot leave a
        // folder that QTemporaryDir is unable to empty.
        QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(QDir(here.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QVERIFY(QFileInfo(here.filePath(QStringLiteral("cartella"))).isDir());
        QCOMPARE(QDir(here.filePath(QStringLiteral("cartella")))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("dentro")});
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), QByteArray("contenuto precedente"));
        // Hidden files are listed too, so a leftover temporary file next to dps.odt would fail the
        // comparison.
        QCOMPARE(QDir(readOnly).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("dps.odt")});
    }

    void shippedTemplateExports()
    {
        // The template shipped with the sources, read through the source-directory path defined at
        // build time.
        QFile file(QStringLiteral(TUTELIO_SOURCE_DIR "/resources/dps/dps_template.rtf"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Odt odt = exportRtf(file.readAll());
        QVERIFY2(odt.error.isEmpty(), qPrintable(odt.error));
        // The real template must yield a header, a footer with both page fields, at least one
        // table, at least one list and at least one bookmark.
        const Element* footer = odt.styles.first(QStringLiteral("style:footer"));
        QVERIFY(footer);
        QVERIFY(footer->first(QStringLiteral("text:page-number")));
        QVERIFY(footer->first(QStringLiteral("text:page-count")));
        QVERIFY(odt.styles.first(QStringLiteral("style:header")));
        QVERIFY(odt.content.all(QStringLiteral("table:table")).size() > 0);
        QVERIFY(odt.content.all(QStringLiteral("text:list")).size() > 0);
        QVERIFY(odt.content.all(QStringLiteral("text:bookmark-start")).size() > 0);
    }

    // LibreOffice lays out our package and the RTF on its own: the package must give every page its footer
    // with the right numbers, and about as many pages as the RTF gives.
    void anotherWordProcessorPaginatesLikeTheRtf()
    {
        // A missing outside tool skips the case instead of failing it.
        const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (office.isEmpty())
            QSKIP("soffice (LibreOffice) is not on the PATH");
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdfinfo or pdftotext (poppler-utils) is not installed");
        QTemporaryDir work;
        const QString rtfPath = QStringLiteral(TUTELIO_SOURCE_DIR "/resources/dps/dps_template.rtf");
        QFile file(rtfPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const RtfPagedLayout layout(RtfTextRenderer::render(file.readAll()));
        const QString odt = work.filePath(QStringLiteral("dps_odt.odt"));
        RtfExport::toOdt(layout, odt);
        QVERIFY(QFile::copy(rtfPath, work.filePath(QStringLiteral("dps_rtf.rtf"))));

        // a profile of its own, so that a running LibreOffice or another test does not get in the way
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // HOME and UserInstallation both point into work, so the LibreOffice profile belongs to
        // this run only and is removed with work.
        env.insert(QStringLiteral("HOME"), work.filePath(QStringLiteral("home")));
        QProcess convert;
        convert.setProcessEnvironment(env);
        // Both files are converted in one process, and each PDF takes its input's base name in
        // work, hence dps_odt.pdf and dps_rtf.pdf.
        convert.start(office, {"-env:UserInstallation=file://" + work.filePath(QStringLiteral("profile")),
                               "--headless", "--convert-to", "pdf", "--outdir", work.path(), odt,
                               work.filePath(QStringLiteral("dps_rtf.rtf"))});
        // 240000 ms is four minutes for both conversions together.
        QVERIFY(convert.waitForFinished(240000));
        const int fromOdt = pdfPages(work.filePath(QStringLiteral("dps_odt.pdf")));
        const int fromRtf = pdfPages(work.filePath(QStringLiteral("dps_rtf.pdf")));
        // A missing or unreadable PDF gives no positive page count; LibreOffice's output is shown
        // in that case.
        QVERIFY2(fromOdt > 0 && fromRtf > 0, qPrintable(QString::fromUtf8(convert.readAllStandardError() +
                                                                          convert.readAllStandardOutput())));
        qInfo("LibreOffice pages: %d from our ODT, %d from the RTF", fromOdt, fromRtf);
        // The counts may differ by at most a tenth of the RTF's count: with 20 pages from the RTF,
        // anything from 18 to 22 passes.
        QVERIFY2(qAbs(fromOdt - fromRtf) * 10 <= fromRtf,
                 qPrintable(QStringLiteral("%1 vs %2").arg(fromOdt).arg(fromRtf)));
        // Each page of the package's PDF is extracted on its own with pdftotext -f and -l. It must
        // show its own number and the total as the template's footer writes them, plus the
        // template's title text.
        for (int page = 1; page <= fromOdt; ++page) {
            const QString text =
                run(QStringLiteral("pdftotext"), {"-f", QString::number(page), "-l", QString::number(page),
                                                  work.filePath(QStringLiteral("dps_odt.pdf")), "-"});
            QVERIFY2(text.contains(QStringLiteral("Pagina %1 di %2").arg(page).arg(fromOdt)),
                     qPrintable(QStringLiteral("page %1").arg(page)));
            QVERIFY2(text.contains(QLatin1String("Documento programmatico sulla sicurezza")),
                     qPrintable(QStringLiteral("page %1").arg(page)));
        }
    }
};

// QTEST_MAIN supplies main for this test object, and the .moc include gives the meta-object code
// for a class declared in a .cpp file.
QTEST_MAIN(TestRtfOdt)
#include "TestRtfOdt.moc"
