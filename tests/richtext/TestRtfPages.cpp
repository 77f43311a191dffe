// The sample DPS composed on the sample database, paged and exported as the window and tutelio-genera do:
// every page carries the header and "Pagina N di M", and the page count stays close to an independent word
// processor's for the same RTF.
#include "compose/DpsComposer.h"
#include "data/TDMMain.h"
#include "richtext/RtfDocument.h"
#include "richtext/qt/RtfExport.h"
#include "richtext/qt/RtfPagedLayout.h"
#include "richtext/qt/RtfTextRenderer.h"
#include "support/ExternalTools.h"
#include "support/ProgramFixture.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace richtext;

namespace {

using ExternalTools::pdfPages;
using ExternalTools::run;

} // namespace

// Every slot works from the one DPS built in initTestCase: the shared composed bytes are parsed,
// rendered and paged again in each slot, and every output file goes under the shared temporary
// directory.
class TestRtfPages : public QObject
{
    Q_OBJECT

    ProgramFixture program;
    // Database handle used only while composing in initTestCase.
    TDMMain dm;
    // Holds the exported files and the LibreOffice user profile; QTemporaryDir deletes the
    // directory and its contents when the test object is destroyed.
    QTemporaryDir dir;
    // RTF bytes of the composed DPS, set once so that every slot checks the same document.
    QByteArray composed;

private slots:
    void initTestCase()
    {
        program.writeFirstRunData();
        // The sample database must open before composing, and the failure message carries the
        // handle's last error.
        QVERIFY2(dm.OpenDatabase("db/esempio.fdb"), qPrintable(dm.lastError()));
        RtfDocument document;
        DpsComposer::LoadTemplate(document);
        // The template is loaded into the document first, and the DPS content is then composed
        // into it.
        DpsComposer(dm).ComposeDPS(document);
        composed = document.toRtf();
        // An empty result would leave every later slot with nothing to check.
        QVERIFY(!composed.isEmpty());
    }

