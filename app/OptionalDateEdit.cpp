/*
 * Keeps the held date in m_date and reports changes of date() through hold(). While the typed text
 * is incomplete, m_typing makes date() invalid; settle() clears it and shows the held date again.
 */
#include "OptionalDateEdit.h"

OptionalDateEdit::OptionalDateEdit(QWidget* parent) : widgets::DateEdit(parent)
{
}

void OptionalDateEdit::setDate(const QDate& date)
{
    hold(date, false);
    showDate(m_date);
}

void OptionalDateEdit::hold(const QDate& date, bool typing)
{
    const QDate before = this->date();
    m_date = date.isValid() ? date : QDate();
    m_typing = typing;
    // Compares the value of date() before and after, so starting or leaving a half-typed date also
    // emits dateChanged.
    if (this->date() != before)
        emit dateChanged(this->date());
}

void OptionalDateEdit::typed(const QString&)
{
    if (isEmpty())
        hold(QDate(), false);
    else if (const QDate whole = shownDate(); whole.isValid())
        hold(whole, false);
    else
        hold(m_date, true);
}

bool OptionalDateEdit::picked(const QDate& date)
{
    hold(date, false);
    return true;
}

void OptionalDateEdit::settle()
{
    hold(m_date, false);
    showDate(m_date);
}
