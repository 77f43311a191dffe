#pragma once

#include "FieldLink.h"

#include <QLineEdit>

namespace widgets {

// A one-line editor of one column of its data source's current row. It accepts at most as many characters
// as the column holds, shows nothing and refuses typing while the dataset is closed, and writes every
// change the user makes into the row at once (the dataset enters edit state on the first keystroke).
class DBTextEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DBTextEdit(QWidget* parent = nullptr);
    DBTextEdit(DataSource* source, const QString& field, QWidget* parent = nullptr);

    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& field) { m_link.setFieldName(field); }
    const QString& dataField() const { return m_link.fieldName(); }
    // A read-only editor shows the column but never writes it.
    void setDataReadOnly(bool readOnly) { m_link.setReadOnly(readOnly); }

    void setTextColor(const QColor& color);
    void setBold(bool bold);

private:
    void showField();

    FieldLink m_link;
};

} // namespace widgets
