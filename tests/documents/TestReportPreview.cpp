// The report preview driven through its real widgets: paging, zoom, find, save, print, read-only view, keys.
#include "core/FileDialog.h"
#include "core/MessageBox.h"
#include "core/ProgramFolder.h"
#include "documents/PageView.h"
#include "documents/ReportPreview.h"
#include "richtext/qt/RtfPagedLayout.h"
#include "richtext/qt/RtfTextRenderer.h"
#include "support/ExternalTools.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <memory>
#include <sys/stat.h>

using core::FileDialog;
using core::MessageBox;

namespace {

// Five A4 pages, numbered in the footer; "verbale" on pages 2, 4 and 5, in three spellings.
const QByteArray kRtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Times New Roman;}}"
                        "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134 "
                        "{\\footer\\pard\\qc Pagina {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} di "
                        "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}}\\par}"
                        "\\pard Elenco degli incaricati del trattamento\\par"
                        "\\page Mario Rossi, incaricato. Verbale di nomina n. 1\\par"
                        "\\page Anna Bianchi, incaricata\\par"
                        "\\page Luigi Verdi, incaricato. Si allega il verbale n. 2\\par"
                        "\\page VERBALE conclusivo\\par}";
// The HTML that the report's toHtml returns. The save test compares the written file with its
// UTF-8 bytes, so its non-ASCII letter shows whether the HTML was written as UTF-8.
const QString kHtml =
    QStringLiteral("<table><tr><td>Unit\u00e0 operativa</td><td>Luigi Verdi</td></tr></table>");

// Builds the report every window is opened with. The title becomes the window title, the print job
// name and the suggested file name. The rendering comes from kRtf, and toRtf and toHtml return the
// constants unchanged, so a saved file can be compared byte for byte.
report::PreparedReport prepared()
{
    report::PreparedReport r;
    r.title = QStringLiteral("Elenco degli incaricati");
    r.rendering = richtext::RtfTextRenderer::render(kRtf);
    r.toRtf = [] { return kRtf; };
    r.toHtml = [] { return kHtml; };
    return r;
}

// Gives an empty array when the file cannot be opened, so a missing file fails the content
// comparison instead of stopping the test.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text of page `page` (1-based) of a PDF.
QString pdfPageText(const QString& pdf, int page)
{
    // Setting "-f" and "-l" to the same page extracts that page alone, and "-" sends the text to
    // standard output. simplified() collapses line breaks and runs of spaces, so "Pagina 4 di 5"
    // matches however the PDF spaced it.
    return ExternalTools::run(QStringLiteral("pdftotext"),
                              {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                               QString::number(page), pdf, QStringLiteral("-")})
        .simplified();
}

} // namespace

class TestReportPreview : public QObject
{
    Q_OBJECT

    std::unique_ptr<ReportPreview> m_window;
    // Recreated by init() for every test, so each test's save folder starts empty. The save test
    // relies on this when it lists the files in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QTemporaryDir m_programFolder; // its settings file remembers the folder saved into

    // Opens a fresh window and replaces the previous one, which the unique_ptr destroys.
    // holdsPasswords must be set before construction because the report is moved into the window.
    // A window that never becomes active would make every later key event miss, so qFatal ends the
    // run.
    ReportPreview& shown(bool holdsPasswords = false)
    {
        report::PreparedReport report = prepared();
        report.holdsPasswords = holdsPasswords;
        m_window = std::make_unique<ReportPreview>(std::move(report));
        m_window->show();
        if (!QTest::qWaitForWindowActive(m_window.get()))
            qFatal("the preview did not become active");
        return *m_window;
    }
    // These lookups go by object name on every call, so they always reach the window that shown()
    // opened last.
    PageView& view() { return *m_window->findChild<PageView*>(QStringLiteral("view")); }
    QString label() { return m_window->findChild<QLabel*>(QStringLiteral("pageLabel"))->text(); }
    QLineEdit& findField() { return *m_window->findChild<QLineEdit*>(QStringLiteral("find")); }
    void trigger(const char* action)
    {
        // The action names used by the tests ("nextPage", "findNext", "fitPage"…) are object
        // names, not the Italian texts.
        m_window->findChild<QAction*>(QString::fromLatin1(action))->trigger();
    }

