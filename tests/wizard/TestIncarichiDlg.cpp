#include "WizardProgram.h"

#include "widgets/DBLookupComboBox.h"
#include "widgets/DBNav.h"
#include "widgets/DBTextEdit.h"
#include "wizard/StaffPage.h"
#include "wizard/TIncarichiDlg.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>
#include <functional>

using core::MessageBox;

namespace {

const QString kRequired = QStringLiteral("Il campo \"INCARICO\" deve essere compilato.");

// A dialog shown the way the command shows it, but not modal, so that the test drives it step by step.
struct ShownDialog
{
    explicit ShownDialog(Program& p) : dlg(p.dm, &p.w())
    {
        dlg.show();
        if (!QTest::qWaitForWindowExposed(&dlg))
            qFatal("the dialog was not shown");
    }
    void click(DBNav::Button button) { QTest::mouseClick(dlg.DBNavigator1->button(button), Qt::LeftButton); }
    // Key by key, as typed; keyClicks() takes ASCII only, so a letter like "à" goes with its Latin-1 key.
    void type(const QString& text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, dlg.DBEdit1, static_cast<Qt::Key>(c.toUpper().unicode()),
                                QString(c), Qt::NoModifier);
    }
    TIncarichiDlg dlg;
};

int roleCount(const Program& p)
{
    return p.committedValue(QStringLiteral("select count(*) from INCARICHI")).toInt();
}

// Makes the row with this key the current one of Incarichi.
bool moveToRole(TDMMain& dm, int id)
{
    for (int row = 0; row < dm.Incarichi.recordCount(); ++row) {
        dm.Incarichi.moveTo(row);
        if (dm.Incarichi.fieldByName(QStringLiteral("ID")).asInteger() == id)
            return true;
    }
    return false;
}

} // namespace

class TestIncarichiDlg : public QObject
{
    Q_OBJECT
private slots:
    void init() { MessageBox::clearHistory(); }

    void looksAsDescribed()
    {
        Program p;
        ShownDialog s(p);
        QCOMPARE(s.dlg.windowTitle(), QStringLiteral("Incarichi"));
        QCOMPARE(s.dlg.size(), QSize(326, 150));
        QCOMPARE(s.dlg.minimumSize(), s.dlg.maximumSize());
        QCOMPARE(s.dlg.font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(s.dlg.font().pixelSize(), 11);
        QCOMPARE(s.dlg.Label1->text(), QStringLiteral("Incarico"));
        QCOMPARE(s.dlg.DBEdit1->width(), 305);
        QCOMPARE(s.dlg.OKBtn->text(), QStringLiteral("&OK"));
        QVERIFY(s.dlg.OKBtn->isDefault());
        QCOMPARE(s.dlg.CancelBtn->text(), QStringLiteral("&Annulla"));
        QCOMPARE(s.dlg.DBNavigator1->dataSource(), &p.dm.Incarichi);
        QCOMPARE(s.dlg.dsIncarichi->dataset(), &p.dm.Incarichi);
        // Everything lies inside the client area, nothing overlaps the row of buttons.
        for (QWidget* child : s.dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(s.dlg.rect().contains(child->geometry()), qPrintable(child->objectName()));
        QVERIFY(s.dlg.DBNavigator1->geometry().bottom() < s.dlg.OKBtn->geometry().top());
        // The current row is shown and stays current: the dialog neither opens nor closes the dataset.
        QCOMPARE(s.dlg.DBEdit1->text(), p.dm.Incarichi.fieldByName("INCARICO").asString());
    }

    // Pressing insert and then OK with no name: the error is shown and the row stays in insert; Annulla
    // then drops it and nothing was stored.
    void emptyNameKeepsDialogOpen()
    {
        Program p;
        const int before = roleCount(p);
        ShownDialog s(p);
        s.click(DBNav::Insert);
        QCOMPARE(p.dm.Incarichi.state(), db::Dataset::Insert);
        QTest::mouseClick(s.dlg.OKBtn, Qt::LeftButton);
        QVERIFY(s.dlg.isVisible());
        QCOMPARE(p.lastMessage(), kRequired);
        QCOMPARE(MessageBox::history().constLast().icon, MessageBox::Critical);
        QCOMPARE(p.dm.Incarichi.state(), db::Dataset::Insert);
        // Enter reaches the default button the same way.
        MessageBox::clearHistory();
        QTest::keyClick(s.dlg.DBEdit1, Qt::Key_Return);
        QVERIFY(s.dlg.isVisible());
        QCOMPARE(p.lastMessage(), kRequired);

        QTest::mouseClick(s.dlg.CancelBtn, Qt::LeftButton);
        QVERIFY(!s.dlg.isVisible());
        QCOMPARE(s.dlg.result(), int(QDialog::Rejected));
        QCOMPARE(p.dm.Incarichi.state(), db::Dataset::Browse);
        QCOMPARE(roleCount(p), before);
    }

    // Codes follow the highest one in use: 8 after the shipped 1 to 7, then 9; a deleted role's code is not
    // handed out again while a higher one exists.
    void newRolesTakeTheNextCode()
    {
        Program p;
        const int highestId = p.committedValue("select max(ID) from INCARICHI").toInt();
        QCOMPARE(p.committedValue("select max(PASS) from INCARICHI").toInt(), 7);
        const auto add = [&](const QString& name) {
            ShownDialog s(p);
            s.click(DBNav::Insert);
            s.type(name);
            QTest::mouseClick(s.dlg.OKBtn, Qt::LeftButton);
            QVERIFY(!s.dlg.isVisible());
            QCOMPARE(s.dlg.result(), int(QDialog::Accepted));
        };
        add(QStringLiteral("Revisore"));
        add(QStringLiteral("Consulente"));
        // Committed at once by the data module: another attachment reads them.
        QCOMPARE(p.committed("select ID, PASS from INCARICHI where INCARICO = 'REVISORE'"),
                 (QList<db::Row>{{highestId + 1, 8}}));
        QCOMPARE(p.committed("select ID, PASS from INCARICHI where INCARICO = 'CONSULENTE'"),
                 (QList<db::Row>{{highestId + 2, 9}}));

        QVERIFY(moveToRole(p.dm, highestId + 1));
        {
            ShownDialog s(p);
            s.click(DBNav::Delete);
            QCOMPARE(p.dm.Incarichi.state(), db::Dataset::Browse);
            QVERIFY(!moveToRole(p.dm, highestId + 1));
        }
        add(QStringLiteral("Auditor"));
        QCOMPARE(p.committed("select ID, PASS from INCARICHI where INCARICO = 'AUDITOR'"),
                 (QList<db::Row>{{highestId + 3, 10}}));
        QVERIFY(!p.lastMessage().contains(QStringLiteral("Impossibile")));
    }

    void typedLettersAreUpperCase_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addRow("lower case") << "revisore dei conti"
                                    << "REVISORE DEI CONTI";
        QTest::addRow("mixed") << "Addetto Privacy 2"
                               << "ADDETTO PRIVACY 2";
        QTest::addRow("accented") << "responsabilità"
                                  << "RESPONSABILITÀ";
    }
    void typedLettersAreUpperCase()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Program p;
        ShownDialog s(p);
        s.click(DBNav::Insert);
        s.type(typed);
        QCOMPARE(s.dlg.DBEdit1->text(), stored);
        QCOMPARE(p.dm.Incarichi.fieldByName("INCARICO").asString(), stored);
        QTest::mouseClick(s.dlg.OKBtn, Qt::LeftButton);
        QVERIFY(!s.dlg.isVisible());
        QCOMPARE(p.committedValue("select INCARICO from INCARICHI where PASS = 8").toString(), stored);
    }

