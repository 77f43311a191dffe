/*
 * Binds a DateEdit to one column through a FieldLink: every change the link reports redraws the
 * editor from the stored value, while typing and picking write back through the link.
 */
#include "DBDateEdit.h"

#include "EditorLook.h"

namespace widgets {

DBDateEdit::DBDateEdit(QWidget* parent) : DateEdit(parent)
{
    connect(&m_link, &FieldLink::changed, this, &DBDateEdit::showField);
    showField();
}

DBDateEdit::DBDateEdit(DataSource* source, const QString& field, QWidget* parent) : DBDateEdit(parent)
{
    m_link.setFieldName(field);
    m_link.setDataSource(source);
}

DBDateEdit::~DBDateEdit() = default;

void DBDateEdit::setTextColor(const QColor& color)
{
    setEditorTextColor(*this, color);
}

void DBDateEdit::setBold(bool bold)
{
    setEditorBold(*this, bold);
}

void DBDateEdit::showField()
{
    const QVariant value = m_link.value();
    QDate date;
    // A DATE or TIMESTAMP value shows its date; any other type, NULL included, leaves the date
    // invalid, so the editor shows empty.
    if (value.typeId() == QMetaType::QDateTime)
        date = value.toDateTime().date();
    else if (value.typeId() == QMetaType::QDate)
        date = value.toDate();
    showDate(date);
    setReadOnly(!m_link.canModify());
}

void DBDateEdit::typed(const QString&)
{
    if (isEmpty()) {
        m_link.modify(QVariant());
        return;
    }
    const QDate typed = shownDate();
    if (typed.isValid())
        m_link.modify(typed);
    else
        m_link.edit(); // typing has begun: the row is being edited even before the date is complete
}

bool DBDateEdit::picked(const QDate& date)
{
    // The link's answer is handed back, so DateEdit learns whether the picked date was written.
    return m_link.modify(date);
}

} // namespace widgets