    // Whether the sheet of `page` crosses the middle of the view.
    bool inView(int page)
    {
        // pageRect is compared with the viewport's height, so it is taken in viewport coordinates.
        // For example, with a viewport 600 high the middle is 300, and a sheet spanning 120 to 980
        // counts as in view.
        const QRectF sheet = view().pageRect(page);
        const qreal middle = view().viewport()->height() / 2.0;
        return sheet.top() <= middle && sheet.bottom() >= middle;
    }

private slots:
    void initTestCase()
    {
        // Test mode keeps standard paths away from the user's own folders. The override points the
        // program folder at a temporary directory, so a remembered save folder does not leak
        // between runs.
        QStandardPaths::setTestModeEnabled(true);
        core::ProgramFolder::setOverride(m_programFolder.path(), QStringLiteral("tutelio"));
        // QSKIP in initTestCase skips every test of the class, since the PDF checks need both
        // tools.
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdfinfo or pdftotext (poppler-utils) is not installed");
    }

    void init()
    {
        // Clearing both histories lets each test count the boxes and dialogs it caused, starting
        // from zero.
        MessageBox::clearHistory();
        FileDialog::clearHistory();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // Destroys the window before the next test opens its own.
    void cleanup() { m_window.reset(); }

    // The window opens on the first page, fitting the page's width, titled with the report; every
    // command is labelled in Italian.
    void opens()
    {
        ReportPreview& w = shown();
        QCOMPARE(w.windowTitle(), QStringLiteral("Elenco degli incaricati"));
        QCOMPARE(w.pageCount(), 5);
        QCOMPARE(w.pagedLayout().pageCount(), 5);
        QCOMPARE(label(), QStringLiteral("Pagina 1 di 5"));
        QVERIFY(view().isReadOnly());
        // Fitting the width means the sheet plus one kGap on each side fills the viewport. For
        // example, a viewport 900 wide, a gap of 10 and a page 794 wide give 880 / 794 ≈ 1.108.
        const qreal fit =
            (view().viewport()->width() - 2 * PageView::kGap) / w.pagedLayout().pageSize().width();
        // A tolerance of 0.01 allows for the rounding of widths to whole pixels.
        QVERIFY2(qAbs(view().zoom() - fit) < 0.01, qPrintable(QString::number(view().zoom())));
        QVERIFY(inView(0));
        // The document windows' toolbar, in its order, each tooltip naming the first key.
        QStringList texts;
        // Actions that are separators or have no text are skipped; only commands with a label are
        // compared.
        for (const QAction* action : w.findChild<QWidget*>(QStringLiteral("toolBar"))->actions()) {
            if (action->isSeparator() || action->text().isEmpty())
                continue;
            texts << action->text();
            QString tip = action->text();
            // The tooltip is the text without its ellipsis, followed by the first shortcut in the
            // platform's notation. For example, "Salva…" with Ctrl+S gives "Salva (Ctrl+S)".
            tip.remove(u'…');
            if (!action->shortcuts().isEmpty())
                tip += " (" + action->shortcuts().first().toString(QKeySequence::NativeText) + ")";
            QCOMPARE(action->toolTip(), tip);
        }
        QCOMPARE(texts,
                 (QStringList{"Salva…", "Stampa…", "Prima pagina", "Pagina precedente", "Pagina successiva",
                              "Ultima pagina", "Riduci", "Ingrandisci", "Adatta alla larghezza",
                              "Pagina intera", "Trova successivo", "Chiudi"}));
        // The zoom label is the zoom times 100, rounded: a zoom of 1.108 reads "111%".
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("zoomLabel"))->text(),
                 QStringLiteral("%1%").arg(qRound(view().zoom() * 100)));
        QCOMPARE(findField().placeholderText(), QStringLiteral("Trova"));
    }

    // Page commands and their keys move the view to the page and the label with it; the ends stop.
    void navigation_data()
    {
        QTest::addColumn<QStringList>("steps"); // action names, or "key:" and a key sequence
        QTest::addColumn<int>("page");          // 0-based
        QTest::addRow("next") << QStringList{"nextPage"} << 1;
        QTest::addRow("next twice") << QStringList{"nextPage", "nextPage"} << 2;
        QTest::addRow("last") << QStringList{"lastPage"} << 4;
        QTest::addRow("last, previous") << QStringList{"lastPage", "previousPage"} << 3;
        QTest::addRow("last, next stays") << QStringList{"lastPage", "nextPage"} << 4;
        QTest::addRow("last, first") << QStringList{"lastPage", "firstPage"} << 0;
        QTest::addRow("previous at the first stays") << QStringList{"previousPage"} << 0;
        QTest::addRow("PgDn") << QStringList{"key:PgDown"} << 1;
        QTest::addRow("PgDn, PgDn, PgUp") << QStringList{"key:PgDown", "key:PgDown", "key:PgUp"} << 1;
        QTest::addRow("Ctrl+End") << QStringList{"key:Ctrl+End"} << 4;
        QTest::addRow("Ctrl+End, Ctrl+Home") << QStringList{"key:Ctrl+End", "key:Ctrl+Home"} << 0;
        QTest::addRow("fit page keeps the page") << QStringList{"nextPage", "nextPage", "fitPage"} << 2;
        QTest::addRow("fit width keeps the page") << QStringList{"lastPage", "fitPage", "fitWidth"} << 4;
    }
    void navigation()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, page);
        ReportPreview& w = shown();
        // Focus goes to the view so the key sequences reach it.
        view().setFocus();
        for (const QString& step : steps) {
            // mid(4) drops the "key:" prefix: "key:Ctrl+End" becomes "Ctrl+End", parsed as a key
            // sequence.
            if (step.startsWith("key:"))
                QTest::keySequence(&view(), QKeySequence(step.mid(4)));
            else
                trigger(qPrintable(step));
        }
        QCOMPARE(w.currentPage(), page);
        QCOMPARE(label(), QStringLiteral("Pagina %1 di 5").arg(page + 1));
        QVERIFY(inView(page));
        // Page 4 is the last of five, so "next" is disabled there and "previous" is disabled on
        // page 0.
        QCOMPARE(w.findChild<QAction*>("nextPage")->isEnabled(), page < 4);
        QCOMPARE(w.findChild<QAction*>("previousPage")->isEnabled(), page > 0);
    }

    // Scrolling by hand moves the label to the page across the middle of the view.
    void labelFollowsScroll()
    {
        shown();
        QScrollBar* v = view().verticalScrollBar();
        const QRectF third = view().pageRect(2);
        // Scrolls by the distance between the third sheet's centre and the viewport's middle,
        // which puts that centre in the middle. QTRY allows the label to follow the scroll after
        // the event loop runs.
        v->setValue(v->value() + qRound(third.center().y() - view().viewport()->height() / 2.0));
        QTRY_COMPARE(label(), QStringLiteral("Pagina 3 di 5"));
        v->setValue(v->maximum());
        QTRY_COMPARE(label(), QStringLiteral("Pagina 5 di 5"));
        v->setValue(v->minimum());
        QTRY_COMPARE(label(), QStringLiteral("Pagina 1 di 5"));
    }

    // Find selects the next occurrence, whatever its case, after the last one found or from the page in
    // view, scrolls to it and wraps past the end.
    void find_data()
    {
        QTest::addColumn<int>("startPage");
        QTest::addColumn<QString>("how"); // Enter in the field, F3, or the toolbar button
        QTest::addColumn<int>("times");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("selected");
        // "vERBALE" matches, case aside, on 0-based pages 1, 3 and 4. Four finds from page 0
        // therefore wrap to page 1. From page 4, the first find hits "VERBALE" on that page and
        // the second wraps to page 1.
        QTest::addRow("first, Enter") << 0 << "enter" << 1 << 1 << "Verbale";
        QTest::addRow("second, F3") << 0 << "f3" << 2 << 3 << "verbale";
        QTest::addRow("third, button") << 0 << "button" << 3 << 4 << "VERBALE";
        QTest::addRow("wraps to the first") << 0 << "enter" << 4 << 1 << "Verbale";
        QTest::addRow("from the page in view") << 2 << "f3" << 1 << 3 << "verbale";
        QTest::addRow("from the last page, then wraps") << 4 << "enter" << 2 << 1 << "Verbale";
    }
    void find()
    {
        QFETCH(int, startPage);
        QFETCH(QString, how);
        QFETCH(int, times);
        QFETCH(int, page);
        QFETCH(QString, selected);
        ReportPreview& w = shown();
        w.showPage(startPage);
        // The Find key in the view moves the focus to the find field; the next line checks this.
        QTest::keySequence(&view(), QKeySequence::Find);
        QVERIFY(findField().hasFocus());
        // Typed in mixed case, so only a case-insensitive search finds any of the three spellings.
        QTest::keyClicks(&findField(), QStringLiteral("vERBALE"));
        for (int i = 0; i < times; ++i) {
            if (how == "enter")
                QTest::keyClick(&findField(), Qt::Key_Return);
            else if (how == "f3")
                QTest::keyClick(&findField(), Qt::Key_F3);
            else
                trigger("findNext");
        }
        // No box means every find succeeded; "not found" shows an information box.
        QVERIFY(MessageBox::history().isEmpty());
        QCOMPARE(view().textCursor().selectedText(), selected);
        int onPage = -1;
        const QTextCursor cursor = view().textCursor();
        const QTextBlock block = cursor.block();
        // bodyToPage maps a point of the body onto a sheet and writes that sheet's 0-based index
        // into onPage. Here the point is the found block's top-left corner.
        w.pagedLayout().bodyToPage(
            w.pagedLayout().body()->documentLayout()->blockBoundingRect(block).topLeft(), &onPage);
        QCOMPARE(onPage, page);
        QCOMPARE(w.currentPage(), page);
        QCOMPARE(label(), QStringLiteral("Pagina %1 di 5").arg(page + 1));
        // The found text stands in the middle of the view; it stood at its bottom edge, where the eye does
        // not look for it.
        const QTextLine line = block.layout()->lineForTextPosition(cursor.position() - block.position());
        int linePage = 0;
        // The vertical middle of that line: the block's top, plus the line's offset, plus half its
        // height, mapped to its page.
        const QPointF linePoint = w.pagedLayout().bodyToPage(
            w.pagedLayout().body()->documentLayout()->blockBoundingRect(block).topLeft() +
                QPointF(0, line.y() + line.height() / 2),
            &linePage);
        // Converts the point to viewport pixels: the sheet's top plus the scaled distance within
        // the page.
        const qreal y = view().pageRect(linePage).top() + linePoint.y() * view().zoom();
        const qreal middle = view().viewport()->height() / 2.0;
        // Allows one line's height, scaled by the zoom, between the line and the viewport's
        // middle.
        QVERIFY2(qAbs(y - middle) <= line.height() * view().zoom(),
                 qPrintable(QStringLiteral("%1 against %2").arg(y).arg(middle)));
        // Return in the find field must not close the window.
        QVERIFY(w.isVisible());
    }

    void notFound()
    {
        ReportPreview& w = shown();
        // A first successful find leaves a selection, which the failed search must keep.
        findField().setText(QStringLiteral("verbale"));
        trigger("findNext");
        const QTextCursor before = view().textCursor();
        // Ctrl+A selects the field's text, so the typed word replaces "verbale" instead of adding
        // to it.
        QTest::keyClick(&findField(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&findField(), QStringLiteral("Inesistente"));
        QTest::keyClick(&findField(), Qt::Key_Return);
        QCOMPARE(MessageBox::history().size(), 1);
        QCOMPARE(MessageBox::history().front().icon, MessageBox::Information);
        QCOMPARE(MessageBox::history().front().text, QStringLiteral("Testo non trovato: \"Inesistente\""));
        QCOMPARE(view().textCursor().selectionStart(), before.selectionStart());
        QCOMPARE(view().textCursor().selectionEnd(), before.selectionEnd());
        QVERIFY(w.isVisible());
    }

    // Save writes the report in the format of the typed extension, else of the filter; a failure reaches
    // the error box, a cancel writes nothing.
    void save_data()
    {
        QTest::addColumn<QString>("name"); // empty: cancelled
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("written"); // empty: nothing
        QTest::addColumn<QString>("format");
        const QString rtf = QStringLiteral("Documento RTF (*.rtf)");
        const QString html = QStringLiteral("Pagina web (*.html)");
        const QString pdf = QStringLiteral("Documento PDF (*.pdf)");
        QTest::addRow("rtf by its filter") << "elenco" << rtf << "elenco.rtf"
                                           << "rtf";
        QTest::addRow("html by its filter") << "elenco" << html << "elenco.html"
                                            << "html";
        QTest::addRow("pdf by its filter") << "elenco" << pdf << "elenco.pdf"
                                           << "pdf";
        QTest::addRow("typed pdf beats the rtf filter") << "elenco.pdf" << rtf << "elenco.pdf"
                                                        << "pdf";
        QTest::addRow("typed RTF beats the html filter") << "elenco.RTF" << html << "elenco.RTF"
                                                         << "rtf";
        QTest::addRow("typed htm beats the pdf filter") << "elenco.htm" << pdf << "elenco.htm"
                                                        << "html";
        // An extension that names no format is kept, and the filter's extension is added after it.
        QTest::addRow("other extension kept") << "elenco.txt" << html << "elenco.txt.html"
                                              << "html";
        // The folder "manca" does not exist, so the write fails and the error box must name the
        // full path.
        QTest::addRow("missing folder") << "manca/elenco.rtf" << rtf << ""
                                        << "error";
        // An empty name makes the dialog answer with a null string, as a cancel does.
        QTest::addRow("cancelled") << "" << rtf << ""
                                   << "";
    }
    void save()
    {
        QFETCH(QString, name);
        QFETCH(QString, filter);
        QFETCH(QString, written);
        QFETCH(QString, format);
        ReportPreview& w = shown();
        const QString folder = m_dir->path() + QLatin1Char('/');
        // The answer is queued before the dialog opens; the Save key then consumes it.
        FileDialog::setNextAnswer(name.isEmpty() ? QString() : folder + name, filter);
        QTest::keySequence(&view(), QKeySequence::Save);

        QCOMPARE(FileDialog::history().size(), 1);
        QCOMPARE(FileDialog::history().front().filters,
                 QStringList({"Documento RTF (*.rtf)", "Pagina web (*.html)", "Documento PDF (*.pdf)"}));
        // The suggested name is the report's title with ".rtf", whatever filter the row picks.
        QVERIFY(FileDialog::history().front().suggestedPath.endsWith("/Elenco degli incaricati.rtf"));
        const QStringList files = QDir(folder).entryList(QDir::Files);
        // Exactly the expected file and nothing else, so no temporary file is left beside it.
        QCOMPARE(files, written.isEmpty() ? QStringList() : QStringList{written});
        if (format == "error") {
            QCOMPARE(MessageBox::history().size(), 1);
            QCOMPARE(MessageBox::history().front().icon, MessageBox::Critical);
            QVERIFY2(MessageBox::history().front().text.contains(folder + name),
                     qPrintable(MessageBox::history().front().text));
            return;
        }
        QVERIFY(MessageBox::history().isEmpty());
        const QByteArray bytes = readFile(folder + written);
        if (format == "rtf")
            QCOMPARE(bytes, kRtf);
        else if (format == "html")
            QCOMPARE(bytes, kHtml.toUtf8());
        else if (format == "pdf") {
            QVERIFY(bytes.startsWith("%PDF"));
            QCOMPARE(ExternalTools::pdfPages(folder + written), w.pagedLayout().pageCount());
            // kRtf's cached field results are "1", so "Pagina 4 di 5" on the fourth PDF page shows
            // that PAGE and NUMPAGES were computed for each page.
            QVERIFY2(pdfPageText(folder + written, 4).contains("Pagina 4 di 5"),
                     qPrintable(pdfPageText(folder + written, 4)));
        }
    }

    // A report that shows passwords (the user list) is saved readable by its owner only, in every format and
    // also over an older file that others could read; any other report as the umask says. (The list used to
    // be written 0644, every person's password readable by every user of the machine.)
    void savedPasswordsOwnerOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("holdsPasswords");
        QTest::addColumn<bool>("overOlderFile");
        QTest::addColumn<int>("mode");
        // Three formats times three cases give nine rows. 0644 is what a new file gets under a
        // umask of 022 (0666 & ~022).
        for (const char* name : {"elenco.rtf", "elenco.html", "elenco.pdf"}) {
            QTest::addRow("passwords, %s", name) << name << true << false << 0600;
            QTest::addRow("passwords over a readable file, %s", name) << name << true << true << 0600;
            QTest::addRow("no passwords, %s", name) << name << false << false << 0644;
        }
    }
    void savedPasswordsOwnerOnly()
    {
        QFETCH(QString, name);
        QFETCH(bool, holdsPasswords);
        QFETCH(bool, overOlderFile);
        QFETCH(int, mode);
        // Fixing the umask at 022 makes 0644 the expected mode on any machine. The scope guard
        // restores the old umask even when a QVERIFY returns early.
        const mode_t previous = ::umask(022);
        const auto restore = qScopeGuard([&] { ::umask(previous); });
        const QString path = m_dir->filePath(name);
        // The older file is set to 0644 explicitly, so a passing row shows that the save lowered
        // the mode of an existing file rather than only creating new files private.
        if (overOlderFile) {
            QFile older(path);
            QVERIFY(older.open(QIODevice::WriteOnly));
            older.write("vecchio elenco");
            older.close();
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
        }
        shown(holdsPasswords);
        // The RTF filter is given in every row; the typed extension chooses the format.
        FileDialog::setNextAnswer(path, QStringLiteral("Documento RTF (*.rtf)"));
        QTest::keySequence(&view(), QKeySequence::Save);
        QVERIFY(MessageBox::history().isEmpty());
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // Masking with 0777 drops the file-type bits and keeps the permissions.
        QCOMPARE(int(st.st_mode & 0777), mode);
        // More than 50 bytes shows the file got the report, not only its permissions.
        QVERIFY(readFile(path).size() > 50);
    }

    // Print asks the print dialog with the job name of the program and prints the pages picked there.
    void print_data()
    {
        // Stored as an int and cast back to QPrinter::PrintRange when used.
        QTest::addColumn<int>("range"); // QPrinter::PrintRange
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QList<int>>("printed"); // page numbers
        QTest::addRow("all pages") << int(QPrinter::AllPages) << 0 << 0 << true << QList<int>{1, 2, 3, 4, 5};
        QTest::addRow("pages 2 to 3") << int(QPrinter::PageRange) << 2 << 3 << true << QList<int>{2, 3};
        QTest::addRow("page 5") << int(QPrinter::PageRange) << 5 << 5 << true << QList<int>{5};
        QTest::addRow("current page") << int(QPrinter::CurrentPage) << 0 << 0 << true << QList<int>{4};
        QTest::addRow("cancelled") << int(QPrinter::AllPages) << 0 << 0 << false << QList<int>{};
    }
    void print()
    {
        QFETCH(int, range);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, accepted);
        QFETCH(QList<int>, printed);
        ReportPreview& w = shown();
        // Page 3 is in view, so "current page" must print the page whose footer reads "Pagina 4".
        w.showPage(3);
        const QString pdf = m_dir->filePath(QStringLiteral("stampa.pdf"));
        QString jobName;
        // Stands in for the print dialog. It records the job name, sends the output to a PDF file
        // and sets the range; its return value plays accept or cancel. setFromTo is called only
        // for the rows with a page range.
        w.PrintDialog = [&](QPrinter& printer) {
            jobName = printer.docName();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPrintRange(QPrinter::PrintRange(range));
            if (from > 0)
                printer.setFromTo(from, to);
            return accepted;
        };
        QTest::keySequence(&view(), QKeySequence::Print);
        QCOMPARE(jobName, QStringLiteral("Elenco degli incaricati"));
        QVERIFY(MessageBox::history().isEmpty());
        // A cancelled dialog must leave no file behind.
        if (printed.isEmpty()) {
            QVERIFY(!QFile::exists(pdf));
            return;
        }
        QVERIFY(readFile(pdf).startsWith("%PDF"));
        QCOMPARE(ExternalTools::pdfPages(pdf), printed.size());
        // PDF page i + 1 must carry the footer of the i-th printed page. For "pages 2 to 3", the
        // first PDF page reads "Pagina 2 di 5": NUMPAGES stays the report's five.
        for (int i = 0; i < printed.size(); ++i) {
            const QString text = pdfPageText(pdf, i + 1);
            QVERIFY2(text.contains(QStringLiteral("Pagina %1 di 5").arg(printed[i])), qPrintable(text));
        }
    }

    // Nothing the keyboard, an input method or the clipboard sends changes the report.
    void readOnly_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addRow("letters") << "letters";
        QTest::addRow("return") << "return";
        QTest::addRow("backspace over a selection") << "backspace";
        QTest::addRow("delete over a selection") << "delete";
        QTest::addRow("paste") << "paste";
        QTest::addRow("cut") << "cut";
        QTest::addRow("input method") << "inputMethod";
    }
    void readOnly()
    {
        QFETCH(QString, input);
        ReportPreview& w = shown();
        QTextDocument* body = w.pagedLayout().body();
        const QString text = body->toRawText();
        // The revision changes with every edit, so it also catches a change that leaves the raw
        // text the same.
        const int revision = body->revision();
        PageView& v = view();
        v.setFocus();
        // Selecting everything first gives typing, Backspace, Delete and Cut a selection to
        // remove.
        QTest::keySequence(&v, QKeySequence::SelectAll);
        QVERIFY(v.textCursor().hasSelection());
        // Paste gets a text to insert, so a refused paste is the only reason the body stays the
        // same.
        QGuiApplication::clipboard()->setText(QStringLiteral("incollato"));
        if (input == "letters")
            QTest::keyClicks(&v, QStringLiteral("abc"));
        else if (input == "return")
            QTest::keyClick(&v, Qt::Key_Return);
        else if (input == "backspace")
            QTest::keyClick(&v, Qt::Key_Backspace);
        else if (input == "delete")
            QTest::keyClick(&v, Qt::Key_Delete);
        else if (input == "paste")
            QTest::keySequence(&v, QKeySequence::Paste);
        else if (input == "cut")
            QTest::keySequence(&v, QKeySequence::Cut);
        else {
            // An input method event with an empty preedit and a commit string is how an input
            // method inserts text.
            QInputMethodEvent event(QString(), {});
            event.setCommitString(QStringLiteral("xyz"));
            QApplication::sendEvent(&v, &event);
        }
        QCOMPARE(body->toRawText(), text);
        QCOMPARE(body->revision(), revision);
        QVERIFY(!v.testAttribute(Qt::WA_InputMethodEnabled));
        QVERIFY(w.isVisible());
    }

    // Esc closes the window from the view and from the find field.
    void escape_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addRow("view") << "view";
        QTest::addRow("find field") << "find";
    }
    void escape()
    {
        QFETCH(QString, focus);
        ReportPreview& w = shown();
        // The cast is needed because the two branches are different pointer types, PageView* and
        // QLineEdit*, whose common base is QWidget.
        QWidget* target = focus == "view" ? static_cast<QWidget*>(&view()) : &findField();
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        // QTRY lets the close complete in the event loop before visibility is checked.
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }

    // Ctrl+plus and Ctrl+minus zoom the pages.
    void zoomKeys()
    {
        shown();
        const qreal start = view().zoom();
        QTest::keySequence(&view(), QKeySequence::ZoomIn);
        QVERIFY(view().zoom() > start);
        QTest::keySequence(&view(), QKeySequence::ZoomOut);
        // Two zoom-outs after one zoom-in, so the zoom ends below the start instead of back at it.
        QTest::keySequence(&view(), QKeySequence::ZoomOut);
        QVERIFY(view().zoom() < start);
    }
};

// QTEST_MAIN creates the application and runs the slots. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestReportPreview)
#include "TestReportPreview.moc"
