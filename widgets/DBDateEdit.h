#pragma once

#include "FieldLink.h"

#include <QLineEdit>

class QCalendarWidget;
class QFrame;

namespace widgets {

// A date editor of one column that can be empty: the user types "dd/mm/yyyy" into a mask, or picks a day
// from the drop-down calendar (the button at the right, Alt+Down or F4). Clearing the text stores NULL; a
// complete valid date is written at once; a half-typed or impossible date is never written and is replaced
// by the stored value when the editor loses focus or Enter is pressed.
//
// Typing never leaves a hole: a click or a digit that lands among the blanks goes to the first blank of
// that run (a click anywhere in an empty editor starts at the day), while a digit typed over a filled
// position replaces it. The separators are stepped over. Backspace clears the digit before the cursor and
// moves back; Delete clears the digit after the cursor (the next one when that is a blank already) and
// leaves the cursor in front of it, so that repeated Delete clears the following digits one by one and the
// next digit typed lands where the first was cleared.
class DBDateEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget* parent = nullptr);
    DBDateEdit(DataSource* source, const QString& field, QWidget* parent = nullptr);
    ~DBDateEdit() override;

    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& field) { m_link.setFieldName(field); }
    const QString& dataField() const { return m_link.fieldName(); }
    void setDataReadOnly(bool readOnly) { m_link.setReadOnly(readOnly); }

    void setTextColor(const QColor& color);
    void setBold(bool bold);

    // The date shown; invalid while the editor is empty or holds no complete valid date.
    QDate date() const;

    // Opens the drop-down calendar on the shown date (today when empty); does nothing while read-only.
    void showCalendar();
    QCalendarWidget* calendar() const { return m_calendar; }
    bool isCalendarVisible() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showField();
    void userEdited(const QString& text);
    void pick(const QDate& date);
    // Where a digit typed with the cursor at `position` goes (see the class comment).
    int typingPosition(int position) const;
    void deleteForward();

    FieldLink m_link;
    QFrame* m_popup = nullptr;
    QCalendarWidget* m_calendar = nullptr;
};

} // namespace widgets
