#pragma once

#include "DateEdit.h"
#include "FieldLink.h"

namespace widgets {

// A date editor of one column that can be empty (typing as in every DateEdit). Clearing the text stores
// NULL; a complete valid date is written at once; a half-typed or impossible date is never written and is
// replaced by the stored value when the editor loses focus or Enter is pressed.
class DBDateEdit : public DateEdit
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
    QDate date() const { return shownDate(); }

protected:
    void typed(const QString& text) override;
    bool picked(const QDate& date) override;
    void settle() override { showField(); }
    bool pickable() const override { return m_link.canModify(); }

private:
    void showField();

    FieldLink m_link;
};

} // namespace widgets
