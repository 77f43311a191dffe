/*
 * Tests PageManager's page moves against a fixture of three pages whose enter and leave handlers
 * append to a shared log and can throw core::Error on request. Each data row gives a
 * space-separated list of moves, which are turned into calls to next(), prior() or goTo(). The
 * test then checks the current page, the exact log of handlers and shows, how many MessageBox
 * entries were recorded, and canPrior/canNext. The fixture clears the message history and the
 * start-up log, so only the moves under test are counted.
 */
#include "core/Error.h"
#include "core/MessageBox.h"
#include "wizard/PageManager.h"

#include <QTest>

using core::MessageBox;

namespace {

// Three pages that log what runs; `failing` names a handler ("leave 1", "enter 2") that raises.
struct Pages
{
    // The history is cleared before start() so that the message count checked later holds only
    // what this fixture's moves produced.
    Pages()
    {
        MessageBox::clearHistory();
        for (int i = 0; i < 3; ++i) {
            // A factory for one handler kind: given "enter" or "leave" it returns a callback for
            // page i that logs for example "enter 1 >" on a forward move or "leave 2 <" on a
            // backward one.
            const auto handler = [this, i](const char* kind) {
                return [this, i, kind](bool forward) {
                    const QString step = QStringLiteral("%1 %2").arg(QLatin1String(kind)).arg(i);
                    log << step + (forward ? QStringLiteral(" >") : QStringLiteral(" <"));
                    // The log line is written before the comparison, so a failing handler still
                    // shows in the log; that is why the "leave refuses" row expects "leave 0 >".
                    if (step == failing)
                        throw core::Error(QStringLiteral("Rifiutato"));
                };
            };
            pm.add({QStringLiteral("Pagina %1").arg(i), handler("enter"), handler("leave")});
        }
        pm.showPage = [this](int index) { log << QStringLiteral("show %1").arg(index); };
        pm.start();
        // Entries that start() logged are dropped, so the expected logs begin with the first move.
        log.clear();
    }

    PageManager pm;
    QStringList log;
    QString failing;
};

} // namespace

class TestPageManager : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives the moves, the handler that throws (empty for none), the expected current
    // page, the expected log and the expected number of messages.
    void moves_data()
    {
        QTest::addColumn<QString>("moves");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<int>("errors");
        QTest::addRow("next") << "next"
                              << "" << 1 << QStringList{"leave 0 >", "enter 1 >", "show 1"} << 0;
        QTest::addRow("prior on the first page") << "prior"
                                                 << "" << 0 << QStringList{} << 0;
        // A jump from page 0 to page 2 runs only leave 0 and enter 2, with no handler of page 1;
        // next on the last page then adds nothing.
        QTest::addRow("next on the last page")
            << "goto2 next"
            << "" << 2 << QStringList{"leave 0 >", "enter 2 >", "show 2"} << 0;
        QTest::addRow("back") << "goto2 prior"
                              << "" << 1 << QStringList{"leave 0 >", "enter 2 >", "show 2",
                                                        "leave 2 <", "enter 1 <", "show 1"}
                              << 0;
        // "goto3" and "goto-1" lie outside pages 0 to 2, so they run no handler and the page stays
        // 0.
        QTest::addRow("outside the pages") << "goto3 goto-1"
                                           << "" << 0 << QStringList{} << 0;
        // A goTo to the page already shown still runs its leave, enter and show, logged as
        // forward.
        QTest::addRow("the page shown") << "goto0"
                                        << "" << 0 << QStringList{"leave 0 >", "enter 0 >", "show 0"} << 0;
        QTest::addRow("leave refuses") << "next"
                                       << "leave 0" << 0 << QStringList{"leave 0 >"} << 1;
        // The leave has already run when the enter throws, yet the current page stays 0 and
        // nothing is shown.
        QTest::addRow("enter fails after the leave")
            << "next"
            << "enter 1" << 0 << QStringList{"leave 0 >", "enter 1 >"} << 1;
    }
    void moves()
    {
        QFETCH(QString, moves);
        QFETCH(QString, failing);
        QFETCH(int, current);
        QFETCH(QStringList, log);
        QFETCH(int, errors);
        Pages pages;
        pages.failing = failing;
        // A move other than next or prior is "goto" followed by a number; mid(4) takes that
        // number, e.g. "goto-1" gives -1.
        for (const QString& move : moves.split(QLatin1Char(' '))) {
            if (move == QLatin1String("next"))
                pages.pm.next();
            else if (move == QLatin1String("prior"))
                pages.pm.prior();
            else
                pages.pm.goTo(move.mid(4).toInt(), true);
        }
        QCOMPARE(pages.pm.current(), current);
        QCOMPARE(pages.log, log);
        QCOMPARE(MessageBox::history().size(), errors);
        if (errors)
            QCOMPARE(MessageBox::history().constFirst().text, QStringLiteral("Rifiutato."));
        // With three pages, prior is possible only above page 0 and next only below page 2,
        // whatever moves came before.
        QCOMPARE(pages.pm.canPrior(), current > 0);
        QCOMPARE(pages.pm.canNext(), current < 2);
    }
};

// QTEST_MAIN supplies main() and runs each private slot, once per data row for the data-driven
// one.
QTEST_MAIN(TestPageManager)
#include "TestPageManager.moc"
