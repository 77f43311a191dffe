/*
 * Works out the notification term of one breach and how it stands. compute sets deadline, status
 * and justified from the discovery, the notification facts and the current moment. text then turns
 * those three fields into an Italian phrase, so it must be called on a value that compute
 * returned.
 */
#include "BreachDeadline.h"

namespace report {

namespace {

QString moment(const QDateTime& when)
{
    return when.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
}

} // namespace

BreachDeadline BreachDeadline::compute(const QDateTime& discovered, const QDateTime& notifiedAt,
                                       std::optional<bool> notified, const QString& delayReason,
                                       const QString& notNotifiedReason, const QDateTime& now)
{
    BreachDeadline out;
    // Without a discovery, deadline stays invalid and status stays Open. text() then asks for the
    // discovery date.
    if (!discovered.isValid())
        return out;
    // addSecs counts elapsed seconds (72 × 3600 = 259200). Across a change of legal time, the
    // wall-clock deadline therefore moves by an hour.
    out.deadline = discovered.addSecs(kHours * 3600);
    const bool hasDelayReason = !delayReason.trimmed().isEmpty();
    // A stored notification time counts when the flag is yes or unstated. Only an explicit no
    // sends the breach down the not-notified path.
    if (notifiedAt.isValid() && notified != false) {
        // A notification exactly at the deadline counts as Met.
        out.status = notifiedAt <= out.deadline ? Status::Met : Status::Missed;
        out.justified = out.status == Status::Missed && hasDelayReason;
        return out;
    }
    // Not notified: a decision not to notify, with its reason, asks for no term.
    if (notified == false && !notNotifiedReason.trimmed().isEmpty()) {
        out.status = Status::NotRequired;
        return out;
    }
    // An unnotified breach is Open until now passes the deadline, then Missed.
    out.status = now <= out.deadline ? Status::Open : Status::Missed;
    out.justified = out.status == Status::Missed && hasDelayReason;
    return out;
}

QString BreachDeadline::text() const
{
    if (!deadline.isValid())
        return QStringLiteral("Data della scoperta da compilare");
    const QString end = moment(deadline);
    switch (status) {
    case Status::Open:
        return QStringLiteral("Da notificare entro il %1").arg(end);
    case Status::Met:
        return QStringLiteral("Notificata entro il termine (%1)").arg(end);
    case Status::NotRequired:
        return QStringLiteral("Notifica non dovuta (termine: %1)").arg(end);
    case Status::Missed:
        break;
    }
    // A Missed status with a non-blank delay reason reads as justified.
    return justified ? QStringLiteral("Termine del %1 superato, ritardo motivato").arg(end)
                     : QStringLiteral("Termine del %1 superato senza motivo del ritardo").arg(end);
}

} // namespace report
