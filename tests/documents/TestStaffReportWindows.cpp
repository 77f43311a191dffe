// The letters and the user list from the main window, on the sample database: the advice box, the preview
// with the staff's letters, the choice of the conferring figure kept for the next print, and the errors.
#include "DocumentProgram.h"
#include "documents/ReportPreview.h"
#include "documents/StaffReportWindows.h"
#include "reports/StaffReports.h"
#include "richtext/qt/RtfPagedLayout.h"
#include "support/FindChild.h"

#include <QMenu>
#include <QTextDocument>
#include <QToolButton>

class TestStaffReportWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<DocumentProgram> p;

    // Runs `command` and returns the text of the preview it opens ("" when none opened).
    QString previewOf(const std::function<void()>& command)
    {
        QString text;
        WhenModal<ReportPreview> reader([&](ReportPreview& preview) {
            text = preview.pagedLayout().body()->toPlainText();
            QTest::keyClick(&preview, Qt::Key_Escape);
        });
        command();
        return text;
    }

private slots:
    void init()
    {
        p = std::make_unique<DocumentProgram>();
        p->fixture.copyReports();
    }
    void cleanup() { p.reset(); }

    void lettersFromTheFinalPage()
    {
        TWinMain& w = p->window();
        auto* button = w.findChild<QToolButton*>(QStringLiteral("LettereBtn"));
        QVERIFY(button);
        QAction* responsabile = nullptr;
        for (QAction* a : button->menu()->actions())
            if (a->text() == QLatin1String("Utilizza la figura del RESPONSABILE"))
                responsabile = a;
        QVERIFY(responsabile && responsabile->isEnabled());

        core::MessageBox::clearHistory();
        const QString byResponsabile = previewOf([&] { responsabile->trigger(); });
        QVERIFY(p->dm.UseResponsabile);
        QCOMPARE(core::MessageBox::history().value(0).caption, QStringLiteral("Attenzione"));
        QCOMPARE(core::MessageBox::history().value(0).text, StaffReportWindows::adviceText());
        QVERIFY(!byResponsabile.isEmpty());
        QVERIFY(!byResponsabile.contains(QLatin1String("[TITOLARE]")));
        QVERIFY(byResponsabile.contains(p->dm.GetRoleHolders(2)));

        // the choice is kept: the command without the menu names the responsabile again
        const QString again = previewOf([&] { findNamed<QAction>(w, "actLettere")->trigger(); });
        QCOMPARE(again, byResponsabile);
        QVERIFY(p->dm.UseResponsabile);
    }

    void userListFromTheToolsMenu()
    {
        TWinMain& w = p->window();
        const QString list = previewOf([&] { findNamed<QAction>(w, "PrintUsers")->trigger(); });
        QVERIFY(list.contains(QLatin1String("Password")));
        p->dm.Figure.first();
        QVERIFY(list.contains(p->dm.Figure.fieldByName(QStringLiteral("USERID")).asString()));
    }

    void missingLayoutIsNamedInTheErrorBox()
    {
        TWinMain& w = p->window();
        QVERIFY(QFile::remove(p->fixture.file(QStringLiteral("userlist.frf"))));
        core::MessageBox::clearHistory();
        const QString list = previewOf([&] { findNamed<QAction>(w, "PrintUsers")->trigger(); });
        QVERIFY(list.isEmpty());
        QCOMPARE(core::MessageBox::history().size(), 1);
        QVERIFY2(
            core::MessageBox::history()[0].text.contains(p->fixture.file(QStringLiteral("userlist.frf"))),
            qPrintable(core::MessageBox::history()[0].text));
    }
};

QTEST_MAIN(TestStaffReportWindows)
#include "TestStaffReportWindows.moc"
