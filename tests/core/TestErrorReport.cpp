#include "core/Error.h"
#include "core/ErrorReport.h"
#include "core/MessageBox.h"

#include <QObject>
#include <QTest>
#include <stdexcept>

using core::MessageBox;

namespace {

// A sender with the shapes of signal our handlers are connected to.
class Sender : public QObject
{
    Q_OBJECT
signals:
    void fired(int row, const QString& name);
};

enum class Thrown
{
    Nothing,
    OurError,
    StdException,
    Other,
    ProgramExit
};

void throwThe(Thrown what)
{
    switch (what) {
    case Thrown::Nothing:
        return;
    case Thrown::OurError:
        throw core::Error(QStringLiteral("Il campo \"Cognome e Nome\" deve essere compilato"));
    case Thrown::StdException:
        throw std::runtime_error("disco pieno");
    case Thrown::Other:
        throw 42;
    case Thrown::ProgramExit:
        throw core::ProgramExit(3);
    }
}

} // namespace

class TestErrorReport : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        MessageBox::clearHistory();
        core::ProgramEnd::reset();
    }

    // Whatever a command throws ends there: an error reaches the standard box, a ProgramExit the loops.
    void runCommand_data()
    {
        QTest::addColumn<Thrown>("thrown");
        QTest::addColumn<QString>("shown"); // "" for no box
        QTest::addColumn<int>("endCode");   // -1 for no end requested
        QTest::addRow("nothing") << Thrown::Nothing << "" << -1;
        QTest::addRow("our error, full stop added")
            << Thrown::OurError << "Il campo \"Cognome e Nome\" deve essere compilato." << -1;
        QTest::addRow("standard exception") << Thrown::StdException << "disco pieno." << -1;
        QTest::addRow("anything else") << Thrown::Other << "Errore imprevisto." << -1;
        QTest::addRow("program exit") << Thrown::ProgramExit << "" << 3;
    }
    void runCommand()
    {
        QFETCH(Thrown, thrown);
        QFETCH(QString, shown);
        QFETCH(int, endCode);
        const bool completed = core::runCommand([&] { throwThe(thrown); });
        QCOMPARE(completed, thrown == Thrown::Nothing);
        QCOMPARE(MessageBox::history().size(), shown.isEmpty() ? 0 : 1);
        if (!shown.isEmpty()) {
            QCOMPARE(MessageBox::history().constFirst().text, shown);
            QCOMPARE(MessageBox::history().constFirst().icon, MessageBox::Critical);
            QCOMPARE(MessageBox::history().constFirst().caption, MessageBox::applicationTitle());
        }
        QCOMPARE(core::ProgramEnd::requested().value_or(-1), endCode);
    }

    // A handler that throws inside a signal reports it there: the receivers connected after it still hear
    // the signal, and the handler gets as many of the signal's arguments as it takes.
    void guardedHandlerKeepsTheSignalGoing()
    {
        Sender sender;
        QList<int> rows;
        QStringList names;
        QObject::connect(&sender, &Sender::fired, &sender, core::guarded([](int row) {
            if (row == 2)
                throwThe(Thrown::OurError);
        }));
        QObject::connect(&sender, &Sender::fired, &sender, core::guarded([&](int row, const QString& name) {
            rows << row;
            names << name;
        }));
        int bare = 0;
        QObject::connect(&sender, &Sender::fired, &sender, core::guarded([&] { ++bare; }));
        emit sender.fired(1, QStringLiteral("uno"));
        emit sender.fired(2, QStringLiteral("due"));
        QCOMPARE(rows, (QList<int>{1, 2}));
        QCOMPARE(names, (QStringList{"uno", "due"}));
        QCOMPARE(bare, 2);
        QCOMPARE(MessageBox::history().size(), 1);
    }

    // The report itself never throws, also when the box fails: a handler running inside Qt stays safe.
    void failingBoxIsNotThrown()
    {
        MessageBox::setPresenter(
            [](MessageBox::Icon, const QString&, const QString&, int,
               MessageBox::Button) -> MessageBox::Button { throw std::runtime_error("nessuna finestra"); });
        const bool completed = core::runCommand([] { throwThe(Thrown::OurError); });
        MessageBox::setPresenter({});
        QVERIFY(!completed);
        QCOMPARE(MessageBox::history().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestErrorReport)
#include "TestErrorReport.moc"
