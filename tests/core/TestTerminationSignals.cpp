#include "core/Error.h"
#include "core/TerminationSignals.h"

#include <QSignalSpy>
#include <QTest>
#include <csignal>

namespace {

volatile std::sig_atomic_t g_before = 0;

void handlerBefore(int number)
{
    g_before = number;
}

} // namespace

class TestTerminationSignals : public QObject
{
    Q_OBJECT
private slots:
    // A real signal sent to the process reaches the event loop as received(); the process goes on.
    void signalReachesTheLoop_data()
    {
        QTest::addColumn<int>("number");
        QTest::addRow("SIGTERM") << SIGTERM;
        QTest::addRow("SIGINT") << SIGINT;
        QTest::addRow("SIGHUP") << SIGHUP;
    }
    void signalReachesTheLoop()
    {
        QFETCH(int, number);
        core::TerminationSignals terminations;
        QSignalSpy received(&terminations, &core::TerminationSignals::received);
        QCOMPARE(::raise(number), 0);
        QVERIFY(received.wait());
        QCOMPARE(received.constFirst().constFirst().toInt(), number);
        // Two at once arrive both, in order.
        ::raise(SIGHUP);
        ::raise(SIGTERM);
        QTRY_COMPARE(received.size(), 3);
        QCOMPARE(received.at(1).constFirst().toInt(), SIGHUP);
        QCOMPARE(received.at(2).constFirst().toInt(), SIGTERM);
    }

    // The handlers are process-wide: a second object is refused, and the first one's end puts back the
    // handler that was there before it.
    void oneAtATimeThenTheOldHandler()
    {
        struct sigaction before = {};
        before.sa_handler = handlerBefore;
        sigemptyset(&before.sa_mask);
        struct sigaction saved = {};
        QCOMPARE(::sigaction(SIGHUP, &before, &saved), 0);
        {
            core::TerminationSignals terminations;
            QVERIFY_THROWS_EXCEPTION(core::Error, core::TerminationSignals());
            QSignalSpy received(&terminations, &core::TerminationSignals::received);
            ::raise(SIGHUP);
            QVERIFY(received.wait());
            QCOMPARE(g_before, 0);
        }
        ::raise(SIGHUP);
        QCOMPARE(g_before, SIGHUP);
        ::sigaction(SIGHUP, &saved, nullptr);
    }
};

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "TestTerminationSignals.moc"