    // Every way of closing runs the same check: OK posts the pending edit, the others drop it.
    void closingPostsOrDropsTheEdit_data()
    {
        QTest::addColumn<std::function<void(TIncarichiDlg&)>>("closeDialog");
        QTest::addColumn<bool>("kept");
        QTest::addRow("Esc") << std::function<void(TIncarichiDlg&)>([](TIncarichiDlg& d) {
            QTest::keyClick(d.DBEdit1, Qt::Key_Escape);
        }) << false;
        QTest::addRow("Annulla") << std::function<void(TIncarichiDlg&)>([](TIncarichiDlg& d) {
            QTest::mouseClick(d.CancelBtn, Qt::LeftButton);
        }) << false;
        QTest::addRow("title bar") << std::function<void(TIncarichiDlg&)>([](TIncarichiDlg& d) { d.close(); })
                                   << false;
        QTest::addRow("OK") << std::function<void(TIncarichiDlg&)>([](TIncarichiDlg& d) {
            QTest::mouseClick(d.OKBtn, Qt::LeftButton);
        }) << true;
        QTest::addRow("Enter") << std::function<void(TIncarichiDlg&)>([](TIncarichiDlg& d) {
            QTest::keyClick(d.DBEdit1, Qt::Key_Return);
        }) << true;
    }
    void closingPostsOrDropsTheEdit()
    {
        QFETCH(std::function<void(TIncarichiDlg&)>, closeDialog);
        QFETCH(bool, kept);
        Program p;
        const int id = p.dm.Incarichi.fieldByName("ID").asInteger();
        const QString sql = QStringLiteral("select INCARICO from INCARICHI where ID = %1").arg(id);
        const QString name = p.committedValue(sql).toString();
        QVERIFY(!name.isEmpty());
        ShownDialog s(p);
        s.dlg.DBEdit1->setFocus();
        QTest::keyClick(s.dlg.DBEdit1, Qt::Key_End);
        s.type(QStringLiteral(" bis"));
        QCOMPARE(p.dm.Incarichi.state(), db::Dataset::Edit);
        closeDialog(s.dlg);
        QVERIFY(!s.dlg.isVisible());
        QCOMPARE(p.dm.Incarichi.state(), db::Dataset::Browse);
        const QString expected = kept ? name + QStringLiteral(" BIS") : name;
        QCOMPARE(p.dm.Incarichi.fieldByName("INCARICO").asString(), expected);
        QCOMPARE(p.committedValue(sql).toString(), expected);
        QVERIFY(MessageBox::history().isEmpty());
    }

