// The 72 hours from the discovery of a breach to its notification (GDPR art. 33(1)), as the breach register
// prints them and the breach window colours them.
#include "reports/BreachDeadline.h"

#include <QTest>
#include <QTimeZone>

using report::BreachDeadline;
using Status = BreachDeadline::Status;

// Registering Status and std::optional<bool> as metatypes lets QTest hold them in data columns and
// lets QFETCH read them back in status().
Q_DECLARE_METATYPE(Status)
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

// Every row of status_data uses this discovery time, so every row expects kDeadline, exactly three
// days (72 hours) later, as the computed deadline.
const QDateTime kDiscovered(QDate(2026, 3, 2), QTime(9, 0));
const QDateTime kDeadline(QDate(2026, 3, 5), QTime(9, 0));

} // namespace

// status runs once for each row that status_data adds; the other two slots each build a single
// case.
class TestBreachDeadline : public QObject
{
    Q_OBJECT

private slots:
    void status_data()
    {
        QTest::addColumn<QDateTime>("notifiedAt");
        QTest::addColumn<std::optional<bool>>("notified");
        QTest::addColumn<QString>("delayReason");
        QTest::addColumn<QString>("notNotifiedReason");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<Status>("status");
        QTest::addColumn<bool>("missedWithoutReason");
        QTest::addColumn<QString>("text");

        // `later` is well past the deadline, so in rows that use it the notification date, the
        // flag and the reasons decide the status, not the clock.
        const QDateTime later = kDeadline.addDays(10);
        // `unstated` is a flag never set. With a date it still counts as notified; with no date
        // the outcome depends on `now` against the deadline.
        const std::optional<bool> yes = true, no = false, unstated;
        QTest::addRow("notified the next day")
            << kDiscovered.addDays(1) << yes << ""
            << "" << later << Status::Met << false << "Notificata entro il termine (05/03/2026 09:00)";
        // A notification exactly at the deadline is still Met, so the bound is inclusive; the next
        // row shows that 60 seconds later is already Missed.
        QTest::addRow("notified at the 72nd hour")
            << kDeadline << yes << ""
            << "" << later << Status::Met << false << "Notificata entro il termine";
        QTest::addRow("a minute late, no reason")
            << kDeadline.addSecs(60) << yes << ""
            << "" << later << Status::Missed << true
            << "Termine del 05/03/2026 09:00 superato senza motivo del ritardo";
        // A reason made only of spaces counts as no reason, so missedWithoutReason stays true, the
        // same as an empty reason.
        QTest::addRow("a minute late, a blank reason")
            << kDeadline.addSecs(60) << yes << "  "
            << "" << later << Status::Missed << true << "senza motivo";
        QTest::addRow("late with its reason")
            << kDeadline.addDays(2) << yes << "Attesa degli esiti dell'analisi forense"
            << "" << later << Status::Missed << false
            << "Termine del 05/03/2026 09:00 superato, ritardo motivato";
        // the date says it was notified, even where the flag was not set
        QTest::addRow("date without the flag")
            << kDiscovered.addDays(1) << unstated << ""
            << "" << later << Status::Met << false << "Notificata entro il termine";
        // With no notification, `now` one second before the deadline keeps the term Open; the next
        // row puts it one second after, which gives Missed without a reason.
        QTest::addRow("not yet, term running") << QDateTime() << unstated << ""
                                               << "" << kDeadline.addSecs(-1) << Status::Open << false
                                               << "Da notificare entro il 05/03/2026 09:00";
        QTest::addRow("not yet, term over")
            << QDateTime() << unstated << ""
            << "" << kDeadline.addSecs(1) << Status::Missed << true << "senza motivo del ritardo";
        QTest::addRow("not yet, term over, delay explained")
            << QDateTime() << unstated << "Server sequestrato"
            << "" << later << Status::Missed << false << "ritardo motivato";
        // A false flag with a reason for not notifying gives NotRequired; the next row shows that
        // a false flag with no reason is treated as a late notification with no reason.
        QTest::addRow("not notified, with the reason")
            << QDateTime() << no << ""
            << "Dati cifrati: rischio improbabile per gli interessati" << later << Status::NotRequired
            << false << "Notifica non dovuta";
        QTest::addRow("not notified, no reason")
            << QDateTime() << no << ""
            << "" << later << Status::Missed << true << "senza motivo del ritardo";
        // a date typed while the flag says no: the flag's decision and its reason stand
        QTest::addRow("flag no wins over a date")
            << kDeadline.addDays(3) << no << ""
            << "Rischio improbabile" << later << Status::NotRequired << false << "Notifica non dovuta";
    }

    void status()
    {
        QFETCH(QDateTime, notifiedAt);
        QFETCH(std::optional<bool>, notified);
        QFETCH(QString, delayReason);
        QFETCH(QString, notNotifiedReason);
        QFETCH(QDateTime, now);
        QFETCH(Status, status);
        QFETCH(bool, missedWithoutReason);
        QFETCH(QString, text);
        // Only a fragment of the expected text must appear, so one row can check just the deadline
        // and another just the phrase about the reason; on failure the full text is printed.
        const BreachDeadline d =
            BreachDeadline::compute(kDiscovered, notifiedAt, notified, delayReason, notNotifiedReason, now);
        QCOMPARE(d.deadline, kDeadline);
        QCOMPARE(d.status, status);
        QCOMPARE(d.missedWithoutReason(), missedWithoutReason);
        QVERIFY2(d.text().contains(text), qPrintable(d.text()));
    }

    // 72 hours of real time: across the start of summer time the clock shows one hour more.
    void realHoursAcrossLegalTime()
    {
        const QTimeZone rome("Europe/Rome");
        // Skipping where the system has no tz data keeps the test from failing because of the
        // machine rather than the code.
        if (!rome.isValid())
            QSKIP("no time zone data for Europe/Rome");
        // Noon, Rome local time, just before the spring clock change: 72 real hours later the wall
        // clock reads 13:00, because one hour is skipped. The test checks both the wall-clock
        // value and the 259200 seconds between the two times.
        const QDateTime discovered(QDate(2026, 3, 27), QTime(12, 0), rome);
        const BreachDeadline d = BreachDeadline::compute(discovered, {}, {}, {}, {}, discovered);
        QCOMPARE(d.deadline, QDateTime(QDate(2026, 3, 30), QTime(13, 0), rome));
        QCOMPARE(discovered.secsTo(d.deadline), 72 * 3600);
    }

    void withoutDiscovery()
    {
        // With no discovery time, there is no deadline and the breach is never counted as missed.
        // The text asks for the discovery date instead.
        const BreachDeadline d = BreachDeadline::compute({}, {}, {}, {}, {}, QDateTime::currentDateTime());
        QVERIFY(!d.deadline.isValid());
        QVERIFY(!d.missedWithoutReason());
        QCOMPARE(d.text(), QStringLiteral("Data della scoperta da compilare"));
    }
};

// The tests use no widgets or windows, so a GUI-less main is enough.
QTEST_GUILESS_MAIN(TestBreachDeadline)
#include "TestBreachDeadline.moc"
