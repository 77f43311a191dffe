#pragma once

#include "DataBinding.h"
#include "DataSource.h"
#include "db/Dataset.h"

#include <QObject>
#include <QVariant>

namespace widgets {

// What a data-aware control needs of its column: the value of the dataset's current row, a notice whenever
// that value, the current row or the dataset's state may have changed, and the one way to write an edit.
// The link follows its data source when it is pointed at another dataset, and looks the column up by name
// every time, because a dataset learns its columns only when it opens.
class FieldLink : public QObject
{
    Q_OBJECT
public:
    explicit FieldLink(QObject* parent = nullptr);

    void setDataSource(DataSource* source) { m_binding.setDataSource(source); }
    DataSource* dataSource() const { return m_binding.dataSource(); }
    void setFieldName(const QString& name);
    const QString& fieldName() const { return m_field; }

    db::Dataset* dataset() const { return m_binding.dataset(); }
    // The column's definition while the dataset is open and has it, else null.
    const db::FieldDef* fieldDef() const;
    // True while there is a column to show (the dataset is open and has the column).
    bool isBound() const { return fieldDef() != nullptr; }
    // The value of the current row; invalid when unbound or when the dataset has no current row.
    QVariant value() const;
    // True when the user may edit: bound, and the control is not read-only.
    bool canModify() const { return isBound() && !m_readOnly; }
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // Writes the user's edit into the current row, putting the dataset into edit state first (on an empty
    // dataset that starts an insert). A refusal of the data layer (text too long or not Windows-1252, a
    // number that is none) is shown in the standard error box and false is returned; the control then
    // shows the row's value again through changed(). The control's own write does not notify it back.
    bool modify(const QVariant& value);
    // Puts the dataset into edit state without changing a value (a half-typed entry); refusals as modify().
    bool edit();

signals:
    // The value to show may differ from the one shown: another current row, new rows, an edit of the row by
    // someone else, a post or cancel, the dataset opened or closed.
    void changed();

private:
    void notify();
    bool write(bool setValue, const QVariant& value);

    DataBinding m_binding{this};
    QString m_field;
    bool m_readOnly = false;
    bool m_writing = false;
};

} // namespace widgets
