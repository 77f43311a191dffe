#pragma once

#include <QDateEdit>

// A date edit with a drop-down calendar that can hold no date: it starts empty and shows blank text until
// a date is chosen or typed. The empty state is the lowest date the edit accepts, shown as a blank; `date`
// reads it as an invalid QDate, so the form storage keeps an empty edit as empty text.
class OptionalDateEdit : public QDateEdit
{
    Q_OBJECT
    Q_PROPERTY(QDate date READ date WRITE setDate USER true)
public:
    explicit OptionalDateEdit(QWidget* parent = nullptr);

    QDate date() const;
    // An invalid date empties the edit.
    void setDate(const QDate& date);
    bool isBlank() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // Typing a digit into the empty edit starts a date at its day; a digit typed into a complete section
    // starts that section anew; deleting the whole text empties the edit.
    void keyPressEvent(QKeyEvent* event) override;
    // Tab leaves the edit, as in every other field of a form, instead of walking day, month and year.
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};
