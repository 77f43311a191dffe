#include "DocumentProgram.h"

#include "compose/DpsComposer.h"
#include "documents/PageView.h"
#include "documents/Ruler.h"
#include "documents/DocumentToolBar.h"
#include "documents/TWord.h"
#include "documents/ToolIcon.h"
#include "richtext/RtfDocument.h"
#include "richtext/qt/RtfPagedLayout.h"
#include "richtext/qt/RtfTextRenderer.h"
#include "richtext/qt/RtfTextWriter.h"
#include "support/UrlCatcher.h"
#include "support/PngImage.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QBuffer>
#include <QLabel>
#include <QDesktopServices>
#include <QPointer>
#include <QPrinter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <QScreen>
#include <QToolBar>
#include <QWheelEvent>
#include <QWidgetAction>
#include <algorithm>
#include <cmath>

using core::FileDialog;
using core::MessageBox;
using richtext::RtfDocument;

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The shape of a composed document: merge fields with their texts, list paragraphs, tables with their
// cells, in document order.
QStringList shape(const RtfDocument& document)
{
    QStringList out;
    for (const richtext::RtfMergeField& field : document.mergeFields())
        out << QStringLiteral("field %1=%2").arg(field.name(), field.result());
    for (const richtext::RtfParagraph& paragraph : document.paragraphs())
        if (paragraph.inList)
            out << QStringLiteral("item ") + paragraph.text;
    for (const richtext::RtfTable& table : document.tables()) {
        QStringList cells;
        for (const richtext::RtfTable::Row& row : table.rows)
            for (const richtext::RtfTable::Cell& cell : row.cells)
                cells << cell.text;
        out << QStringLiteral("table %1: %2").arg(table.name, cells.join(u'|'));
    }
    return out;
}

// A document window holding the DPS composed from the shipped template.
// A rendering in a page view of its own, as the document window shows it.
struct ShownText
{
    explicit ShownText(const QByteArray& rtf) : layout(richtext::RtfTextRenderer::render(rtf))
    {
        view.resize(900, 700);
        view.setPagedLayout(&layout);
        view.show();
    }
    // Where a point of the body is drawn, in the view's viewport.
    QPoint viewportPoint(const QPointF& body) const
    {
        int page = 0;
        const QPointF onPage = layout.bodyToPage(body, &page);
        return (view.pageRect(page).topLeft() + onPage * view.zoom()).toPoint();
    }
    // The viewport point `dx` right of the caret position before character `position`, `dy` below its line's
    // baseline (negative: above it).
    QPoint textPoint(int position, qreal dx, qreal dy) const
    {
        const QTextBlock block = layout.body()->findBlock(position);
        const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
        const QRectF rect = layout.body()->documentLayout()->blockBoundingRect(block);
        return viewportPoint(rect.topLeft() + QPointF(line.cursorToX(position - block.position()) + dx,
                                                      line.y() + line.ascent() + dy));
    }
    richtext::RtfPagedLayout layout;
    PageView view;
};

struct ComposedWindow
{
    explicit ComposedWindow(DocumentProgram& program) : word(program.dm)
    {
        DpsComposer::LoadDPSResource(QStringLiteral("DPS"), word.document());
        word.ComposeDPS();
    }
    TWord word;
};

} // namespace

