/*
 * Drives the wizard's main window end to end through a Program fixture. Most tests build a fresh
 * Program, steer it with keys, clicks, actions and page jumps, and then read back widgets,
 * datasets, stored settings and the message boxes recorded in MessageBox::history. The checks
 * cover the frame and menus, page navigation, and the posting or refusal of a pending row when a
 * page is left. They also cover the help pane's documents, images and font, layout growth,
 * switching to the sample database and its failures, the status bar, saved placement, home-page
 * links and a two-user server scenario. Each slot ending in _data supplies the rows that QtTest
 * feeds to its partner through QFETCH.
 */
#include "WizardProgram.h"
#include "core/ErrorReport.h"
#include "core/MessageBox.h"
#include "core/Resources.h"
#include "core/Text1252.h"
#include "data/TDMMain.h"
#include "support/FirebirdServer.h"
#include "support/LayoutCheck.h"
#include "support/ProgramFixture.h"
#include "support/UrlCatcher.h"
#include "widgets/DBNav.h"
#include "wizard/HelpIcon.h"
#include "wizard/HelpView.h"
#include "wizard/StaffPage.h"
#include "wizard/TWinMain.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QScrollBar>
#include <QTableView>
#include <QFontInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <memory>

using core::MessageBox;

namespace {

// Renders the named resource in a throwaway HelpView and returns its plain text. pagesForward uses
// it as the reference that the live help pane must match exactly.
QString resourceText(const QString& name)
{
    HelpView view;
    view.showResource(name);
    return view.toPlainText();
}

} // namespace

class TestTWinMain : public QObject
{
    Q_OBJECT
private slots:
    void frame()
    {
        Program p;
        // While the real database is open the window title is the plain title;
        // changeDBThereAndBack shows that the sample database adds a suffix to it.
        QCOMPARE(p.w().windowTitle(), QStringLiteral("Tutelio by Norvallo"));
        // The stack holds fourteen pages, indices 0 to 13. The page numbers used by the other
        // tests (1 for the main data, 2 for staff, 13 for the final page) follow this order.
        QCOMPARE(p.child<QStackedWidget>("NB")->count(), 14);
        // Each page widget carries its caption as its window title, collected here in stack order.
        QStringList captions;
        for (int i = 0; i < p.child<QStackedWidget>("NB")->count(); ++i)
            captions << p.child<QStackedWidget>("NB")->widget(i)->windowTitle();
        QCOMPARE(captions, (QStringList{"Default", "Dati Principali", "Personal Incaricato",
                                        "Definizione della struttura", "Assegnazione compiti",
                                        "Elenco dei trattamenti dei dati", "Inventario PC", "Connettivita",
                                        "Misure Elettroniche", "Misure Password", "Misure Informatiche",
                                        "Contromisure Fisiche", "Contromisure Procedurali", "Finale"}));
        // The navigation side bar starts at 177 pixels; storedPlacement shows a stored width
        // overriding it.
        QCOMPARE(p.child<QWidget>("NavBar")->width(), 177);
        QCOMPARE(p.w().findChild<QLabel*>("Header13")->text(), QStringLiteral(" Preparzione del D.P.S."));
        QCOMPARE(p.w().findChild<QLabel*>("Header4")->text(),
                 QStringLiteral(" Assegnazione dei compititi e delle responsabilità"));
        // Header13 and Header1 carry different fixed background colours, which are read straight
        // from their palettes.
        QCOMPARE(p.w().findChild<QLabel*>("Header13")->palette().color(QPalette::Window),
                 QColor(134, 168, 249));
        QCOMPARE(p.w().findChild<QLabel*>("Header1")->palette().color(QPalette::Window), QColor(Qt::red));

        // Every menu entry in its place; separators written as "-".
        QStringList menus;
        // Flattens the menu bar into one string per top-level menu, in the form "title: item |
        // item". One comparison then checks titles, order, separators and mnemonics together.
        for (QAction* menu : p.w().menuBar()->actions()) {
            QStringList items;
            // menu() is dereferenced without a check, so every menu-bar action must own a submenu.
            for (QAction* item : menu->menu()->actions())
                items << (item->isSeparator() ? QStringLiteral("-") : item->text());
            menus << menu->text() + QStringLiteral(": ") + items.join(QStringLiteral(" | "));
        }
        QCOMPARE(
            menus,
            (QStringList{
                "&Azioni: < I&ndietro | &Avanti > | - | Genera | - | &Esci",
                "&Strumenti: Inserimento - Modifica Incarichi | - | Registro dei &trattamenti "
                "| Registro delle &violazioni | - | Stampa lista utenti e password | - "
                "| Modifica DPS | Ripristina DPS originale | - | &Norvallo | Controlla aggiornamenti... "
                "| - | Visualizza la finstra \"Informazioni Iniziali\" al prossimo riavvio | - | Dati di "
                "esempio",
                "?: Informazioni sul prodotto..."}));
        // F2 steps back, F3 steps forward and F5 generates; buttonsAndKeys checks that the first
        // two follow the buttons' enabled state.
        QCOMPARE(p.action("PrevAct")->shortcut(), QKeySequence(Qt::Key_F2));
        QCOMPARE(p.action("NextAct")->shortcut(), QKeySequence(Qt::Key_F3));
        QCOMPARE(p.action("GeneraAct")->shortcut(), QKeySequence(Qt::Key_F5));
        // Action1 and ChangeDB are toggles. action1 checks how Action1's state is stored, and the
        // ChangeDB tests read its checked state to learn which database is open.
        QVERIFY(p.action("Action1")->isCheckable());
        QVERIFY(p.action("ChangeDB")->isCheckable());
        // Every command is available.
        for (QAction* available :
             {p.action("GeneraDPS"), p.action("GeneraAct"), p.action("dxBarButton2"),
              p.action("actRipristinaDPS"), p.action("actLettere"), p.action("PrintUsers"),
              p.action("actIncarichi"), p.action("Info"), p.action("CheckUpdate")})
            QVERIFY2(available->isEnabled(), qPrintable(available->objectName()));
        // The program must run with the fixture's directory as its current directory. The fixture
        // path is canonicalised so that links inside the temporary directory do not make equal
        // directories compare as different.
        QCOMPARE(QDir::currentPath() + QLatin1Char('/'),
                 QDir(p.fixture.dir.path()).canonicalPath() + QLatin1Char('/'));
    }

