#pragma once

#include "DataBinding.h"
#include "DataSource.h"
#include "db/Dataset.h"

#include "ModelColumn.h"

#include <QAbstractTableModel>
#include <QHash>
#include <map>
#include <memory>

namespace widgets {

// A read-only table model over the rows of its data source's dataset, in the dataset's order: model row n is
// dataset row n. It follows the dataset's signals (rows reset, inserted, removed and changed), so a view
// stays in step with edits and navigation made anywhere. Lookup columns follow their own dataset as well.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role
    {
        // A value to sort by: the shown text of lookup and text columns, the typed value otherwise;
        // invalid for NULL.
        SortRole = Qt::UserRole + 1,
        // The stored value of the field (the key, for a lookup column).
        ValueRole
    };

    explicit DatasetModel(QObject* parent = nullptr);
    ~DatasetModel() override;

    void setDataSource(DataSource* source) { m_binding.setDataSource(source); }
    DataSource* dataSource() const { return m_binding.dataSource(); }
    db::Dataset* dataset() const { return m_binding.dataset(); }

    // Without columns the model shows every field of the dataset, as the dataset lists them.
    void setColumns(const QList<ModelColumn>& columns);
    QList<ModelColumn> columns() const { return m_columns; }
    // The model column that shows this field, -1 when none does.
    int columnOf(const QString& field) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Lookup
    {
        std::unique_ptr<DataBinding> binding; // follows the column's list
        QHash<QString, QString> texts;        // key (as text) to shown text
        bool stale = true;
    };

    void reset();
    void buildColumns();
    void watchLookups();
    void lookupChanged(int column);
    QString lookupText(int column, const QVariant& key) const;
    QString displayText(int column, const QVariant& value) const;

    QList<ModelColumn> m_configured;
    QList<ModelColumn> m_columns;
    QList<int> m_fieldIndexes;               // dataset field per model column, -1 when the dataset lacks it
    mutable std::map<int, Lookup> m_lookups; // by model column
    int m_rows = 0;
    // Declared last, so destroyed first: no handler of the rows runs on members already gone.
    DataBinding m_binding{this};
};

} // namespace widgets
