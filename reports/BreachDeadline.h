#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace report {

// The 72 hours of GDPR art. 33(1) for one breach: from its discovery to the notification to the Garante.
// One computation for the breach register and the breach window.
struct BreachDeadline
{
    enum class Status
    {
        Open,        // not notified yet, the term still running
        Met,         // notified within the term
        Missed,      // notified later, or not notified once the term ran out
        NotRequired, // not notified on purpose, with the reason (unlikely to be a risk to the data subjects)
    };

    QDateTime deadline; // discovery + 72 hours (invalid without a discovery)
    Status status = Status::Open;
    // Missed, and a reason for the delay was given (art. 33(1), second sentence).
    bool justified = false;

    // What the register and the window show in red: the term missed without a reason.
    bool missedWithoutReason() const { return status == Status::Missed && !justified; }
    // The state in a few Italian words, the deadline included.
    QString text() const;

    // `discovered` and `notifiedAt` as stored (DATA_SCOPERTA, DATA_NOTIFICA); `notified` NOTIFICATA (none
    // when not stated); `delayReason` MOTIVO_RITARDO, `notNotifiedReason` MOTIVO_NOTIFICA; `now` the moment
    // an open term is judged at. 72 hours are 72 hours of real time, also across a change of legal time.
    static BreachDeadline compute(const QDateTime& discovered, const QDateTime& notifiedAt,
                                  std::optional<bool> notified, const QString& delayReason,
                                  const QString& notNotifiedReason, const QDateTime& now);

    static constexpr qint64 kHours = 72;
};

} // namespace report