    // F2 and F3 are dead exactly when their buttons are disabled; the final page swaps in "&Genera" and
    // the letters button.
    void buttonsAndKeys_data()
    {
        // Columns: the page to start on, whether Prev and Next are enabled there, and whether the
        // final-page buttons are shown.
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("prev");
        QTest::addColumn<bool>("next");
        QTest::addColumn<bool>("final");
        // Page 0 has nothing before it, page 6 stands for any middle page, and page 13 is the
        // last: it has no Next but shows the Genera and letters buttons.
        QTest::addRow("first page") << 0 << false << true << false;
        QTest::addRow("a data page") << 6 << true << true << false;
        QTest::addRow("final page") << 13 << true << false << true;
    }
    void buttonsAndKeys()
    {
        QFETCH(int, page);
        QFETCH(bool, prev);
        QFETCH(bool, next);
        QFETCH(bool, final);
        Program p;
        // The window opens on page 0, so only the other rows need a jump.
        if (page != 0)
            QVERIFY(p.w().goToPage(page));
        QCOMPARE(p.child<QPushButton>("PrevBtn")->isEnabled(), prev);
        QCOMPARE(p.child<QPushButton>("NextBtn")->isEnabled(), next);
        QCOMPARE(p.action("PrevAct")->isEnabled(), prev);
        QCOMPARE(p.action("NextAct")->isEnabled(), next);
        // EndBtn keeps the "&Genera" text on every page but is shown only on the last one;
        // LettereBtn always holds a two-entry menu.
        QCOMPARE(p.child<QPushButton>("EndBtn")->isVisible(), final);
        QCOMPARE(p.child<QPushButton>("EndBtn")->text(), QStringLiteral("&Genera"));
        QCOMPARE(p.child<QToolButton>("LettereBtn")->isVisible(), final);
        QCOMPARE(p.child<QToolButton>("LettereBtn")->menu()->actions().size(), 2);

        // F3 moves only when Next is enabled. Worked: from 6 it goes to 7 and two F2 presses reach
        // 5; from 13 it stays at 13 and then falls to 11; from 0 it goes to 1, and the second F2
        // meets a disabled Prev at 0, hence the qMax clamp.
        p.key(Qt::Key_F3);
        QCOMPARE(p.w().currentPage(), next ? page + 1 : page);
        // After keyboard moves, the stack's index must match the window's page number.
        QCOMPARE(p.child<QStackedWidget>("NB")->currentIndex(), p.w().currentPage());
        p.key(Qt::Key_F2);
        p.key(Qt::Key_F2);
        QCOMPARE(p.w().currentPage(), qMax(0, (next ? page + 1 : page) - 2));
        // Every row ends below the last page, so the final-page buttons must be hidden again, and
        // no navigation step may raise a message box.
        QVERIFY(!p.child<QToolButton>("LettereBtn")->isVisible());
        QVERIFY(!p.child<QPushButton>("EndBtn")->isVisible());
        QVERIFY(MessageBox::history().isEmpty());
    }

    // Page 1 of a project without company row: entering starts a new row; leaving it with required
    // columns empty shows the data layer's message and keeps the page and the insert.
    void refusedLeaveKeepsPage()
    {
        // First run: the titolare seeded becomes the new row's default titolare.
        Program p(QStringLiteral("db/privacydb.fdb"),
                  [](ProgramFixture& f) { f.set("MainData", "Initialized", "False"); });
        // With no company row in the database, entering page 1 opens an insert in Anagrafica
        // rather than an edit.
        QVERIFY(p.w().goToPage(1));
        QCOMPARE(p.dm.Anagrafica.state(), db::Dataset::Insert);
        // Next is refused while required columns are empty. The page and the stack stay on 1, the
        // insert stays open, and exactly one box reports the data layer's message naming the
        // Ragione Sociale column.
        QTest::mouseClick(p.child<QPushButton>("NextBtn"), Qt::LeftButton);
        QCOMPARE(p.w().currentPage(), 1);
        QCOMPARE(p.child<QStackedWidget>("NB")->currentIndex(), 1);
        QCOMPARE(p.dm.Anagrafica.state(), db::Dataset::Insert);
        QCOMPARE(MessageBox::history().size(), 1);
        QCOMPARE(MessageBox::history().constFirst().caption, QStringLiteral("Tutelio by Norvallo"));
        QVERIFY2(p.lastMessage().contains(QStringLiteral("Ragione Sociale")), qPrintable(p.lastMessage()));

        // Filled, the row is posted and committed by leaving: it survives closing the connection.
        const QList<QPair<const char*, QVariant>> values = {{"RAGSOC", "Officina Brenta S.r.l."},
                                                            {"INDIRIZZO", "Via Roma 1"},
                                                            {"LOCALITA", "Padova"},
                                                            {"CAP", "35100"},
                                                            {"PROVINCIA", "PD"},
                                                            {"ANNO_DPS", "2026"},
                                                            {"EMISSIONE", QDate(2026, 3, 31)}};
        // Every required column is filled, so the insert can now be posted.
        for (const auto& [column, value] : values)
            p.dm.Anagrafica.fieldByName(QLatin1String(column)).setValue(value);
        // F3 takes the same route as the Next button; reaching page 2 with Anagrafica back in
        // Browse shows that the post went through.
        p.key(Qt::Key_F3);
        QCOMPARE(p.w().currentPage(), 2);
        QCOMPARE(p.dm.Anagrafica.state(), db::Dataset::Browse);
        // The window is destroyed and the database closed before reopening, so the values read
        // next come from what was stored rather than from rows already in memory.
        p.window.reset();
        p.dm.CloseDatabase();
        QVERIFY(p.dm.OpenDatabase(QStringLiteral("db/privacydb.fdb")));
        QCOMPARE(p.dm.Anagrafica.fieldByName("RAGSOC").asString(), QStringLiteral("Officina Brenta S.r.l."));
        // The non-zero check keeps this equality from passing when both sides are zero.
        QCOMPARE(p.dm.Anagrafica.fieldByName("TITOLARE_ID").asInteger(), p.dm.DefaultTitolareId);
        QVERIFY(p.dm.DefaultTitolareId != 0);
    }

