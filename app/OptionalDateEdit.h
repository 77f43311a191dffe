#pragma once

#include "widgets/DateEdit.h"

// A date of a dialog that can hold no date: it starts empty, is typed as every date of the program (slashes,
// digits, Backspace, Home, the drop-down calendar) and holds the last complete date typed or picked. A
// half-typed date is not a date: date() is invalid meanwhile, and leaving the edit shows the date it holds.
class OptionalDateEdit : public widgets::DateEdit
{
    Q_OBJECT
    Q_PROPERTY(QDate date READ date WRITE setDate NOTIFY dateChanged USER true)
public:
    explicit OptionalDateEdit(QWidget* parent = nullptr);

    QDate date() const { return m_typing ? QDate() : m_date; }
    // An invalid date empties the edit.
    void setDate(const QDate& date);
    bool isBlank() const { return !m_date.isValid(); }

signals:
    void dateChanged(const QDate& date);

protected:
    void typed(const QString& text) override;
    bool picked(const QDate& date) override;
    void settle() override;

private:
    // Holds `date` and whether a date is being typed, telling the change.
    void hold(const QDate& date, bool typing);

    QDate m_date;
    bool m_typing = false; // a date typed halfway is shown

};
