#include "DocumentProgram.h"

#include "compose/DpsComposer.h"
#include "documents/FieldTextEdit.h"
#include "documents/TemplateEditor.h"
#include "richtext/RtfDocument.h"
#include "richtext/qt/RtfTextFormat.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

using core::MessageBox;
using richtext::RtfDocument;

namespace {

const QString kWarning = QStringLiteral(
    "La modifca del modello di DPS può portare a conseguenze indesiderate e al non funzionamento\r\n"
    "generale del programma.\r\n\r\n"
    "Prestare molta attenzione a non modificare il contenuto degli allegati e limitarsi solo a ciò che è "
    "visibile.\r\n"
    "Esistono dei dati che non sono visibili, e nel caso vengano eliminati, molto probabilmente il risultato "
    "\r\nsarà quellodi una non funzionalità di stampa del DPS.");

QStringList shown()
{
    QStringList out;
    for (const MessageBox::Shown& s : MessageBox::history())
        out << s.caption + QStringLiteral(": ") + s.text;
    return out;
}

// What generation makes of a template, in document order: merge fields with their texts, list items,
// tables with their cells, and the paragraphs around them.
QStringList generated(DocumentProgram& program)
{
    RtfDocument document;
    DpsComposer::LoadTemplate(document);
    DpsComposer(program.dm).ComposeDPS(document);
    const RtfDocument back = RtfDocument::fromRtf(document.toRtf());
    QStringList out;
    for (const richtext::RtfMergeField& field : back.mergeFields())
        out << QStringLiteral("field %1=%2").arg(field.name(), field.result());
    const QList<richtext::RtfParagraph> paragraphs = back.paragraphs();
    for (int i = 1; i < paragraphs.size(); ++i) {
        if (paragraphs[i].inList)
            out << QStringLiteral("item after \"%1\": %2")
                       .arg(paragraphs[i - 1].text.left(30), paragraphs[i].text);
    }
    for (const richtext::RtfTable& table : back.tables()) {
        QStringList cells;
        for (const richtext::RtfTable::Row& row : table.rows)
            for (const richtext::RtfTable::Cell& cell : row.cells)
                cells << cell.text;
        out << QStringLiteral("table %1: %2").arg(table.name, cells.join(u'|'));
    }
    return out;
}

} // namespace

class TestTemplateEditing : public QObject
{
    Q_OBJECT

private slots:
    // "Ripristina DPS originale": No changes nothing and shows nothing more; Yes writes the resource's bytes
    // over whatever the file held and says so.
    void restore_data()
    {
        QTest::addColumn<QByteArray>("before"); // empty: no file
        QTest::addColumn<bool>("yes");
        QTest::addRow("no file, No") << QByteArray() << false;
        QTest::addRow("edited file, No") << QByteArray("{\\rtf1 mine}") << false;
        QTest::addRow("no file, Yes") << QByteArray() << true;
        QTest::addRow("edited file, Yes") << QByteArray("{\\rtf1 mine}") << true;
    }
    void restore()
    {
        QFETCH(QByteArray, before);
        QFETCH(bool, yes);
        DocumentProgram program;
        if (!before.isEmpty())
            program.writeTemplate(before);
        MessageBox::setNextAnswer(yes ? MessageBox::Yes : MessageBox::No);
        program.action("actRipristinaDPS")->trigger();

        QStringList expected{"Conferma: Questa procedura ripristinerà il DPS originale, continuare?"};
        if (yes)
            expected << "Informazione: DPS ripristinato regolarmente.";
        QCOMPARE(shown(), expected);
        QCOMPARE(MessageBox::history().front().icon, MessageBox::Question);
        const std::optional<QByteArray> after = program.templateBytes();
        if (yes)
            QCOMPARE(after.value_or("<none>"), DocumentProgram::shippedTemplate());
        else if (before.isEmpty())
            QVERIFY(!after);
        else
            QCOMPARE(after.value_or("<none>"), before);
    }

    // Without the "dps" folder the restore reports the failure instead of its success.
    void restoreWithoutFolder()
    {
        DocumentProgram program;
        QVERIFY(QDir(program.fixture.file("dps")).removeRecursively());
        MessageBox::setNextAnswer(MessageBox::Yes);
        program.action("actRipristinaDPS")->trigger();
        QCOMPARE(MessageBox::history().size(), 2);
        QCOMPARE(MessageBox::history().back().icon, MessageBox::Critical);
        QVERIFY(MessageBox::history().back().text.contains("documento_programmatico.wpt"));
    }

