// The three document windows side by side: the DPS window, the report preview and the template editor share
// one toolbar, open at a size that uses the screen, and propose the document's own name where they save or
// print to a file. CMakeLists.txt runs this on a laptop's screen (1366x768) and on a desktop's (1920x1080).
#include "DocumentProgram.h"

#include "compose/DpsComposer.h"
#include "documents/DocumentFiles.h"
#include "documents/DocumentToolBar.h"
#include "documents/DocumentWindow.h"
#include "documents/FieldTextEdit.h"
#include "documents/PageView.h"
#include "documents/ReportPreview.h"
#include "documents/StaffReportWindows.h"
#include "documents/TWord.h"
#include "documents/TemplateEditor.h"
#include "documents/ToolIcon.h"
#include "richtext/qt/RtfPagedLayout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

using core::FileDialog;

namespace {

const QString kCompany = QStringLiteral("Sartorelli Ferrandi Ricambi S.r.l.");

// What a toolbar offers, in its order: the command's text, its icon's name, its keys.
struct Tool
{
    QString text;
    QString icon;
    QList<QKeySequence> keys;
    bool labelled;
};

QList<Tool> toolsOf(const DocumentToolBar& bar)
{
    QList<Tool> tools;
    for (QAction* action : bar.actions()) {
        if (action->isSeparator() || qobject_cast<QWidgetAction*>(action))
            continue;
        const auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(action));
        tools.append({action->text(), action->icon().name(), action->shortcuts(),
                      button && button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon});
    }
    return tools;
}

} // namespace

class TestDocumentWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<DocumentProgram> p;
    QTemporaryDir m_home;

    // The three windows, each opened as the program opens it, handed to `check` while shown.
    void withWindow(const QString& which, const std::function<void(QDialog&)>& check)
    {
        if (which == "document window") {
            TWord word(p->dm, &p->window());
            DpsComposer::LoadDPSResource(QStringLiteral("DPS"), word.document());
            word.ComposeDPS();
            word.show();
            QVERIFY(QTest::qWaitForWindowExposed(&word));
            check(word);
        } else if (which == "template editor") {
            p->writeTemplate(DocumentProgram::shippedTemplate());
            TemplateEditor editor;
            editor.load(p->templatePath());
            editor.show();
            QVERIFY(QTest::qWaitForWindowExposed(&editor));
            check(editor);
        } else {
            WhenModal<ReportPreview> shown([&](ReportPreview& preview) {
                check(preview);
                preview.reject();
            });
            if (which == "letters")
                StaffReportWindows::PrintLettere(p->dm, &p->window());
            else
                StaffReportWindows::PrintPswdList(p->dm, &p->window());
            QVERIFY(shown.seen());
        }
    }

