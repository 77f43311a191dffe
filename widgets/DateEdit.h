#pragma once

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;
class QFrame;

namespace widgets {

// The one way a date is typed in this program: "dd/mm/yyyy" into a mask, or a day picked from the drop-down
// calendar (the button at the right, Alt+Down or F4). Where the date goes is the subclass's business (a
// column of a row, a value of a dialog); typing behaves the same everywhere.
//
// Typing never leaves a hole: a click or a digit that lands among the blanks goes to the first blank of
// that run (a click anywhere in an empty editor starts at the day), while a digit typed over a filled
// position replaces it. The separators are stepped over, and a separator typed is taken as such: "/" after
// a day or a month moves on to the next part, it never leaves the editor. Backspace clears the digit before
// the cursor and moves back; Delete clears the digit after the cursor (the next one when that is a blank
// already) and leaves the cursor in front of it, so that repeated Delete clears the following digits one by
// one and the next digit typed lands where the first was cleared.
class DateEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);
    ~DateEdit() override;

    // The date shown; invalid while the editor is empty or holds no complete valid date.
    QDate shownDate() const;
    // Shows the date, or empties the editor for an invalid one. Not an edit: typed() is not called.
    void showDate(const QDate& date);
    bool isEmpty() const;

    // Opens the drop-down calendar on the shown date (today when empty); does nothing when pickable() is
    // false.
    void showCalendar();
    QCalendarWidget* calendar() const { return m_calendar; }
    bool isCalendarVisible() const;

protected:
    // The user changed the text (typed, deleted, pasted).
    virtual void typed(const QString& text) = 0;
    // A day was picked in the calendar: true when the editor is to show it.
    virtual bool picked(const QDate& date) = 0;
    // The editor is left or Enter is pressed: a half-typed date gives way to the value the editor stands for.
    virtual void settle() = 0;
    virtual bool pickable() const { return !isReadOnly(); }

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void pick(const QDate& date);
    // Where a digit typed with the cursor at `position` goes (see the class comment).
    int typingPosition(int position) const;
    void deleteForward();
    // A separator typed: the cursor moves on to the next part, the one being typed complete as it is (a
    // day "3/" reads as "03"). A separator never reaches the mask or another widget.
    void typeSeparator();

    QFrame* m_popup = nullptr;
    QCalendarWidget* m_calendar = nullptr;
};

} // namespace widgets