    void everyPageHasHeaderAndPageNumber()
    {
        // A missing tool skips the slot instead of failing it.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        // The composed bytes are parsed, rendered and paged in turn.
        const RtfPagedLayout layout(RtfTextRenderer::render(RtfDocument::fromRtf(composed)));
        const QString pdf = dir.filePath(QStringLiteral("dps.pdf"));
        RtfExport::toPdf(layout, pdf);
        const int pages = layout.pageCount();
        QVERIFY(pages > 10);
        // The exported PDF must have exactly as many pages as the layout reports.
        QCOMPARE(pdfPages(pdf), pages);
        // Pages are 1-based; -f and -l limit pdftotext to one page, and "-" sends its text to
        // standard output.
        for (int page = 1; page <= pages; ++page) {
            const QString text = run(QStringLiteral("pdftotext"),
                                     {"-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
            // The header must be the first text extracted from the page.
            QVERIFY2(text.startsWith(QLatin1String("Documento programmatico sulla sicurezza")),
                     qPrintable(QStringLiteral("page %1").arg(page)));
            // For example, page 3 of 14 must contain "Pagina 3 di 14".
            QVERIFY2(text.contains(QStringLiteral("Pagina %1 di %2").arg(page).arg(pages)),
                     qPrintable(QStringLiteral("page %1").arg(page)));
        }
        // the cover says how many pages there are
        const QString cover = run(QStringLiteral("pdftotext"), {"-l", "1", pdf, "-"});
        // Only page 1 is extracted, and it must state the same total that the page footers use.
        QVERIFY(cover.contains(QStringLiteral("si compone di n. %1 pagine").arg(pages)));
        // list bullets are drawn, not written as the symbol font's letter
        const QString all = run(QStringLiteral("pdftotext"), {pdf, "-"});
        // This fails on any line whose first non-blank character is a lone "l" followed by
        // whitespace.
        QVERIFY(!all.contains(QRegularExpression(QStringLiteral("(^|\\n)\\s*l\\s"))));
    }

    void pageCountCloseToAnotherWordProcessor()
    {
        const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (office.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            QSKIP("LibreOffice or pdfinfo is not installed");
        const QString rtf = dir.filePath(QStringLiteral("office.rtf"));
        QFile file(rtf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(composed);
        file.close();
        QProcess convert;
        // Pointing UserInstallation into the temporary directory gives the headless run its own
        // profile; the PDF takes the input's base name, office.pdf.
        convert.start(office, {"-env:UserInstallation=file://" + dir.filePath("profile"), "--headless",
                               "--convert-to", "pdf", "--outdir", dir.filePath("office"), rtf});
        // The conversion may take up to 240000 ms, that is 240 s.
        QVERIFY(convert.waitForFinished(240000));
        const int theirs = pdfPages(dir.filePath("office/office.pdf"));
        // When LibreOffice produced no readable PDF, the slot is skipped rather than failed.
        if (theirs <= 0)
            QSKIP("LibreOffice did not convert the document");
        const RtfPagedLayout layout(RtfTextRenderer::render(RtfDocument::fromRtf(composed)));
        const int ours = layout.pageCount();
        // Allows a 10% difference: with theirs = 20, |ours − 20| × 10 ≤ 20, so ours may range from
        // 18 to 22.
        QVERIFY2(qAbs(ours - theirs) * 10 <= theirs,
                 qPrintable(QStringLiteral("%1 vs %2").arg(ours).arg(theirs)));
    }

    // The DPS as another word processor saves it (its own RTF: styles, its own tables and fields): the pages
    // and the words we show agree with what that word processor prints of its own file.
    void documentSavedByAnotherWordProcessor()
    {
        const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (office.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("LibreOffice or poppler-utils is not installed");
        const QString rtf = dir.filePath(QStringLiteral("dps.rtf"));
        QFile file(rtf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(composed);
        file.close();
        // Both LibreOffice runs share this profile and the headless flag.
        const QStringList profile = {"-env:UserInstallation=file://" + dir.filePath("profile"), "--headless"};
        QProcess save;
        // The first run re-saves the RTF in LibreOffice's own RTF, as saved/dps.rtf.
        save.start(office,
                   profile + QStringList{"--convert-to", "rtf", "--outdir", dir.filePath("saved"), rtf});
        QVERIFY(save.waitForFinished(240000));
        const QString saved = dir.filePath(QStringLiteral("saved/dps.rtf"));
        QProcess print;
        // The second run prints that re-saved file to saved/dps.pdf.
        print.start(office,
                    profile + QStringList{"--convert-to", "pdf", "--outdir", dir.filePath("saved"), saved});
        QVERIFY(print.waitForFinished(240000));
        const QString pdf = dir.filePath(QStringLiteral("saved/dps.pdf"));
        const int theirs = pdfPages(pdf);
        if (theirs <= 0)
            QSKIP("LibreOffice did not convert the document");
        QFile savedFile(saved);
        QVERIFY(savedFile.open(QIODevice::ReadOnly));
        // The file LibreOffice saved is rendered here, not the composed bytes.
        const RtfPagedLayout layout(RtfTextRenderer::render(savedFile.readAll()));
        const int ours = layout.pageCount();

        // words as multisets: what we show of the body against what the other word processor printed
        static const QRegularExpression separators(QStringLiteral("[^\\w]+"));
        // Maps each lower-cased printed word to the number of times it occurs.
        QHash<QString, int> printed;
        for (const QString& w : run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})
                                    .split(separators, Qt::SkipEmptyParts))
            ++printed[w.toLower()];
        int shown = 0, found = 0;
        for (const QString& w : layout.body()->toPlainText().split(separators, Qt::SkipEmptyParts)) {
            ++shown;
            // Each matched word uses up one printed occurrence, so a word repeated in our text
            // counts only as often as it was printed.
            if (printed.value(w.toLower()) > 0) {
                --printed[w.toLower()];
                ++found;
            }
        }
        qInfo("saved by LibreOffice: %d pages ours, %d theirs; %d of our %d words printed by it", ours,
              theirs, found, shown);
        // This is the same 10% page-count tolerance as pageCountCloseToAnotherWordProcessor.
        QVERIFY2(qAbs(ours - theirs) * 10 <= theirs,
                 qPrintable(QStringLiteral("%1 vs %2").arg(ours).arg(theirs)));
        // Requiring more than 1000 words keeps a nearly empty body from passing the ratio check.
        QVERIFY(shown > 1000);
        // At least 97% of our words must be found: with shown = 2000, found must be at least 1940.
        QVERIFY2(found * 100 >= shown * 97, qPrintable(QStringLiteral("%1 of %2").arg(found).arg(shown)));
    }

    void odtExport()
    {
        const RtfPagedLayout layout(RtfTextRenderer::render(RtfDocument::fromRtf(composed)));
        const QString odt = dir.filePath(QStringLiteral("dps.odt"));
        RtfExport::toOdt(layout, odt);
        QFile file(odt);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray head = file.read(100);
        // An ODT file is a zip archive, so it begins with "PK".
        QVERIFY(head.startsWith("PK"));
        // The ODF format stores the uncompressed mimetype entry first, so its value appears within
        // the first 100 bytes.
        QVERIFY(head.contains("application/vnd.oasis.opendocument.text"));
    }

    void unwritableTargetIsAnError()
    {
        const RtfPagedLayout layout(RtfTextRenderer::render(RtfDocument::fromRtf(composed)));
        // Nothing creates the "manca" subdirectory, so the target cannot be written.
        const QString path = dir.filePath(QStringLiteral("manca/dps.pdf"));
        try {
            RtfExport::toPdf(layout, path);
            // Reaching this line means toPdf returned without throwing.
            QFAIL("no error");
        } catch (const core::Error& e) {
            // The error message must name the path that could not be written.
            QVERIFY(e.message().contains(path));
        }
        // The failed export must leave no file behind.
        QVERIFY(!QFile::exists(path));
    }
};

// QTEST_MAIN supplies main(); including the .moc file is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestRtfPages)
#include "TestRtfPages.moc"
