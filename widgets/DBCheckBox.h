#pragma once

#include "FieldLink.h"

#include <QCheckBox>

namespace widgets {

// A yes/no column (SMALLINT): checked stores 1, unchecked 0; a NULL shows unchecked. The click writes into
// the current row at once, as the other editors do.
class DBCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit DBCheckBox(const QString& text, QWidget* parent = nullptr);
    DBCheckBox(const QString& text, DataSource* source, const QString& field, QWidget* parent = nullptr);

    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& field) { m_link.setFieldName(field); }
    const QString& dataField() const { return m_link.fieldName(); }

private:
    void showField();

    FieldLink m_link;
    bool m_showing = false;
};

} // namespace widgets