private slots:
    void initTestCase()
    {
        // The user's home, with or without a documents folder, is the test's own.
        QVERIFY(m_home.isValid());
        qputenv("HOME", QFile::encodeName(m_home.path()));
        // As on a desktop without an icon theme of its own.
        QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
        QIcon::setThemeName(QStringLiteral("hicolor"));
        QIcon::setFallbackThemeName(QLatin1String(ToolIcon::kFallbackTheme));
    }

    void init()
    {
        p = std::make_unique<DocumentProgram>();
        p->fixture.copyReports();
        QDir(m_home.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_home.path()));
    }
    void cleanup() { p.reset(); }

    // They opened at about 800 x 600 on any screen. Now at 90% of the screen's height, as wide as a sheet
    // at actual size wants (within the screen), centred; the sheet fills the width.
    void opensUsingTheScreen_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addRow("document window") << "document window";
        QTest::addRow("letters") << "letters";
        QTest::addRow("user list") << "user list";
        QTest::addRow("template editor") << "template editor";
    }
    void opensUsingTheScreen()
    {
        QFETCH(QString, window);
        withWindow(window, [](QDialog& w) {
            const QRect available = w.screen()->availableGeometry();
            QCOMPARE(w.height(), int(available.height() * DocumentWindow::kHeightShare));
            QVERIFY2(w.height() > 600, qPrintable(QString::number(w.height())));
            QVERIFY(w.width() <= available.width());
            // (the frame's corner is placed; its width is the platform's)
            QVERIFY(qAbs(w.x() + w.width() / 2 - available.center().x()) <= 1);
            QVERIFY(qAbs(w.y() + w.height() / 2 - available.center().y()) <= 1);
            // Every toolbar shows all its commands: none is hidden behind the toolbar's "more" button.
            for (QToolBar* bar : w.findChildren<QToolBar*>()) {
                auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
                QVERIFY2(!more || !more->isVisible(), qPrintable(QStringLiteral("%1: %2 of %3")
                                                                     .arg(bar->objectName())
                                                                     .arg(bar->width())
                                                                     .arg(bar->sizeHint().width())));
            }
            if (auto* view = w.findChild<PageView*>()) {
                // Fitted to the width at about actual size, where the screen is wide enough for it.
                const qreal paper = view->pagedLayout()->pageSize().width();
                QCOMPARE(qRound(paper * view->zoom()), view->viewport()->width() - 2 * PageView::kGap);
                if (available.width() >= 1000)
                    QVERIFY2(view->zoom() > 0.97, qPrintable(QString::number(view->zoom())));
            } else {
                // The editor shows the text's whole width.
                auto* editor = static_cast<TemplateEditor&>(w).Editor;
                QVERIFY(editor->viewport()->width() >= editor->lineWrapColumnOrWidth());
            }
        });
    }

    // One toolbar for the three windows: a command has the same text, icon and keys wherever it is, the
    // commands stand in one order, each tooltip names the first key, save, print and close carry their
    // text beside the icon; "Pagina i di n" in all three, the zoom in percent where the pages zoom.
    void oneToolbar()
    {
        QHash<QString, QList<Tool>> bars;
        QHash<QString, QStringList> labels;
        for (const QString window : {"document window", "letters", "template editor"})
            withWindow(window, [&](QDialog& w) {
                auto* bar = w.findChild<DocumentToolBar*>();
                QVERIFY(bar);
                bars.insert(window, toolsOf(*bar));
                for (const QString name : {"pageLabel", "zoomLabel"})
                    if (auto* label = bar->findChild<QLabel*>(name))
                        labels[window] << label->text();
                for (QAction* action : bar->actions())
                    if (!action->shortcuts().isEmpty())
                        QVERIFY2(
                            action->toolTip().endsWith(
                                " (" + action->shortcuts().first().toString(QKeySequence::NativeText) + ")"),
                            qPrintable(action->toolTip()));
            });
        QCOMPARE(bars.size(), 3);

        QStringList order; // every command's text in the one order
        for (int c = DocumentToolBar::Save; c <= DocumentToolBar::Close; ++c)
            order << DocumentToolBar::text(DocumentToolBar::Command(c));
        QHash<QString, Tool> seen;
        for (auto it = bars.cbegin(); it != bars.cend(); ++it) {
            int last = -1;
            for (const Tool& tool : it.value()) {
                const int at = order.indexOf(tool.text);
                QVERIFY2(at > last, qPrintable(it.key() + ": " + tool.text));
                last = at;
                QVERIFY2(!tool.icon.isEmpty(), qPrintable(tool.text));
                QCOMPARE(tool.labelled,
                         tool.text == "Salva…" || tool.text == "Stampa…" || tool.text == "Chiudi");
                if (seen.contains(tool.text)) {
                    QCOMPARE(tool.icon, seen[tool.text].icon);
                    QCOMPARE(tool.keys.value(0), seen[tool.text].keys.value(0));
                }
                seen.insert(tool.text, tool);
            }
        }
        // the document window and the preview: every page and zoom command, with the same keys
        for (const char* text : {"Prima pagina", "Pagina precedente", "Pagina successiva", "Ultima pagina",
                                 "Riduci", "Ingrandisci", "Adatta alla larghezza", "Pagina intera"})
            for (const QString window : {"document window", "letters"})
                QVERIFY2(std::any_of(bars[window].cbegin(), bars[window].cend(),
                                     [&](const Tool& t) { return t.text == QLatin1String(text); }),
                         qPrintable(window + ": " + text));
        QCOMPARE(seen["Salva…"].keys.value(0), QKeySequence(QKeySequence::Save));
        QCOMPARE(seen["Stampa…"].keys.value(0), QKeySequence(QKeySequence::Print));
        QCOMPARE(seen["Ingrandisci"].keys.value(0), QKeySequence(QKeySequence::ZoomIn));
        QCOMPARE(seen["Riduci"].keys.value(0), QKeySequence(QKeySequence::ZoomOut));
        for (const QString window : {"document window", "letters"}) {
            QCOMPARE(labels[window].size(), 2);
            QVERIFY2(labels[window][0].startsWith("Pagina 1 di "), qPrintable(labels[window][0]));
            QVERIFY2(labels[window][1].endsWith('%'), qPrintable(labels[window][1]));
        }
        QCOMPARE(labels["template editor"].value(0).left(12), QStringLiteral("Pagina 1 di "));
    }

    // Save and print proposed "Tutelio by Norvallo" in the program's folder for every document. Now the
    // document's name with the company's, in the user's documents folder (the home folder without one),
    // then in the folder saved into last, while it exists.
    void proposedFiles_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("documentsFolder");
        QTest::addRow("DPS") << "document window"
                             << "DPS 2026 - " + kCompany << true;
        QTest::addRow("DPS, no documents folder") << "document window"
                                                  << "DPS 2026 - " + kCompany << false;
        QTest::addRow("letters") << "letters"
                                 << "Lettere di incarico - " + kCompany << true;
        QTest::addRow("user list") << "user list"
                                   << "Utenti e password - " + kCompany << true;
    }
    void proposedFiles()
    {
        QFETCH(QString, window);
        QFETCH(QString, name);
        QFETCH(bool, documentsFolder);
        const QString documents = m_home.filePath(QStringLiteral("Documents"));
        if (documentsFolder)
            QVERIFY(QDir().mkpath(documents));
        const QString chosen = m_home.filePath(QStringLiteral("Archivio privacy"));
        QVERIFY(QDir().mkpath(chosen));
        withWindow(window, [&](QDialog& w) {
            QAction* save = w.findChild<QAction*>(window == "document window" ? "SaveAct" : "save");
            QAction* print = w.findChild<QAction*>(window == "document window" ? "PrintAct" : "print");
            QVERIFY(save && print);
            FileDialog::clearHistory();
            FileDialog::setNextAnswer(chosen + "/" + name + ".rtf");
            save->trigger();
            QCOMPARE(FileDialog::history().size(), 1);
            QCOMPARE(FileDialog::history()[0].suggestedPath,
                     (documentsFolder ? documents : m_home.path()) + "/" + name + ".rtf");
            QVERIFY(QFile::exists(chosen + "/" + name + ".rtf"));
            QCOMPARE(p->fixture.settings().readString("Cartelle", "Documenti", QString()), chosen);

            // the next save and the print's file start where the last save went
            FileDialog::setNextAnswer(QString());
            save->trigger();
            QCOMPARE(FileDialog::history()[1].suggestedPath, chosen + "/" + name + ".rtf");
            QString jobName;
            const auto answer = [&jobName](QPrinter& printer) {
                jobName = printer.docName();
                return false;
            };
            if (auto* word = qobject_cast<TWord*>(&w))
                word->PrintDialog = answer;
            else
                static_cast<ReportPreview&>(w).PrintDialog = answer;
            print->trigger();
            QCOMPARE(jobName, name);
        });
        // A remembered folder that is gone gives way to the documents folder.
        QVERIFY(QDir(chosen).removeRecursively());
        QCOMPARE(DocumentFiles::folder(), documentsFolder ? documents : m_home.path());
    }

    // The system's print dialog, left to itself, proposes the working folder and the job's name for a print
    // to a file: it proposes the document's name in the documents folder.
    void printDialogProposesTheFile()
    {
        QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("Documents"))));
        TWord word(p->dm);
        DpsComposer::LoadDPSResource(QStringLiteral("DPS"), word.document());
        word.ComposeDPS();
        QString proposed;
        WhenModal<QPrintDialog> dialog([&](QPrintDialog& d) {
            auto* field = d.findChild<QLineEdit*>(QStringLiteral("filename"));
            QVERIFY(field);
            proposed = field->text();
            d.reject();
        });
        word.PrintAct->trigger();
        QVERIFY(dialog.seen());
        QCOMPARE(proposed, m_home.filePath("Documents/DPS 2026 - " + kCompany + ".pdf"));
    }
};

QTEST_MAIN(TestDocumentWindows)
#include "TestDocumentWindows.moc"
