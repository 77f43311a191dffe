/*
 * Serves a dataset's rows as a flat, read-only table. The data source's binding turns each row
 * signal into the matching begin/end notifications, and a reset rebuilds the columns and reads the
 * row count again. Columns come from the configured list, or from every field of the dataset when
 * none is configured; each is paired with the dataset's field index by name. Each lookup column
 * has a second binding on its list's dataset. A change there marks that column's key-to-text table
 * stale and repaints the column, and the table is rebuilt only when a cell next asks for it.
 */
#include "DatasetModel.h"

#include "DataSource.h"
#include "db/Dataset.h"

namespace widgets {

namespace {

// This is the one way a key becomes a hash key, used both when filling a lookup table and when
// reading it. A list key and a field key therefore match whenever their text matches, for example
// 7 as a number and "7" as text.
QString keyText(const QVariant& key)
{
    return key.toString();
}

} // namespace

DatasetModel::DatasetModel(QObject* parent) : QAbstractTableModel(parent)
{
    // The dataset has already changed when it signals; the model's own row count is what keeps the
    // begin/end notifications consistent for views and proxies.
    m_binding.watch(&db::Dataset::rowsReset, [this] { reset(); });
    // m_rows changes only between begin and end, so views see the old count before the change and
    // the new count after it.
    m_binding.watch(&db::Dataset::rowInserted, [this](int row) {
        beginInsertRows(QModelIndex(), row, row);
        ++m_rows;
        endInsertRows();
    });
    m_binding.watch(&db::Dataset::rowRemoved, [this](int row) {
        beginRemoveRows(QModelIndex(), row, row);
        --m_rows;
        endRemoveRows();
    });
    // A row beyond the model's count, or a model with no columns, would give invalid indexes, so
    // that change is ignored.
    m_binding.watch(&db::Dataset::rowChanged, [this](int row) {
        if (row >= 0 && row < m_rows && !m_columns.isEmpty())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    // Pointing the data source at another dataset, or at none, rebuilds columns and count as a
    // reset does.
    m_binding.onAttached([this] { reset(); });
}

DatasetModel::~DatasetModel() = default;

void DatasetModel::setColumns(const QList<ModelColumn>& columns)
{
    // The configured list is kept apart from m_columns because buildColumns falls back to the
    // dataset's fields when it is empty.
    m_configured = columns;
    reset();
    // Lookups are watched only here, after reset() has rebuilt m_columns, because their bindings
    // are keyed by model column position.
    watchLookups();
}

int DatasetModel::columnOf(const QString& field) const
{
    // The first matching column wins when two columns show the same field.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void DatasetModel::reset()
{
    beginResetModel();
    buildColumns();
    // A closed or missing dataset shows no rows, even though its columns remain.
    m_rows = dataset() && dataset()->isActive() ? dataset()->recordCount() : 0;
    endResetModel();
}

void DatasetModel::buildColumns()
{
    m_columns = m_configured;
    if (m_columns.isEmpty() && dataset())
        for (int i = 0; i < dataset()->fieldCount(); ++i)
            m_columns.append(ModelColumn{.field = dataset()->fieldDef(i).column.name});
    // m_fieldIndexes runs parallel to m_columns, with one entry per column and -1 when there is no
    // dataset or no such field.
    m_fieldIndexes.clear();
    for (const ModelColumn& column : std::as_const(m_columns))
        m_fieldIndexes.append(dataset() ? dataset()->fieldIndex(column.field) : -1);
}

void DatasetModel::watchLookups()
{
    // Clearing destroys the old bindings, so a column that no longer has a lookup stops following
    // its former list.
    m_lookups.clear();
    for (int column = 0; column < m_columns.size(); ++column) {
        DataSource* source = m_columns.at(column).lookupSource;
        if (!source)
            continue;
        auto binding = std::make_unique<DataBinding>(this);
        const auto changed = [this, column] { lookupChanged(column); };
        binding->watch(&db::Dataset::rowsReset, changed);
        binding->watch(&db::Dataset::rowInserted, changed);
        binding->watch(&db::Dataset::rowRemoved, changed);
        binding->watch(&db::Dataset::rowChanged, changed);
        binding->onAttached(changed);
        // In the map before it follows the source: following already reports a change of the column.
        DataBinding& follow = *(m_lookups[column].binding = std::move(binding));
        follow.setDataSource(source);
    }
}

void DatasetModel::lookupChanged(int column)
{
    // This only marks the cache stale; lookupText rebuilds it on the next read, so a burst of list
    // signals costs one rebuild.
    m_lookups[column].stale = true;
    if (m_rows > 0)
        emit dataChanged(index(0, column), index(m_rows - 1, column));
}

QString DatasetModel::lookupText(int column, const QVariant& key) const
{
    // A NULL key shows empty text without touching the cache.
    if (key.isNull())
        return QString();
    // m_lookups is mutable so that a const read can fill the cache.
    Lookup& lookup = m_lookups[column];
    if (lookup.stale) {
        lookup.texts.clear();
        const ModelColumn& c = m_columns.at(column);
        const db::Dataset* list = lookup.binding ? lookup.binding->dataset() : nullptr;
        if (list && list->isActive()) {
            const int keyIndex = list->fieldIndex(c.lookupKey);
            const int resultIndex = list->fieldIndex(c.lookupResult);
            // If either named field is missing, the table stays empty and every key shows empty
            // text. When two list rows share a key, the later row's text replaces the earlier one.
            if (keyIndex >= 0 && resultIndex >= 0)
                for (int row = 0; row < list->recordCount(); ++row)
                    lookup.texts.insert(keyText(list->value(row, keyIndex)),
                                        list->value(row, resultIndex).toString());
        }
        // The flag is cleared even for a closed list, so the empty table stays until the list next
        // signals.
        lookup.stale = false;
    }
    return lookup.texts.value(keyText(key));
}

QString DatasetModel::displayText(int column, const QVariant& value) const
{
    const ModelColumn& c = m_columns.at(column);
    QString text;
    // A lookup column goes through lookupText even for NULL, which gives empty text.
    if (c.isLookup())
        text = lookupText(column, value);
    else if (value.isNull())
        return QString();
    else if (value.typeId() == QMetaType::QDate)
        text = value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    else if (value.typeId() == QMetaType::QDateTime)
        text = value.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    else
        text = value.toString();
    // upperCase applies to lookup text, dates and plain values alike.
    return c.upperCase ? text.toUpper() : text;
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !dataset() || index.row() >= m_rows || index.column() >= m_columns.size())
        return QVariant();
    // A computed column gets the whole dataset and row. Sorting uses its display text, and every
    // other role, ValueRole included, gives nothing.
    if (const auto& compute = m_columns.at(index.column()).compute) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
        case Qt::ForegroundRole:
            return compute(*dataset(), index.row(), role);
        case SortRole:
            return compute(*dataset(), index.row(), Qt::DisplayRole);
        default:
            return QVariant();
        }
    }
    const int field = m_fieldIndexes.at(index.column());
    // A column whose field the dataset lacks is empty for every role.
    if (field < 0)
        return QVariant();
    const QVariant value = dataset()->value(index.row(), field);
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.column(), value);
    case Qt::ToolTipRole:
        // a memo's text is longer than a cell shows: the whole of it on hovering
        if (dataset()->fieldDef(field).column.kind == db::Column::Memo && !value.isNull())
            return displayText(index.column(), value);
        return QVariant();
    case ValueRole:
        return value;
    case SortRole:
        // A key with no match, or a NULL key, gives empty text; it sorts as invalid, as NULL does.
        if (m_columns.at(index.column()).isLookup()) {
            const QString text = lookupText(index.column(), value);
            return text.isEmpty() ? QVariant() : QVariant(text);
        }
        return value;
    default:
        return QVariant();
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The tooltip is the whole title, for a header too narrow to show it.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole) ||
        section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const ModelColumn& c = m_columns.at(section);
    // Both the title and the tooltip come from the caption, else the field's display name when the
    // dataset has it, else the field name.
    if (!c.caption.isEmpty())
        return c.caption;
    const int field = m_fieldIndexes.value(section, -1);
    return field >= 0 && dataset() ? dataset()->fieldDef(field).displayName() : c.field;
}

} // namespace widgets
