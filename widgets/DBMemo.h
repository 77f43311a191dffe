#pragma once

#include "FieldLink.h"

#include <QPlainTextEdit>

namespace widgets {

// A multi-line editor of one text column. Tab moves the focus on (the pages are filled on the keyboard);
// over a column of limited length the text is cut at that length as it is typed. Every change is written
// into the current row at once, as the one-line editor does.
class DBMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);
    DBMemo(DataSource* source, const QString& field, QWidget* parent = nullptr);

    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& field) { m_link.setFieldName(field); }
    const QString& dataField() const { return m_link.fieldName(); }
    void setDataReadOnly(bool readOnly) { m_link.setReadOnly(readOnly); }

    // The most characters the column holds, 0 when unbounded.
    int maxLength() const;

private:
    void showField();
    void userChanged();

    FieldLink m_link;
    bool m_showing = false;
};

} // namespace widgets
