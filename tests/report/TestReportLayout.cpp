// Reading report layouts: what a good file gives, and that every bad one is refused with an Italian message
// naming the file and, for XML faults, the line.
#include "core/Error.h"
#include "report/ReportLayout.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using report::ReportLayout;

// Each slot parses or reads a layout and checks either the fields it yields or the core::Error it
// throws.
class TestReportLayout : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryPart()
    {
        // The page uses every length unit the reader accepts here (cm, mm, in, pt, twips) and a
        // comma as decimal separator.
        const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<report title="Lettere &amp; altro">
  <page width="21cm" height="297mm" left="1in" right="72pt" top="567twips" bottom="12,5mm" header="5mm"/>
  <header>[DITTA]   -
     [DATA]</header>
  <footer>Pagina [PAGE] di [PAGES]</footer>
  <band data="FrIncaricati" pagebreak="row">
    <richtext name="Lettera" file="lettere/incarico.rtf"/>
    <text name="Firma" bold="true" size="10.5" align="right">[INCARICATO]</text>
    <pagebreak/>
    <table name="Elenco" font="Liberation Sans">
      <column field="RAGSOC" title="Nome e cognome" width="60mm"/>
      <column field="USERID" font="  DejaVu   Sans Mono ,monospace "/>
    </table>
  </band>
</report>
)";
        const ReportLayout layout = ReportLayout::parse(xml, QStringLiteral("prova.frf"));
        QCOMPARE(layout.title, QStringLiteral("Lettere & altro"));
        // Lengths are stored in twips: 21 cm is 21 × 1440 / 2.54 ≈ 11905.5, stored as 11906.
        QCOMPARE(layout.paperWidth, 11906);
        QCOMPARE(layout.paperHeight, 16838);
        // 1 in is 1440 twips, and 72 pt is also 1440 at 20 twips per point.
        QCOMPARE(layout.marginLeft, 1440);
        QCOMPARE(layout.marginRight, 1440);
        QCOMPARE(layout.marginTop, 567);
        // 12,5 mm is 12.5 × 1440 / 25.4 ≈ 708.7, rounded to 709.
        QCOMPARE(layout.marginBottom, 709);
        // The page's header attribute sets headerY: 5 mm ≈ 283.46 twips, stored as 283.
        QCOMPARE(layout.headerY, 283);
        QCOMPARE(layout.footerY, 567); // the default
        // The header text is kept as written, line break and indentation included.
        QCOMPARE(layout.header, QStringLiteral("[DITTA]   -\n     [DATA]"));
        QCOMPARE(layout.footer, QStringLiteral("Pagina [PAGE] di [PAGES]"));
        QCOMPARE(layout.band.dataSource, QStringLiteral("FrIncaricati"));
        QVERIFY(layout.band.pageBreakPerRow);
        // The <pagebreak/> element counts as an object, so there are four; the count is compared
        // as size_t to match objects.size().
        QCOMPARE(layout.band.objects.size(), size_t(4));

        const ReportLayout::Object& rich = layout.band.objects[0];
        QCOMPARE(rich.kind, ReportLayout::Object::RichText);
        QCOMPARE(rich.name, QStringLiteral("Lettera"));
        QCOMPARE(rich.file, QStringLiteral("lettere/incarico.rtf"));
        const ReportLayout::Object& text = layout.band.objects[1];
        QCOMPARE(text.kind, ReportLayout::Object::Text);
        QCOMPARE(text.name, QStringLiteral("Firma"));
        QCOMPARE(text.text, QStringLiteral("[INCARICATO]"));
        QVERIFY(text.bold);
        // A size of 10.5 points is stored as 21 half-points.
        QCOMPARE(text.halfPoints, 21);
        QCOMPARE(text.alignment, Qt::AlignRight);
        // A text without a font attribute has an empty font list.
        QVERIFY(text.fonts.isEmpty());
        QCOMPARE(layout.band.objects[2].kind, ReportLayout::Object::PageBreak);
        const ReportLayout::Object& table = layout.band.objects[3];
        QCOMPARE(table.kind, ReportLayout::Object::Table);
        QCOMPARE(table.columns.size(), 2);
        QCOMPARE(table.columns[0].field, QStringLiteral("RAGSOC"));
        QCOMPARE(table.columns[0].title, QStringLiteral("Nome e cognome"));
        // 60 mm is 60 × 1440 / 25.4 ≈ 3401.6, rounded to 3402; a column without a width gets 0.
        QCOMPARE(table.columns[0].width, 3402);
        QCOMPARE(table.columns[1].field, QStringLiteral("USERID"));
        QCOMPARE(table.columns[1].width, 0);
        QCOMPARE(table.fonts, QStringList{QStringLiteral("Liberation Sans")});
        QVERIFY(table.columns[0].fonts.isEmpty());
        // Each name in a font list is trimmed, and runs of spaces inside it collapse to one.
        QCOMPARE(table.columns[1].fonts,
                 QStringList({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")}));
    }

    void defaults()
    {
        // Only the band and its data source are required.
        const ReportLayout layout =
            ReportLayout::parse("<report><band data=\"frDBFigure\"/></report>", QStringLiteral("minimo.frf"));
        QCOMPARE(layout.paperWidth, 11906);
        // The default margin is 1134 twips, about 20 mm.
        QCOMPARE(layout.marginLeft, 1134);
        QVERIFY(layout.header.isEmpty());
        QVERIFY(!layout.band.pageBreakPerRow);
        QVERIFY(layout.band.objects.empty());
    }

    void refusesBadFiles_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("expected"); // part of the message
        // The line that the message must name.
        QTest::addColumn<int>("line");

        QTest::addRow("empty") << QByteArray() << QStringLiteral("ben formato") << 1;
        QTest::addRow("unclosed") << QByteArray("<report>\n<band data=\"x\">\n</report>")
                                  << QStringLiteral("ben formato") << 3;
        // Anything after the root element is refused, on the line where it starts.
        QTest::addRow("garbage after") << QByteArray("<report>\n<band data=\"x\"/>\n</report>\n<x")
                                       << QStringLiteral("ben formato") << 4;
        QTest::addRow("other root") << QByteArray("\n<layout/>") << QStringLiteral("<report>") << 2;
        QTest::addRow("no band") << QByteArray("<report>\n<header>x</header>\n</report>")
                                 << QStringLiteral("manca l'elemento <band>") << 3;
        QTest::addRow("band without data")
            << QByteArray("<report>\n\n<band>\n</band></report>") << QStringLiteral("sorgente dei dati") << 3;
        QTest::addRow("two bands") << QByteArray("<report><band data=\"a\"/>\n<band data=\"b\"/></report>")
                                   << QStringLiteral("più di una volta") << 2;
        QTest::addRow("unknown element")
            << QByteArray("<report>\n<band data=\"a\">\n<image/></band></report>")
            << QStringLiteral("elemento sconosciuto <image>") << 3;
        QTest::addRow("unknown attribute")
            << QByteArray("<report>\n<band data=\"a\" colour=\"red\"/></report>")
            << QStringLiteral("\"colour\"") << 2;
        // A length needs a unit.
        QTest::addRow("length without unit")
            << QByteArray("<report>\n<page width=\"210\"/><band data=\"a\"/></report>")
            << QStringLiteral("width=\"210\"") << 2;
        QTest::addRow("negative margin")
            << QByteArray("<report>\n\n<page left=\"-2mm\"/><band data=\"a\"/></report>")
            << QStringLiteral("left=\"-2mm\"") << 3;
        // 60 + 40 mm of margins leave no width on a 100 mm page; the expected line is 3, where
        // </report> closes, not the line of <page>.
        QTest::addRow("margins wider than the page")
            << QByteArray("<report><page width=\"100mm\" left=\"60mm\" right=\"40mm\"/>\n<band "
                          "data=\"a\"/>\n</report>")
            << QStringLiteral("margini") << 3;
        QTest::addRow("bad bold")
            << QByteArray("<report><band data=\"a\">\n<text bold=\"si\">x</text></band></report>")
            << QStringLiteral("bold=\"si\"") << 2;
        // A size of zero is refused.
        QTest::addRow("bad size")
            << QByteArray("<report><band data=\"a\">\n<text size=\"0\">x</text></band></report>")
            << QStringLiteral("size=\"0\"") << 2;
        QTest::addRow("bad align")
            << QByteArray("<report><band data=\"a\">\n\n<text align=\"middle\">x</text></band></report>")
            << QStringLiteral("align=\"middle\"") << 3;
        QTest::addRow("bad pagebreak")
            << QByteArray("<report>\n<band data=\"a\" pagebreak=\"page\"/></report>")
            << QStringLiteral("pagebreak=\"page\"") << 2;
        QTest::addRow("table without columns")
            << QByteArray("<report><band data=\"a\">\n<table>\n</table></band></report>")
            << QStringLiteral("almeno una colonna") << 3;
        QTest::addRow("column without field")
            << QByteArray("<report><band data=\"a\"><table>\n<column title=\"x\"/></table></band></report>")
            << QStringLiteral("campo") << 2;
        // A text object holds only text, no markup.
        QTest::addRow("element inside text")
            << QByteArray("<report><band data=\"a\">\n<text>a<b>b</b></text></band></report>")
            << QStringLiteral("solo testo") << 2;
        // An empty font attribute and an empty name between commas are both refused, quoted as
        // written.
        QTest::addRow("empty font")
            << QByteArray("<report><band data=\"a\">\n<text font=\"\">x</text></band></report>")
            << QStringLiteral("font=\"\"") << 2;
        QTest::addRow("font list with a hole")
            << QByteArray("<report><band data=\"a\"><table>\n<column field=\"x\" font=\"Arial, "
                          ",serif\"/></table></band></report>")
            << QStringLiteral("font=\"Arial, ,serif\"") << 2;
        // Quotes and semicolons are refused, since fonts are plain names separated by commas.
        QTest::addRow("quoted font") << QByteArray("<report><band data=\"a\">\n<table font=\"'Arial'; color: "
                                                   "red\"><column field=\"x\"/></table></band></report>")
                                     << QStringLiteral("separati da virgole") << 2;
        // Nine names are too many.
        QTest::addRow("too many fonts")
            << QByteArray(
                   "<report><band data=\"a\">\n<text font=\"a,b,c,d,e,f,g,h,i\">x</text></band></report>")
            << QStringLiteral("font=\"a,b,c,d,e,f,g,h,i\"") << 2;
        // Text directly inside <report> is refused.
        QTest::addRow("stray text") << QByteArray("<report>\nciao<band data=\"a\"/></report>")
                                    << QStringLiteral("testo fuori posto") << 2;
    }

    void refusesBadFiles()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, expected);
        QFETCH(int, line);
        try {
            ReportLayout::parse(xml, QStringLiteral("modelli/prova.frf"));
            QFAIL("the layout was accepted");
        } catch (const core::Error& e) {
            // Every message must quote the file name, contain the case's fragment and name the
            // line as "riga N".
            QVERIFY2(e.message().contains(QStringLiteral("\"modelli/prova.frf\"")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("riga %1").arg(line)), qPrintable(e.message()));
        }
    }

    // A layout that cannot be read is named with the reason; one that is not a file is not read at all,
    // neither without end (a link to /dev/zero) nor waiting for a writer (a pipe).
    void unreadableFile_data()
    {
        QTest::addColumn<QString>("replacement"); // "" for no file, "pipe", "big", or a link's target
        QTest::addColumn<QString>("reason");
        QTest::addRow("missing") << ""
                                 << "il file non esiste";
        QTest::addRow("link to /dev/zero") << "/dev/zero"
                                           << "è un dispositivo, non un file";
        QTest::addRow("pipe") << "pipe"
                              << "è una pipe, non un file";
        QTest::addRow("larger than a layout") << "big"
                                              << "il file è più grande di 1 MB";
    }

    void unreadableFile()
    {
        QFETCH(QString, replacement);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lettere.frf"));
        if (replacement == QLatin1String("pipe")) {
            // mkfifo creates a named pipe at the path and returns 0 on success.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (replacement == QLatin1String("big")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // resize grows the file to 1 MiB plus one byte without writing any data, just past the
            // limit the message states as 1 MB.
            QVERIFY(file.resize((1 << 20) + 1));
        } else if (!replacement.isEmpty()) {
            // QFile::link makes a symbolic link at the path that points to the target.
            QVERIFY(QFile::link(replacement, path));
        }
        try {
            ReportLayout::read(path);
            QFAIL("the layout was read");
        } catch (const core::Error& e) {
            // The message is compared whole: the path in quotes, then the reason and a closing
            // full stop.
            QCOMPARE(
                e.message(),
                QStringLiteral("Impossibile leggere il modello di stampa \"%1\": %2.").arg(path, reason));
        }
    }

    // The layouts the program ships must read.
    void shippedLayouts_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("dataSource");
        QTest::addColumn<int>("kind"); // of the band's last object
        QTest::addRow("lettere") << QStringLiteral("lettere.frf") << QStringLiteral("FrIncaricati")
                                 << int(ReportLayout::Object::RichText);
        QTest::addRow("userlist") << QStringLiteral("userlist.frf") << QStringLiteral("frDBFigure")
                                  << int(ReportLayout::Object::Table);
        QTest::addRow("autorizzazioni") << QStringLiteral("autorizzazioni.frf") << QStringLiteral("FrIncaricati")
                                        << int(ReportLayout::Object::RichText);
    }

    void shippedLayouts()
    {
        QFETCH(QString, file);
        QFETCH(QString, dataSource);
        QFETCH(int, kind);
        // TUTELIO_SOURCE_DIR is joined to a string literal, so it must itself be a string literal;
        // the shipped files are read from the source tree.
        const ReportLayout layout =
            ReportLayout::read(QStringLiteral(TUTELIO_SOURCE_DIR "/dist/reports/") + file);
        QCOMPARE(layout.band.dataSource, dataSource);
        QVERIFY(!layout.band.objects.empty());
        // The kind is compared as int because the data column holds int.
        QCOMPARE(int(layout.band.objects.back().kind), kind);
        // Every shipped layout prints the same page footer.
        QCOMPARE(layout.footer, QStringLiteral("Pagina [PAGE] di [PAGES]"));
        // the list names the company in its header; the letters name it themselves, as their sender
        QCOMPARE(layout.header.contains(QStringLiteral("[DITTA]")), dataSource == QLatin1String("frDBFigure"));
    }
};

QTEST_GUILESS_MAIN(TestReportLayout)
#include "TestReportLayout.moc"
