#include "FieldLink.h"

#include "DataSource.h"
#include "core/Error.h"
#include "core/MessageBox.h"
#include "db/Dataset.h"

namespace widgets {

FieldLink::FieldLink(QObject* parent) : QObject(parent) {}

void FieldLink::setDataSource(DataSource* source)
{
    if (m_source == source)
        return;
    QObject::disconnect(m_sourceConnection);
    m_source = source;
    if (source)
        m_sourceConnection = connect(source, &DataSource::datasetChanged, this, [this](db::Dataset* dataset) {
            attach(dataset);
            notify();
        });
    attach(source ? source->dataset() : nullptr);
    notify();
}

void FieldLink::setFieldName(const QString& name)
{
    m_field = name;
    notify();
}

void FieldLink::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    notify();
}

void FieldLink::attach(db::Dataset* dataset)
{
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        QObject::disconnect(c);
    m_connections.clear();
    m_dataset = dataset;
    if (!dataset)
        return;
    m_connections << connect(dataset, &db::Dataset::stateChanged, this, &FieldLink::notify)
                  << connect(dataset, &db::Dataset::rowsReset, this, &FieldLink::notify)
                  << connect(dataset, &db::Dataset::currentChanged, this, &FieldLink::notify)
                  << connect(dataset, &db::Dataset::rowRemoved, this, &FieldLink::notify)
                  << connect(dataset, &db::Dataset::rowInserted, this, &FieldLink::notify)
                  << connect(dataset, &db::Dataset::rowChanged, this, [this](int row) {
                         if (m_dataset && row == m_dataset->currentRow())
                             notify();
                     });
}

void FieldLink::notify()
{
    if (!m_writing)
        emit changed();
}

db::Dataset* FieldLink::dataset() const
{
    return m_dataset;
}

const db::FieldDef* FieldLink::fieldDef() const
{
    if (!m_dataset || !m_dataset->isActive() || m_field.isEmpty())
        return nullptr;
    const int index = m_dataset->fieldIndex(m_field);
    return index < 0 ? nullptr : &m_dataset->fieldDef(index);
}

QVariant FieldLink::value() const
{
    if (!isBound() || m_dataset->currentRow() < 0)
        return QVariant();
    return m_dataset->value(m_dataset->currentRow(), m_dataset->fieldIndex(m_field));
}

bool FieldLink::modify(const QVariant& value)
{
    return write(true, value);
}

bool FieldLink::edit()
{
    return write(false, QVariant());
}

bool FieldLink::write(bool setValue, const QVariant& value)
{
    if (!canModify())
        return false;
    db::Dataset* dataset = m_dataset;
    m_writing = true;
    try {
        dataset->edit();
        if (setValue)
            dataset->fieldByName(m_field).setValue(value);
        m_writing = false;
        return true;
    } catch (const core::Error& e) {
        m_writing = false;
        core::MessageBox::showError(e.message());
        emit changed();
        return false;
    }
}

} // namespace widgets