    // Walking forward through every page: the help document, the navigator and the open datasets of each.
    void pagesForward()
    {
        // One row per page: the expected help resource, the navigator's data source, the set of
        // active datasets and the current Tipo.
        struct Expected
        {
            const char* help;
            const char* nav; // the bound dataset, or nullptr when the navigator is hidden
            QStringList open;
            // tipo is what GetCurrentTipo reports. On the final page it keeps the value from the
            // last measure page.
            const char* tipo;
        };
        // Five datasets are open on every page, and each page adds the ones it shows. The final
        // row lists only the base, so leaving a page must close what it added.
        const QStringList base = {"Projects", "Anagrafica", "Figure", "Incarichi", "titolari"};
        const Expected pages[] = {
            {"INFOSTART", nullptr, base, ""},
            {"PAGE1", nullptr, base, ""},
            {"DEFHELP", "Figure", base, ""},
            {"PAGE3", "Struttura", base + QStringList{"Struttura"}, ""},
            {"PAGE4", "Persone", base + QStringList{"Struttura", "Persone"}, ""},
            {"PAGE5", "Trattamento", base + QStringList{"Struttura", "Trattamento", "Natura"}, ""},
            {"PAGE6", "PC", base + QStringList{"PC"}, ""},
            {"PAGE7", "Connessioni", base + QStringList{"Connessioni"}, ""},
            {"DEFHELP", "Misure", base + QStringList{"Misure"}, "ELETTRONICA"},
            {"DEFHELP", "Misure", base + QStringList{"Misure"}, "PASSWORD"},
            {"DEFHELP", "Misure", base + QStringList{"Misure"}, "STRUMENTI"},
            {"DEFHELP", "Misure", base + QStringList{"Misure"}, "CONTROMISUREFISICO"},
            {"DEFHELP", "Misure", base + QStringList{"Misure"}, "CONTROMISUREPROCEDURE"},
            {"DEFHELP", nullptr, base, "CONTROMISUREPROCEDURE"},
        };
        Program p;
        // The intro view shows INTRO and must keep it through the whole walk; it is checked again
        // after the loop.
        QCOMPARE(p.child<HelpView>("IntroView")->resourceName(), QStringLiteral("INTRO"));
        for (int i = 0; i < 14; ++i) {
            // Page 0 is where the window starts, so the first iteration checks it without
            // clicking.
            if (i > 0)
                QTest::mouseClick(p.child<QPushButton>("NextBtn"), Qt::LeftButton);
            const Expected& e = pages[i];
            QCOMPARE(p.w().currentPage(), i);
            QCOMPARE(p.child<HelpView>("Help")->resourceName(), QLatin1String(e.help));
            // The pane's text must equal the same resource rendered on its own, which catches a
            // stale or partly replaced document.
            QCOMPARE(p.child<HelpView>("Help")->toPlainText(), resourceText(QLatin1String(e.help)));
            QCOMPARE(p.child<DBNav>("DBNav")->isVisible(), e.nav != nullptr);
            // A hidden navigator has no data source. The empty QString then matches
            // QLatin1String(nullptr), which is also empty, so rows with a nullptr nav pass.
            QCOMPARE(p.child<DBNav>("DBNav")->dataSource() ? p.child<DBNav>("DBNav")->dataSource()->name()
                                                           : QString(),
                     QLatin1String(e.nav));
            QStringList open;
            // Gathers the names of the datasets that are active on this page.
            for (db::Dataset* d : p.dm.datasets()) {
                if (d->isActive())
                    open << d->name();
            }
            // Both lists are sorted, so only membership matters, not the order in which the
            // datasets were opened.
            QStringList expected = e.open;
            expected.sort();
            open.sort();
            QCOMPARE(open, expected);
            QCOMPARE(p.w().GetCurrentTipo(), QLatin1String(e.tipo));
            // On a project that already has a company row, page 1 edits that row;
            // refusedLeaveKeepsPage covers the insert case.
            if (i == 1)
                QCOMPARE(p.dm.Anagrafica.state(), db::Dataset::Edit);
            // On the five measure pages the shared Misure dataset must be filtered to the page's
            // type, checked on the current record's TIPO column.
            if (e.nav && QLatin1String(e.nav) == QLatin1String("Misure")) {
                QVERIFY(p.dm.Misure.recordCount() > 0);
                QCOMPARE(p.dm.Misure.fieldByName("TIPO").asString(), QLatin1String(e.tipo));
            }
        }
        QCOMPARE(p.child<HelpView>("IntroView")->resourceName(), QStringLiteral("INTRO"));
        QVERIFY(MessageBox::history().isEmpty());
    }

