#include "DayCount.h"

#include <QLocale>
#include <cmath>

namespace core {

namespace {
const QDate kDayZero(1899, 12, 30);
}

QString DayCount::encode(const QDate& date)
{
    return date.isValid() ? QString::number(kDayZero.daysTo(date)) : QString();
}

std::optional<QDate> DayCount::decode(const QString& text)
{
    if (text.isEmpty())
        return QDate();
    // The point is the separator whatever the user's locale, and a group separator is never valid.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double days = c.toDouble(text, &ok);
    // Far beyond any calendar a date edit shows is garbage, not a date.
    if (!ok || !std::isfinite(days) || std::abs(days) > 1e8)
        return std::nullopt;
    const QDate date = kDayZero.addDays(static_cast<qint64>(std::trunc(days)));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace core
