#pragma once

#include "FieldLink.h"

#include <QWidget>

class QLineEdit;

namespace widgets {

class DateEdit;

// A date and time of a TIMESTAMP column that can be empty: the date typed or picked as in every DateEdit,
// the time ("hh:mm", a mask of four digits) beside it. A complete date is written at once with the time
// shown (00:00 for a new one); a complete valid time is written with the date shown, a half-typed one gives
// way to the stored time when the editor is left; clearing the date stores NULL and greys the time. A
// half-typed date is never written and gives way to the stored value when the editor is left. One tab stop
// each for the date and the time; the date takes the focus given to the editor.
class DBDateTimeEdit : public QWidget
{
    Q_OBJECT
public:
    explicit DBDateTimeEdit(QWidget* parent = nullptr);
    DBDateTimeEdit(DataSource* source, const QString& field, QWidget* parent = nullptr);
    ~DBDateTimeEdit() override;

    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    void setDataField(const QString& field) { m_link.setFieldName(field); }
    const QString& dataField() const { return m_link.fieldName(); }

    DateEdit* dateEditor() const { return m_date; }
    QLineEdit* timeEditor() const { return m_time; }
    // The value shown; invalid while the date is empty or incomplete.
    QDateTime dateTime() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class DatePart;
    friend class DatePart;

    void showField();
    void dateTyped();
    void timeTyped();
    QTime shownTime() const;

    FieldLink m_link;
    DateEdit* m_date;
    QLineEdit* m_time;
    bool m_showing = false;
};

} // namespace widgets