    void helpPane()
    {
        Program p;
        // The pane opens on the welcome document.
        QCOMPARE(p.child<HelpView>("Help")->resourceName(), QStringLiteral("INFOSTART"));
        // Two F3 presses reach the staff page, whose Image1 icon swaps the pane to the UID
        // document.
        p.key(Qt::Key_F3);
        p.key(Qt::Key_F3);
        QTest::mouseClick(p.form<StaffPage>(TWinMain::PagePersonale)->Image1, Qt::LeftButton);
        QCOMPARE(p.child<HelpView>("Help")->resourceName(), QStringLiteral("UID"));
        // Moving on replaces the icon's document with the next page's own document.
        p.key(Qt::Key_F3);
        QCOMPARE(p.child<HelpView>("Help")->resourceName(), QStringLiteral("PAGE3"));
        // Back to page 0: the pane shows the welcome again, the intro view keeps its page.
        QVERIFY(p.w().goToPage(0));
        QCOMPARE(p.child<HelpView>("Help")->resourceName(), QStringLiteral("INFOSTART"));
        QCOMPARE(p.child<HelpView>("IntroView")->resourceName(), QStringLiteral("INTRO"));
        // A missing resource leaves the view as it was.
        const QString shown = p.child<HelpView>("Help")->toHtml();
        p.w().ShowHelp(QStringLiteral("PAGE2"));
        QCOMPARE(p.child<HelpView>("Help")->toHtml(), shown);
        QCOMPARE(p.child<HelpView>("Help")->resourceName(), QStringLiteral("INFOSTART"));
    }