    // "Modifica DPS" without a template file: the warning, then the file's error; no editor, no question.
    // The error told the user only that the file did not exist: it now says how to make it. A file that
    // exists but cannot be read gets no such advice (a restore would overwrite it).
    void editWithoutFile_data()
    {
        QTest::addColumn<bool>("unreadable"); // false: no file
        QTest::addRow("no file") << false;
        QTest::addRow("unreadable file") << true;
    }
    void editWithoutFile()
    {
        QFETCH(bool, unreadable);
        DocumentProgram program;
        if (unreadable) {
            // A folder where the file should be: unreadable as a file, whoever runs the test.
            QVERIFY(QDir().mkpath(program.templatePath()));
        }
        WhenModal<TemplateEditor> editor([](TemplateEditor& e) { e.reject(); });
        program.action("dxBarButton2")->trigger();
        QVERIFY(!editor.seen());
        QCOMPARE(MessageBox::history().size(), 2);
        QCOMPARE(MessageBox::history()[0].caption, QStringLiteral("Attenzione"));
        QCOMPARE(MessageBox::history()[0].icon, MessageBox::Information);
        QCOMPARE(MessageBox::history()[0].text, kWarning);
        QCOMPARE(MessageBox::history()[1].icon, MessageBox::Critical);
        const QString error = MessageBox::history()[1].text;
        QVERIFY2(error.startsWith(QStringLiteral("Impossibile leggere il file")), qPrintable(error));
        const QString advice = QStringLiteral("Per crearlo scegliere \"Ripristina DPS originale\" nel menu "
                                              "\"Strumenti\", poi di nuovo \"Modifica DPS\".");
        QCOMPARE(error.contains(advice), !unreadable);
        if (!unreadable) {
            QVERIFY2(error.contains(QStringLiteral("il file non esiste.\n\n")), qPrintable(error));
            QVERIFY(!program.templateBytes());
        }
    }

