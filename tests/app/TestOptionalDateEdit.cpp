#include "app/OptionalDateEdit.h"

#include "support/ClickAt.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The edit in a shown window, so that focus and clicks behave as for the user.
struct Host
{
    Host()
    {
        window.setLayout(new QVBoxLayout);
        window.layout()->addWidget(edit);
        window.resize(300, 80);
        window.show();
        QApplication::setActiveWindow(&window);
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("the window did not become active");
    }
    QWidget window;
    OptionalDateEdit* edit = new OptionalDateEdit;
};

} // namespace

class TestOptionalDateEdit : public QObject
{
    Q_OBJECT
private slots:
    // The titolare's date of birth in the initial dialog: a click anywhere into the blank edit, then the
    // eight digits, gives the date; a click into a date, then digits, types over the digits from there.
    void aDateTypedAfterAClickIntoTheBlankEdit_data()
    {
        QTest::addColumn<QDate>("start"); // invalid: blank
        QTest::addColumn<int>("click");   // a text position; -1: the end of the shown text
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("expected");
        QTest::addRow("blank, click at the start") << QDate() << 0 << "01022025" << QDate(2025, 2, 1);
        QTest::addRow("blank, click at the end") << QDate() << -1 << "01022025" << QDate(2025, 2, 1);
        QTest::addRow("blank, click past the text") << QDate() << -2 << "17051980" << QDate(1980, 5, 17);
        QTest::addRow("a date, click before the year types over it")
            << QDate(1970, 1, 1) << 6 << "1985" << QDate(1985, 1, 1);
        QTest::addRow("a date, click before the day, then day and month")
            << QDate(1970, 1, 1) << 0 << "1503" << QDate(1970, 3, 15);
    }
    void aDateTypedAfterAClickIntoTheBlankEdit()
    {
        QFETCH(QDate, start);
        QFETCH(int, click);
        QFETCH(QString, typed);
        QFETCH(QDate, expected);
        Host host;
        host.edit->setDate(start);
        QLineEdit& line = *host.edit;
        if (click == -2)
            QTest::mouseClick(&line, Qt::LeftButton, Qt::NoModifier,
                              QPoint(line.width() - 4, line.height() / 2));
        else
            clickAt(line, click == -1 ? static_cast<int>(line.text().size()) : click);
        QTest::keyClicks(host.edit, typed);
        QCOMPARE(host.edit->date(), expected);
        QCOMPARE(line.text(), expected.toString("dd/MM/yyyy"));
    }
};

QTEST_MAIN(TestOptionalDateEdit)
#include "TestOptionalDateEdit.moc"