    // The documents ask for Tahoma or Verdana. Where neither is installed the pane falls back to a
    // sans-serif face, never a serif one, and keeps it: at start-up, after the switch to the sample data
    // and after the window's font changes (a font change used to reset the fallback).
    void helpFont()
    {
        // Asks the font system which face the documents' family list falls back to under a given
        // style hint. On a machine with Tahoma or Verdana, both hints resolve to that face.
        const auto resolved = [](QFont::StyleHint hint) {
            QFont font;
            font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Verdana"), QStringLiteral("Arial"),
                              QStringLiteral("Helvetica"), QStringLiteral("sans-serif")});
            font.setStyleHint(hint);
            return QFontInfo(font).family();
        };
        const QString serif = resolved(QFont::Serif);
        // If both hints land on the same face, there is no serif fallback to tell apart, so the
        // test could not fail and is skipped.
        if (serif == resolved(QFont::SansSerif))
            QSKIP("this system resolves serif and sans-serif to the same face");
        const auto family = [](const HelpView* view) {
            // A cursor reports the format of the character before it, so it is moved past the
            // first character to read the font actually applied to the text.
            QTextCursor cursor(view->document());
            cursor.movePosition(QTextCursor::NextCharacter);
            return QFontInfo(cursor.charFormat().font()).family();
        };

        Program p;
        HelpView* help = p.child<HelpView>("Help");
        HelpView* intro = p.child<HelpView>("IntroView");
        QVERIFY(help && intro);
        const QString first = family(help);
        // Checks both views for a non-serif face and checks that the help pane still has its
        // start-up face; the when argument names the step in the failure text.
        const auto look = [&](const char* when) {
            for (const HelpView* view : {help, intro}) {
                const QString shown = family(view);
                QVERIFY2(shown != serif,
                         qPrintable(QStringLiteral("%1, %2: %3 (serif)")
                                        .arg(QLatin1String(when), view->objectName(), shown)));
            }
            QCOMPARE(family(help), first);
        };
        look("start-up");
        // Switching to the sample data reloads the welcome document, and the face must survive
        // that reload.
        p.action("ChangeDB")->trigger();
        QCOMPARE(help->resourceName(), QStringLiteral("INFOSTART"));
        look("sample data");
        // A change of the window font reaches the child views, and their documents must keep the
        // fallback face.
        p.w().setFont(QFont(QStringLiteral("Tahoma"), 9));
        look("font change");
    }

    // The ten documents exist, declare their character set and hold only what Windows-1252 can carry.
    void helpDocuments_data()
    {
        // One row per help document HelpView loads in these tests.
        QTest::addColumn<QString>("name");
        for (const char* name :
             {"INFOSTART", "INTRO", "PAGE1", "DEFHELP", "UID", "PAGE3", "PAGE4", "PAGE5", "PAGE6", "PAGE7"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void helpDocuments()
    {
        QFETCH(QString, name);
        // Documents are looked up as raw bytes under the MYDATATYPE resource type; a missing one
        // gives an empty optional.
        const std::optional<QByteArray> bytes = core::Resources::find(QStringLiteral("MYDATATYPE"), name);
        QVERIFY(bytes);
        // The HTML 4.01 doctype, the iso-8859-1 declaration and an embedded style sheet must all
        // be present in the raw bytes.
        QVERIFY(bytes->startsWith("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01"));
        QVERIFY(bytes->contains("charset=iso-8859-1"));
        QVERIFY(bytes->contains("<style"));
        // The decoded text must be fully encodable back into Windows-1252, so nothing in the
        // document lies outside that code page.
        QVERIFY(core::Text1252::canEncode(core::Text1252::decode(*bytes)));
    }

    // Started from another directory, the images are still found beside the program.
    void helpImages()
    {
        // The fixture puts the two images in an images folder beside the program, then makes the
        // system temporary directory current. A lookup relative to the current directory would
        // therefore miss them.
        Program p(QStringLiteral("db/esempio.fdb"), [](ProgramFixture& f) {
            QDir(f.dir.path()).mkpath(QStringLiteral("images"));
            f.copyShipped(QStringLiteral("images/logo.jpg"));
            f.copyShipped(QStringLiteral("images/Help.gif"));
            QDir::setCurrent(QDir::tempPath());
        });
        HelpView* intro = p.child<HelpView>("IntroView");
        // loadResource may hand back a decoded QImage or raw bytes. The logo is taken from
        // whichever form is valid, and its 620 by 53 size shows that the right file was read.
        const QImage logo =
            intro->loadResource(QTextDocument::ImageResource, QUrl("images/logo.jpg")).value<QImage>();
        QImage fromBytes;
        fromBytes.loadFromData(
            intro->loadResource(QTextDocument::ImageResource, QUrl("images/logo.jpg")).toByteArray());
        QCOMPARE((logo.isNull() ? fromBytes : logo).size(), QSize(620, 53));
        // After a document is shown, the help pane loads its images the same way; Help.gif must
        // come back at 24 by 24.
        p.w().ShowHelp(QStringLiteral("DEFHELP"));
        QImage help;
        help.loadFromData(p.child<HelpView>("Help")
                              ->loadResource(QTextDocument::ImageResource, QUrl("images/Help.gif"))
                              .toByteArray());
        QCOMPARE(help.size(), QSize(24, 24));
    }

    // A larger window is used: the designed sizes are the least, and the editors, memos and lists follow
    // the window (memos and lists in height too, a list wider than its columns spreading them instead of
    // scrolling sideways), the help pane as well.
    void pagesGrowWithTheWindow_data()
    {
        // Each row names a page, a widget on it, and whether that widget must also grow in height.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("tall");
        // The company-name editor widens but keeps its height, while the lists and the measure
        // cards grow both ways.
        QTest::addRow("company name") << int(TWinMain::PageDatiPrincipali) << "RagSoc2" << false;
        QTest::addRow("structures") << int(TWinMain::PageStruttura) << "ElencoStrutture" << true;
        QTest::addRow("processing") << int(TWinMain::PageTrattamenti) << "ElencoTrattamenti" << true;
        QTest::addRow("PCs") << int(TWinMain::PagePC) << "ElencoPC" << true;
        QTest::addRow("connections") << int(TWinMain::PageConnettivita) << "ElencoConnessioni" << true;
        QTest::addRow("measure cards") << int(TWinMain::PageMisureElettroniche) << "Cards" << true;
    }
    void pagesGrowWithTheWindow()
    {
        QFETCH(int, page);
        QFETCH(QString, name);
        QFETCH(bool, tall);
        Program p;
        QVERIFY(p.w().goToPage(page));
        // The widget is looked up inside the page's own form, so a widget with the same name on
        // another page cannot match.
        QWidget* shown = p.form(page)->findChild<QWidget*>(name);
        QVERIFY(shown);
        QWidget* help = p.child<QWidget>("NavBar");
        // QTRY_VERIFY processes events until the first layout has given the widget at least its
        // designed minimum, so the size recorded next is a settled one.
        QTRY_VERIFY(shown->width() >= shown->minimumWidth());
        const QSize before = shown->size();
        const int helpBefore = help->width();

        // Worked: the window grows by 700 by 300 pixels. A followed widget must gain over 400 in
        // width and a tall one over 100 in height, while the side bar must simply widen.
        p.w().resize(p.w().width() + 700, p.w().height() + 300);
        QTRY_VERIFY2(shown->width() > before.width() + 400,
                     qPrintable(QStringLiteral("%1 px wide").arg(shown->width())));
        QVERIFY(help->width() > helpBefore);
        if (tall)
            QVERIFY2(shown->height() > before.height() + 100,
                     qPrintable(QStringLiteral("%1 px high").arg(shown->height())));
        else
            QCOMPARE(shown->height(), before.height());
        // A widened table must spread its visible columns to fill the viewport exactly, with no
        // horizontal scroll bar; hidden columns count as zero width.
        if (auto* grid = qobject_cast<QTableView*>(shown)) {
            QVERIFY(!grid->horizontalScrollBar()->isVisible());
            int columns = 0;
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                columns += grid->isColumnHidden(c) ? 0 : grid->columnWidth(c);
            QCOMPARE(columns, grid->viewport()->width());
        }
        // LayoutCheck scans the page body, named Body followed by the page number, and returns any
        // problems as lines of text.
        const QStringList problems = LayoutCheck::problems(p.child<QWidget>(QStringLiteral("Body%1").arg(page)));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // Leaving a page posts its pending row, a measure card as any other.
    void leavingPosts_data()
    {
        // Columns: the page, the dataset its navigator is bound to, a column to fill, and how many
        // rows leaving must add.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("added");
        // Page 8 is the first measure page and page 7 is the connections page.
        QTest::addRow("measure card posted") << 8 << "Misure"
                                             << "MISURA" << 1;
        QTest::addRow("connection posted") << 7 << "Connessioni"
                                           << "CONNESSIONE" << 1;
    }
    void leavingPosts()
    {
        QFETCH(int, page);
        QFETCH(QString, dataset);
        QFETCH(QString, column);
        QFETCH(int, added);
        Program p;
        QVERIFY(p.w().goToPage(page));
        // The navigator's data source is the page's dataset, so the insert goes through the same
        // control a user would click.
        db::Dataset* d = p.child<DBNav>("DBNav")->dataSource();
        QCOMPARE(d->name(), dataset);
        const int before = d->recordCount();
        p.child<DBNav>("DBNav")->click(DBNav::Insert);
        QCOMPARE(d->state(), db::Dataset::Insert);
        d->fieldByName(column).setAsString(QStringLiteral("Nuova voce"));
        // A connection row also needs APPARECCHIO before it can be posted.
        if (dataset == QLatin1String("Connessioni"))
            d->fieldByName("APPARECCHIO").setAsString(QStringLiteral("Router"));
        // Going one page forward and back again must post the insert without any message, leaving
        // exactly one more row.
        QVERIFY(p.w().goToPage(p.w().currentPage() + 1));
        QCOMPARE(p.w().currentPage(), page + 1);
        QVERIFY(p.w().goToPage(page));
        QCOMPARE(d->recordCount(), before + added);
        QVERIFY(MessageBox::history().isEmpty());
    }

    // Two users of a server database: the pages that stay open show the other's committed work when
    // entered, and leaving a page whose row the other changed meanwhile is refused with the reason, then
    // allowed when confirmed again.
    void serverDatabaseSharedByTwoUsers()
    {
        // Needs a running Firebird server; when one cannot be started the test is skipped and
        // reports the server's reason.
        FirebirdServer server;
        if (!server.start())
            QSKIP(qPrintable(server.whyNot()));
        // The sample database is copied onto the server, and the Program's settings point at it
        // with the server's address and credentials; isOnServer confirms the Program connected
        // there.
        const QString path = server.place(ProgramFixture::shipped("db/esempio.fdb"), "ufficio.fdb");
        Program anna(QStringLiteral("db/privacydb.fdb"), [&](ProgramFixture& f) {
            f.set("Database", "Server", server.address());
            f.set("Database", "Path", path);
            f.set("Database", "User", server.user());
            f.set("Database", "Password", server.password());
        });
        QVERIFY(anna.dm.isOnServer());
        // A second, windowless TDMMain plays the other user on the same server database.
        TDMMain bruno;
        QVERIFY2(bruno.OpenDatabase(QStringLiteral("db/privacydb.fdb")), qPrintable(bruno.lastError()));
        const int persons = anna.dm.Figure.recordCount();

        // The second user changes the company name and commits it, then appends and posts a staff
        // row.
        bruno.Anagrafica.edit();
        bruno.Anagrafica.fieldByName("RAGSOC").setAsString(QStringLiteral("Ricambi Bruno S.r.l."));
        bruno.Anagrafica.post();
        bruno.DefTR.commitRetaining();
        bruno.Figure.append();
        for (const auto& [column, value] : {std::pair{"USERID", "gverdi"}, {"PASSWORD", "pw-verdi1"},
                                            {"RAGSOC", "Giulia Verdi"}, {"LUOGO_NASCITA", "Treviso"}})
            bruno.Figure.fieldByName(QLatin1String(column)).setAsString(QLatin1String(value));
        bruno.Figure.fieldByName("DATA_NASCITA").setAsDate(QDate(1980, 5, 17));
        bruno.Figure.fieldByName("INCARICO_ID").setAsInteger(56);
        bruno.Figure.post();

        // Entering page 1 and then page 2 must show the other user's company name and one more
        // staff row.
        QVERIFY(anna.w().goToPage(1));
        QCOMPARE(anna.dm.Anagrafica.fieldByName("RAGSOC").asString(), QStringLiteral("Ricambi Bruno S.r.l."));
        QVERIFY(anna.w().goToPage(2));
        QCOMPARE(anna.dm.Figure.recordCount(), persons + 1);

        // Conflict: the window's user edits CAP on page 1 while the second user changes the same
        // column and commits.
        QVERIFY(anna.w().goToPage(1));
        anna.dm.Anagrafica.fieldByName("CAP").setAsString(QStringLiteral("31100"));
        bruno.Anagrafica.edit();
        bruno.Anagrafica.fieldByName("CAP").setAsString(QStringLiteral("31057"));
        bruno.Anagrafica.post();
        bruno.DefTR.commitRetaining();
        // Leaving is refused once with the reason and the window stays on page 1. The second
        // attempt counts as confirmation and succeeds, and a refresh on the other connection shows
        // that the window's CAP was stored last.
        QVERIFY(!anna.w().goToPage(2));
        QCOMPARE(anna.w().currentPage(), 1);
        QVERIFY2(anna.lastMessage().startsWith(QStringLiteral("Un altro utente ha modificato questi dati")),
                 qPrintable(anna.lastMessage()));
        QVERIFY(anna.w().goToPage(2));
        bruno.Anagrafica.refresh();
        QCOMPARE(bruno.Anagrafica.fieldByName("CAP").asString(), QStringLiteral("31100"));
    }

    void action1_data()
    {
        // Worked: one trigger checks the action and stores "False"; two leave it unchecked and
        // store "True". The stored flag is always the opposite of the checked state.
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QString>("stored");
        QTest::addRow("checked") << 1 << "False";
        QTest::addRow("checked and unchecked") << 2 << "True";
    }
    void action1()
    {
        QFETCH(int, clicks);
        QFETCH(QString, stored);
        Program p;
        // The key is preset to a value neither run writes, so the comparison proves that the
        // trigger stored something.
        p.fixture.set("MainData", "HideFirst_Checked", "Unchanged");
        for (int i = 0; i < clicks; ++i)
            p.action("Action1")->trigger();
        QCOMPARE(p.action("Action1")->isChecked(), clicks % 2 == 1);
        QCOMPARE(p.fixture.get("MainData", "HideFirst_Checked"), stored);
    }

    void changeDBThereAndBack()
    {
        Program p(QStringLiteral("db/privacydb.fdb"));
        // Page 3 opens Struttura, so the switch can be seen closing it.
        QVERIFY(p.w().goToPage(3));
        QVERIFY(p.dm.Struttura.isActive());
        // Switching to the sample data marks the title and the status panel, returns to page 0
        // with the welcome help, closes the page's datasets and hides the navigator.
        p.action("ChangeDB")->trigger();
        QVERIFY(p.action("ChangeDB")->isChecked());
        QCOMPARE(p.w().windowTitle(), QStringLiteral("Tutelio by Norvallo (Dati di esempio)"));
        QCOMPARE(p.child<QLabel>("SBPanel2")->text(), QStringLiteral("(Dati di esempio)"));
        QCOMPARE(p.w().currentPage(), 0);
        QCOMPARE(p.child<HelpView>("Help")->resourceName(), QStringLiteral("INFOSTART"));
        QVERIFY(!p.dm.Struttura.isActive());
        QVERIFY(!p.child<DBNav>("DBNav")->isVisible());
        QVERIFY(p.dm.PrivDB.databaseName().endsWith(QLatin1String("db/esempio.fdb")));
        QVERIFY(!p.dm.Anagrafica.isEmpty());

        // Switching back restores the plain title, an empty panel and the real database, which has
        // no company row here. Neither direction raises a message or asks the program to end.
        p.action("ChangeDB")->trigger();
        QVERIFY(!p.action("ChangeDB")->isChecked());
        QCOMPARE(p.w().windowTitle(), QStringLiteral("Tutelio by Norvallo"));
        QCOMPARE(p.child<QLabel>("SBPanel2")->text(), QString());
        QVERIFY(p.dm.PrivDB.databaseName().endsWith(QLatin1String("db/privacydb.fdb")));
        QVERIFY(p.dm.Anagrafica.isEmpty());
        QVERIFY(MessageBox::history().isEmpty());
        QVERIFY(!core::ProgramEnd::requested());
    }

    void changeDBFailureEndsProgram()
    {
        Program p(QStringLiteral("db/privacydb.fdb"));
        {
            // The sample database file is overwritten with 4096 junk bytes inside its own scope,
            // so the file is closed before the switch tries to open it.
            QFile broken(p.fixture.file("db/esempio.fdb"));
            QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
            broken.write(QByteArray(4096, 'x'));
        }
        // A failed open shows one critical box under the short caption and requests program end
        // with exit code 0.
        p.action("ChangeDB")->trigger();
        QCOMPARE(MessageBox::history().size(), 1);
        QCOMPARE(MessageBox::history().constFirst().caption, QStringLiteral("Tutelio"));
        QCOMPARE(MessageBox::history().constFirst().icon, MessageBox::Critical);
        QVERIFY(p.lastMessage().startsWith(QStringLiteral("Impossibile aprire il database")));
        QCOMPARE(core::ProgramEnd::requested(), std::optional<int>(0));
    }

    // A failing schema update reaches the error box; the program goes on and the switch can be retried.
    void changeDBUpgradeError()
    {
        Program p(QStringLiteral("db/privacydb.fdb"));
        // Version 0 makes the switch run the update scripts, and removing this script makes that
        // update fail.
        p.fixture.set("DBUpdate", "Version", "0");
        QVERIFY(QFile::remove(p.fixture.file("db/update_220905.sql")));
        // The failure shows one box under the full window caption, leaves the action unchecked and
        // the title plain, and does not end the program.
        p.action("ChangeDB")->trigger();
        QCOMPARE(MessageBox::history().size(), 1);
        QCOMPARE(MessageBox::history().constFirst().caption, QStringLiteral("Tutelio by Norvallo"));
        QVERIFY(!p.action("ChangeDB")->isChecked());
        QVERIFY(!core::ProgramEnd::requested());
        QCOMPARE(p.w().windowTitle(), QStringLiteral("Tutelio by Norvallo"));

        // With the script restored the same switch succeeds; the box count stays at one, so the
        // retry raised nothing new.
        p.fixture.copyShipped(QStringLiteral("db/update_220905.sql"));
        p.action("ChangeDB")->trigger();
        QVERIFY(p.action("ChangeDB")->isChecked());
        QCOMPARE(p.w().windowTitle(), QStringLiteral("Tutelio by Norvallo (Dati di esempio)"));
        QVERIFY(p.dm.Anagrafica.isActive());
        QCOMPARE(MessageBox::history().size(), 1);
    }

    void statusBar()
    {
        // The Italian locale is made the default only while the Program is built and is then put
        // back. The clock is formatted in Italian without the setting leaking into later tests.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        Program p;
        // The clock and the keyboard lock states are injected, so the panels do not depend on the
        // real time or keys.
        p.w().setClock([] { return QDateTime(QDate(2026, 12, 14), QTime(9, 5, 40)); });
        p.w().setKeyboardLocks([] { return KeyboardLocks{true, false, true}; });
        QLocale::setDefault(saved);
        // The status bar refreshes every 500 ms.
        QCOMPARE(p.child<QTimer>("MainTimer")->interval(), 500);
        QVERIFY(p.child<QTimer>("MainTimer")->isActive());
        QCOMPARE(p.child<QLabel>("SBPanel0")->text(), QStringLiteral("lunedì 14 dicembre 2026, 09.05"));
        // At least its 160 pixels, and wide enough for the whole clock once the status bar has laid it out.
        const QLabel* clock = p.child<QLabel>("SBPanel0");
        // Waits for the status bar's layout, after which the clock must be wide enough for its
        // text; the 160-pixel minimum must hold either way.
        QTRY_VERIFY(clock->contentsRect().width() >= clock->fontMetrics().horizontalAdvance(clock->text()));
        QVERIFY(clock->width() >= 160);
        QCOMPARE(p.child<QLabel>("SBPanel2")->width(), 250);
        // The locks were injected as caps on, num off and scroll on. Lit keys are drawn black and
        // unlit ones grey in the panel's rich text.
        const QString keys = p.child<QLabel>("SBPanel1")->text();
        QVERIFY2(keys.contains(QStringLiteral("#000000\">CAPS")), qPrintable(keys));
        QVERIFY2(keys.contains(QStringLiteral("#a0a0a0\">NUM")), qPrintable(keys));
        QVERIFY2(keys.contains(QStringLiteral("#000000\">SCRL")), qPrintable(keys));
        QVERIFY2(keys.contains(QStringLiteral(">INS<")), qPrintable(keys));
        // Insert toggles the typing mode between INS and OVR, and a second press switches it back.
        QTest::keyClick(p.w().windowHandle(), Qt::Key_Insert);
        QVERIFY2(p.child<QLabel>("SBPanel1")->text().contains(QStringLiteral(">OVR<")),
                 qPrintable(p.child<QLabel>("SBPanel1")->text()));
        QTest::keyClick(p.w().windowHandle(), Qt::Key_Insert);
        QVERIFY(p.child<QLabel>("SBPanel1")->text().contains(QStringLiteral(">INS<")));
    }

    // NavBar_Width and the placement live in section WinMain.
    void storedPlacement()
    {
        // A stored width of 230 must size the splitter's first pane at start-up.
        Program p(QStringLiteral("db/esempio.fdb"),
                  [](ProgramFixture& f) { f.set("WinMain", "NavBar_Width", "230"); });
        QCOMPARE(p.child<QSplitter>("Splitter1")->sizes().value(0), 230);
        const QList<int> sizes = p.child<QSplitter>("Splitter1")->sizes();
        // setSizes does not emit splitterMoved, so the signal is emitted by hand to let the window
        // record the new width. The total is kept, so only the division between the panes moves.
        p.child<QSplitter>("Splitter1")->setSizes({200, sizes.value(0) + sizes.value(1) - 200});
        emit p.child<QSplitter>("Splitter1")->splitterMoved(200, 1);
        // Closing writes the width, the form version and the normal-state placement into section
        // WinMain.
        p.w().close();
        QCOMPARE(p.fixture.get("WinMain", "NavBar_Width"), QStringLiteral("200"));
        QCOMPARE(p.fixture.get("WinMain", "FormVersion"), QStringLiteral("0"));
        QVERIFY(p.fixture.get("WinMain", "NormPos") != QStringLiteral("<missing>"));
    }

    void homePage()
    {
        // UrlCatcher is registered for https, so opened links are recorded instead of being handed
        // to the system.
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        {
            Program p;
            // Worked: the first trigger opens the built-in home page, and after the setting
            // changes the second trigger opens the stored address. The welcome document's link to
            // the built-in page is redirected to the stored one too, giving three recorded URLs.
            p.action("BrowseURL1")->trigger();
            p.fixture.set("Internet", "BrowseURL1_URL", "https://sito.esempio.it/home");
            p.action("BrowseURL1")->trigger();
            // The welcome document's link goes where the setting says.
            emit p.child<HelpView>("Help")->anchorClicked(QUrl(TWinMain::defaultHomePage()));
        }
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(catcher.opened,
                 (QList<QUrl>{QUrl("https://www.norvallo.it/"), QUrl("https://sito.esempio.it/home"),
                              QUrl("https://sito.esempio.it/home")}));
        // The welcome document must carry the built-in address as a link, or the redirect would
        // have nothing to catch.
        QVERIFY(
            core::Resources::find("MYDATATYPE", "INFOSTART")->contains("href=\"https://www.norvallo.it/\""));
    }

    void exitCloses()
    {
        Program p;
        // FileExit1 must hide the window.
        p.action("FileExit1")->trigger();
        QVERIFY(!p.w().isVisible());
    }

    // Closing the window or switching the data with an edit pending: an edit the rules accept is saved; one
    // they refuse is put to the user, who stays to correct it or goes on without it.
    void pendingEditAtCloseAndSwitch_data()
    {
        // Columns: the command to trigger, the staff name to enter (empty to break the
        // required-name rule), and the answer queued for the question, or NoButton where no
        // question is expected.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("answer");
        QTest::addRow("close, valid") << "FileExit1" << "Rossi Anna" << int(MessageBox::NoButton);
        QTest::addRow("close, refused, stay") << "FileExit1" << "" << int(MessageBox::No);
        QTest::addRow("close, refused, drop") << "FileExit1" << "" << int(MessageBox::Yes);
        QTest::addRow("switch, valid") << "ChangeDB" << "Rossi Anna" << int(MessageBox::NoButton);
        QTest::addRow("switch, refused, stay") << "ChangeDB" << "" << int(MessageBox::No);
        QTest::addRow("switch, refused, drop") << "ChangeDB" << "" << int(MessageBox::Yes);
    }

    void pendingEditAtCloseAndSwitch()
    {
        QFETCH(QString, command);
        QFETCH(QString, name);
        QFETCH(int, answer);
        Program p(QStringLiteral("db/privacydb.fdb"));
        QVERIFY(p.w().goToPage(2));
        // A new staff row is appended on the staff page with every other column filled, so only
        // the name decides whether it is accepted.
        p.dm.Figure.append();
        p.dm.Figure.fieldByName("RAGSOC").setAsString(name);
        for (const auto& [column, value] : {std::pair{"USERID", "arossi"}, {"PASSWORD", "pw-rossi1"},
                                            {"LUOGO_NASCITA", "Padova"}})
            p.dm.Figure.fieldByName(QLatin1String(column)).setAsString(QLatin1String(value));
        p.dm.Figure.fieldByName("DATA_NASCITA").setAsDate(QDate(1975, 4, 2));
        p.dm.Figure.fieldByName("INCARICO_ID").setAsInteger(56);
        // An answer is queued only for the rows that expect a question.
        if (answer != MessageBox::NoButton)
            MessageBox::setNextAnswer(MessageBox::Button(answer));
        p.action(command)->trigger();

        // Worked: an empty name is refused. No keeps the user on page 2 with the row still in
        // insert, while Yes drops it; either way no row is saved. A valid name is saved with no
        // box at all.
        const bool refused = name.isEmpty();
        const bool stayed = answer == MessageBox::No;
        // Counts the rows with that user id through committedValue.
        const int saved = p.committedValue("select count(*) from FIGURE where USERID = 'arossi'").toInt();
        QCOMPARE(saved, refused ? 0 : 1);
        if (refused) {
            QCOMPARE(MessageBox::history().size(), 1);
            // The question quotes the rule's own message and then names the command being
            // attempted: switching to the sample data or closing the program.
            const QString action = command == "ChangeDB" ? "passare ai dati di esempio" : "chiudere il programma";
            QCOMPARE(p.lastMessage(), QStringLiteral("Le modifiche in corso non possono essere salvate: Il campo "
                                                     "\"Cognome e Nome\" deve essere compilato.\n\nPer %1 le "
                                                     "modifiche andranno perse. Continuare senza salvarle?\n\n"
                                                     "Scegliere No per restare e correggerle.")
                                          .arg(action));
            QCOMPARE(MessageBox::history().constFirst().icon, MessageBox::Question);
        } else {
            QVERIFY(MessageBox::history().isEmpty());
        }
        // Closing leaves the window visible only when the user stayed. Switching checks the action
        // and marks the title only when the user went on.
        if (command == "FileExit1") {
            QCOMPARE(p.w().isVisible(), stayed);
        } else {
            QCOMPARE(p.action("ChangeDB")->isChecked(), !stayed);
            QCOMPARE(p.w().windowTitle().contains("Dati di esempio"), !stayed);
        }
        if (stayed) {
            QCOMPARE(p.dm.Figure.state(), db::Dataset::Insert);
            QCOMPARE(p.w().currentPage(), 2);
        }
    }
};

// QTEST_MAIN supplies main, creating the application object and running every private slot. The
// moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestTWinMain)
#include "TestTWinMain.moc"