    // The editor shows the template with its bookmarks; whichever button closes it, Yes saves and No keeps
    // the file. A saved edit generates the same fields, lists and tables as the template it came from.
    void editRoundTrip_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("yes");
        QTest::addRow("OK, Yes") << true << true;
        QTest::addRow("Annulla, Yes") << false << true;
        QTest::addRow("OK, No") << true << false;
    }
    void editRoundTrip()
    {
        QFETCH(bool, ok);
        QFETCH(bool, yes);
        DocumentProgram program;
        MessageBox::setNextAnswer(MessageBox::Yes);
        program.action("actRipristinaDPS")->trigger();
        const QStringList before = generated(program);
        MessageBox::clearHistory();

        QStringList bookmarks;
        WhenModal<TemplateEditor> editor([&](TemplateEditor& e) {
            QCOMPARE(e.windowTitle(), QStringLiteral("Tutelio - Modifica documento programmatico"));
            // The two buttons speak Italian ("Cancel" was left in English).
            QCOMPARE(e.OkBtn->text(), QStringLiteral("OK"));
            QCOMPARE(e.CancelBtn->text(), QStringLiteral("Annulla"));
            // The ten bookmarks generation fills are there to be seen.
            for (QTextBlock block = e.document()->begin(); block.isValid(); block = block.next())
                for (auto it = block.begin(); !it.atEnd(); ++it)
                    if (it.fragment().charFormat().objectType() == richtext::RtfTextFormat::BookmarkObject &&
                        it.fragment().charFormat().boolProperty(richtext::RtfTextFormat::BookmarkStart))
                        bookmarks << it.fragment().charFormat().stringProperty(
                            richtext::RtfTextFormat::BookmarkName);
            // One word of the prose changes: "Premessa" becomes "Introduzione".
            QTextCursor found = e.document()->find(QStringLiteral("Premessa"));
            QVERIFY(!found.isNull());
            e.Editor->setTextCursor(found);
            QTest::keyClicks(e.Editor, QStringLiteral("Introduzione"));
            (ok ? e.OkBtn : e.CancelBtn)->click();
        });
        MessageBox::setNextAnswer(MessageBox::Ok); // the warning
        MessageBox::setNextAnswer(yes ? MessageBox::Yes : MessageBox::No);
        program.action("dxBarButton2")->trigger();

        QVERIFY(editor.seen());
        QCOMPARE(shown(), (QStringList{"Attenzione: " + kWarning,
                                       "Conferma: Salvare le modifiche effettuare al DPS"}));
        QCOMPARE(bookmarks, (QStringList{"contromisure1", "contromisure2", "tabella1", "tabella2", "tabella3",
                                         "tabella31", "tabella32", "misure1", "password", "strumenti"}));
        const QByteArray saved = program.templateBytes().value_or(QByteArray());
        QCOMPARE(saved == DocumentProgram::shippedTemplate(), !yes);
        if (!yes)
            return;
        const RtfDocument back = RtfDocument::fromRtf(saved);
        QVERIFY(back.plainText().contains("Introduzione"));
        QVERIFY(!back.plainText().contains("Premessa\n"));
        QCOMPARE(generated(program), before);
    }

    // A merge field stays whole: the caret does not stop inside it, Backspace after it and Delete before it
    // remove all of it, text typed at its end stays outside it.
    void fieldsStayWhole()
    {
        DocumentProgram program;
        MessageBox::setNextAnswer(MessageBox::Yes);
        program.action("actRipristinaDPS")->trigger();
        TemplateEditor e;
        e.load(program.templatePath());
        QTextCursor field = e.document()->find(QStringLiteral("ragsoc2"));
        QVERIFY(!field.isNull());
        // The field's result is its name, in whatever the template puts around it.
        const auto [start, end] = e.Editor->fieldAt(field.selectionStart());
        QVERIFY(start <= field.selectionStart() && field.selectionEnd() <= end);
        QCOMPARE(e.Editor->fieldAt(end - 1), qMakePair(start, end));
        QCOMPARE(e.Editor->fieldAt(start - 1), qMakePair(0, 0));

        QTextCursor inside(e.document());
        inside.setPosition(start + 3);
        e.Editor->setTextCursor(inside);
        QCOMPARE(e.Editor->textCursor().position(), end);

        QTest::keyClicks(e.Editor, QStringLiteral("X"));
        QCOMPARE(e.Editor->fieldAt(end), qMakePair(0, 0));
        QCOMPARE(e.Editor->fieldAt(end - 1), qMakePair(start, end));
        QTest::keyClick(e.Editor, Qt::Key_Backspace); // the X
        QTest::keyClick(e.Editor, Qt::Key_Backspace); // the whole field
        QVERIFY(e.document()->find(QStringLiteral("ragsoc2")).isNull());
        QCOMPARE(e.Editor->textCursor().position(), start);
    }

    // Replacing text leaves merge fields alone; finding wraps to the start once.
    void findAndReplace()
    {
        DocumentProgram program;
        program.writeTemplate(
            "{\\rtf1\\ansi Ditta {\\field{\\*\\fldinst MERGEFIELD ditta}{\\fldrslt ditta}} e "
            "ditta\\par}");
        TemplateEditor e;
        e.load(program.templatePath());
        QTextCursor end(e.document());
        end.movePosition(QTextCursor::End);
        e.Editor->setTextCursor(end);
        QVERIFY(e.findNext(QStringLiteral("ditta")));
        QCOMPARE(e.Editor->textCursor().selectionStart(), 0);
        QVERIFY(!e.findNext(QStringLiteral("assente")));

        QCOMPARE(e.replaceAll(QStringLiteral("ditta"), QStringLiteral("Società")), 2);
        QCOMPARE(e.document()->toPlainText(), QStringLiteral("Società ditta e Società"));
        const QTextCursor field = e.document()->find(QStringLiteral("ditta"));
        QCOMPARE(e.Editor->fieldAt(field.selectionStart()),
                 qMakePair(field.selectionStart(), field.selectionEnd()));
    }

    // The formatting buttons act on the selected paragraph of "Premessa"'s first sentence, and a second
    // press of a list button ends the list.
    // The text is cut into the template's pages: "Pagina i di n" follows the caret, and the page commands of
    // the document windows take the caret from page to page (the last one to the end of the text).
    void pages_data()
    {
        QTest::addColumn<QStringList>("steps"); // action names, or "key:" and a key sequence
        QTest::addColumn<int>("page");          // 0-based
        QTest::addColumn<QString>("paragraph"); // of the caret
        QTest::addRow("opens on the first") << QStringList{} << 0 << "Uno";
        QTest::addRow("next") << QStringList{"NextPageAct"} << 1 << "Due";
        QTest::addRow("next, next, previous")
            << QStringList{"NextPageAct", "NextPageAct", "PreviousPageAct"} << 1 << "Due";
        QTest::addRow("last") << QStringList{"LastPageAct"} << 2 << "Tre e fine";
        QTest::addRow("last, first") << QStringList{"LastPageAct", "FirstPageAct"} << 0 << "Uno";
        QTest::addRow("Ctrl+End moves the caret") << QStringList{"key:Ctrl+End"} << 2 << "Tre e fine";
        QTest::addRow("Ctrl+PgDown") << QStringList{"key:Ctrl+PgDown"} << 1 << "Due";
    }
    void pages()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, page);
        QFETCH(QString, paragraph);
        DocumentProgram program;
        program.writeTemplate("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\paperw11906\\paperh16838\\f0 Uno\\par"
                              "\\page Due\\par\\page Tre e fine\\par}");
        TemplateEditor e;
        e.load(program.templatePath());
        e.show();
        QVERIFY(QTest::qWaitForWindowActive(&e));
        QCOMPARE(e.pageCount(), 3);
        for (const QString& step : steps) {
            if (step.startsWith("key:"))
                QTest::keySequence(e.Editor, QKeySequence(step.mid(4)));
            else
                findNamed<QAction>(e, step)->trigger();
        }
        QCOMPARE(e.caretPage(), page);
        QCOMPARE(findNamed<QLabel>(e, "pageLabel")->text(), QStringLiteral("Pagina %1 di 3").arg(page + 1));
        QCOMPARE(e.Editor->textCursor().block().text(), paragraph);
        QCOMPARE(findNamed<QAction>(e, "NextPageAct")->isEnabled(), page < 2);
        QCOMPARE(findNamed<QAction>(e, "PreviousPageAct")->isEnabled(), page > 0);
        // Page commands move the caret, they do not edit.
        QVERIFY(!e.isModified());
    }

    void formatBar_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("presses");
        QTest::addColumn<QString>("expected");
        QTest::addRow("bold") << "BoldAct" << 1 << "bold";
        QTest::addRow("italic") << "ItalicAct" << 1 << "italic";
        QTest::addRow("underline") << "UnderlineAct" << 1 << "underline";
        QTest::addRow("centred") << "AlignCenterAct" << 1 << "centre";
        QTest::addRow("right") << "AlignRightAct" << 1 << "right";
        QTest::addRow("bullets") << "BulletsAct" << 1 << "list 1";
        QTest::addRow("numbering") << "NumberingAct" << 1 << "list 4";
        QTest::addRow("bullets twice") << "BulletsAct" << 2 << "no list";
        QTest::addRow("indent") << "IndentAct" << 2 << "indent 2";
        QTest::addRow("outdent below zero") << "OutdentAct" << 1 << "indent 0";
    }
    void formatBar()
    {
        QFETCH(QString, action);
        QFETCH(int, presses);
        QFETCH(QString, expected);
        DocumentProgram program;
        program.writeTemplate("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Prima riga\\par Seconda riga\\par}");
        TemplateEditor e;
        e.load(program.templatePath());
        QTextCursor line = e.document()->find(QStringLiteral("Seconda riga"));
        QVERIFY(!line.isNull());
        e.Editor->setTextCursor(line);
        for (int i = 0; i < presses; ++i)
            e.findChild<QAction*>(action)->trigger();

        QTextCursor at(e.document()->findBlockByNumber(1));
        at.movePosition(QTextCursor::NextCharacter);
        const QTextCharFormat chars = at.charFormat();
        const QTextBlockFormat block = at.blockFormat();
        QString got;
        if (expected == "bold")
            got = chars.fontWeight() == QFont::Bold ? "bold" : "not bold";
        else if (expected == "italic")
            got = chars.fontItalic() ? "italic" : "upright";
        else if (expected == "underline")
            got = chars.fontUnderline() ? "underline" : "plain";
        else if (expected == "centre" || expected == "right")
            got = block.alignment() & Qt::AlignHCenter ? "centre"
                  : block.alignment() & Qt::AlignRight ? "right"
                                                       : "left";
        else if (expected.contains("list"))
            got = at.currentList() ? QStringLiteral("list %1").arg(-at.currentList()->format().style())
                                   : "no list";
        else
            got = QStringLiteral("indent %1").arg(block.indent());
        QCOMPARE(got, expected);
        // The first line is left as it was.
        QTextCursor first(e.document()->findBlockByNumber(0));
        first.movePosition(QTextCursor::NextCharacter);
        QVERIFY(first.charFormat().fontWeight() != QFont::Bold && !first.currentList());
        QVERIFY(e.isModified() || expected == "indent 0");
    }
};

QTEST_MAIN(TestTemplateEditing)
#include "TestTemplateEditing.moc"
