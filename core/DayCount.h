#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace core {

// Dates in the settings file: a day count since 30 December 1899 written with "." as decimal separator
// whatever the locale ("25569" is 1 January 1970). A fraction is a time of day and is dropped.
class DayCount
{
public:
    // An invalid date (an empty date edit) is kept as empty text.
    static QString encode(const QDate& date);
    // Empty text reads as an invalid date; nullopt when the text is not a day count.
    static std::optional<QDate> decode(const QString& text);
};

} // namespace core