    // The command of the main window: a role added in the dialog is offered by the staff page's drop-down
    // the next time it opens, and the dialog is gone once the command ends.
    void newRoleOfferedOnStaffPage()
    {
        Program p;
        QVERIFY(p.w().goToPage(2));
        QVERIFY(p.action("actIncarichi")->isEnabled());
        bool driven = false;
        QTimer::singleShot(0, &p.w(), [&] {
            // A failed check returns early: the dialog is closed all the same, or the command never ends.
            const auto release = qScopeGuard([&] {
                if (!driven)
                    if (QWidget* modal = QApplication::activeModalWidget())
                        modal->close();
            });
            auto* dlg = p.w().findChild<TIncarichiDlg*>();
            QVERIFY(dlg);
            QTRY_VERIFY(dlg->isVisible());
            QVERIFY(dlg->isModal());
            QTest::mouseClick(dlg->DBNavigator1->button(DBNav::Insert), Qt::LeftButton);
            QTest::keyClicks(dlg->DBEdit1, QStringLiteral("revisore esterno"));
            QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
            driven = true;
        });
        p.action("actIncarichi")->trigger();
        QVERIFY(driven);
        QTRY_VERIFY(!p.w().findChild<TIncarichiDlg*>());

        widgets::DBLookupComboBox* combo = p.form<StaffPage>(TWinMain::PagePersonale)->cxDBLookupComboBox7;
        combo->showPopup();
        combo->hidePopup();
        QStringList offered;
        for (int row = 0; row < combo->model()->rowCount(); ++row)
            offered << combo->model()->index(row, combo->modelColumn()).data().toString();
        QVERIFY2(offered.contains(QStringLiteral("REVISORE ESTERNO")), qPrintable(offered.join(", ")));
        QVERIFY(MessageBox::history().isEmpty());
    }

    // A role held by persons (of any project) is refused before the delete, with the count; an unused one
    // goes, and is gone for good with the next commit of the data module (the dialog does not commit it).
    void deleteChecksHolders_data()
    {
        QTest::addColumn<int>("holders");
        QTest::addColumn<QString>("message");
        QTest::addRow("unused") << 0 << QString();
        QTest::addRow("one person") << 1 << "Impossibile eliminare l'incarico: è assegnato a 1 persona.";
        QTest::addRow("three persons") << 3 << "Impossibile eliminare l'incarico: è assegnato a 3 persone.";
    }
    void deleteChecksHolders()
    {
        QFETCH(int, holders);
        QFETCH(QString, message);
        Program p;
        QStringList statements{
            QStringLiteral("insert into INCARICHI (ID, INCARICO, PASS) values (99, 'VERIFICATORE', 8)")};
        for (int i = 0; i < holders; ++i)
            statements << QStringLiteral(
                              "insert into FIGURE (PROJECT_ID, USERID, \"PASSWORD\", RAGSOC, LUOGO_NASCITA, "
                              "DATA_NASCITA, INCARICO_ID) select ID, 'u%1', 'pw', 'Persona %1', 'Asolo', "
                              "'1990-01-01', 99 from PROJECTS")
                              .arg(i);
        p.execute(statements);
        p.dm.Incarichi.refresh();
        QVERIFY(moveToRole(p.dm, 99));
        const int rows = p.dm.Incarichi.recordCount();
        const QString sql = QStringLiteral("select count(*) from INCARICHI where ID = 99");

        ShownDialog s(p);
        s.click(DBNav::Delete);
        QCOMPARE(MessageBox::history().constFirst().text, QStringLiteral("Eliminare il record?"));
        if (holders > 0) {
            QCOMPARE(p.lastMessage(), message);
            QCOMPARE(MessageBox::history().constLast().icon, MessageBox::Critical);
            QCOMPARE(MessageBox::history().size(), 2);
            QCOMPARE(p.dm.Incarichi.recordCount(), rows);
            QCOMPARE(p.dm.Incarichi.fieldByName("ID").asInteger(), 99);
            QTest::mouseClick(s.dlg.OKBtn, Qt::LeftButton);
            QCOMPARE(p.committedValue(sql).toInt(), 1);
            return;
        }
        QCOMPARE(MessageBox::history().size(), 1);
        QCOMPARE(p.dm.Incarichi.recordCount(), rows - 1);
        QVERIFY(!moveToRole(p.dm, 99));
        // Not yet committed: another attachment still reads the role.
        QCOMPARE(p.committedValue(sql).toInt(), 1);
        // The next post commits the data module's transaction, and the delete with it.
        p.dm.Incarichi.first();
        QTest::keyClick(s.dlg.DBEdit1, Qt::Key_End);
        s.type(QStringLiteral("X"));
        QTest::mouseClick(s.dlg.OKBtn, Qt::LeftButton);
        QVERIFY(!s.dlg.isVisible());
        QCOMPARE(p.committedValue(sql).toInt(), 0);
    }
};

QTEST_MAIN(TestIncarichiDlg)
#include "TestIncarichiDlg.moc"