class TestTWord : public QObject
{
    Q_OBJECT

private slots:
    // F5 from any page: the window shows the composed template (the file wins over the resource), modal,
    // and is freed when closed; an unreadable template reaches the error box without a window.
    void f5_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QByteArray>("templateFile"); // empty: none
        QTest::addColumn<QString>("expected");        // a text of the body, or the error's beginning
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("unposted"); // a company name typed on page 1 and not saved
        const QByteArray edited = DocumentProgram::shippedTemplate().replace("Premessa", "Preambolo");
        QTest::addRow("resource, first page")
            << 0 << QByteArray() << "Sartorelli Ferrandi Ricambi S.r.l." << true << "";
        QTest::addRow("resource, data page") << 6 << QByteArray() << "Premessa" << true << "";
        QTest::addRow("template file wins") << 0 << edited << "Preambolo" << true << "";
        QTest::addRow("broken template file")
            << 0 << QByteArray("{\\rtf1 {\\b unclosed") << "Il modello" << false << "";
        QTest::addRow("unposted company name")
            << 1 << QByteArray() << "Officina Nuova S.p.A." << true << "Officina Nuova S.p.A.";
    }
    void f5()
    {
        QFETCH(int, page);
        QFETCH(QByteArray, templateFile);
        QFETCH(QString, expected);
        QFETCH(bool, shown);
        QFETCH(QString, unposted);
        DocumentProgram program;
        if (!templateFile.isEmpty())
            program.writeTemplate(templateFile);
        TWinMain& main = program.window();
        if (page != 0)
            QVERIFY(main.goToPage(page));
        if (!unposted.isEmpty())
            program.dm.Anagrafica.fieldByName("RAGSOC").setAsString(unposted);

        QPointer<TWord> opened;
        QString body;
        WhenModal<TWord> answer([&](TWord& word) {
            opened = &word;
            QCOMPARE(word.windowTitle(), QStringLiteral("Tutelio - Documento Programmatico sulla Sicurezza"));
            // It opened at 789 x 605 on any screen: now at 90% of the screen's height (TestDocumentWindows).
            QCOMPARE(word.height(), int(word.screen()->availableGeometry().height() * 0.9));
            QCOMPARE(word.font().family(), QStringLiteral("Tahoma"));
            QCOMPARE(word.font().pointSize(), 8);
            QCOMPARE(word.parentWidget(), static_cast<QWidget*>(&main));
            QVERIFY(word.pagedLayout()->pageCount() > 20);
            QVERIFY(word.pagedLayout()->header()->toPlainText().contains(
                "Documento programmatico sulla sicurezza"));
            body = word.pagedLayout()->body()->toPlainText();
            word.reject();
        });
        QTest::keyClick(&main, Qt::Key_F5);

        QCOMPARE(answer.seen(), shown);
        QVERIFY(opened.isNull());
        QCOMPARE(main.currentPage(), page);
        // F5 leaves the page as it is: no leave handler posted the edit.
        QCOMPARE(program.dm.Anagrafica.state() != db::Dataset::Browse, !unposted.isEmpty());
        if (shown) {
            QVERIFY(MessageBox::history().isEmpty());
            QVERIFY2(body.contains(expected), qPrintable(expected));
            // Merged texts only: no field names where the company data go, no instructions.
            QVERIFY(!body.contains("MERGEFIELD"));
            QVERIFY(!body.contains("Data di emissione: emissione"));
            QVERIFY(body.contains("Data di emissione: 20/03/2026"));
            QVERIFY(!program.fixture.settings().readSection("WordSect").isEmpty());
        } else {
            QCOMPARE(MessageBox::history().size(), 1);
            QCOMPARE(MessageBox::history().front().icon, MessageBox::Critical);
            QVERIFY2(MessageBox::history().front().text.startsWith(expected),
                     qPrintable(MessageBox::history().front().text));
        }
        QCOMPARE(main.findChildren<TWord*>().size(), 0);
    }

    // Composition reads every kind of measure through the dataset of the measure pages: the page on screen
    // shows its own cards again once the window is closed.
    void f5KeepsTheMeasurePage()
    {
        DocumentProgram program;
        TWinMain& main = program.window();
        const int firstMeasurePage = 8; // "ELETTRONICA"
        QVERIFY(main.goToPage(firstMeasurePage));
        const int cards = program.dm.Misure.recordCount();
        QVERIFY(cards > 0);
        const QString first = program.dm.Misure.fieldByName("MISURA").asString();

        WhenModal<TWord> answer([](TWord& word) { word.reject(); });
        QTest::keyClick(&main, Qt::Key_F5);
        QVERIFY(answer.seen());

        QVERIFY(program.dm.Misure.isActive());
        QCOMPARE(program.dm.Misure.parameter("TIPO").toString(), QString("ELETTRONICA"));
        QCOMPARE(program.dm.Misure.recordCount(), cards);
        QCOMPARE(program.dm.Misure.fieldByName("MISURA").asString(), first);
        QCOMPARE(main.GetCurrentTipo(), QString("ELETTRONICA"));
    }

    // A database error while composing: the error box, no window, the cursor and the dataset restored.
    void compositionError()
    {
        DocumentProgram program;
        TWinMain& main = program.window();
        program.dm.tabella11.setSelectSql(QStringLiteral("select * from NON_ESISTE"));
        WhenModal<TWord> answer([](TWord& word) { word.reject(); });
        QTest::keyClick(&main, Qt::Key_F5);
        QVERIFY(!answer.seen());
        QCOMPARE(MessageBox::history().size(), 1);
        QCOMPARE(MessageBox::history().front().icon, MessageBox::Critical);
        // The engine's words ("Table unknown NON_ESISTE") stay in the log; the box speaks Italian.
        QVERIFY2(MessageBox::history().front().text.startsWith(
                     "Il database non ha la struttura attesa: manca una tabella o una colonna."),
                 qPrintable(MessageBox::history().front().text));
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(!program.dm.tabella11.isActive());
        QCOMPARE(main.findChildren<TWord*>().size(), 0);
    }

    // Without a template (no file, no resource) the window shows one empty page, and saves it as RTF.
    void emptyTemplate()
    {
        DocumentProgram program;
        TWord word(program.dm);
        word.ComposeDPS();
        word.show();
        QVERIFY(QTest::qWaitForWindowExposed(&word));
        QCOMPARE(word.pagedLayout()->pageCount(), 1);
        QCOMPARE(word.pagedLayout()->body()->toPlainText(), QString());
        FileDialog::setNextAnswer(program.fixture.file("empty.rtf"));
        word.Save();
        QVERIFY(RtfDocument::fromRtf(readFile(program.fixture.file("empty.rtf"))).plainText().isEmpty());
        QVERIFY(MessageBox::history().isEmpty());
    }

    // The placement the user gave the window is there at the next generation.
    void placementKept()
    {
        DocumentProgram program;
        {
            ComposedWindow first(program);
            first.word.show();
            QVERIFY(QTest::qWaitForWindowExposed(&first.word));
            first.word.resize(700, 500);
            first.word.close();
        }
        ComposedWindow second(program);
        second.word.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second.word));
        QCOMPARE(second.word.size(), QSize(700, 500));
    }

    // Save: RTF by default, byte for byte the composed model while unedited; ODT and PDF on request; the
    // filter's extension added to a bare name; a cancelled dialog writes nothing.
    void save_data()
    {
        QTest::addColumn<QString>("name"); // empty: cancelled
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("magic");
        QTest::addRow("rtf") << "dps.rtf"
                             << ""
                             << "dps.rtf" << QByteArray("{\\rtf1");
        QTest::addRow("rtf, bare name") << "dps"
                                        << ""
                                        << "dps.rtf" << QByteArray("{\\rtf1");
        QTest::addRow("odt") << "dps.odt"
                             << "Documento ODT (*.odt)"
                             << "dps.odt" << QByteArray("PK");
        QTest::addRow("pdf, bare name") << "dps"
                                        << "Documento PDF (*.pdf)"
                                        << "dps.pdf" << QByteArray("%PDF");
        QTest::addRow("typed extension wins") << "dps.PDF"
                                              << ""
                                              << "dps.PDF" << QByteArray("%PDF");
        QTest::addRow("other extension kept") << "dps.doc"
                                              << ""
                                              << "dps.doc.rtf" << QByteArray("{\\rtf1");
        QTest::addRow("cancelled") << ""
                                   << ""
                                   << "dps.rtf" << QByteArray();
    }
    void save()
    {
        QFETCH(QString, name);
        QFETCH(QString, filter);
        QFETCH(QString, written);
        QFETCH(QByteArray, magic);
        DocumentProgram program;
        ComposedWindow window(program);
        const QString folder = program.fixture.dir.path() + QStringLiteral("/");
        FileDialog::setNextAnswer(name.isEmpty() ? QString() : folder + name, filter);
        window.word.SaveAct->trigger();

        QCOMPARE(FileDialog::history().size(), 1);
        QCOMPARE(FileDialog::history().front().selectedFilter, QStringLiteral("Documento RTF (*.rtf)"));
        QCOMPARE(FileDialog::history().front().filters.size(), 3);
        QVERIFY(MessageBox::history().isEmpty());
        const QByteArray bytes = readFile(folder + written);
        QVERIFY(bytes.startsWith(magic));
        if (magic.isEmpty())
            QVERIFY(!QFile::exists(folder + written));
        if (magic.startsWith("{"))
            QCOMPARE(bytes, window.word.document().toRtf());
    }

    // An edit is saved through the bridge: the typed text is there and the document keeps its fields,
    // lists and tables.
    void saveEdited()
    {
        DocumentProgram program;
        ComposedWindow window(program);
        window.word.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.word));
        QVERIFY(!window.word.isEdited());
        window.word.WP->setFocus();
        QTest::keyClicks(window.word.WP, QStringLiteral("BOZZA "));
        QVERIFY(window.word.isEdited());
        // Empty paragraphs enough for a page more: the pages follow once the typing pauses.
        const int pages = window.word.pagedLayout()->pageCount();
        for (int i = 0; i < 60; ++i)
            QTest::keyClick(window.word.WP, Qt::Key_Return);
        QTRY_VERIFY(window.word.pagedLayout()->pageCount() > pages);
        for (int i = 0; i < 60; ++i)
            QTest::keyClick(window.word.WP, Qt::Key_Backspace);
        window.word.WP->flushLayout();
        QCOMPARE(window.word.pagedLayout()->pageCount(), pages);

        const QString path = program.fixture.file("edited.rtf");
        FileDialog::setNextAnswer(path);
        window.word.Save();
        const RtfDocument saved = RtfDocument::fromRtf(readFile(path));
        QVERIFY(saved.plainText().startsWith("BOZZA "));
        QCOMPARE(shape(saved), shape(window.word.document()));
    }

    // Esc on an edited document that was not saved asks first: save (and close once saved), close without
    // saving, or stay. An unedited or saved document closes at once.
    void escapeAsksBeforeDiscarding_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("saveFirst");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("saveAs"); // the save dialog's answer; empty: cancelled
        QTest::addColumn<bool>("closed");
        QTest::addRow("unedited") << false << false << int(MessageBox::NoButton) << "" << true;
        QTest::addRow("edited and saved") << true << true << int(MessageBox::NoButton) << "" << true;
        QTest::addRow("edited, close without saving") << true << false << int(MessageBox::No) << "" << true;
        QTest::addRow("edited, stay") << true << false << int(MessageBox::Cancel) << "" << false;
        QTest::addRow("edited, save") << true << false << int(MessageBox::Yes) << "bozza.rtf" << true;
        QTest::addRow("edited, save cancelled") << true << false << int(MessageBox::Yes) << "" << false;
    }

    void escapeAsksBeforeDiscarding()
    {
        QFETCH(bool, edit);
        QFETCH(bool, saveFirst);
        QFETCH(int, answer);
        QFETCH(QString, saveAs);
        QFETCH(bool, closed);
        DocumentProgram program;
        ComposedWindow window(program);
        window.word.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.word));
        window.word.WP->setFocus();
        if (edit)
            QTest::keyClicks(window.word.WP, QStringLiteral("BOZZA "));
        if (saveFirst) {
            FileDialog::setNextAnswer(program.fixture.file("prima.rtf"));
            QVERIFY(window.word.Save());
        }
        if (answer != MessageBox::NoButton)
            MessageBox::setNextAnswer(MessageBox::Button(answer));
        if (answer == MessageBox::Yes)
            FileDialog::setNextAnswer(saveAs.isEmpty() ? QString() : program.fixture.file(saveAs));
        QTest::keyClick(window.word.WP, Qt::Key_Escape);
        QCOMPARE(window.word.isVisible(), !closed);
        QCOMPARE(MessageBox::history().size(), answer == MessageBox::NoButton ? 0 : 1);
        if (answer != MessageBox::NoButton) {
            QCOMPARE(MessageBox::history().front().icon, MessageBox::Question);
            QCOMPARE(MessageBox::history().front().text,
                     QStringLiteral("Il documento è stato modificato e le modifiche non sono state salvate.\n\n"
                                    "Salvarlo prima di chiudere la finestra? Scegliendo No le modifiche andranno "
                                    "perse; Annulla torna al documento."));
        }
        if (!saveAs.isEmpty())
            QVERIFY(RtfDocument::fromRtf(readFile(program.fixture.file(saveAs))).plainText().startsWith("BOZZA "));
    }

    // The ruler over the page: the indents and tab stops of the paragraph at the caret are dragged and set
    // with the mouse, each change one step of Undo, and saved with the document.
    void ruler()
    {
        DocumentProgram program;
        ComposedWindow window(program);
        window.word.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.word));
        Ruler* ruler = window.word.WPRuler1;
        QCOMPARE(ruler->objectName(), QString("WPRuler1"));
        PageView* view = window.word.WP;
        QTextCursor at(window.word.pagedLayout()->body()->find("Premessa"));
        at.clearSelection();
        view->setTextCursor(at);
        view->setFocus();
        QTRY_VERIFY(ruler->isVisible());
        const qreal cm = 1440.0 / 2.54 / 15.0;
        const int bottom = Ruler::kHeight - 3;
        const QTextBlockFormat before = view->textCursor().blockFormat();
        const QPoint left(qRound(ruler->xOf(before.leftMargin())), bottom);
        QTest::mousePress(ruler, Qt::LeftButton, Qt::NoModifier, left);
        QTest::mouseMove(ruler, QPoint(qRound(ruler->xOf(2 * cm)), bottom));
        QTest::mouseRelease(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(qRound(ruler->xOf(2 * cm)), bottom));
        QCOMPARE(qRound(view->textCursor().blockFormat().leftMargin()), qRound(2 * cm));

        // a click sets a tab stop of the selector's kind; another click on the selector changes the kind
        QTest::mouseClick(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(4, 10));
        QCOMPARE(ruler->tabKind(), QTextOption::CenterTab);
        QTest::mouseClick(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(qRound(ruler->xOf(5 * cm)), 10));
        QList<QTextOption::Tab> tabs = view->textCursor().blockFormat().tabPositions();
        QCOMPARE(tabs.size(), 1);
        QCOMPARE(qRound(tabs.first().position), qRound(5 * cm));
        QCOMPARE(tabs.first().type, QTextOption::CenterTab);

        const QString path = program.fixture.file("righello.rtf");
        FileDialog::setNextAnswer(path);
        QVERIFY(window.word.Save());
        const QByteArray saved = readFile(path);
        const qsizetype premessa = saved.indexOf("Premessa");
        QVERIFY(premessa > 0);
        const QByteArray paragraph = saved.mid(saved.lastIndexOf("\\pard", premessa), premessa - saved.lastIndexOf("\\pard", premessa));
        QVERIFY2(paragraph.contains("\\li1134") && paragraph.contains("\\tqc\\tx2835"), paragraph.constData());

        // dragged off the ruler, the stop goes; Undo brings it back, and Undo again the indent
        const QPoint tab(qRound(ruler->xOf(5 * cm)), bottom);
        QTest::mousePress(ruler, Qt::LeftButton, Qt::NoModifier, tab);
        QTest::mouseMove(ruler, tab + QPoint(0, 40));
        QTest::mouseRelease(ruler, Qt::LeftButton, Qt::NoModifier, tab + QPoint(0, 40));
        QVERIFY(view->textCursor().blockFormat().tabPositions().isEmpty());
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(view->textCursor().blockFormat().tabPositions().size(), 1);
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(view->textCursor().blockFormat().tabPositions().isEmpty());
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(view->textCursor().blockFormat().leftMargin(), before.leftMargin());
    }

    // The ruler's scale over an A4 sheet with 2 cm margins. At whole-page zoom its numbers ran into each other
    // and went on over the grey desk: the numbers keep apart and clear of the ticks at every zoom, every
    // centimetre numbered where there is room, every second, fifth or tenth where there is not, and nothing
    // past the paper's edges.
    void rulerScale_data()
    {
        QTest::addColumn<qreal>("zoom");
        QTest::addColumn<int>("step"); // centimetres between two numbers
        QTest::addRow("actual size") << 1.0 << 1;
        QTest::addRow("fit width at 1366x768") << 0.92 << 1;
        QTest::addRow("whole page at 1366x768") << 0.45 << 2;
        QTest::addRow("whole page, small window") << 0.2 << 5;
        QTest::addRow("smallest zoom") << PageView::kMinZoom << 10;
        QTest::addRow("largest zoom") << PageView::kMaxZoom << 1;
    }
    void rulerScale()
    {
        QFETCH(qreal, zoom);
        QFETCH(int, step);
        const qreal cm = 1440.0 / 2.54 / 15.0;
        const qreal paperLeft = -2 * cm, paperRight = (21.0 - 2) * cm;
        const qreal numberWidth = 16; // pixels, two digits and a little room
        const std::vector<Ruler::Mark> marks = Ruler::scale(zoom, paperLeft, paperRight, numberWidth);
        QVERIFY(!marks.empty());
        QList<int> numbers;
        qreal previousX = -1e9, previousNumberX = -1e9;
        QList<qreal> numberXs, tickXs;
        for (const Ruler::Mark& mark : marks)
            (mark.isNumber ? numberXs : tickXs) << mark.units * zoom;
        // no tick runs into a number
        for (qreal number : numberXs)
            for (qreal tick : tickXs)
                QVERIFY2(qAbs(tick - number) > numberWidth / 2,
                         qPrintable(QStringLiteral("%1 %2").arg(tick).arg(number)));
        for (const Ruler::Mark& mark : marks) {
            QVERIFY2(mark.units >= paperLeft - 1e-6 && mark.units <= paperRight + 1e-6,
                     qPrintable(QString::number(mark.units / cm)));
            const qreal x = mark.units * zoom;
            QVERIFY(x > previousX); // in order, no two marks on one spot
            previousX = x;
            if (!mark.isNumber) {
                QVERIFY(mark.height > 0);
                continue;
            }
            numbers << mark.number;
            QCOMPARE(mark.units, mark.number * cm);
            // Each number whole on the paper and clear of the one before.
            QVERIFY(x - numberWidth / 2 >= paperLeft * zoom - 1e-6 &&
                    x + numberWidth / 2 <= paperRight * zoom + 1e-6);
            // and half the room between two numbers stays free
            QVERIFY2(x - previousNumberX >= 2 * numberWidth, qPrintable(QString::number(mark.number)));
            previousNumberX = x;
        }
        QVERIFY(!numbers.isEmpty());
        for (int n : numbers)
            QCOMPARE(n % step, 0);
        // Every `step`-th centimetre that fits on the sheet has its number: none is left out to keep apart.
        QVERIFY(numbers.contains(step));
        QVERIFY(numbers.last() >= 19 - step);
        QVERIFY(numbers.contains(-step) || -step * cm * zoom - numberWidth / 2 < paperLeft * zoom);
    }

    // The document window has the preview's page and zoom tools: "Pagina i di n" of the page in view and the
    // zoom in percent, the page commands with their keys; a page command takes the caret along.
    void pagesAndZoom()
    {
        DocumentProgram program;
        ComposedWindow window(program);
        window.word.show();
        QVERIFY(QTest::qWaitForWindowActive(&window.word));
        TWord& word = window.word;
        const int pages = word.pagedLayout()->pageCount();
        const auto label = [&word] { return findNamed<QLabel>(word, "pageLabel")->text(); };
        const auto zoom = [&word] { return findNamed<QLabel>(word, "zoomLabel")->text(); };
        QCOMPARE(label(), QStringLiteral("Pagina 1 di %1").arg(pages));
        QCOMPARE(zoom(), QStringLiteral("%1%").arg(qRound(word.WP->zoom() * 100)));

        word.NextPageAct->trigger();
        QCOMPARE(label(), QStringLiteral("Pagina 2 di %1").arg(pages));
        const QTextCursor caret = word.WP->textCursor();
        const QTextLine line =
            caret.block().layout()->lineForTextPosition(caret.position() - caret.block().position());
        QCOMPARE(word.pagedLayout()->pageOfBody(
                     word.pagedLayout()->body()->documentLayout()->blockBoundingRect(caret.block()).top() +
                     line.y()),
                 1);
        QTest::keySequence(word.WP, QKeySequence(Qt::CTRL | Qt::Key_End));
        QCOMPARE(label(), QStringLiteral("Pagina %1 di %1").arg(pages));
        QVERIFY(word.WP->textCursor().atEnd());
        QVERIFY(!word.NextPageAct->isEnabled() && word.PreviousPageAct->isEnabled());
        QTest::keySequence(word.WP, QKeySequence(Qt::CTRL | Qt::Key_Home));
        QCOMPARE(label(), QStringLiteral("Pagina 1 di %1").arg(pages));
        QCOMPARE(word.WP->textCursor().position(), 0);

        word.ZoomInAct->trigger();
        QCOMPARE(zoom(), QStringLiteral("%1%").arg(qRound(word.WP->zoom() * 100)));
        word.FitHeightAct->trigger();
        QCOMPARE(zoom(), QStringLiteral("%1%").arg(qRound(word.WP->zoom() * 100)));
        QVERIFY(word.WP->zoom() < 1);
        // Scrolling by hand moves the label to the page across the middle of the view.
        QScrollBar* v = word.WP->verticalScrollBar();
        v->setValue(v->value() +
                    qRound(word.WP->pageRect(3).center().y() - word.WP->viewport()->height() / 2.0));
        QTRY_COMPARE(label(), QStringLiteral("Pagina 4 di %1").arg(pages));
    }

    // In a table Tab and Shift+Tab go from cell to cell selecting the cell's text, Up and Down at a cell's
    // edge go to the cell above or below; outside tables Tab is a tab character.
    void tableCellsLikeASpreadsheet()
    {
        const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\pard Prima\\par"
                               "\\trowd\\cellx3000\\cellx6000\\pard\\intbl Alfa\\cell Beta\\cell\\row"
                               "\\trowd\\cellx3000\\cellx6000\\pard\\intbl Gamma\\cell Delta\\cell\\row"
                               "\\pard Dopo\\par}";
        ShownText shown(rtf);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
        richtext::RtfPagedLayout& layout = shown.layout;
        PageView& view = shown.view;
        view.setFocus();
        QTextCursor start(layout.body()->find("Alfa"));
        start.setPosition(start.selectionStart() + 1);
        view.setTextCursor(start);
        const QList<std::pair<QKeyCombination, QString>> steps = {
            {Qt::Key_Tab, "Beta"},         {Qt::Key_Tab, "Gamma"},  {Qt::SHIFT | Qt::Key_Backtab, "Beta"},
            {Qt::Key_Tab, "Gamma"},        {Qt::Key_Tab, "Delta"},  {Qt::Key_Tab, "Delta"}};
        for (const auto& [key, cell] : steps) {
            QTest::keyClick(&view, key.key(), key.keyboardModifiers());
            QCOMPARE(view.textCursor().selectedText(), cell);
        }
        QTest::keyClick(&view, Qt::Key_Up);
        QVERIFY(!view.textCursor().hasSelection());
        QVERIFY(view.textCursor().block().text() == "Beta");
        QTest::keyClick(&view, Qt::Key_Down);
        QVERIFY(view.textCursor().block().text() == "Delta");

        QTextCursor outside(layout.body()->find("Prima"));
        outside.clearSelection();
        view.setTextCursor(outside);
        QTest::keyClick(&view, Qt::Key_Tab);
        QCOMPARE(outside.block().text(), QString("Prima\t"));
        QVERIFY(view.hasFocus());

        // the edge between two columns, dragged with the mouse, moves their boundary; Undo puts it back
        QTextTable* table = QTextCursor(layout.body()->find("Alfa")).currentTable();
        QVERIFY(table);
        auto widths = [&] {
            QList<int> out;
            for (const QTextLength& l : table->format().columnWidthConstraints())
                out << qRound(l.rawValue());
            return out;
        };
        QCOMPARE(widths(), (QList<int>{200, 200}));
        const QTextBlock beta = table->cellAt(0, 1).firstCursorPosition().block();
        const QRectF rect = layout.body()->documentLayout()->blockBoundingRect(beta);
        const QPoint edge = shown.viewportPoint(
            QPointF(rect.left() - table->cellAt(0, 1).format().toTableCellFormat().leftPadding(), rect.center().y()));
        QTest::mouseMove(view.viewport(), edge);
        QTRY_COMPARE(view.viewport()->cursor().shape(), Qt::SplitHCursor);
        const QPoint moved = edge + QPoint(qRound(38 * view.zoom()), 0);
        QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, edge);
        QTest::mouseMove(view.viewport(), moved);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, moved);
        QCOMPARE(widths(), (QList<int>{238, 162}));
        const QByteArray written =
            richtext::RtfTextWriter::write(*layout.body(), richtext::RtfDocument::fromRtf(rtf));
        QVERIFY2(written.contains("\\cellx3570") && written.contains("\\cellx6000"), written.constData());
        QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(widths(), (QList<int>{200, 200}));
    }

    // A picture is selected with a click, resized by its corner handle keeping its proportions (one Undo
    // step), moved by dragging it, and removed with Delete.
    void pictures()
    {
        const QByteArray png = pngImage(QSize(40, 20), Qt::red);
        const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\pard Prima "
                               "{\\*\\shppict{\\pict\\pngblip\\picw40\\pich20\\picwgoal1200\\pichgoal600 " +
                               png.toHex() + "}} dopo\\par\\pard Fine\\par}";
        ShownText shown(rtf);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
        PageView& view = shown.view;
        QTextDocument* body = shown.layout.body();
        auto picture = [&]() -> std::pair<int, QTextImageFormat> {
            for (QTextBlock b = body->begin(); b.isValid(); b = b.next())
                for (auto it = b.begin(); !it.atEnd(); ++it)
                    if (it.fragment().charFormat().isImageFormat())
                        return {it.fragment().position(), it.fragment().charFormat().toImageFormat()};
            return {-1, {}};
        };
        auto centre = [&] {
            const auto [at, format] = picture();
            return shown.textPoint(at, format.width() / 2, -format.height() / 2);
        };
        QCOMPARE(qRound(picture().second.width()), 80);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, centre());
        QCOMPARE(view.textCursor().selectionStart(), picture().first);
        QCOMPARE(view.textCursor().selectionEnd(), picture().first + 1);

        const QPoint corner = centre() + QPointF(40 * view.zoom(), 20 * view.zoom()).toPoint();
        const QPoint wider = corner + QPoint(qRound(40 * view.zoom()), 0);
        QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, corner);
        QTest::mouseMove(view.viewport(), wider);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, wider);
        QVERIFY2(qAbs(picture().second.width() - 120) <= 2, qPrintable(QString::number(picture().second.width())));
        QCOMPARE(qRound(picture().second.height() * 2), qRound(picture().second.width()));
        QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(qRound(picture().second.width()), 80);

        // dragged after "Fine"
        const QPoint drop = shown.textPoint(body->find("Fine").selectionEnd(), 1, -4);
        QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, centre());
        QTest::mouseMove(view.viewport(), drop);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, drop);
        QCOMPARE(body->findBlock(picture().first).text(), QString("Fine") + QChar::ObjectReplacementCharacter);
        QCOMPARE(body->begin().text(), QString("Prima  dopo"));

        QTest::keyClick(&view, Qt::Key_Delete);
        QCOMPARE(picture().first, -1);
    }

    // A hyperlink under the mouse is red and underlined in red, and Ctrl+click follows it: a web address to
    // the browser, a bookmark to its place; an address of another kind is refused. A plain click edits.
    void hyperlinks()
    {
        const QByteArray rtf =
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\pard Vedi "
            "{\\field{\\*\\fldinst HYPERLINK \"https://www.garanteprivacy.it/\"}{\\fldrslt sito del Garante}} e "
            "{\\field{\\*\\fldinst HYPERLINK \\\\l \"fine\"}{\\fldrslt la fine}} e "
            "{\\field{\\*\\fldinst HYPERLINK \"file:///usr/bin/xterm\"}{\\fldrslt un programma}}.\\par"
            "\\pard\\par\\pard {\\*\\bkmkstart fine}Fine{\\*\\bkmkend fine}\\par}";
        ShownText shown(rtf);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
        richtext::RtfPagedLayout& layout = shown.layout;
        PageView& view = shown.view;
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("https", &catcher, "open");
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        // the middle of a text's first character, in the viewport
        auto pointOf = [&](const QString& text) {
            return shown.textPoint(layout.body()->find(text).selectionStart(), 3, -4);
        };
        QTest::mouseMove(view.viewport(), pointOf("sito"));
        QTRY_COMPARE(view.hoveredLink(), QString("https://www.garanteprivacy.it/"));
        const QImage drawn = view.viewport()->grab().toImage();
        const QPoint p = pointOf("sito");
        int red = 0;
        for (int x = p.x(); x < p.x() + 80; ++x)
            for (int y = p.y() - 8; y < p.y() + 8; ++y)
                red += drawn.pixelColor(x, y).red() > 200 && drawn.pixelColor(x, y).green() < 80;
        QVERIFY2(red > 20, qPrintable(QString::number(red)));
        QTest::mouseMove(view.viewport(), pointOf("Vedi"));
        QTRY_VERIFY(view.hoveredLink().isEmpty());

        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, pointOf("sito"));
        QVERIFY(catcher.opened.isEmpty());
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, pointOf("sito"));
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl("https://www.garanteprivacy.it/")});

        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, pointOf("la fine"));
        QCOMPARE(view.textCursor().block().text(), QString(QChar::ObjectReplacementCharacter) + "Fine" +
                                                       QChar::ObjectReplacementCharacter);

        MessageBox::clearHistory();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, pointOf("un programma"));
        QCOMPARE(catcher.opened.size(), 1);
        QCOMPARE(MessageBox::history().size(), 1);
        QCOMPARE(MessageBox::history().front().text,
                 QString("Il collegamento \"file:///usr/bin/xterm\" non è un indirizzo web o di posta e non viene "
                         "aperto."));
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("file");
    }

    // A click on a sheet puts the caret in the text drawn there, on whichever page and at whatever zoom;
    // what is typed goes there.
    void clickAndType_data()
    {
        QTest::addColumn<QString>("paragraph");
        QTest::addColumn<qreal>("zoom");
        QTest::addRow("title page") << "DISPOSIZIONI MINIME SULLA SICUREZZA" << 1.0;
        QTest::addRow("a later page, zoomed out") << "Individuazione delle contromisure" << 0.6;
        QTest::addRow("an annex, zoomed in") << "Regole per la gestione delle password" << 1.5;
    }
    void clickAndType()
    {
        QFETCH(QString, paragraph);
        QFETCH(qreal, zoom);
        DocumentProgram program;
        ComposedWindow window(program);
        window.word.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.word));
        PageView& view = *window.word.WP;
        view.setZoom(zoom);
        QTextDocument* body = window.word.pagedLayout()->body();
        QTextBlock target;
        for (QTextBlock b = body->begin(); b.isValid() && !target.isValid(); b = b.next())
            if (b.text() == paragraph)
                target = b;
        QVERIFY(target.isValid());

        // Scroll the paragraph into view, then click a little inside its first letter.
        const QRectF rect = body->documentLayout()->blockBoundingRect(target);
        int page = 0;
        const QPointF onPage = window.word.pagedLayout()->bodyToPage(rect.topLeft() + QPointF(1, 4), &page);
        view.verticalScrollBar()->setValue(qRound(view.pageRect(page).top() + onPage.y() * zoom) +
                                           view.verticalScrollBar()->value() - 50);
        view.horizontalScrollBar()->setValue(0);
        const QPointF click = view.pageRect(page).topLeft() + onPage * zoom;
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, click.toPoint());
        QCOMPARE(view.textCursor().block().text(), paragraph);
        QCOMPARE(view.textCursor().positionInBlock(), 0);

        QTest::keyClicks(&view, QStringLiteral("Nuovo "));
        QCOMPARE(target.text(), "Nuovo " + paragraph);
        // Undo takes the typing back, whatever paging did to the formats in between.
        QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(target.text().size() < ("Nuovo " + paragraph).size());
        for (int i = 0; i < 6 && target.text() != paragraph; ++i)
            QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(target.text(), paragraph);
    }

    // Print goes through the system's dialog under the document's name, with the printer the print setup
    // prepared; a refused dialog prints nothing.
    void print_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::addRow("printed") << true;
        QTest::addRow("dialog cancelled") << false;
    }
    void print()
    {
        QFETCH(bool, accepted);
        DocumentProgram program;
        ComposedWindow window(program);
        const QString path = program.fixture.file("printed.pdf");
        QString jobName;
        window.word.PrintDialog = [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            jobName = printer.docName();
            return accepted;
        };
        // What the print setup chose is there when printing.
        window.word.PageSetupDialog = [](QPrinter& printer) {
            printer.setCopyCount(2);
            return true;
        };
        window.word.PrintSetupAct->trigger();
        int copies = 0;
        const auto dialog = window.word.PrintDialog;
        window.word.PrintDialog = [&](QPrinter& printer) {
            copies = printer.copyCount();
            return dialog(printer);
        };
        window.word.PrintAct->trigger();
        QCOMPARE(copies, 2);
        // The job is named after the document, not after the program: a printer that writes files
        // names the file so.
        QCOMPARE(jobName, QStringLiteral("DPS 2026 - Sartorelli Ferrandi Ricambi S.r.l."));
        QCOMPARE(readFile(path).startsWith("%PDF"), accepted);
        QVERIFY(MessageBox::history().isEmpty());
    }

    // The window opened with the sheet wider than the view and its right margin cut off. It opens fitted to
    // the width, at its designed size or at the size the user gave it last time, and keeps fitting as it is
    // resized until the user zooms.
    void opensFittedToTheWidth_data()
    {
        QTest::addColumn<QSize>("lastTime"); // invalid: the first generation
        QTest::addRow("designed size") << QSize();
        QTest::addRow("wider, from last time") << QSize(1100, 700);
        QTest::addRow("narrower, from last time") << QSize(500, 400);
    }
    void opensFittedToTheWidth()
    {
        QFETCH(QSize, lastTime);
        DocumentProgram program;
        if (lastTime.isValid()) {
            ComposedWindow first(program);
            first.word.show();
            QVERIFY(QTest::qWaitForWindowExposed(&first.word));
            first.word.resize(lastTime);
            first.word.close();
        }
        ComposedWindow window(program);
        window.word.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.word));
        if (lastTime.isValid())
            QCOMPARE(window.word.size(), lastTime);
        PageView& view = *window.word.WP;
        const auto fitsTheWidth = [&view, &window] {
            const QRectF sheet = view.pageRect(0);
            return qRound(window.word.pagedLayout()->pageSize().width() * view.zoom()) ==
                       view.viewport()->width() - 2 * PageView::kGap &&
                   sheet.left() >= 0 && sheet.right() <= view.viewport()->width() &&
                   view.horizontalScrollBar()->maximum() == 0;
        };
        QVERIFY2(fitsTheWidth(), qPrintable(QString::number(view.zoom())));

        window.word.resize(window.word.width() + 150, window.word.height());
        QTRY_VERIFY(fitsTheWidth());
        // A zoom of the user's ends the fitting.
        window.word.ZoomInAct->trigger();
        const qreal chosen = view.zoom();
        const int before = view.viewport()->width();
        window.word.resize(window.word.width() - 100, window.word.height());
        QTRY_VERIFY(view.viewport()->width() < before);
        QCOMPARE(view.zoom(), chosen);
    }

    // Each toolbar command has the desktop's icon for what it does (save, print, page setup, the four page
    // commands, zoom out and in, fit the width, fit the page, close), all different, from the icon theme the
    // program falls back to.
    void toolbarIcons()
    {
        // As on a desktop without an icon theme of its own, which the offscreen platform does not imitate.
        const QStringList paths = QIcon::themeSearchPaths();
        const QString theme = QIcon::themeName();
        QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
        QIcon::setThemeName(QStringLiteral("hicolor"));
        QIcon::setFallbackThemeName(QLatin1String(ToolIcon::kFallbackTheme));
        DocumentProgram program;
        TWord word(program.dm);
        QStringList names;
        for (const QAction* action : word.WPToolBar2->actions()) {
            // the separators, "Pagina i di n" and the zoom
            if (action->isSeparator() || qobject_cast<const QWidgetAction*>(action))
                continue;
            QVERIFY2(!action->icon().name().isEmpty(), qPrintable(action->objectName()));
            names << action->icon().name();
        }
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName(theme);
        QCOMPARE(names.size(), 12);
        QCOMPARE(QSet<QString>(names.cbegin(), names.cend()).size(), names.size());
        QVERIFY(names.contains("document-print") && names.contains("zoom-fit-width"));
    }

    void zoom_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("times");
        QTest::addRow("in") << "ZoomInAct" << 1;
        QTest::addRow("out") << "ZoomOutAct" << 1;
        QTest::addRow("out to the limit") << "ZoomOutAct" << 30;
        QTest::addRow("in to the limit") << "ZoomInAct" << 30;
        QTest::addRow("fit width") << "FitWidthAct" << 1;
        QTest::addRow("fit height") << "FitHeightAct" << 1;
        QTest::addRow("ctrl+wheel forward") << "wheel" << 2;
    }
    void zoom()
    {
        QFETCH(QString, action);
        QFETCH(int, times);
        DocumentProgram program;
        ComposedWindow window(program);
        window.word.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.word));
        PageView& view = *window.word.WP;
        const qreal start = view.zoom(); // fitted to the width
        for (int i = 0; i < times; ++i) {
            if (action == "wheel") {
                const QPointF at(view.viewport()->rect().center());
                QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120),
                                  Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(view.viewport(), &wheel);
            } else {
                window.word.findChild<QAction*>(action)->trigger();
            }
        }
        const QSizeF paper = window.word.pagedLayout()->pageSize() * view.zoom();
        if (action == "FitWidthAct")
            QCOMPARE(qRound(paper.width()), view.viewport()->width() - 2 * PageView::kGap);
        else if (action == "FitHeightAct")
            QCOMPARE(qRound(paper.height()), view.viewport()->height() - 2 * PageView::kGap);
        else {
            const qreal expected = std::clamp(
                start *
                    std::pow(action != "ZoomOutAct" ? PageView::kZoomStep : 1 / PageView::kZoomStep, times),
                PageView::kMinZoom, PageView::kMaxZoom);
            QVERIFY(qFuzzyCompare(view.zoom(), expected));
        }
        // The pages stand one under the other, and the scroll range ends with the last one.
        const qreal desk = view.pageRect(window.word.pagedLayout()->pageCount() - 1).bottom() -
                           view.pageRect(0).top() + 2 * PageView::kGap;
        QVERIFY(qAbs(desk - (view.verticalScrollBar()->maximum() + view.viewport()->height())) <= 2);
    }
};

QTEST_MAIN(TestTWord)
#include "TestTWord.moc"
