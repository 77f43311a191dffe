#include "OptionalDateEdit.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
// Below any birth date that the program stores.
const QDate kBlank(1800, 1, 1);
} // namespace

OptionalDateEdit::OptionalDateEdit(QWidget* parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setMinimumDate(kBlank);
    // One blank, not an empty text: QAbstractSpinBox ignores an empty special-value text.
    setSpecialValueText(QStringLiteral(" "));
    QDateEdit::setDate(kBlank);
}

QDate OptionalDateEdit::date() const
{
    return isBlank() ? QDate() : QDateEdit::date();
}

void OptionalDateEdit::setDate(const QDate& date)
{
    QDateEdit::setDate(date.isValid() && date > kBlank ? date : kBlank);
}

bool OptionalDateEdit::isBlank() const
{
    return QDateEdit::date() == kBlank;
}

void OptionalDateEdit::mousePressEvent(QMouseEvent* event)
{
    QDateEdit::mousePressEvent(event);
    // The calendar of an empty edit shows the current month rather than the placeholder date's.
    if (isBlank()) {
        const QDate today = QDate::currentDate();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
}

void OptionalDateEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    const bool digit = typed.size() == 1 && typed.front().isDigit();
    if (isBlank() && digit) {
        // The blank shows no sections to type into: start from today and overwrite it from the day on.
        QDateEdit::setDate(QDate::currentDate());
        setSelectedSection(QDateTimeEdit::DaySection);
    } else if (digit && !lineEdit()->hasSelectedText()) {
        // A digit typed into a complete section (after a click into the day, the month or the year) would
        // make it one digit too long, and QDateEdit drops it: the digits typed replace the section instead.
        // A section being typed is shorter than complete, so the following digits go on filling it.
        const Section section = currentSection();
        if (section != NoSection && sectionText(section).size() == (section == YearSection ? 4 : 2))
            setSelectedSection(section);
    } else if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && !isBlank() &&
               lineEdit()->selectedText() == lineEdit()->text()) {
        setDate(QDate());
        return;
    }
    QDateEdit::keyPressEvent(event);
}
